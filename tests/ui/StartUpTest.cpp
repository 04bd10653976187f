// What the start-up sets before the first window: Qt's own texts in Japanese whatever the
// desktop's language, the windows built in their font from the start, the desktop entry's
// name. The slots run in order: the first one before anything has been set up.

#include "tests/support/QtSupport.h"
#include "tests/ui/UiDriver.h"

#include "ui/Application.h"
#include "ui/FileDialog.h"
#include "ui/MessageBox.h"
#include "ui/SaveFolder.h"
#include "ui/Window.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

namespace texts = testing_support::texts;
using testing_support::qtexts::Caption;
// The same string serves twice: as the expected desktop file name and as the base name of the
// desktop entry looked up under packaging.
const QString AppId = QStringLiteral("io.github.zomar_editor.ZomarEditor");

// Looks for the translation file itself, not for a loaded translator, so a test that skips on
// false still fails when the file is there but the start-up did not load it.
bool QtJapaneseInstalled()
{
    return QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                         QStringLiteral("/qtbase_ja.qm"));
}

// A Qt text without its mnemonic ("はい(&Y)", "&Yes") or its keys ("\tCtrl+Z").
QString Words(QString text)
{
    // The order matters. The keys after the tab go first, then a bracketed mnemonic as a whole,
    // then a lone ampersand: "はい(&Y)" gives "はい" and "&Yes" gives "Yes". If the ampersand were
    // removed first, the pattern would no longer match and "はい(Y)" would remain.
    text = text.section(QLatin1Char('\t'), 0, 0);
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    text.remove(QLatin1Char('&'));
    return text.trimmed();
}

// One character at or above U+3000 is enough, so a label mixing kanji with Latin letters passes.
// "はい" begins at U+306F and passes; "OK" and an empty text do not.
bool IsJapanese(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x3000; });
}

// Sorted, because the platform's style decides the order of the buttons; expected lists must be in
// sorted order too. The dialog must contain a button box.
QStringList ButtonWords(const QDialog *dialog)
{
    QStringList words;
    for (const QAbstractButton *button : dialog->findChild<QDialogButtonBox *>()->buttons())
        words << Words(button->text());
    words.sort();
    return words;
}

// Builds the windows as the editor does, counting the font changes their controls receive.
class FontChangeCounter : public QObject
{
public:
    // Installed on the application object, the filter sees the events of every object in the GUI
    // thread, so controls still being constructed are counted as well. The application must exist
    // before the counter does.
    FontChangeCounter() { qApp->installEventFilter(this); }
    ~FontChangeCounter() override { qApp->removeEventFilter(this); }
    int changes = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FontChange && watched->isWidgetType())
            ++changes;
        // The base class returns false, so events are counted but still delivered.
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class StartUpTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void withoutQtTranslationsTheEditorStartsInEnglish();
    void startUpPreparesTheApplication();
    void windowsAreBuiltInTheirFont();
    void messageBoxesSpeakJapanese_data();
    void messageBoxesSpeakJapanese();
    void fileDialogSpeaksJapanese();
    void fieldMenuSpeaksJapanese();

private:
    // A member, so the folder that XDG_CONFIG_HOME points to lasts as long as the test object and
    // is there for every slot.
    QtTempFolder config;
};

void StartUpTest::initTestCase()
{
    IsolateFromTheMachine();
    // Qt's file dialog keeps its history in the user's configuration folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
}

// Has to stay the first test: once a Japanese translator is installed in this process, "&Yes"
// would no longer come back unchanged.
void StartUpTest::withoutQtTranslationsTheEditorStartsInEnglish()
{
    MessageRecorder recorder;
    QtTempFolder empty;
    // The folder holds no translation files, so translate() falls back to the source text. The
    // editor must still build its window, without showing a message.
    SetUpApplication(empty.path());
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
    EditorSession editor;
    QVERIFY(editor.form());
    QVERIFY(recorder.messages.isEmpty());
}

