#include "ui/Application.h"
#include "ui/Unit1.h"

#include <QApplication>

#include <malloc.h>

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = ReadCommandLine(arguments, QStringLiteral(ZOMAR_VERSION));
    if (line.action != CommandLine::Action::Run)
        return ReportCommandLine(line);

    // One malloc arena for the editor's few threads: what the icon's decoding thread frees
    // serves the windows, instead of staying in an arena of that thread's own.
    (void)mallopt(M_ARENA_MAX, 1);
    QApplication application(argc, argv);
    return RunEditor(line.startFile);
}
