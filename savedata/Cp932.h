#pragma once
// Record names are Windows code page 932 text in fixed-width fields.

#include <cstdint>
#include <span>
#include <string>

namespace savedata {

// The field's bytes up to the first NUL (or all of them), as UTF-8. A byte sequence that is
// not valid CP932 shows as U+FFFD and decoding goes on after it.
std::string DecodeName(std::span<const std::uint8_t> field);

// The field up to its first NUL is CP932 text: every byte decodes, and no control character.
// An empty name is text.
bool IsNameText(std::span<const std::uint8_t> field);

} // namespace savedata
