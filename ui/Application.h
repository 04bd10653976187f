#pragma once
// What the editor sets on the application object before its first window exists.

#include <QString>

// The program's name and desktop entry, Qt's own texts (dialog buttons, the file dialog,
// context menus) in Japanese whatever the desktop's language, and the windows' font as every
// widget's default, so the windows are built in it. Qt's Japanese texts are looked for in
// translationsFolder, Qt's own translations folder when it is empty; without them Qt's texts
// stay in English. Calling it again changes nothing once the texts are Japanese.
void SetUpApplication(const QString &translationsFolder = QString());
