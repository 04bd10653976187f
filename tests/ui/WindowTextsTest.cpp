// The three windows against the table of their texts, places, sizes, ranges and tab orders.

#include "tests/support/WindowTexts.h"
#include "tests/ui/UiDriver.h"

#include "ui/Application.h"
#include "ui/FileDialog.h"
#include "ui/SaveFolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace testing_support::windows;

namespace {

// The length is passed along because a string_view need not end in a zero byte.
QString Q(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// findChild looks at descendants only and would not find the form itself. The other windows are
// found below the form, without having been opened.
QWidget *WindowNamed(const EditorSession &editor, std::string_view name)
{
    return name == "Form1" ? editor.form() : editor.form()->findChild<QWidget *>(Q(name));
}

// The shown text of a label or button; a control without one has none.
QString TextOf(const QWidget *control)
{
    // Any other kind of control, such as a spin field, yields an empty string, so its text in the
    // table has to be empty too.
    if (const auto *label = qobject_cast<const QLabel *>(control))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(control))
        return button->text();
    return {};
}

// The listed controls in the order Tab visits them: each widget that takes Tab goes by the
// nearest listed control that holds it (a spin field's text box, a tab bar).
QStringList TabOrderOf(QWidget *window, const QStringList &listed)
{
    QStringList order;
    QWidget *widget = window;
    // The focus chain is a ring, so the walk ends when it comes back to the window it started
    // from.
    do {
        widget = widget->nextInFocusChain();
        // isVisibleTo asks whether the widget would show if the window did, which lets a dialog
        // that was never opened be checked as well.
        if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisibleTo(window))
            continue;
        // A text box inside CSpinEdit1 is not listed itself, so the climb reaches CSpinEdit1 and
        // records that name. A widget with no listed holder below the window adds nothing.
        for (QWidget *holder = widget; holder && holder != window; holder = holder->parentWidget())
            if (listed.contains(holder->objectName())) {
                // Drops repeats only when they follow each other: a field and its inner text box
                // count once, but A, B, A stays three entries and shows up as a wrong order.
                if (order.isEmpty() || order.last() != holder->objectName())
                    order << holder->objectName();
                break;
            }
    } while (widget != window);
    return order;
}

bool IsRed(QWidget *control)
{
    control->ensurePolished(); // a style sheet's colour comes with polish
    return control->palette().color(QPalette::WindowText) == QColor(Qt::red);
}

} // namespace

// Each test that checks the windows builds its own recorder and then its own session, so the
// recorder is already taking messages when the form is created and is still there when the form is
// destroyed.
class WindowTextsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void captionSizeAndFont();
    void controlsTextsPlacesAndRanges();
    void tabOrder();
    void tabsAndRosterColumns();
    void applicationTitleAndOpenDialog();

private:
    // A member rather than a local, so that the folder lasts for all the test functions.
    QTemporaryDir config;
};

void WindowTextsTest::initTestCase()
{
    IsolateFromTheMachine();
    // Qt's file dialog keeps its history in the user's configuration folder.
    QVERIFY(config.isValid());
    // Must follow IsolateFromTheMachine, which sets this same variable and would overwrite the
    // value.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
}

void WindowTextsTest::captionSizeAndFont()
{
    MessageRecorder recorder;
    EditorSession editor;
    for (const WindowShape &shape : Windows) {
        const QWidget *window = WindowNamed(editor, shape.name);
        // The message is read as a C string, so the names in the table must end in a zero byte.
        QVERIFY2(window, shape.name.data());
        QCOMPARE(window->windowTitle(), Q(shape.caption));
        // size() leaves out the frame the window system draws, so the table holds the inner size.
        QCOMPARE(window->size(), QSize(shape.width, shape.height));
        // pixelSize() is -1 for a font set in points, so this also requires the windows' fonts to
        // be set in pixels.
        QCOMPARE(window->font().pixelSize(), FontPixels);
    }
}

