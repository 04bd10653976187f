#pragma once
// SHA-256, to give backups of saves with the same name in other folders names of their own and
// to seal the journal's records. Nettle's, which uses the processor's SHA instructions.

#include <nettle/sha2.h>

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
    sha256_ctx context_{};
};

} // namespace savedata
