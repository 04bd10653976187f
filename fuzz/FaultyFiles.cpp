/*
 * Counts the calls made through the layer and lets the planned fault take the place of the one
 * whose number matches. Each operation asks Strike first, which moves the counter on and records
 * the effect, then either fakes a result or does the real work. The counter is not reset, so a
 * plan strikes at most once in an object's life.
 */
#include "FaultyFiles.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace fuzzing {

// The low byte picks the call, the high byte the fault and its errno. 0x1203 gives call 3; the
// high byte 0x12 is 18, so 18 % 8 = 2 selects Interrupt and 18 >> 4 = 1 selects ENOSPC.
FaultPlan FaultPlan::FromBits(std::uint16_t bits)
{
    static constexpr std::array<int, 4> Errors = {EIO, ENOSPC, EDQUOT, EBADF};
    const unsigned kind = bits >> 8;
    FaultPlan plan;
    plan.callNumber = bits & 0x1Fu; // a transfer makes at most 14 calls; some plans miss
    plan.error = Errors[(kind >> 4) % Errors.size()];
    switch (kind % 8) {
    case 1:
        plan.fault = Fault::Error;
        break;
    case 2:
        plan.fault = Fault::Interrupt;
        break;
    case 3:
        plan.fault = Fault::Short;
        break;
    case 4:
        plan.fault = Fault::Zero;
        break;
    default:
        plan.fault = Fault::None;
        break; // most inputs run without a fault
    }
    return plan;
}

// Must run exactly once per operation, faulty or not, or later call numbers shift.
Fault FaultyFiles::Strike(Call call)
{
    if (calls_++ != plan_.callNumber || plan_.fault == Fault::None)
        return Fault::None;
    const bool transfers = call == Call::Read || call == Call::Write;
    Fault fault = plan_.fault;
    if (!transfers && fault != Fault::Error)
        fault = Fault::Error; // only reads and writes can be interrupted or come up short
    // Judged after the conversion above: an Interrupt planned for an Open has become an Error and
    // counts as harmful.
    const bool absorbed = fault == Fault::Interrupt || fault == Fault::Short;
    effect_ = absorbed ? FaultEffect::Absorbed : FaultEffect::Harmful;
    struckClose_ = call == Call::Close;
    return fault;
}

namespace {

int FailWith(int error)
{
    errno = error;
    return -1;
}

// Asking for the position with offset 0 does not move it. Should lseek fail, its -1 is below any
// size and the answer is no.
bool AtEnd(int fd)
{
    struct stat info
    {};
    const off_t position = ::lseek(fd, 0, SEEK_CUR);
    return ::fstat(fd, &info) == 0 && position >= info.st_size;
}

} // namespace

int FaultyFiles::Open(const char *path, int flags)
{
    if (Strike(Call::Open) != Fault::None)
        return FailWith(plan_.error);
    const int fd = ::open(path, flags);
    if (fd >= 0)
        ++openDescriptors_;
    return fd;
}

int FaultyFiles::Stat(int fd, struct stat &info)
{
    if (Strike(Call::Stat) != Fault::None)
        return FailWith(plan_.error);
    return ::fstat(fd, &info);
}

off_t FaultyFiles::Seek(int fd, off_t offset)
{
    if (Strike(Call::Seek) != Fault::None)
        return FailWith(plan_.error);
    return ::lseek(fd, offset, SEEK_SET);
}

ssize_t FaultyFiles::Read(int fd, void *buffer, std::size_t count)
{
    switch (Strike(Call::Read)) {
    case Fault::None:
        return ::read(fd, buffer, count);
    case Fault::Error:
        return FailWith(plan_.error);
    case Fault::Interrupt:
        return FailWith(EINTR);
    case Fault::Short:
        // Half of 9 is 4, but half of 1 would be 0 and look like the end of the file, so a single
        // byte is read whole.
        return ::read(fd, buffer, count > 1 ? count / 2 : count);
    case Fault::Zero:
        // At the end of the file a real read gives 0 too: that is no fault at all.
        if (AtEnd(fd))
            effect_ = FaultEffect::Absorbed;
        return 0;
    }
    return FailWith(EIO);
}

ssize_t FaultyFiles::Write(int fd, const void *buffer, std::size_t count)
{
    switch (Strike(Call::Write)) {
    case Fault::None:
        return ::write(fd, buffer, count);
    case Fault::Error:
        return FailWith(plan_.error);
    case Fault::Interrupt:
        return FailWith(EINTR);
    case Fault::Short:
        return ::write(fd, buffer, count > 1 ? count / 2 : count);
    case Fault::Zero:
        // Stays harmful, unlike a zero read at the end of the file.
        return 0;
    }
    return FailWith(EIO);
}

// Does no work but still takes a call number, so a plan can strike it.
int FaultyFiles::Sync(int /*fd*/)
{
    if (Strike(Call::Sync) != Fault::None)
        return FailWith(plan_.error);
    return 0;
}

int FaultyFiles::Close(int fd)
{
    // Like Linux, a failed close still releases the descriptor.
    const bool fails = Strike(Call::Close) != Fault::None;
    // Runs even when a failure is to be reported, so the count of open descriptors stays true.
    const int rc = ::close(fd);
    if (rc == 0)
        --openDescriptors_;
    return fails ? FailWith(plan_.error) : rc;
}

} // namespace fuzzing