void StartUpTest::startUpPreparesTheApplication()
{
    // The editor's own start, stopped at its first window by a failing allocation.
    MessageRecorder recorder;
    // What this call sets on the application outlives it. The later slots rely on that: they
    // compare fonts and texts without setting anything up themselves.
    QCOMPARE(RunEditor([](std::size_t) -> std::uint8_t * { return nullptr; }), 1);
    QCOMPARE(recorder.messages.size(), 1);

    QCOMPARE(QApplication::font(), WindowFont());
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("ZO･MAR for Win Editor"));
    QCOMPARE(QGuiApplication::desktopFileName(), AppId);
    // QFINDTESTDATA gives an empty string when it finds no such file.
    QVERIFY2(!QFINDTESTDATA("../../packaging/" + AppId + ".desktop.in").isEmpty(),
             "the desktop entry has another name");
    // No display name of our own: a desktop session would append it to every window title.
    // Only an unset display name follows a new application name.
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("probe"));
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("probe"));
    QCoreApplication::setApplicationName(name);

    // Placed after the checks that need no translation, so those run on every machine.
    if (!QtJapaneseInstalled())
        QSKIP("Qt's Japanese translations (qt6-translations-l10n) are not installed");
    QCOMPARE(Words(QCoreApplication::translate("QPlatformTheme", "&Yes")), QStringLiteral("はい"));
    QCOMPARE(Words(QCoreApplication::translate("QPlatformTheme", "&No")), QStringLiteral("いいえ"));
}

void StartUpTest::windowsAreBuiltInTheirFont()
{
    // Declared outside the block so that the form outlives the counter, which watches only the
    // construction.
    std::unique_ptr<TForm1> form;
    {
        FontChangeCounter counter;
        form = TForm1::Create();
        QVERIFY(form);
        // Each change lays out a control's text again.
        QCOMPARE(counter.changes, 0);
    }
    // QFontInfo reports the font actually matched, so the names agree only where IPAGothic is
    // installed. Elsewhere the labels are compared with the requested font alone.
    const bool ipaGothic =
        QFontInfo(QFont(QStringLiteral("IPAGothic"))).family() == QStringLiteral("IPAGothic");
    for (const QWidget *window :
         {static_cast<QWidget *>(form.get()), Child<QWidget>(form.get(), "Form2"),
          Child<QWidget>(form.get(), "Form3")}) {
        QVERIFY(window);
        for (const QLabel *label : window->findChildren<QLabel *>()) {
            QCOMPARE(label->font(), WindowFont());
            if (ipaGothic)
                QCOMPARE(QFontInfo(label->font()).family(), QStringLiteral("IPAGothic"));
        }
        // pixelSize() is -1 for a font sized in points, so this also checks that the size was
        // given in pixels.
        QCOMPARE(window->font().pixelSize(), 12);
    }
    QCOMPARE(form->windowTitle(), Caption);
    // A widget has no window handle until its native window is created; until then this falls back
    // to the widget's own title.
    QCOMPARE(form->windowHandle() ? form->windowHandle()->title() : form->windowTitle(), Caption);
}

void StartUpTest::messageBoxesSpeakJapanese_data()
{
    QTest::addColumn<bool>("question");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("buttons");

    // In the order ButtonWords sorts them: い is U+3044 and comes before は, U+306F.
    const QStringList yesNo{QStringLiteral("いいえ"), QStringLiteral("はい")};
    QTest::newRow("question answered はい") << true << true << yesNo;
    QTest::newRow("question answered いいえ") << true << false << yesNo;
    QTest::newRow("message") << false << false << QStringList{"OK"};
}

