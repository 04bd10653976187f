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

    // One malloc arena for the editor's few threads: what the lookup's thread frees serves
    // the windows, instead of staying in an arena of that thread's own. Large blocks (X11's
    // copies of the window icon's pixels) go back to the system when freed: glibc would
    // otherwise raise its threshold on the first such free and keep the later ones in the
    // heap.
    (void)mallopt(M_ARENA_MAX, 1);
    (void)mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    QApplication application(argc, argv);
    return RunEditor(line.startFile);
}
