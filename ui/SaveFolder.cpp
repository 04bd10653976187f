#include "ui/SaveFolder.h"

#include <QFileInfo>
#include <QTimer>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

struct SaveFolder::Pending
{
    std::mutex mutex;
    std::condition_variable changed;
    bool finished = false;
    gamefolder::SaveFolders found; // so far, ranked
};

SaveFolder::SaveFolder()
    : SaveFolder(
          [env = gamefolder::ProcessEnvironment()](const gamefolder::FindProgress &progress) {
              return gamefolder::FindSaveFolders(env, {SavePattern}, progress);
          })
{}

SaveFolder::SaveFolder(const std::function<gamefolder::SaveFolders()> &lookup)
    : SaveFolder(Lookup([lookup](const gamefolder::FindProgress &) { return lookup(); }))
{}

SaveFolder::SaveFolder(Lookup lookup)
    : pending_(std::make_shared<Pending>()), lookup_(std::move(lookup))
{
    // No thread while the windows are built: a second thread alone makes every allocation of
    // the start take the allocator's lock.
    QTimer::singleShot(StartDelay, &timers_, [this] { StartLookup(); });
}

void SaveFolder::StartLookup()
{
    if (!lookup_)
        return; // started already
    try {
        // Detached: quitting must not wait for a lookup stuck on a hung disk. It shares only
        // `pending`, which outlives the window.
        std::thread([pending = pending_, lookup = std::exchange(lookup_, {})] {
            gamefolder::SaveFolders found = lookup([&pending](const gamefolder::SaveFolders &now) {
                const std::lock_guard lock(pending->mutex);
                pending->found = now;
            });
            const std::lock_guard lock(pending->mutex);
            pending->found = std::move(found);
            pending->finished = true;
            pending->changed.notify_all();
        }).detach();
    } catch (const std::system_error &) { // no thread to be had: the dialog opens without it
    }
}

QString SaveFolder::StartFolder()
{
    if (!lastFolder_.isEmpty())
        return lastFolder_;
    StartLookup();
    std::unique_lock lock(pending_->mutex);
    // Waited for once: a lookup that is stuck does not delay every later 読込.
    const auto wait = waited_ ? std::chrono::milliseconds(0) : MaxWait;
    waited_ = true;
    pending_->changed.wait_for(lock, wait, [this] { return pending_->finished; });
    return pending_->found.start; // the best found so far when the lookup is still running
}

QStringList SaveFolder::FoundFolders() const
{
    const std::lock_guard lock(pending_->mutex);
    return pending_->found.found;
}

std::vector<gamefolder::Find> SaveFolder::Finds() const
{
    const std::lock_guard lock(pending_->mutex);
    return pending_->found.finds;
}

bool SaveFolder::Finished() const
{
    const std::lock_guard lock(pending_->mutex);
    return pending_->finished;
}

void SaveFolder::Remember(const QString &loadedFile)
{
    lastFolder_ = QFileInfo(loadedFile).absolutePath();
}
