// Preloaded into a Qt program under measurement; the program's own code is untouched.
// When the first top-level window has been exposed and the event loop has since gone round
// twice with nothing left over from it, the probe writes the CLOCK_MONOTONIC times of both
// moments to file descriptor 3 and ends the process, so that its peak memory is that of a
// program shown and idle.
//
// Line written: "<exposed ns> <idle ns> <width>x<height> <window title>\n".

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int ReportFd = 3;

long long MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

// With ZOMAR_PROBE_SMAPS naming a file, the memory map at shown and idle goes there, to see
// which mappings the peak resident memory is made of.
void KeepMemoryMap()
{
    const char *target = std::getenv("ZOMAR_PROBE_SMAPS");
    if (!target || !*target)
        return;
    std::FILE *in = std::fopen("/proc/self/smaps", "r");
    std::FILE *out = std::fopen(target, "w");
    char buffer[4096];
    std::size_t got = 0;
    while (in && out && (got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        (void)std::fwrite(buffer, 1, got, out);
    if (in)
        std::fclose(in);
    if (out)
        std::fclose(out);
}

// Only a harness that handed the program a pipe on the report descriptor gets a report.
bool HarnessListens()
{
    struct stat info
    {};
    return fstat(ReportFd, &info) == 0 && S_ISFIFO(info.st_mode);
}

class ShownAndIdle : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (exposedAt_ == 0 && event->type() == QEvent::Expose) {
            auto *window = qobject_cast<QWindow *>(watched);
            if (window && window->isTopLevel() && window->isExposed()) {
                exposedAt_ = MonotonicNs();
                window_ = window;
                AfterOneLoop([this] { AfterOneLoop([this] { Report(); }); });
            }
        }
        return false;
    }

private:
    // A zero-interval timer runs once the events already queued have been handled.
    template <typename Then>
    void AfterOneLoop(Then then)
    {
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setInterval(0);
        connect(timer, &QTimer::timeout, this, then);
        timer->start();
    }

    void Report()
    {
        const long long idleAt = MonotonicNs();
        KeepMemoryMap();
        const QByteArray title = window_ ? window_->title().toUtf8() : QByteArray();
        const QSize size = window_ ? window_->size() : QSize();
        char line[512];
        const int length = std::snprintf(line, sizeof line, "%lld %lld %dx%d %s\n", exposedAt_,
                                         idleAt, size.width(), size.height(), title.constData());
        if (length > 0 && write(ReportFd, line, static_cast<std::size_t>(length)) < 0)
            _exit(3);
        _exit(0);
    }

    long long exposedAt_ = 0;
    QWindow *window_ = nullptr;
};

void InstallProbe()
{
    if (HarnessListens())
        QCoreApplication::instance()->installEventFilter(
            new ShownAndIdle(QCoreApplication::instance()));
}

// Runs when the library is loaded, before main(); the filter goes in with the application.
__attribute__((constructor)) void RegisterProbe()
{
    qAddPreRoutine(InstallProbe);
}

} // namespace
