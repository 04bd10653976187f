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
//                         another treasury), the older version pinned, with a note, and
//                         selected
//
// The same save gives the same pictures, pixel for pixel (a test compares them with
// docs/images/): the versions are made at one fixed time, shown in UTC.
//
// The demo's first 織田家 stronghold has a second copy of its strength that lags behind the
// first; the dialog shows the second copy, so that row's dialog would not match the roster.
//
// It fails when the windows' font does not come out as IPAGothic (the pictures would show
// another font's metrics, or boxes), when the save does not load, or when a roster is empty.

#include "tests/support/TestSave.h"
#include "tests/ui/UiDriver.h"

#include "ui/UnfinishedSaves.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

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

// Two saves leave two versions behind; the picture shows the older one's differences.
bool HistoryShot(EditorSession &editor, const QDir &out)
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

    bool ok = false;
    NextModal history([&ok, &out](QDialog *dialog) {
        auto *list = dialog->findChild<QTreeWidget *>(QStringLiteral("ListView1"));
        list->topLevelItem(2)->setCheckState(2, Qt::Checked); // ピン
        QTest::qWait(50);
        ClickRow(list, 2);
        QTest::keyClick(list, Qt::Key_F2);
        if (auto *note = qobject_cast<QLineEdit *>(QApplication::focusWidget())) {
            note->setText(QStringLiteral("兵を増やす前"));
            QTest::keyClick(note, Qt::Key_Return);
        }
        QTest::qWait(50);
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
    // The versions are made at one fixed time, shown in local time: UTC here, for every
    // machine alike.
    qputenv("TZ", "UTC");
    tzset();
    SetBackupClock([] {
        return std::chrono::system_clock::from_time_t(1'797'765'481); // 2026-12-20 11:18:01
    });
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
    QString save = argc > 2 ? QString::fromLocal8Bit(argv[2])
                            : StandardSave().WriteTo(scratch.filePath("save.001"));
    // Below the (isolated) home, where a player's prefix is: 履歴 names it from "~".
    const QString shown = QDir::homePath() + QStringLiteral("/.wine/drive_c/Games/ZOMAR/Data_S");
    QDir().mkpath(shown);
    const QString copy = shown + QLatin1Char('/') + QFileInfo(save).fileName();
    QFile::remove(copy);
    if (QFile::copy(save, copy))
        save = copy;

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
    ok &= HistoryShot(editor, out);
    for (const ShownMessage &message : messages.messages)
        std::printf("message: %s\n", qPrintable(message.text));
    return ok ? 0 : 1;
}
