/*
 * Passes file calls on to the real POSIX layer while counting and recording them, and can make one
 * chosen call fail, do less than asked or end the process. Each file operation first asks Strike,
 * which numbers the call, runs the hooks and decides on the fault. The operation then either
 * forwards to PosixFileLayer or sets errno and returns -1, as a real failure would. Reads and
 * writes can also be cut into chunks, interrupted in turn or corrupted on the way back,
 * independently of the chosen fault.
 */
#include "tests/support/FaultLayer.h"

#include <fcntl.h>
#include <unistd.h>

namespace test_support {

const char *CallName(Call call)
{
    // Names stand in the order of Call's values. A surplus name does not compile, but a lacking
    // one leaves a null pointer at the end.
    static constexpr std::array<const char *, static_cast<std::size_t>(Call::Count)> names = {
        "Open",  "Create",   "Stat",       "Seek",       "SeekExtent", "Read",
        "Write", "Truncate", "Sync",       "SyncFolder", "Rename",     "Remove",
        "Lock",  "Close",    "ListFolder", "MakeFolder", "StatPath"};
    return names[static_cast<std::size_t>(call)];
}

// Counts calls of one kind from 1: Call::Write with nth 2 strikes the second write. One fault is
// armed at a time, so a later StrikeAt or StrikeAtCallNumber replaces it.
void FaultLayer::StrikeAt(Call call, int nth, Fault fault, int error)
{
    faultCall_ = call;
    faultNth_ = nth;
    fault_ = fault;
    error_ = error;
}

void FaultLayer::StrikeAtCallNumber(unsigned number, Fault fault, int error)
{
    // Call::Count is no real call; here it tells Strike to compare the overall number, which
    // starts at 0, instead of the count per kind.
    faultCall_ = Call::Count;
    faultNth_ = static_cast<int>(number);
    fault_ = fault;
    error_ = error;
}

void FaultLayer::BeforeCall(Call call, int nth, std::function<void()> action)
{
    hooks_.push_back({call, nth, std::move(action)});
}

// Also the number the next call will get: after a run of 12 calls, StrikeAtCallNumber can reach
// each of them with 0 to 11.
int FaultLayer::TotalCalls() const
{
    return static_cast<int>(total_);
}

Fault FaultLayer::Strike(Call call)
{
    // Both numbers are taken before the hooks run, so file calls a hook makes through this layer
    // get later ones and don't shift this call's.
    const int nth = ++calls_[Index(call)];
    const unsigned number = total_++;
    trace_.push_back(call);
    // A hook must not call BeforeCall: growing hooks_ would invalidate this loop.
    for (const Hook &hook : hooks_) {
        if (hook.call == call && hook.nth == nth)
            hook.action();
    }
    const bool hit = faultCall_ == Call::Count ? static_cast<int>(number) == faultNth_
                                               : call == faultCall_ && nth == faultNth_;
    if (!hit || fault_ == Fault::None)
        return Fault::None;
    // Ends the process before the real call is made, with no destructors run and no stdio buffers
    // flushed.
    if (fault_ == Fault::Stop)
        ::_exit(StoppedStatus);
    // Only reads and writes can be short, zero or interrupted; on other calls such a fault becomes
    // a plain error.
    const bool transfers = call == Call::Read || call == Call::Write;
    const Fault fault = transfers ? fault_ : Fault::Error;
    effect_ = fault == Fault::Interrupt || fault == Fault::Short ? FaultEffect::Absorbed
                                                                 : FaultEffect::Harmful;
    struck_ = call;
    return fault;
}

// Fails every other time while interrupt_ is set, so a retry straight after EINTR gets through.
// Reads and writes share the one flip_.
bool FaultLayer::Interrupted()
{
    if (!interrupt_)
        return false;
    flip_ = !flip_;
    if (flip_)
        errno = EINTR;
    return flip_;
}

int FaultLayer::Opened(int fd)
{
    if (fd >= 0)
        ++openDescriptors_;
    return fd;
}

namespace {

int FailWith(int error)
{
    errno = error;
    return -1;
}

bool AtEnd(int fd)
{
    // Asks the system directly, not through Strike, so the check adds nothing to the counts or the
    // trace.
    struct stat info
    {};
    const off_t position = ::lseek(fd, 0, SEEK_CUR);
    return ::fstat(fd, &info) == 0 && position >= info.st_size;
}

} // namespace

int FaultLayer::Open(const char *path, int flags)
{
    if (Strike(Call::Open) != Fault::None)
        return FailWith(error_);
    return Opened(PosixFileLayer::Open(path, flags));
}

int FaultLayer::Create(const char *path)
{
    // The fault comes before the real call, so a struck Create leaves no file behind.
    if (Strike(Call::Create) != Fault::None)
        return FailWith(error_);
    return Opened(PosixFileLayer::Create(path));
}

int FaultLayer::Stat(int fd, struct stat &info)
{
    return Strike(Call::Stat) != Fault::None ? FailWith(error_) : PosixFileLayer::Stat(fd, info);
}

off_t FaultLayer::Seek(int fd, off_t offset)
{
    return Strike(Call::Seek) != Fault::None ? FailWith(error_) : PosixFileLayer::Seek(fd, offset);
}

off_t FaultLayer::SeekExtent(int fd, off_t offset, int whence)
{
    if (Strike(Call::SeekExtent) != Fault::None)
        return FailWith(error_);
    return PosixFileLayer::SeekExtent(fd, offset, whence);
}

ssize_t FaultLayer::Read(int fd, void *buffer, std::size_t count)
{
    const std::size_t asked = count < chunk_ ? count : chunk_;
    ssize_t got = 0;
    switch (Strike(Call::Read)) {
    case Fault::None:
        if (Interrupted())
            return -1;
        got = PosixFileLayer::Read(fd, buffer, asked);
        break;
    case Fault::Interrupt:
        return FailWith(EINTR);
    case Fault::Short:
        // Half of what was asked, but at least one byte: 100 gives 50 and 1 stays 1, since a read
        // of 0 would look like the end of the file.
        got = PosixFileLayer::Read(fd, buffer, asked > 1 ? asked / 2 : asked);
        break;
    case Fault::Zero:
        // At the end of the file a real read gives 0 too: that is no fault at all.
        if (AtEnd(fd))
            effect_ = FaultEffect::Absorbed;
        return 0;
    default:
        return FailWith(error_);
    }
    // Inverts the first byte read through a descriptor that was also written to, so reading back
    // what was written shows a difference; descriptors only read from are left alone.
    if (corrupt_ && written_.count(fd) > 0 && got > 0)
        static_cast<unsigned char *>(buffer)[0] ^= 0xFF;
    return got;
}

ssize_t FaultLayer::Write(int fd, const void *buffer, std::size_t count)
{
    const std::size_t asked = count < chunk_ ? count : chunk_;
    written_.insert(fd);
    switch (Strike(Call::Write)) {
    case Fault::None:
        return Interrupted() ? -1 : PosixFileLayer::Write(fd, buffer, asked);
    case Fault::Interrupt:
        return FailWith(EINTR);
    case Fault::Short:
        return PosixFileLayer::Write(fd, buffer, asked > 1 ? asked / 2 : asked);
    case Fault::Zero:
        return 0;
    default:
        return FailWith(error_);
    }
}

int FaultLayer::Truncate(int fd, off_t size)
{
    return Strike(Call::Truncate) != Fault::None ? FailWith(error_)
                                                 : PosixFileLayer::Truncate(fd, size);
}

int FaultLayer::Sync(int fd)
{
    if (Strike(Call::Sync) != Fault::None)
        return FailWith(error_);
    // With skipSync_ the sync reports success without being done, yet Strike has already counted
    // it, so call numbers stay the same.
    return skipSync_ ? 0 : PosixFileLayer::Sync(fd);
}

int FaultLayer::SyncFolder(const char *path)
{
    if (Strike(Call::SyncFolder) != Fault::None)
        return FailWith(error_);
    return skipSync_ ? 0 : PosixFileLayer::SyncFolder(path);
}

int FaultLayer::Rename(const char *from, const char *to)
{
    return Strike(Call::Rename) != Fault::None ? FailWith(error_)
                                               : PosixFileLayer::Rename(from, to);
}

int FaultLayer::Remove(const char *path)
{
    return Strike(Call::Remove) != Fault::None ? FailWith(error_) : PosixFileLayer::Remove(path);
}

int FaultLayer::Lock(int fd)
{
    return Strike(Call::Lock) != Fault::None ? FailWith(error_) : PosixFileLayer::Lock(fd);
}

int FaultLayer::Close(int fd)
{
    // Like Linux, a failed close still releases the descriptor.
    const bool fails = Strike(Call::Close) != Fault::None;
    // The real close runs even when a failure is to be reported, and the open count follows its
    // result, not the reported one.
    const int rc = PosixFileLayer::Close(fd);
    // The system reuses descriptor numbers, so a stale entry would make the next file opened under
    // this one count as written.
    written_.erase(fd);
    if (rc == 0)
        --openDescriptors_;
    return fails ? FailWith(error_) : rc;
}

int FaultLayer::ListFolder(const char *path, std::vector<std::string> &names)
{
    if (Strike(Call::ListFolder) == Fault::None)
        return PosixFileLayer::ListFolder(path, names);
    // Failing part-way, as a bad disk does: what was read so far, then the error.
    PosixFileLayer::ListFolder(path, names);
    // Keeps the first half, rounded down: of 5 names the caller gets 2 along with the error.
    names.resize(names.size() / 2);
    return FailWith(error_);
}

int FaultLayer::MakeFolder(const char *path)
{
    return Strike(Call::MakeFolder) != Fault::None ? FailWith(error_)
                                                   : PosixFileLayer::MakeFolder(path);
}

int FaultLayer::StatPath(const char *path, struct stat &info)
{
    return Strike(Call::StatPath) != Fault::None ? FailWith(error_)
                                                 : PosixFileLayer::StatPath(path, info);
}

} // namespace test_support