void StartUpTest::messageBoxesSpeakJapanese()
{
    QFETCH(bool, question);
    QFETCH(bool, yes);
    QFETCH(QStringList, buttons);
    if (!QtJapaneseInstalled())
        QSKIP("Qt's Japanese translations (qt6-translations-l10n) are not installed");

    QStringList shown;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Set up before the box is opened, because the call that opens it does not return until the
    // box is closed, here by the click. The checks inside return only from the lambda, so the
    // results are copied out and compared afterwards.
    NextModal modal([&](QDialog *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        QVERIFY(box);
        shown = ButtonWords(box);
        title = box->windowTitle();
        icon = box->icon();
        // No is the default, so pressing Enter by reflex does not confirm the question.
        if (question)
            QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
        QTest::mouseClick(
            box->button(question ? (yes ? QMessageBox::Yes : QMessageBox::No) : QMessageBox::Ok),
            Qt::LeftButton);
    });
    if (question) {
        QCOMPARE(AskYesNo(texts::ChangedSinceLoad), yes);
    } else {
        ShowMessage(MessageIcon::Information, texts::Written);
    }
    QVERIFY(modal.ran());
    QCOMPARE(shown, buttons);
    QCOMPARE(title, Caption);
    QCOMPARE(icon, question ? QMessageBox::Warning : QMessageBox::Information);
}

void StartUpTest::fileDialogSpeaksJapanese()
{
    if (!QtJapaneseInstalled())
        QSKIP("Qt's Japanese translations (qt6-translations-l10n) are not installed");
    // Gathers the texts that fail instead of stopping at the first, so the final comparison prints
    // them all.
    QStringList notJapanese;
    QString title;
    NextModal modal([&](QDialog *dialog) {
        title = dialog->windowTitle();
        // These are the object names inside Qt's own file dialog; a native dialog of the platform
        // would have no such children.
        const QStringList labels{"lookInLabel", "fileNameLabel", "fileTypeLabel"};
        for (const QString &name : labels) {
            const auto *label = dialog->findChild<QLabel *>(name);
            QVERIFY2(label, qPrintable(name));
            if (!IsJapanese(label->text()))
                notJapanese << label->text();
        }
        const auto *box = dialog->findChild<QDialogButtonBox *>();
        QVERIFY(box);
        QCOMPARE(box->buttons().size(), 2);
        for (const QAbstractButton *button : box->buttons())
            if (!IsJapanese(button->text()))
                notJapanese << button->text();
        // Closes the dialog without a choice, which is why an empty path is expected from
        // ChooseSaveFile.
        dialog->reject();
    });
    SaveFolder start([path = config.path()] { return gamefolder::SaveFolders{path, {}}; });
    QCOMPARE(ChooseSaveFile(nullptr, start), QString());
    QVERIFY(modal.ran());
    QCOMPARE(title, QStringLiteral("ファイル選択"));
    QCOMPARE(notJapanese, QStringList());
}

void StartUpTest::fieldMenuSpeaksJapanese()
{
    if (!QtJapaneseInstalled())
        QSKIP("Qt's Japanese translations (qt6-translations-l10n) are not installed");
    EditorSession editor;
    QStringList entries;
    // The menu runs its own event loop inside sendEvent below, so only a timer can reach it while
    // it is open. Closing it there lets sendEvent return, with the entries already filled in.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        // Stopped before the entries are read, so that a later tick cannot add them a second time.
        poll.stop();
        for (const QAction *action : menu->actions())
            if (!action->isSeparator())
                entries << action->text();
        menu->close();
    });
    poll.start();
    TCSpinEdit *field = editor.field(2);
    QContextMenuEvent request(QContextMenuEvent::Mouse, field->rect().center(),
                              field->mapToGlobal(field->rect().center()));
    QApplication::sendEvent(field, &request);

    // Undo, redo, cut, copy, paste, delete, select all, step up and step down.
    QCOMPARE(entries.size(), 9);
    for (const QString &entry : entries)
        QVERIFY2(IsJapanese(Words(entry)), qPrintable(entry));
}

QTEST_MAIN(StartUpTest)
#include "StartUpTest.moc"
