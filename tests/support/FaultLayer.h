#pragma once
// The real file layer, with a way to make any call fail, come up short, be interrupted or stop
// the process right there, as a kill would. Shared by the tests and the fuzzers.

#include "savedata/FileLayer.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <functional>
#include <set>
#include <vector>

namespace test_support {

enum class Call {
    Open,
    Create,
    Stat,
    Seek,
    SeekExtent,
    Read,
    Write,
    Truncate,
    Sync,
    SyncFolder,
    Rename,
    Remove,
    Lock,
    Close,
    ListFolder,
    MakeFolder,
    StatPath,
    Count
};
const char *CallName(Call call);

enum class Fault {
    None,
    Error,     // the call fails with the given errno
    Interrupt, // a read or write fails with EINTR before doing anything
    Short,     // a read or write moves half the bytes asked for (at least one)
    Zero,      // a read or write returns 0
    Stop,      // the process ends before the call, with StoppedStatus
};

// The exit status of a process stopped by Fault::Stop.
inline constexpr int StoppedStatus = 86;

// Whether the fault, if it struck, is one the code must absorb without failing.
enum class FaultEffect { NotStruck, Absorbed, Harmful };

class FaultLayer : public savedata::PosixFileLayer
{
public:
    // The nth call (1-based) of that kind gets the fault; other kinds of fault than Error and
    // Stop only make sense for Read and Write, and are an Error elsewhere.
    void StrikeAt(Call call, int nth, Fault fault, int error = EIO);
    void FailAt(Call call, int nth, int error) { StrikeAt(call, nth, Fault::Error, error); }
    void StopAt(Call call, int nth) { StrikeAt(call, nth, Fault::Stop); }
    // The call with this number, counted from 0 over every call, gets the fault.
    void StrikeAtCallNumber(unsigned number, Fault fault, int error = EIO);
    // Reads and writes move at most this many bytes per call.
    void LimitChunk(std::size_t bytes) { chunk_ = bytes; }
    // Every other read and write is first interrupted by a signal.
    void InterruptEveryOther() { interrupt_ = true; }
    // Runs just before the nth call of that kind, as another program acting at that moment.
    // Each call given adds one more such action.
    void BeforeCall(Call call, int nth, std::function<void()> action);
    // Reads from a descriptor once written through return their first byte flipped, as a bad
    // disk would.
    void CorruptReadsAfterWrite() { corrupt_ = true; }
    // fsync of files and folders succeeds without reaching the disk (scratch files only).
    void SkipSync() { skipSync_ = true; }

    int Calls(Call call) const { return calls_[Index(call)]; }
    // Every call so far, in order.
    const std::vector<Call> &Trace() const { return trace_; }
    int TotalCalls() const;
    FaultEffect Effect() const { return effect_; }
    bool StruckClose() const { return struck_ == Call::Close; }
    Call Struck() const { return struck_; }
    int OpenDescriptors() const { return openDescriptors_; }

    int Open(const char *path, int flags) override;
    int Create(const char *path) override;
    int Stat(int fd, struct stat &info) override;
    off_t Seek(int fd, off_t offset) override;
    off_t SeekExtent(int fd, off_t offset, int whence) override;
    ssize_t Read(int fd, void *buffer, std::size_t count) override;
    ssize_t Write(int fd, const void *buffer, std::size_t count) override;
    int Truncate(int fd, off_t size) override;
    int Sync(int fd) override;
    int SyncFolder(const char *path) override;
    int Rename(const char *from, const char *to) override;
    int Remove(const char *path) override;
    int Lock(int fd) override;
    int Close(int fd) override;
    int ListFolder(const char *path, std::vector<std::string> &names) override;
    int MakeFolder(const char *path) override;
    int StatPath(const char *path, struct stat &info) override;

private:
    struct Hook
    {
        Call call;
        int nth;
        std::function<void()> action;
    };

    static std::size_t Index(Call call) { return static_cast<std::size_t>(call); }
    // Counts the call, runs its hook and gives the fault it gets, or None.
    Fault Strike(Call call);
    bool Interrupted();
    int Opened(int fd);

    std::array<int, static_cast<std::size_t>(Call::Count)> calls_{};
    unsigned total_ = 0;
    Call faultCall_ = Call::Count; // Count: by call number
    int faultNth_ = -1;
    Fault fault_ = Fault::None;
    int error_ = EIO;
    FaultEffect effect_ = FaultEffect::NotStruck;
    Call struck_ = Call::Count;
    std::vector<Hook> hooks_;
    std::size_t chunk_ = static_cast<std::size_t>(-1);
    bool interrupt_ = false;
    bool flip_ = false;
    bool corrupt_ = false;
    bool skipSync_ = false;
    int openDescriptors_ = 0;
    std::set<int> written_;
    std::vector<Call> trace_;
};

} // namespace test_support
