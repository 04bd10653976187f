#pragma once
// The main window's other ways to its file commands: a right-click menu holding 読込, 書込
// and 履歴 with their keys, and Ctrl+H for 履歴.

#include <functional>
#include <string>
#include <string_view>

class QAbstractButton;
class QMenu;
class QString;
class QWidget;

struct FileCommands
{
    std::function<void()> load;
    std::function<void()> save;
    std::function<void()> history;
    // Whether a file is loaded: without one, 書込 and 履歴 are shown disabled.
    std::function<bool()> loaded;
};

// The menu opens on the window's background, its buttons and its rosters; the spin fields and
// the house box keep Qt's own menus. The save button's tooltip names Ctrl+H. Returns the menu,
// for the window to add its other commands.
QMenu *InstallFileMenu(QWidget *window, QAbstractButton *saveButton, FileCommands commands);

// 履歴 for the save at savePath, or a message that there is nothing to show while no file is
// loaded. Once a version has been put back, load is given the save's path to load it again.
// unsavedEdits tells whether a restore drops edits; without it, the question says it may.
using LoadCommand = std::function<void(const QString &path)>;
void ShowHistory(QWidget *parent, const std::string &savePath, const LoadCommand &load,
                 const std::function<bool()> &unsavedEdits);

// A load of path was refused with refusal, for the reason why: says so, and when backups of
// that file exist, offers its history, so that a damaged save can be put back.
void ReportRefusedLoad(QWidget *parent, const QString &path, std::string_view refusal,
                       const QString &why, const LoadCommand &load,
                       const std::function<bool()> &unsavedEdits = {});
