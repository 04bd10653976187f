#pragma once
// The process before its first window: the command line, then the application object.

#include <QString>
#include <QStringList>

struct CommandLine
{
    enum class Action { Run, Print, Refuse };
    Action action = Action::Run;
    QString output;    // for Print: the text for standard output; for Refuse: one line
    QString startFile; // for Run: the save file to load at start, or empty
    int exitStatus() const { return action == Action::Refuse ? 2 : 0; }
};

// Read before the application object exists: Qt's window-system start would abort without a
// display before --help could answer. arguments as main() received them, program name first.
// Qt's own options (-platform, -style, ...) are let through for the application object to
// take.
CommandLine ReadCommandLine(const QStringList &arguments, const QString &version);

// Prints what a Print or Refuse asks for; returns the status to exit with.
int ReportCommandLine(const CommandLine &line);

// The program's name and desktop entry, Qt's own texts (dialog buttons, the file dialog,
// context menus) in Japanese whatever the desktop's language, and the windows' font as every
// widget's default, so the windows are built in it. Qt's Japanese texts are looked for in
// translationsFolder, Qt's own translations folder when it is empty; without them Qt's texts
// stay in English. Calling it again changes nothing once the texts are Japanese.
void SetUpApplication(const QString &translationsFolder = QString());
