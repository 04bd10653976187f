#pragma once
// The real file layer, with a way to make any call fail, come up short or be interrupted.

#include "FileLayer.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <functional>
#include <utility>

namespace testing_support {

enum class FileOp { Open, Stat, Seek, Read, Write, Sync, Close, Count };

class SteerableFiles : public savedata::PosixFileLayer
{
public:
    // The nth call (1-based) of op fails with error.
    void FailAt(FileOp op, int nth, int error)
    {
        failOp_ = op;
        failNth_ = nth;
        failErrno_ = error;
    }
    // Reads and writes move at most this many bytes per call.
    void LimitChunk(std::size_t bytes) { chunk_ = bytes; }
    // Every other read and write is first interrupted by a signal.
    void InterruptEveryOther() { interrupt_ = true; }
    // Runs just before the nth read, as another program writing the file at that moment would.
    void BeforeRead(int nth, std::function<void()> action)
    {
        beforeReadNth_ = nth;
        beforeRead_ = std::move(action);
    }
    // Once anything was written, reads return their first byte flipped, as a bad disk would.
    void CorruptReadsAfterWrite() { corrupt_ = true; }

    int Calls(FileOp op) const { return calls_[Index(op)]; }
    int TotalCalls() const
    {
        int total = 0;
        for (int c : calls_)
            total += c;
        return total;
    }

    int Open(const char *path, int flags) override
    {
        return Fails(FileOp::Open) ? -1 : PosixFileLayer::Open(path, flags);
    }
    int Stat(int fd, struct stat &info) override
    {
        return Fails(FileOp::Stat) ? -1 : PosixFileLayer::Stat(fd, info);
    }
    off_t Seek(int fd, off_t offset) override
    {
        return Fails(FileOp::Seek) ? -1 : PosixFileLayer::Seek(fd, offset);
    }
    ssize_t Read(int fd, void *buffer, std::size_t count) override
    {
        if (Fails(FileOp::Read) || Interrupted())
            return -1;
        if (beforeRead_ && calls_[Index(FileOp::Read)] == beforeReadNth_)
            beforeRead_();
        const ssize_t got = PosixFileLayer::Read(fd, buffer, count < chunk_ ? count : chunk_);
        if (corrupt_ && calls_[Index(FileOp::Write)] > 0 && got > 0)
            static_cast<unsigned char *>(buffer)[0] ^= 0xFF;
        return got;
    }
    ssize_t Write(int fd, const void *buffer, std::size_t count) override
    {
        if (Fails(FileOp::Write) || Interrupted())
            return -1;
        return PosixFileLayer::Write(fd, buffer, count < chunk_ ? count : chunk_);
    }
    int Sync(int fd) override { return Fails(FileOp::Sync) ? -1 : PosixFileLayer::Sync(fd); }
    int Close(int fd) override
    {
        // The descriptor is released even when the close reports a failure, as on Linux.
        const int rc = PosixFileLayer::Close(fd);
        return Fails(FileOp::Close) ? -1 : rc;
    }

private:
    static std::size_t Index(FileOp op) { return static_cast<std::size_t>(op); }

    bool Fails(FileOp op)
    {
        const int n = ++calls_[Index(op)];
        if (op == failOp_ && n == failNth_) {
            errno = failErrno_;
            return true;
        }
        return false;
    }

    bool Interrupted()
    {
        if (!interrupt_)
            return false;
        flip_ = !flip_;
        if (flip_)
            errno = EINTR;
        return flip_;
    }

    std::array<int, static_cast<std::size_t>(FileOp::Count)> calls_{};
    FileOp failOp_ = FileOp::Count;
    int failNth_ = 0;
    int failErrno_ = 0;
    std::size_t chunk_ = static_cast<std::size_t>(-1);
    bool interrupt_ = false;
    bool corrupt_ = false;
    int beforeReadNth_ = 0;
    std::function<void()> beforeRead_;
    bool flip_ = false;
};

} // namespace testing_support
