// Writes pictures of the three windows into the folder given as the first argument, to be
// compared with the layout by eye: ui_screenshots OUTPUT_FOLDER [SAVE_FILE]
// Without a save file it loads the tests' standard save. `make screenshots` runs it offscreen
// on a demo save and writes docs/images/.
//
//   main-treasury.png     the main window on 資金/軍船
//   main-warlords.png     the main window on 武将, 織田家's roster
//   main-strongholds.png  the main window on 拠点, 織田家's roster
//   dialog-warlord.png    武将設定 opened on the roster's first row
//   dialog-stronghold.png 拠点設定 opened on the roster's second row
//   dialog-history.png    履歴 after two saves (more soldiers for the first warlord, then
//                         another treasury), the older version selected
//
// The same save gives the same pictures, pixel for pixel (a test compares them with
// docs/images/): the versions are given one fixed time, shown in UTC.
//
// The demo's first 織田家 stronghold has a second copy of its strength that lags behind the
// first; the dialog shows the second copy, so that row's dialog would not match the roster.
//
// It fails when the windows' font does not come out as IPAGothic (the pictures would show
// another font's metrics, or boxes), when the save does not load, or when a roster is empty.

#include "tests/support/TestSave.h"
#include "tests/ui/UiDriver.h"

#include "savedata/Backup.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

namespace {

const QString ExpectedFamily = QStringLiteral("IPAGothic");

bool Grab(QWidget *window, const QString &file)
{
    QTest::qWait(100);
    // Quality 0 is the PNG writer's strongest compression: the pictures are committed.
    const bool saved = window->grab().save(file, "PNG", 0);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
    return saved;
}

// The family the window font resolves to, and whether it draws the windows' kanji and kana.
bool CheckFont(const QWidget *window)
{
    const QFont &font = window->font();
    const QString family = QFontInfo(font).family();
    const QFontMetrics metrics(font);
    const QString sample = QStringLiteral("勢力資金軍船武将拠点織田家ｷｬﾝｾﾙ");
    bool drawn = true;
    for (const QChar c : sample)
        drawn &= metrics.inFont(c);
    std::printf("font: \"%s\" resolves to \"%s\"%s\n", qPrintable(font.family()),
                qPrintable(family), drawn ? "" : ", which lacks some of the windows' glyphs");
    if (family != ExpectedFamily || !drawn) {
        std::fprintf(stderr, "the windows need %s (Debian package fonts-ipafont-gothic)\n",
                     qPrintable(ExpectedFamily));
        return false;
    }
    return true;
}

// The versions are named by the time they were made: they get one fixed time, in the order
// they were made, so that the picture does not change with the clock.
bool PinVersionTimes(const QString &save)
{
    const savedata::BackupPolicy policy{
        savedata::DefaultBackupFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"))};
    // "20261220T111801.000000Z.00.bak": the time a copy was made and its counter.
    const std::string fixed = "20261220T111801.000000Z.";
    const std::size_t stamp = fixed.size() + std::string("00.bak").size();
    int counter = 0;
    for (const auto &copy : savedata::BackupsOf(save.toStdString(), policy)) {
        const std::string name = copy.filename().string();
        if (name.size() < stamp)
            return false;
        const std::string pinned = name.substr(0, name.size() - stamp) + fixed +
                                   std::to_string(100 + counter++).substr(1) + ".bak";
        std::error_code error;
        std::filesystem::rename(copy, copy.parent_path() / pinned, error);
        if (error)
            return false;
    }
    return counter > 0;
}

// Two saves leave two versions behind; the picture shows the older one's differences.
bool HistoryShot(EditorSession &editor, const QString &save, const QDir &out)
{
    editor.pages()->setCurrentIndex(1);
    if (editor.busyoList()->topLevelItemCount() == 0)
        return false;
    NextModal edit([](QDialog *dialog) {
        auto *troops = dialog->findChild<TCSpinEdit *>(QStringLiteral("CSpinEdit2"));
        troops->setValue(troops->value() + 10);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("Button2")),
                          Qt::LeftButton);
    });
    ClickRow(editor.busyoList(), 0);
    editor.Save();
    editor.field(1)->setValue(editor.field(1)->value() + 50000);
    editor.Save();
    if (!PinVersionTimes(save)) {
        std::fprintf(stderr, "the versions of %s could not be renamed\n", qPrintable(save));
        return false;
    }

    bool ok = false;
    NextModal history([&ok, &out](QDialog *dialog) {
        ClickRow(dialog->findChild<QTreeWidget *>(QStringLiteral("ListView1")), 1);
        ok = Grab(dialog, out.filePath(QStringLiteral("dialog-history.png")));
    });
    QApplication::setActiveWindow(editor.form());
    QTest::keyClick(editor.form(), Qt::Key_H, Qt::ControlModifier);
    if (!history.ran())
        std::fprintf(stderr, "no dialog opened for dialog-history.png\n");
    return ok && history.ran();
}

} // namespace

int main(int argc, char *argv[])
{
    // The versions' times are shown in local time: UTC here, for every machine alike.
    qputenv("TZ", "UTC");
    tzset();
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: ui_screenshots OUTPUT_FOLDER [SAVE_FILE]\n");
        return 2;
    }
    IsolateFromTheMachine();
    QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    QtTempFolder scratch;
    const QString save = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                  : StandardSave().WriteTo(scratch.filePath("save.001"));

    MessageRecorder messages;
    EditorSession editor;
    if (!editor.form() || !CheckFont(editor.form()))
        return 1;
    editor.Load(save);
    bool ok = messages.messages.isEmpty();
    for (QTreeWidget *list : {editor.busyoList(), editor.kyotenList()}) {
        if (list->topLevelItemCount() == 0) {
            std::fprintf(stderr, "%s is empty\n", qPrintable(list->objectName()));
            ok = false;
        }
    }
    ok &= Grab(editor.form(), out.filePath(QStringLiteral("main-treasury.png")));
    editor.pages()->setCurrentIndex(1);
    ok &= Grab(editor.form(), out.filePath(QStringLiteral("main-warlords.png")));
    editor.pages()->setCurrentIndex(2);
    ok &= Grab(editor.form(), out.filePath(QStringLiteral("main-strongholds.png")));

    for (const auto &[page, list, row, file] :
         {std::tuple{1, editor.busyoList(), 0, "dialog-warlord.png"},
          {2, editor.kyotenList(), 1, "dialog-stronghold.png"}}) {
        editor.pages()->setCurrentIndex(page);
        if (list->topLevelItemCount() == 0)
            continue;
        NextModal modal([&ok, &out, file = file](QDialog *dialog) {
            ok &= Grab(dialog, out.filePath(QString::fromLatin1(file)));
        });
        ClickRow(list, std::min(row, list->topLevelItemCount() - 1));
        if (!modal.ran()) {
            std::fprintf(stderr, "no dialog opened for %s\n", file);
            ok = false;
        }
    }
    ok &= HistoryShot(editor, save, out);
    for (const ShownMessage &message : messages.messages)
        std::printf("message: %s\n", qPrintable(message.text));
    return ok ? 0 : 1;
}
