#pragma once
// SHA-256, to give backups of saves with the same name in other folders names of their own and
// to seal the journal's records. libmd's: every Qt program on the desktop loads it already
// (through libbsd), so the editor's start maps no hashing library of its own.

#include <sha2.h>

#include <array>
#include <cstdint>
#include <span>

namespace savedata {

using FileDigest = std::array<std::uint8_t, 32>;

class Sha256
{
public:
    Sha256();
    void Update(std::span<const std::uint8_t> bytes);
    FileDigest Finish();

private:
    SHA2_CTX context_{};
};

} // namespace savedata
