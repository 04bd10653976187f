// Preloaded (LD_PRELOAD) into an installed editor by the packaging tests.
//
// The editor has no command-line options, so the test cannot ask it to quit.
// This library registers a start-up routine with Qt; once the event loop has
// run for a moment it prints the title and size of every window on screen,
// renders each of them once, and closes them the way a user would. The editor
// then has to end by itself, with status 0. A program that shows no window,
// or that keeps running after its windows are closed, ends with status 2 or 3
// and a line on standard error instead.
#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kSettleMs = 1500;
constexpr int kGraceMs = 10000;

[[noreturn]] void fail(const char *message, int status)
{
    (void)std::fflush(stdout);
    (void)std::fprintf(stderr, "quit-hook: %s\n", message);
    (void)std::fflush(stderr);
    std::_Exit(status);
}

// A single-shot timer owned by the application, so that it goes with it.
void startTimer(int ms, void (*action)())
{
    auto *timer = new QTimer(qApp);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, action);
    timer->start(ms);
}

void reportAndClose()
{
    int shown = 0;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (!window->isVisible())
            continue;
        const QPixmap picture = window->grab();
        std::printf("quit-hook: shown \"%s\" %dx%d%s\n", window->windowTitle().toUtf8().constData(),
                    window->width(), window->height(), picture.isNull() ? " not painted" : "");
        ++shown;
    }
    (void)std::fflush(stdout);
    if (shown == 0)
        fail("no window shown", 2);

    startTimer(kGraceMs, [] { fail("still running after its windows closed", 3); });
    QApplication::closeAllWindows();
}

void arm()
{
    // Only a widgets application has windows to close.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()) == nullptr)
        return;
    startTimer(kSettleMs, reportAndClose);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(arm)
