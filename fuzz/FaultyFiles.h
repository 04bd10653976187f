#pragma once
// A file layer that passes every call to the real file system except one, which it makes
// fail or come up short. The fuzzers pick that call from their input.

#include "FileLayer.h"

#include <cstdint>

namespace fuzzing {

enum class Fault : std::uint8_t {
    None,
    Error,     // the call fails with errno
    Interrupt, // a read or write fails with EINTR before doing anything
    Short,     // a read or write moves half the bytes asked for (at least one)
    Zero,      // a read or write returns 0
};

struct FaultPlan
{
    Fault fault = Fault::None;
    unsigned callNumber = 0; // counted from 0 over every call the layer sees
    int error = 0;           // errno for Fault::Error

    // Two bytes of fuzzer input: the call number and the kind of fault.
    static FaultPlan FromBits(std::uint16_t bits);
};

// Whether the fault, if it struck, is one the code must absorb without failing.
enum class FaultEffect { NotStruck, Absorbed, Harmful };

class FaultyFiles : public savedata::FileLayer
{
public:
    explicit FaultyFiles(FaultPlan plan) : plan_(plan) {}

    int Open(const char *path, int flags) override;
    int Stat(int fd, struct stat &info) override;
    off_t Seek(int fd, off_t offset) override;
    ssize_t Read(int fd, void *buffer, std::size_t count) override;
    ssize_t Write(int fd, const void *buffer, std::size_t count) override;
    // Never reaches fsync: on a scratch file it only costs time.
    int Sync(int fd) override;
    int Close(int fd) override;

    FaultEffect Effect() const { return effect_; }
    bool StruckClose() const { return struckClose_; }
    int OpenDescriptors() const { return openDescriptors_; }

private:
    enum class Call { Open, Stat, Seek, Read, Write, Sync, Close };
    // The fault to apply to this call, or None.
    Fault Strike(Call call);

    FaultPlan plan_;
    unsigned calls_ = 0;
    FaultEffect effect_ = FaultEffect::NotStruck;
    bool struckClose_ = false;
    int openDescriptors_ = 0;
};

} // namespace fuzzing
