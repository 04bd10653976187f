#pragma once
// OpenDialog1: picks the save file to load.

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

// Tests: the next ChooseSaveFile returns this (empty = cancelled) without showing a dialog.
void SetNextFileName(const QString &path);
// Tests: the folder the last ChooseSaveFile would have started in (empty = Qt's default) and
// the side panel it would have shown.
QString LastStartFolder();
QList<QUrl> LastSidePanel();
