#pragma once
// OpenDialog1: picks the save file to load.

#include <QString>

#include <optional>

class QWidget;

// The chosen path, or an empty text when the user cancels. startFolder is used only when it
// is an existing folder.
QString ChooseSaveFile(QWidget *parent, const QString &startFolder);

// Tests: the next ChooseSaveFile returns this (empty = cancelled) without showing a dialog.
void SetNextFileName(const QString &path);
// Tests: the folder the last ChooseSaveFile would have started in (empty = Qt's default).
QString LastStartFolder();
