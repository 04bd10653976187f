#pragma once
// Two bytes of fuzzer input that pick one call of a load or a save and what goes wrong there.

#include "tests/support/FaultLayer.h"

#include <cstdint>

namespace fuzzing {

struct FaultPlan
{
    test_support::Fault fault = test_support::Fault::None;
    unsigned callNumber = 0; // counted from 0 over every call the layer sees
    int error = 0;           // errno for Fault::Error

    static FaultPlan FromBits(std::uint16_t bits);
    // A layer over scratch files (no fsync) with this plan's fault.
    void ApplyTo(test_support::FaultLayer &files) const;
};

} // namespace fuzzing
