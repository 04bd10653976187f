// The command line, read before any window: what runs, what prints, what is refused.

#include "ui/Application.h"

#include <QTest>

// Each row of readsEachShape_data is one run of readsEachShape; Qt Test pairs the two by the _data
// suffix, so they must be renamed together.
class CommandLineTest : public QObject
{
    Q_OBJECT

private slots:
    void readsEachShape_data();
    void readsEachShape();
    void refusalIsOneLineNamingTheOption();
};

void CommandLineTest::readsEachShape_data()
{
    // QFETCH looks columns up by these names and types, so a change here needs the same change in
    // readsEachShape.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("startFile");
    QTest::addColumn<QString>("printed"); // part of the output

    // The actions travel as int, which QFETCH can read without the enum being declared as a
    // metatype.
    const int run = int(CommandLine::Action::Run);
    const int print = int(CommandLine::Action::Print);
    const int refuse = int(CommandLine::Action::Refuse);
    QTest::newRow("nothing") << QStringList{} << run << ""
                             << "";
    QTest::newRow("one save") << QStringList{"save.001"} << run << "save.001"
                              << "";
    // After the double dash even a name with a leading dash counts as a file.
    QTest::newRow("save after --") << QStringList{"--", "-odd-name"} << run << "-odd-name"
                                   << "";
    // The value of a Qt option must not be taken for the save: offscreen belongs to -platform, and
    // s.001 is the start file.
    QTest::newRow("Qt platform") << QStringList{"-platform", "offscreen", "s.001"} << run << "s.001"
                                 << "";
    QTest::newRow("Qt style joined") << QStringList{"-style=fusion"} << run << ""
                                     << "";
    // Here xcb is the platform's value and -reverse takes none, so no start file remains.
    QTest::newRow("Qt long form") << QStringList{"--platform", "xcb", "-reverse"} << run << ""
                                  << "";
    QTest::newRow("help") << QStringList{"--help"} << print << ""
                          << "使い方: zomar-editor";
    // Help wins over a save given beside it, and the start file stays empty.
    QTest::newRow("short help") << QStringList{"-h", "save.001"} << print << ""
                                << "--version";
    QTest::newRow("version") << QStringList{"--version"} << print << ""
                             << "zomar-editor 9.8.7\n";
    QTest::newRow("short version") << QStringList{"-v"} << print << ""
                                   << "9.8.7";
    QTest::newRow("unknown") << QStringList{"--bogus"} << refuse << ""
                             << "--bogus";
    QTest::newRow("unknown single dash") << QStringList{"-x"} << refuse << ""
                                         << "-x";
    QTest::newRow("two saves") << QStringList{"a.001", "b.001"} << refuse << ""
                               << "一つだけ";
    // An empty argument is refused, while no argument at all, as in the first row, runs without a
    // start file.
    QTest::newRow("empty name") << QStringList{""} << refuse << ""
                                << "空";
    QTest::newRow("Qt option without value") << QStringList{"-platform"} << refuse << ""
                                             << "platform";
}

void CommandLineTest::readsEachShape()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, startFile);
    QFETCH(QString, printed);

    // The first argument is the program's own path, as in argv, so it must not be read as a save.
    arguments.prepend(QStringLiteral("/usr/bin/zomar-editor"));
    const CommandLine line = ReadCommandLine(arguments, QStringLiteral("9.8.7"));
    QCOMPARE(int(line.action), action);
    QCOMPARE(line.startFile, startFile);
    // Every string contains the empty string, so rows with nothing in the printed column do not
    // check the output.
    QVERIFY2(line.output.contains(printed), qPrintable(line.output));
    // Refusing exits with 2; running and printing both give 0.
    QCOMPARE(line.exitStatus(), action == int(CommandLine::Action::Refuse) ? 2 : 0);
}

void CommandLineTest::refusalIsOneLineNamingTheOption()
{
    const CommandLine line = ReadCommandLine(
        {QStringLiteral("zomar-editor"), QStringLiteral("--frobnicate=3")}, QStringLiteral("1.0"));
    QCOMPARE(line.action, CommandLine::Action::Refuse);
    QVERIFY(line.output.startsWith(QStringLiteral("zomar-editor: ")));
    QVERIFY(line.output.contains(QStringLiteral("--frobnicate")));
    // One newline in all, and the text ends with it: together these two checks prove a single
    // line.
    QCOMPARE(line.output.count(QLatin1Char('\n')), 1);
    QVERIFY(line.output.endsWith(QLatin1Char('\n')));
}

// No application object is created, so ReadCommandLine has to work before one exists.
QTEST_APPLESS_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
