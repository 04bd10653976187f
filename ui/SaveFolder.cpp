#include "ui/SaveFolder.h"

#include <QFileInfo>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

struct SaveFolder::Pending
{
    std::mutex mutex;
    std::condition_variable changed;
    bool wanted = false; // 読込 is waiting for it
    std::optional<gamefolder::SaveFolders> result;
};

SaveFolder::SaveFolder()
    : SaveFolder([env = gamefolder::ProcessEnvironment()] {
          return gamefolder::FindSaveFolders(env, {SavePattern});
      })
{}

SaveFolder::SaveFolder(Lookup lookup) : pending_(std::make_shared<Pending>())
{
    try {
        // Detached: quitting must not wait for a lookup stuck on a hung disk. It shares only
        // `pending`, which outlives the window.
        std::thread([pending = pending_, lookup = std::move(lookup)] {
            {
                std::unique_lock lock(pending->mutex);
                pending->changed.wait_for(lock, StartDelay, [&] { return pending->wanted; });
            }
            gamefolder::SaveFolders found = lookup();
            const std::lock_guard lock(pending->mutex);
            pending->result = std::move(found);
            pending->changed.notify_all();
        }).detach();
    } catch (const std::system_error &) { // no thread to be had: the dialog opens without it
    }
}

QString SaveFolder::StartFolder()
{
    if (!lastFolder_.isEmpty())
        return lastFolder_;
    std::unique_lock lock(pending_->mutex);
    // Waited for once: a lookup that is stuck does not delay every later 読込.
    const auto wait = waited_ ? std::chrono::milliseconds(0) : MaxWait;
    waited_ = true;
    pending_->wanted = true;
    pending_->changed.notify_all();
    pending_->changed.wait_for(lock, wait, [this] { return pending_->result.has_value(); });
    return pending_->result ? pending_->result->start : QString();
}

QStringList SaveFolder::FoundFolders() const
{
    const std::lock_guard lock(pending_->mutex);
    return pending_->result ? pending_->result->found : QStringList();
}

void SaveFolder::Remember(const QString &loadedFile)
{
    lastFolder_ = QFileInfo(loadedFile).absolutePath();
}
