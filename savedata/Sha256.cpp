/*
 * Feeds byte spans into one Nettle context and returns the 32-byte digest; Nettle's digest call
 * also resets the context for a new message.
 */
#include "savedata/Sha256.h"

namespace savedata {

Sha256::Sha256()
{
    sha256_init(&context_);
}

void Sha256::Update(std::span<const std::uint8_t> bytes)
{
    sha256_update(&context_, bytes.size(), bytes.data());
}

FileDigest Sha256::Finish()
{
    FileDigest digest{};
    sha256_digest(&context_, digest.size(), digest.data());
    return digest;
}

} // namespace savedata
