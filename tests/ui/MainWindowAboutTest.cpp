// The main window's バージョン情報 box, and what it tells a screen reader and the wheel.

#include "tests/support/GamePrefix.h"
#include "tests/ui/MainWindowCase.h"

#include "ui/AboutBox.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

namespace {

// The version is pasted in from the build's ZOMAR_VERSION literal, so a new release needs no edit
// here.
const QString VersionLine =
    QStringLiteral("ZO･MAR for Windows Editor バージョン ") + QStringLiteral(ZOMAR_VERSION);

// Finds the entry by its exact text and triggers it as a click would. QVERIFY and QFAIL leave only
// this helper, so the caller runs on after a failure and needs its own check that a box appeared.
void ChooseAbout(TForm1 *form)
{
    auto *menu = form->findChild<QMenu *>(QStringLiteral("FileMenu"));
    QVERIFY(menu);
    for (QAction *action : menu->actions()) {
        if (action->text() == QStringLiteral("バージョン情報")) {
            action->trigger();
            return;
        }
    }
    QFAIL("no バージョン情報 in the menu");
}

QAccessibleInterface *Accessible(QObject *object)
{
    // Qt caches the interface and owns it, so callers must not delete it.
    return QAccessible::queryAccessibleInterface(object);
}

// One notch of the wheel, turned over the middle of control.
void Wheel(QWidget *control, int notches)
{
    const QPointF at = control->rect().center();
    // Qt counts 120 to a notch, with positive values turning away from the user: -1 gives -120,
    // which moves a combo box one entry down. sendEvent delivers before it returns, so the index
    // can be checked straight after.
    QWheelEvent event(at, control->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(control, &event);
}

} // namespace

// Checks the box on two levels: AboutDetail alone with made-up facts, then the real menu entry,
// whose message the recorder catches. The other two tests question the live form through Qt's
// accessibility interfaces and synthetic wheel events. Each of these window tests builds its own
// EditorSession, so a changed selection does not carry over.
class MainWindowAboutTest : public MainWindowCase
{
    Q_OBJECT

private slots:
    void cleanup();

