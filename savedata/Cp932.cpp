#include "savedata/Cp932.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <iconv.h>

namespace savedata {

namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD"; // U+FFFD

// One converter per thread, opened on first use; reset before every name so that nothing
// carries over from one field to the next.
class Cp932Converter
{
public:
    Cp932Converter() : cd_(iconv_open("UTF-8", "CP932")) {}
    ~Cp932Converter()
    {
        if (Valid())
            iconv_close(cd_);
    }
    Cp932Converter(const Cp932Converter &) = delete;
    Cp932Converter &operator=(const Cp932Converter &) = delete;

    bool Valid() const
    {
        // iconv_open's failure value is (iconv_t)-1.
        return cd_ != reinterpret_cast<iconv_t>(-1); // NOLINT(performance-no-int-to-ptr)
    }

    void Reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

    // Converts as much as it can; returns false where the input stops being valid CP932.
    bool Convert(const char *&in, std::size_t &inLeft, std::string &out)
    {
        std::array<char, 64> chunk{};
        while (inLeft > 0) {
            char *outPtr = chunk.data();
            std::size_t outLeft = chunk.size();
            auto *inPtr = const_cast<char *>(in); // iconv's prototype is not const-correct
            const std::size_t rc = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
            in = inPtr;
            out.append(chunk.data(), static_cast<std::size_t>(outPtr - chunk.data()));
            if (rc != static_cast<std::size_t>(-1))
                return true;
            if (errno != E2BIG)
                return false; // EILSEQ, or EINVAL for a lead byte with no trail byte
        }
        return true;
    }

private:
    iconv_t cd_;
};

Cp932Converter &Converter()
{
    thread_local Cp932Converter converter;
    return converter;
}

bool IsAscii(std::span<const std::uint8_t> bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b < 0x80; });
}

std::span<const std::uint8_t> UpToNul(std::span<const std::uint8_t> field)
{
    const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    return field.first(static_cast<std::size_t>(end - field.begin()));
}

// The name as UTF-8; invalid counts the bytes that were not CP932.
std::string Decode(std::span<const std::uint8_t> bytes, std::size_t &invalid)
{
    invalid = 0;
    // CP932's single bytes below 0x80 are ASCII, 0x5C and 0x7E included.
    if (IsAscii(bytes))
        return std::string(bytes.begin(), bytes.end());

    std::string out;
    Cp932Converter &converter = Converter();
    if (!converter.Valid()) {
        for (std::uint8_t b : bytes) {
            out += b < 0x80 ? std::string(1, static_cast<char>(b)) : std::string(Replacement);
            invalid += b < 0x80 ? 0 : 1;
        }
        return out;
    }
    const char *in = reinterpret_cast<const char *>(bytes.data());
    std::size_t inLeft = bytes.size();
    converter.Reset();
    while (!converter.Convert(in, inLeft, out)) {
        out += Replacement;
        ++invalid;
        ++in; // skip the offending byte and go on after it
        --inLeft;
        converter.Reset();
    }
    return out;
}

bool IsControl(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

} // namespace

std::string DecodeName(std::span<const std::uint8_t> field)
{
    std::size_t invalid = 0;
    return Decode(UpToNul(field), invalid);
}

bool IsNameText(std::span<const std::uint8_t> field)
{
    std::size_t invalid = 0;
    const std::string text = Decode(UpToNul(field), invalid);
    return invalid == 0 && std::none_of(text.begin(), text.end(), IsControl);
}

} // namespace savedata
