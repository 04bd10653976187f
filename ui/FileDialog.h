#pragma once
// OpenDialog1: picks the save file to load; and the save dialog of 履歴's 別名で保存.

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

class QWidget;
class SaveFolder;

// The chosen path, or an empty text when the user cancels. The dialog starts in the folder's
// start folder when that is an existing folder, and its side panel lists Qt's usual places and
// every save folder found.
QString ChooseSaveFile(QWidget *parent, SaveFolder &folder);

// Where 別名で保存 writes a copy: a save dialog of its own, starting at suggested (a path), that
// asks before replacing a file. Empty when the user cancels. It leaves OpenDialog1's folder
// as it was.
QString ChooseExportFile(QWidget *parent, const QString &suggested);
// Tests: the next ChooseExportFile returns this (empty = cancelled), and what it was offered.
void SetNextExportName(const QString &path);
QString LastExportSuggestion();

// Tests: the next ChooseSaveFile returns this (empty = cancelled) without showing a dialog.
void SetNextFileName(const QString &path);
// Tests: the folder the last ChooseSaveFile would have started in (empty = Qt's default) and
// the side panel it would have shown.
QString LastStartFolder();
QList<QUrl> LastSidePanel();