void WindowTextsTest::controlsTextsPlacesAndRanges()
{
    MessageRecorder recorder;
    EditorSession editor;
    // Differences are collected instead of stopping at the first, so one run names every control
    // that is off.
    QStringList wrong;
    for (const WindowShape &shape : Windows) {
        QWidget *window = WindowNamed(editor, shape.name);
        QVERIFY(window);
        for (const Placed &expected : shape.controls) {
            const QString where = Q(shape.name) + "." + Q(expected.name);
            auto *control = window->findChild<QWidget *>(Q(expected.name));
            if (!control) {
                wrong << where + " missing";
                continue;
            }
            // geometry() is relative to the direct parent: a control on a tab page is measured
            // from that page, not from the window.
            const QRect place(expected.left, expected.top, expected.width, expected.height);
            if (control->geometry() != place)
                wrong << where + " at " +
                             QString("%1,%2 %3x%4")
                                 .arg(control->x())
                                 .arg(control->y())
                                 .arg(control->width())
                                 .arg(control->height());
            if (TextOf(control) != Q(expected.text))
                wrong << where + " reads \"" + TextOf(control) + "\"";
            // A style sheet (the red note) may carry the font in points: the size drawn counts.
            const int pixels = QFontInfo(control->font()).pixelSize();
            if (pixels != FontPixels)
                wrong << where + " font " + QString::number(pixels);
            // Checked one way: a control that is red without the table asking for it is not
            // reported.
            if (expected.red && !IsRed(control))
                wrong << where + " is not red";
            const auto *spin = qobject_cast<const TCSpinEdit *>(control);
            // A negative maximum in the table marks a control that is not a spin field. With -1 a
            // label passes and a TCSpinEdit is reported; with 0 or more it is the other way round,
            // and the range must then run from 0 to that maximum.
            if ((expected.maximum >= 0) != (spin != nullptr))
                wrong << where + " is not what it should be";
            else if (spin && (spin->minimum() != 0 || spin->maximum() != expected.maximum))
                wrong << where +
                             QString(" ranges %1..%2").arg(spin->minimum()).arg(spin->maximum());
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

void WindowTextsTest::tabOrder()
{
    MessageRecorder recorder;
    EditorSession editor;
    for (const WindowShape &shape : Windows) {
        QStringList expected;
        for (std::string_view name : shape.tabOrder)
            expected << Q(name);
        QWidget *window = WindowNamed(editor, shape.name);
        QVERIFY(window);
        // The expected names serve twice, as the controls to look for and as the order they must
        // come in.
        QCOMPARE(TabOrderOf(window, expected), expected);
    }
}

void WindowTextsTest::tabsAndRosterColumns()
{
    MessageRecorder recorder;
    EditorSession editor;
    // The main window has to stay first in the table, since its tabs and rosters are compared with
    // the form's.
    const WindowShape &main = Windows[0];
    QStringList tabs, expectedTabs;
    for (int i = 0; i < editor.pages()->count(); ++i)
        tabs << editor.pages()->tabText(i);
    for (std::string_view tab : main.tabs)
        expectedTabs << Q(tab);
    QCOMPARE(tabs, expectedTabs);
    for (const RosterShape &roster : main.rosters) {
        const auto *list = editor.form()->findChild<QTreeWidget *>(Q(roster.name));
        QVERIFY(list);
        // Checked before the loop because the column number indexes the table's headers; a
        // mismatch leaves the test here.
        QCOMPARE(list->columnCount(), static_cast<int>(roster.headers.size()));
        for (int c = 0; c < list->columnCount(); ++c) {
            const auto column = static_cast<std::size_t>(c);
            QCOMPARE(list->headerItem()->text(c), Q(roster.headers[column]));
            QCOMPARE(list->columnWidth(c), roster.widths[column]);
        }
    }
}

void WindowTextsTest::applicationTitleAndOpenDialog()
{
    SetUpApplication();
    QCOMPARE(QCoreApplication::applicationName(), Q(ApplicationTitle));

    QTemporaryDir folder;
    QString title;
    QStringList filters;
    // Set up before ChooseSaveFile, which does not return until the dialog is closed.
    NextModal modal([&](QDialog *dialog) {
        title = dialog->windowTitle();
        // If the dialog is not a QFileDialog the filters stay empty, and the last comparison
        // fails.
        if (auto *files = qobject_cast<QFileDialog *>(dialog))
            filters = files->nameFilters();
        dialog->reject();
    });
    SaveFolder start([path = folder.path()] { return gamefolder::SaveFolders{path, {}}; });
    QCOMPARE(ChooseSaveFile(nullptr, start), QString());
    // An empty result alone would not prove that a dialog had opened.
    QVERIFY(modal.ran());
    QCOMPARE(title, Q(OpenDialogTitle));
    // One entry: the description and the pattern, in the toolkit's own filter syntax.
    QCOMPARE(filters, QStringList{Q(OpenDialogFilterName) + " (" + Q(OpenDialogPattern) + ")"});
}

// The macro creates the QApplication before initTestCase runs, so the environment is changed while
// the application already exists.
QTEST_MAIN(WindowTextsTest)
#include "WindowTextsTest.moc"
