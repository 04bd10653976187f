// Quits while the lookup is stuck, as on a hung disk: the process must end at once and cleanly.

#include "ui/SaveFolder.h"

#include <QCoreApplication>

#include <condition_variable>
#include <mutex>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SaveFolder folder([] {
        static std::mutex mutex;
        std::unique_lock lock(mutex);
        std::condition_variable never;
        never.wait(lock, [] { return false; });
        return gamefolder::SaveFolders{};
    });
    return folder.FoundFolders().isEmpty() ? 0 : 1;
}