    void aboutDetail_data();
    void aboutDetail();
    void versionBoxNamesWhatTheEditorUses_data();
    void versionBoxNamesWhatTheEditorUses();
    void screenReaderNamesAndRoles();
    void wheelChangesTheHouseOnlyWhenFocused();

private:
    // Read when the test object is built, before any row can change the variable.
    QByteArray winePrefix_ = qgetenv("WINEPREFIX");
};

void MainWindowAboutTest::cleanup()
{
    // QTest runs this after every row, so a prefix set by one row does not reach the next. It
    // calls only this cleanup, hence the explicit call to the base's.
    qputenv("WINEPREFIX", winePrefix_);
    MainWindowCase::cleanup();
}

void MainWindowAboutTest::aboutDetail_data()
{
    // Column names and types must match the QFETCH lines in aboutDetail, or the run aborts.
    QTest::addColumn<QString>("backups");
    QTest::addColumn<std::vector<gamefolder::Find>>("folders");
    QTest::addColumn<QStringList>("lines");
    const QString licence = QStringLiteral("ライセンス：MIT");
    QTest::newRow("nothing found")
        << "/s/zomar-editor/backups" << std::vector<gamefolder::Find>{}
        << QStringList{licence, "バックアップの保存先：", "  /s/zomar-editor/backups",
                       "見つかったセーブフォルダー：なし"};
    QTest::newRow("each folder with its manager")
        << "/s/b"
        << std::vector<gamefolder::Find>{{"/p/drive_c/Games/ZOMAR/Data_S", "Bottles"},
                                         {"/q/drive_c/ZOMAR/Data_S", "WINEPREFIX"}}
        << QStringList{licence,
                       "バックアップの保存先：",
                       "  /s/b",
                       "見つかったセーブフォルダー：",
                       "  /p/drive_c/Games/ZOMAR/Data_S（Bottles）",
                       "  /q/drive_c/ZOMAR/Data_S（WINEPREFIX）"};
    // An empty manager drops the brackets too, leaving the bare path.
    QTest::newRow("a manager not known")
        << "/s/b" << std::vector<gamefolder::Find>{{"/p/Data_S", ""}}
        << QStringList{licence, "バックアップの保存先：", "  /s/b", "見つかったセーブフォルダー：",
                       "  /p/Data_S"};
    // An empty backup path is replaced by a sentence saying why there is none.
    QTest::newRow("no home for backups")
        << "" << std::vector<gamefolder::Find>{}
        << QStringList{licence, "バックアップの保存先：", "  なし（HOME が分かりません）",
                       "見つかったセーブフォルダー：なし"};
}

void MainWindowAboutTest::aboutDetail()
{
    QFETCH(QString, backups);
    QFETCH(std::vector<gamefolder::Find>, folders);
    QFETCH(QStringList, lines);
    const AboutFacts facts{QStringLiteral("9.9"), backups.toStdString(), folders};
    // Comparing the whole list fixes order and count, so a trailing newline would fail as an extra
    // empty line. The 9.9 is in no expected row: the version must stay out of the detail text.
    QCOMPARE(AboutDetail(facts).split(QLatin1Char('\n')), lines);
}

void MainWindowAboutTest::versionBoxNamesWhatTheEditorUses_data()
{
    QTest::addColumn<bool>("gameInstalled");
    QTest::newRow("the game in WINEPREFIX") << true;
    QTest::newRow("no game anywhere") << false;
}

void MainWindowAboutTest::versionBoxNamesWhatTheEditorUses()
{
    QFETCH(bool, gameInstalled);
    QString saves;
    if (gameInstalled) {
        const QString prefix = dir->filePath("prefix");
        saves = QtPath(testing_support::MakeGamePrefix(FsPath(prefix)));
        // Set before the session exists, so the lookup sees it whenever it starts.
        qputenv("WINEPREFIX", QFile::encodeName(prefix));
    }
    EditorSession editor;
    // A cancelled 読込 waits for the lookup, as a player's glance at the box would.
    editor.Load(QString());
    ChooseAbout(editor.form());

    // Also shows that the cancelled load raised no message of its own, and guards first() against
    // an empty list.
    QCOMPARE(recorder->messages.size(), 1);
    const ShownMessage &box = recorder->messages.first();
    QCOMPARE(box.icon, MessageIcon::Information);
    QCOMPARE(box.text, VersionLine);
    const QStringList lines = box.informative.split(QLatin1Char('\n'));
    // value() gives an empty string past the end, so a text that is too short fails the comparison
    // instead of asserting.
    QCOMPARE(lines.value(0), QStringLiteral("ライセンス：MIT"));
    QCOMPARE(lines.value(1), QStringLiteral("バックアップの保存先："));
    QCOMPARE(lines.value(2), "  " + StateFolder() + "/zomar-editor/backups");
    if (!gameInstalled) {
        // mid(3) takes everything that remains, so a stray line after なし fails too.
        QCOMPARE(lines.mid(3), QStringList{"見つかったセーブフォルダー：なし"});
        return;
    }
    QCOMPARE(lines.value(3), QStringLiteral("見つかったセーブフォルダー："));
    // Exactly one folder was found, and lines[4] is in range for the checks below.
    QCOMPARE(lines.size(), 5);
    // The folder as the lookup found it, then the manager it came from.
    QVERIFY2(lines[4].startsWith("  ") && lines[4].endsWith("（WINEPREFIX）"),
             qPrintable(lines[4]));
    // Strips the two-space indent and the 12-character suffix: "  /q/Data_S（WINEPREFIX）" becomes
    // "/q/Data_S".
    const QString shown = lines[4].mid(2).chopped(QStringLiteral("（WINEPREFIX）").size());
    // Canonical paths let the two spellings differ, for instance through a symbolic link.
    QCOMPARE(QDir(shown).canonicalPath(), QDir(saves).canonicalPath());
}

void MainWindowAboutTest::screenReaderNamesAndRoles()
{
    EditorSession editor;
    // A frame, named by its caption.
    QAccessibleInterface *window = Accessible(editor.form());
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), editor.form()->windowTitle());

    // The house picker: its label's name, the house as its value, its list still reachable.
    QAccessibleInterface *houses = Accessible(editor.houses());
    QCOMPARE(houses->role(), QAccessible::ComboBox);
    QCOMPARE(houses->text(QAccessible::Name), QStringLiteral("勢力選択"));
    QCOMPARE(houses->text(QAccessible::Value), QStringLiteral("織田家"));
    // The interface fetched earlier must report the new house, so the value has to be read live
    // and not stored.
    editor.houses()->setCurrentIndex(0);
    QCOMPARE(houses->text(QAccessible::Value), QStringLiteral("朝廷"));
    // The list is expected as the last child, and indexOfChild must give back the same position.
    QAccessibleInterface *list = houses->child(houses->childCount() - 1);
    QVERIFY(list);
    QCOMPARE(list->object(), editor.houses()->view());
    QCOMPARE(houses->indexOfChild(list), houses->childCount() - 1);
    QVERIFY(houses->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::showMenuAction()));

    // Each 推奨値 says what it fills in.
    const auto description = [&editor](const char *name) {
        // findChild searches descendants only, so the main form has to be handed over directly.
        // Form2 and Form3 are found as its child dialogs without being opened.
        QWidget *parent = QByteArray(name) == "Form1"
                              ? static_cast<QWidget *>(editor.form())
                              : editor.form()->findChild<QDialog *>(QString::fromLatin1(name));
        return Child<QPushButton>(parent, "Button1")->accessibleDescription();
    };
    // The figures are written out here, so changing a recommended value means changing these
    // sentences as well.
    QCOMPARE(description("Form1"),
             QStringLiteral(
                 "資金 900000 貫、軍船の六つの欄 20（×10隻） にします。書込まで書き込みません"));
    QCOMPARE(description("Form2"),
             QStringLiteral("戦闘能力 10、兵数 60、鉄砲数 60、大筒数 60 にします。"
                            "OK を押すまで書き込みません"));
    QCOMPARE(description("Form3"),
             QStringLiteral("城強度 60、城守兵数 60、鉄砲数 60、兵糧 60、石高 80、年収 13、人口 80 "
                            "にします。OK を押すまで書き込みません"));
}

void MainWindowAboutTest::wheelChangesTheHouseOnlyWhenFocused()
{
    EditorSession editor;
    QComboBox *houses = editor.houses();
    // Focus is parked on another control first; QTRY_VERIFY polls, because a focus change may need
    // the event loop to run.
    Child<QPushButton>(editor.form(), "Button2")->setFocus();
    QTRY_VERIFY(!houses->hasFocus());
    // Over the box and over its text field alike.
    Wheel(houses, -1);
    Wheel(houses->lineEdit(), -1);
    // Still the starting index. Had either notch counted, it would have moved on from 6.
    QCOMPARE(houses->currentIndex(), 6);

    houses->setFocus();
    QTRY_VERIFY(houses->hasFocus());
    Wheel(houses, -1);
    // The same single notch now counts: 6 becomes 7.
    QCOMPARE(houses->currentIndex(), 7);
}

// Supplies main() with a QApplication, which the widgets need. The moc include follows because the
// Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(MainWindowAboutTest)
#include "MainWindowAboutTest.moc"
