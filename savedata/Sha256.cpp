/*
 * Feeds byte spans into a libmd SHA-256 context; Update may run repeatedly, then Finish once ends
 * the object's use.
 */
#include "savedata/Sha256.h"

namespace savedata {

Sha256::Sha256()
{
    SHA256Init(&context_);
}

void Sha256::Update(std::span<const std::uint8_t> bytes)
{
    SHA256Update(&context_, bytes.data(), bytes.size());
}

FileDigest Sha256::Finish()
{
    FileDigest digest{};
    SHA256Final(digest.data(), &context_);
    return digest;
}

} // namespace savedata
