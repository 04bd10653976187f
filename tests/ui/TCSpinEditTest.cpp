// The spin field's rules: range 0..max, typed values brought to the nearest bound when the
// field loses the focus, non-numbers read as 0, and the value taken is the one shown.

#include "tests/ui/UiDriver.h"

#include "ui/TCSpinEdit.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <climits>
#include <memory>

// Drives two real spin fields in a shown window with key presses, then checks the number and the
// text they end up with. init() runs before each data row and cleanup() after it, so no row sees
// what another left behind. The _data() functions supply the rows that QFETCH reads in the
// function of the same name. field is the one under test; next only gives Tab somewhere to take
// the focus.
class TCSpinEditTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void typedTextIsInterpretedOnFocusLoss_data();
    void typedTextIsInterpretedOnFocusLoss();
    void programValueShowsNearestBound_data();
    void programValueShowsNearestBound();
    void takeValueReadsTheTextShownWhileFocused();
    void enterInterpretsTheText();

private:
    std::unique_ptr<QWidget> window;
    // Both fields are children of window, which deletes them, so these pointers hold only from
    // init() to cleanup().
    TCSpinEdit *field = nullptr;
    TCSpinEdit *next = nullptr;
};

void TCSpinEditTest::init()
{
    window = std::make_unique<QWidget>();
    field = new TCSpinEdit(window.get());
    next = new TCSpinEdit(window.get());
    // Unmoved, both fields would lie on top of each other at the window's origin.
    next->move(0, 40);
    window->show();
    QApplication::setActiveWindow(window.get());
    // Keys and focus need an active window; a failure here makes Qt Test skip the test function.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

void TCSpinEditTest::cleanup()
{
    window.reset();
}

void TCSpinEditTest::typedTextIsInterpretedOnFocusLoss_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value");

    QTest::newRow("in range") << 255 << "42" << 42;
    QTest::newRow("the maximum") << 255 << "255" << 255;
    QTest::newRow("just above") << 255 << "256" << 255;
    QTest::newRow("far above") << 255 << "300" << 255;
    QTest::newRow("leading zeros") << 255 << "007" << 7;
    QTest::newRow("negative") << 255 << "-5" << 0;
    QTest::newRow("empty") << 255 << "" << 0;
    QTest::newRow("sign only") << 255 << "-" << 0;
    QTest::newRow("letters are refused") << 255 << "abc" << 0;
    QTest::newRow("letters after digits") << 255 << "12a" << 12;
    // 23 digits overflow even 64 bits, so a conversion that gave 0 on overflow would fail here.
    QTest::newRow("longer than any number") << 255 << "12345678901234567890123" << 255;
    // Wrapped to 32 bits this would be -1294967296 and show as 0.
    QTest::newRow("treasury above 2^31-1") << INT_MAX << "3000000000" << INT_MAX;
    QTest::newRow("treasury maximum") << INT_MAX << "2147483647" << INT_MAX;
    QTest::newRow("treasury preset") << INT_MAX << "900000" << 900000;
}

void TCSpinEditTest::typedTextIsInterpretedOnFocusLoss()
{
    QFETCH(int, maximum);
    QFETCH(QString, typed);
    QFETCH(int, value);

    field->setMaximum(maximum);
    // No row expects 99, so a field that ignored the typing would fail every row.
    field->setValue(99);
    TypeInto(field, typed);
    QTest::keyClick(field->findChild<QLineEdit *>(), Qt::Key_Tab);

    // Proves that the focus has left; otherwise the checks below would say nothing about focus
    // loss.
    QVERIFY(next->hasFocus());
    QCOMPARE(field->value(), value);
    QCOMPARE(field->text(), QString::number(value));
}

void TCSpinEditTest::programValueShowsNearestBound_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("set");
    QTest::addColumn<QString>("shown");

    // Cut to a byte, 300 would become 44 and the -1 below 255.
    QTest::newRow("above a byte") << 255 << 300 << "255";
    QTest::newRow("below zero") << 255 << -1 << "0";
    QTest::newRow("most negative") << 255 << INT_MIN << "0";
    QTest::newRow("treasury maximum") << INT_MAX << INT_MAX << "2147483647";
}

void TCSpinEditTest::programValueShowsNearestBound()
{
    QFETCH(int, maximum);
    QFETCH(int, set);
    QFETCH(QString, shown);

    field->setMaximum(maximum);
    field->setValue(set);
    QCOMPARE(field->text(), shown);
    QCOMPARE(field->TakeValue(), shown.toInt());
}

void TCSpinEditTest::takeValueReadsTheTextShownWhileFocused()
{
    field->setValue(10);
    TypeInto(field, QStringLiteral("999"));
    // With the focus still here, the 255 below is the work of TakeValue() and not of a focus loss.
    // No maximum was set, so 255 is also the one a new field has.
    QVERIFY(field->hasFocus());
    QCOMPARE(field->TakeValue(), 255);
    QCOMPARE(field->text(), QStringLiteral("255"));

    TypeInto(field, QString());
    QCOMPARE(field->TakeValue(), 0);
    QCOMPARE(field->text(), QStringLiteral("0"));
}

void TCSpinEditTest::enterInterpretsTheText()
{
    TypeInto(field, QStringLiteral("400"));
    QTest::keyClick(field->findChild<QLineEdit *>(), Qt::Key_Return);
    QCOMPARE(field->value(), 255);
    // Enter must interpret the text without moving the focus on.
    QVERIFY(field->hasFocus());
}

QTEST_MAIN(TCSpinEditTest)
#include "TCSpinEditTest.moc"
