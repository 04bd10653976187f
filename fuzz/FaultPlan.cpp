#include "fuzz/FaultPlan.h"

#include <array>
#include <cerrno>

namespace fuzzing {

using test_support::Fault;

FaultPlan FaultPlan::FromBits(std::uint16_t bits)
{
    static constexpr std::array<int, 4> Errors = {EIO, ENOSPC, EDQUOT, EBADF};
    const unsigned kind = bits >> 8;
    FaultPlan plan;
    plan.callNumber = bits & 0x7Fu; // a save with its backup, index and journal makes some 90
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

void FaultPlan::ApplyTo(test_support::FaultLayer &files) const
{
    files.SkipSync();
    files.StrikeAtCallNumber(callNumber, fault, error);
}

} // namespace fuzzing
