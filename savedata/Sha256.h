#pragma once
// SHA-256, to give backups of saves with the same name in other folders names of their own.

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
    void Block(const std::uint8_t *block);

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> pending_{};
    std::size_t pendingSize_ = 0;
    std::uint64_t totalBytes_ = 0;
};

} // namespace savedata
