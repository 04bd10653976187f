/*
 * Takes the process from its arguments to an application object ready for windows. ReadCommandLine
 * turns the arguments into a CommandLine without needing that object, and ReportCommandLine writes
 * the result's text and gives the exit status. SetUpApplication comes later, once the application
 * object exists, because the translator is parented to it and the font is set on it. Qt's own
 * options are declared to the parser just so that they pass; their values are not read here.
 */
#include "ui/Application.h"

#include "ui/Window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <cstdio>
#include <memory>

namespace {

const QString Program = QStringLiteral("zomar-editor");

// Options QGuiApplication and QApplication take out of argv themselves.
const QStringList QtOptionsWithValue = {
    QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
    QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
    QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
    QStringLiteral("qwindowtitle"),    QStringLiteral("session"),
    QStringLiteral("display"),         QStringLiteral("geometry"),
    QStringLiteral("title"),           QStringLiteral("name"),
    QStringLiteral("visual"),          QStringLiteral("style"),
    QStringLiteral("stylesheet"),      QStringLiteral("qmljsdebugger"),
};
const QStringList QtFlags = {
    QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
    QStringLiteral("dograb"),  QStringLiteral("sync"),        QStringLiteral("testability"),
};

QString HelpText()
{
    return QStringLiteral("使い方: %1 [オプション] [セーブファイル]\n"
                          "ZO･MAR のセーブファイルを編集します。セーブファイルを指定すると、"
                          "起動時に「読込」と同じように読み込みます。\n"
                          "\n"
                          "  -h, --help       この説明を表示して終了します\n"
                          "  -v, --version    バージョンを表示して終了します\n"
                          "\n"
                          "Qt のオプション（-platform, -style など）も使えます。\n")
        .arg(Program);
}

void AddQtOptions(QCommandLineParser &parser)
{
    for (const QString &name : QtOptionsWithValue) {
        // The value name makes the parser take the next word as the option's value. Without it,
        // "-platform offscreen a.sav" would count two files and be refused.
        QCommandLineOption option(name, QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const QString &name : QtFlags) {
        QCommandLineOption option(name);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// The unknown option as it was typed, dashes and all.
QString AsTyped(const QStringList &arguments, const QString &name)
{
    for (const QString &argument : arguments) {
        // The parser reports a bare name, so each argument is cut down to compare: "--foo=3"
        // becomes "foo", and "--foo" is returned. A file that happens to be called "foo" has no
        // dash and is passed over.
        QString bare = argument.section(QLatin1Char('='), 0, 0);
        while (bare.startsWith(QLatin1Char('-')))
            bare.remove(0, 1);
        if (argument.startsWith(QLatin1Char('-')) && bare == name)
            return argument.section(QLatin1Char('='), 0, 0);
    }
    return name;
}

CommandLine Refuse(const QString &why)
{
    // arg() binds to the last literal before the joining, so a "%1" inside why is left as it was
    // typed.
    return {CommandLine::Action::Refuse,
            Program + QStringLiteral(": ") + why +
                QStringLiteral("（%1 --help で使い方を表示します）\n").arg(Program),
            {}};
}

void InstallQtJapanese(const QString &folder)
{
    // The application owns the translator, so this pointer turns null when that object is
    // destroyed, and a later application object gets a translator of its own.
    static QPointer<QTranslator> installed;
    if (installed)
        return;
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    // On failure the unique_ptr deletes the translator and installed stays null, so a later call
    // with another folder tries again.
    if (!translator->load(QStringLiteral("qtbase_ja"), folder))
        return;
    QCoreApplication::installTranslator(translator.get());
    installed = translator.release();
}

} // namespace

CommandLine ReadCommandLine(const QStringList &arguments, const QString &version)
{
    // The program's name alone, as the menu starts it: nothing to read.
    if (arguments.size() <= 1)
        return {CommandLine::Action::Run, {}, {}};
    QCommandLineParser parser;
    // Qt's own options are words after one dash: "-platform offscreen".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption showVersion(
        QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(showVersion);
    AddQtOptions(parser);

    // parse() just reports failure, where process() would print a message and end the process
    // itself.
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return Refuse(QStringLiteral("不明なオプションです: %1")
                              .arg(AsTyped(arguments, unknown.first())));
        // Errors other than an unknown name end here, such as "-platform" as the last word, with
        // its value missing.
        return Refuse(parser.errorText());
    }
    // Help comes before version, and both before the files are counted: "-h a b" prints the help
    // although two files would be refused.
    if (parser.isSet(help))
        return {CommandLine::Action::Print, HelpText(), {}};
    if (parser.isSet(showVersion))
        return {CommandLine::Action::Print,
                Program + QLatin1Char(' ') + version + QLatin1Char('\n'),
                {}};
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return Refuse(QStringLiteral("開けるセーブファイルは一つだけです"));
    // An empty startFile means that no file was given, so an empty argument is refused here;
    // otherwise the editor would start as if nothing had been named.
    if (files.size() == 1 && files.first().isEmpty())
        return Refuse(QStringLiteral("セーブファイルの名前が空です"));
    // value(0) gives an empty string when the list is empty, as with "-style fusion" alone.
    return {CommandLine::Action::Run, {}, files.value(0)};
}

int ReportCommandLine(const CommandLine &line)
{
    const QByteArray text = line.output.toUtf8();
    // A refusal goes to standard error with status 2, which keeps it out of piped output; help and
    // version go to standard output with status 0.
    std::FILE *stream = line.action == CommandLine::Action::Refuse ? stderr : stdout;
    (void)std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stream);
    (void)std::fflush(stream);
    return line.exitStatus();
}

void SetUpApplication(const QString &translationsFolder)
{
    // The program's name on the desktop; not a display name, which Qt would append to
    // every caption.
    QCoreApplication::setApplicationName(QStringLiteral("ZO･MAR for Win Editor"));
    // The desktop entry's name, so that Wayland desktops match the windows to it.
    const QString appId = QStringLiteral("io.github.zomar_editor.ZomarEditor");
    QGuiApplication::setDesktopFileName(appId);
    InstallQtJapanese(translationsFolder.isEmpty()
                          ? QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                          : translationsFolder);
    // Every control starts in the windows' font: setting it on a built window would lay out
    // all their texts a second time.
    InstallFontSubstitutes();
    QApplication::setFont(WindowFont());
}
