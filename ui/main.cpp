/*
 * Parses the command line, then either returns a report's exit code or starts the Qt editor.
 */
#include "ui/Application.h"
#include "ui/Unit1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // QCoreApplication::arguments() needs an application object, so argv is decoded by hand here.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = ReadCommandLine(arguments, QStringLiteral(ZOMAR_VERSION));
    if (line.action != CommandLine::Action::Run)
        return ReportCommandLine(line);

    QApplication application(argc, argv);
    return RunEditor(line.startFile);
}
