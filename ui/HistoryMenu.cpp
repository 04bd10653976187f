/*
 * Builds the window's right-click file menu and opens the history dialog, either on request or
 * after a refused load. Menu entries and the Ctrl+H shortcut run the callbacks they were given
 * through RunHandler. ReportRefusedLoad goes through ShowHistory too, so both routes read the same
 * PlayerBackups and reload through the caller's load command.
 */
#include "ui/HistoryMenu.h"

#include "ui/HistoryDialog.h"
#include "ui/MessageBox.h"
#include "ui/UnfinishedSaves.h"
#include "ui/Window.h"

#include "savedata/History.h"
#include "savedata/Messages.h"

#include <QAbstractButton>
#include <QFile>
#include <QMenu>
#include <QShortcut>

#include <utility>

namespace {

// The key is shown, not bound: the window's own shortcuts stay the only ones for it.
QAction *AddCommand(QMenu *menu, const QString &text, QKeyCombination keys,
                    const std::function<void()> &command)
{
    // QMenu sets whatever follows a tab in its shortcut column, so the key lines up there without
    // the action owning it.
    QAction *action = menu->addAction(text + QLatin1Char('\t') +
                                      QKeySequence(keys).toString(QKeySequence::NativeText));
    // Captures a copy: the reference points into InstallFileMenu's parameter, which is gone by the
    // time the entry is clicked.
    QObject::connect(action, &QAction::triggered, menu, [command] { RunHandler(command); });
    return action;
}

} // namespace

QMenu *InstallFileMenu(QWidget *window, QAbstractButton *saveButton, FileCommands commands)
{
    auto *menu = new QMenu(window);
    menu->setObjectName(QStringLiteral("FileMenu"));
    AddCommand(menu, QStringLiteral("読込"), Qt::CTRL | Qt::Key_O, commands.load);
    QAction *save = AddCommand(menu, QStringLiteral("書込"), Qt::CTRL | Qt::Key_S, commands.save);
    QAction *history =
        AddCommand(menu, QStringLiteral("履歴"), Qt::CTRL | Qt::Key_H, commands.history);
    // The keys stay live: Ctrl+H with nothing loaded says why there is nothing to show.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [save, history, loaded = commands.loaded] {
        // Asked at each opening, so the entries follow the current state; with no loaded callback
        // they stay enabled.
        const bool any = !loaded || loaded();
        save->setEnabled(any);
        history->setEnabled(any);
    });
    // Controls without a menu of their own pass the request up to the window.
    window->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(window, &QWidget::customContextMenuRequested, menu,
                     [window, menu](const QPoint &at) { menu->popup(window->mapToGlobal(at)); });

    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), window);
    shortcut->setAutoRepeat(false);
    // Moving is fine only because the menu entry above already took its own copy of history.
    QObject::connect(shortcut, &QShortcut::activated, window,
                     [history = std::move(commands.history)] { RunHandler(history); });
    const QString where = QStringLiteral("書込前の版は履歴（Ctrl+H）から戻せます。");
    const QString tip = saveButton->toolTip();
    saveButton->setToolTip(tip.isEmpty() ? where : tip + QLatin1Char('\n') + where);
    return menu;
}

void ShowHistory(QWidget *parent, const std::string &savePath, const LoadCommand &load,
                 const std::function<bool()> &unsavedEdits)
{
    if (savePath.empty()) {
        ShowMessage(MessageIcon::Information, savedata::msg::NothingToShow);
        return;
    }
    THistoryDialog dialog(parent);
    // The hooks hold load and savePath by reference, which relies on this call being modal: both
    // must outlive the dialog.
    dialog.ShowHistory(
        savePath, PlayerBackups(),
        {[&load, &savePath] { load(QFile::decodeName(QByteArray::fromStdString(savePath))); },
         unsavedEdits});
}

void ReportRefusedLoad(QWidget *parent, const QString &path, std::string_view refusal,
                       const QString &why, const LoadCommand &load,
                       const std::function<bool()> &unsavedEdits)
{
    // The reload hook in ShowHistory reverses this with decodeName, so load gets a path in the
    // same form.
    const std::string savePath = QFile::encodeName(path).toStdString();
    if (savedata::ListBackups(PlayerBackups().folder, savePath).empty()) {
        ShowMessage(MessageIcon::Error, refusal, why);
        return;
    }
    const QString offer = Utf8(savedata::msg::OfferHistory);
    // An empty why is left out, so the offer doesn't start with a blank line.
    if (AskYesNo(refusal, why.isEmpty() ? offer : why + QLatin1Char('\n') + offer,
                 MessageIcon::Error))
        ShowHistory(parent, savePath, load, unsavedEdits);
}
