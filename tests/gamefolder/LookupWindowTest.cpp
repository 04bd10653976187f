// The lookup as the window uses it: the dialog's start folder and side panel in fake homes,
// the wait for a slow lookup, and Qt's shared settings file left without our folders.

#include "tests/support/GamePrefix.h"
#include "tests/support/TestSave.h"
#include "tests/ui/UiDriver.h"

#include "ui/FileDialog.h"
#include "ui/SaveFolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>

#include <future>

namespace {

// A prefix with the game in C:\Games\ZOMAR; returns its save folder as the dialog shows it.
QString MakePrefix(const QString &prefix)
{
    return QtPath(testing_support::MakeGamePrefix(FsPath(prefix)));
}

} // namespace

class LookupWindowTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function, so each one starts with a new, empty home and
    // no prefixes from the one before.
    void init()
    {
        IsolateFromTheMachine();
        home = std::make_unique<QtTempFolder>();
        qputenv("HOME", QFile::encodeName(home->path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home->filePath(".config")));
        // Without this variable the data folder is .local/share below the new home, where the
        // tests put their files. A value from the user's session would lead the lookup out of it.
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("WINEPREFIX");
    }

    void startsInTheManagersPrefixThenWhereTheLastFileCameFrom()
    {
        const QString lutris = MakePrefix(home->filePath("Games/zomar"));
        home->folder().WriteText(".local/share/lutris/games/zomar.yml",
                                 "game:\n  prefix: ~/Games/zomar\n");
        const QString steam =
            MakePrefix(home->filePath(".local/share/Steam/steamapps/compatdata/77/pfx"));
        const QString save = StandardSave().WriteTo(steam + "/save.001");
        MessageRecorder recorder;
        EditorSession editor;
        // An empty name makes the editor ask for a file through the dialog, whose start folder and
        // side panel are then checked.
        editor.Load(QString());
        QCOMPARE(LastStartFolder(), steam); // the newest save is there
        QVERIFY(LastSidePanel().contains(QUrl::fromLocalFile(lutris)));
        QVERIFY(LastSidePanel().contains(QUrl::fromLocalFile(steam)));
        QVERIFY(LastSidePanel().contains(QUrl::fromLocalFile(QDir::homePath())));

        const QString elsewhere = home->filePath("copies");
        QDir().mkpath(elsewhere);
        QVERIFY(QFile::copy(save, elsewhere + "/save.002"));
        // Loading by name needs no dialog, but it moves the start folder: the next dialog opens in
        // copies, ahead of the prefix the lookup found.
        editor.Load(elsewhere + "/save.002");
        editor.Load(QString());
        QCOMPARE(LastStartFolder(), elsewhere);
        QCOMPARE(recorder.messages.size(), 0);
    }

    void brokenConfigAndNoGameOpenInQtsDefault()
    {
        home->folder().WriteText(".config/heroic/GamesConfig/x.json",
                                 "{\"x\": {\"winePrefix\": \"");
        // A prefix with its drive folder but no system.reg, so the registry cannot name a game.
        QDir().mkpath(home->filePath(".wine/drive_c"));
        EditorSession editor;
        editor.Load(QString());
        QCOMPARE(LastStartFolder(), QString());
        QCOMPARE(LastSidePanel().size(), 2); // Qt's own places only
    }

    // The lookup hangs until the test lets it go, so a slow machine cannot finish it inside
    // the wait. The wait is never shorter than MaxWait; the cap leaves five times as much for
    // a loaded machine, and a second wait would show as a second MaxWait.
    void slowLookupIsWaitedForAtMostTwoSeconds()
    {
        std::promise<void> release; // also let go when the test ends early
        SaveFolder folder([done = release.get_future().share()] {
            done.wait();
            return gamefolder::SaveFolders{QStringLiteral("/late"), {QStringLiteral("/late")}};
        });
        const qint64 waitMs = SaveFolder::MaxWait.count();
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(folder.StartFolder(), QString());
        const qint64 waited = clock.elapsed();
        QVERIFY2(waited >= waitMs && waited < 5 * waitMs, qPrintable(QString::number(waited)));
        clock.restart();
        QCOMPARE(folder.StartFolder(), QString()); // not waited for a second time
        QVERIFY2(clock.elapsed() < waitMs / 2, qPrintable(QString::number(clock.elapsed())));
        release.set_value();
        QTRY_COMPARE(folder.FoundFolders(), QStringList{"/late"});
        QCOMPARE(folder.StartFolder(), QStringLiteral("/late"));
    }

    // The lookup goes on after 読込 stopped waiting: the dialog opens in the best folder found
    // by then, and its side panel takes in what comes later.
    void openDialogTakesInLaterFinds()
    {
        const QString first = home->filePath("first");
        const QString later = home->filePath("later");
        QDir().mkpath(first);
        QDir().mkpath(later);
        SaveFolder folder([=](const gamefolder::FindProgress &progress) {
            gamefolder::SaveFolders found{first, {first}, {{first, QStringLiteral("Wine")}}};
            progress(found);
            std::this_thread::sleep_for(std::chrono::milliseconds(3000));
            found.found << later;
            found.finds.push_back({later, QStringLiteral("Bottles")});
            return found;
        });
        QElapsedTimer clock;
        clock.start();
        bool laterShown = false;
        QString openedIn;
        NextModal modal([&](QDialog *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            QVERIFY(files);
            openedIn = files->directory().absolutePath();
            QVERIFY(!files->sidebarUrls().contains(QUrl::fromLocalFile(later)));
            QTRY_VERIFY_WITH_TIMEOUT(files->sidebarUrls().contains(QUrl::fromLocalFile(later)),
                                     5000);
            laterShown = true;
            dialog->reject();
        });
        QCOMPARE(ChooseSaveFile(nullptr, folder), QString());
        QVERIFY(modal.ran());
        QVERIFY(laterShown);
        QCOMPARE(openedIn, QDir(first).absolutePath());
        QVERIFY(clock.elapsed() >= 1900);
        QTRY_VERIFY_WITH_TIMEOUT(folder.Finished(), 5000);
        QCOMPARE(folder.Finds().size(), std::size_t(2));
        QCOMPARE(folder.Finds()[1].manager, QStringLiteral("Bottles"));
    }

    // The real dialog: its side panel holds the save folder, its columns fit, and Qt's
    // shared settings file keeps none of our folders.
    void realDialogKeepsOurFoldersOutOfQtsSettings()
    {
        const QString saves = MakePrefix(home->filePath(".wine"));
        // Settings as another program may have left them. They must survive, so emptying or
        // replacing the whole file would not pass either.
        home->folder().WriteText(".config/QtProject.conf",
                                 "[FileDialog]\nhistory=file:///other/program\nviewMode=List\n");
        SaveFolder folder;
        QList<QUrl> panel;
        int dateWidth = 0;
        int dateNeeded = 0;
        // Runs while the dialog is open. What it sees is copied into the variables above, because
        // the dialog is no longer there when ChooseSaveFile has returned.
        NextModal modal([&](QDialog *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            QVERIFY(files);
            panel = files->sidebarUrls();
            const auto *view = files->findChild<QTreeView *>(QStringLiteral("treeView"));
            QVERIFY(view);
            // Section 3 is the modification date in Qt's file list. The sample date has two digits
            // in day, month and hour, so it is close to the longest text the column must show.
            dateWidth = view->header()->sectionSize(3);
            dateNeeded = view->fontMetrics().horizontalAdvance(QLocale().toString(
                QDateTime(QDate(2026, 12, 20), QTime(23, 59, 59)), QLocale::ShortFormat));
            QCOMPARE(files->directory().absolutePath(), QDir(saves).absolutePath());
            dialog->reject();
        });
        QCOMPARE(ChooseSaveFile(nullptr, folder), QString());
        // A dialog that was not opened would also give an empty name, so the check above proves
        // nothing without this one.
        QVERIFY(modal.ran());
        QVERIFY(panel.contains(QUrl::fromLocalFile(saves)));
        QVERIFY2(dateWidth > dateNeeded, qPrintable(QString::number(dateWidth)));
        QFile shared(home->filePath(".config/QtProject.conf"));
        // If the file cannot be opened the text is empty. The search for drive_c would then pass,
        // but the two checks after it fail.
        const QByteArray written =
            shared.open(QIODevice::ReadOnly) ? shared.readAll() : QByteArray();
        // The save folder's path contains drive_c and the settings written above do not, so this
        // word would give away a folder of ours.
        QVERIFY2(!written.contains("drive_c"), written.constData());
        QVERIFY2(written.contains("history=file:///other/program"), written.constData());
        QVERIFY2(written.contains("viewMode=List"), written.constData());
    }

private:
    std::unique_ptr<QtTempFolder> home;
};

QTEST_MAIN(LookupWindowTest)
#include "LookupWindowTest.moc"
