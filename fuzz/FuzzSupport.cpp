/*
 * Support code for the fuzz targets: a failed check prints its place and aborts, scratch space
 * lives in one folder per process, and files are read and written whole through plain descriptors.
 * The file helpers turn a failed system call into an abort through FUZZ_CHECK, so callers get
 * complete data or do not return. ScratchFolder picks its root once, on the first call, and hands
 * out the same path from then on.
 */
#include "fuzz/FuzzSupport.h"

#include "tests/support/TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzzing {

void Fail(const char *condition, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

namespace {

std::filesystem::path ScratchRoot()
{
    // In memory where there is a tmpfs: a scratch file on disk costs more than the code
    // under test.
    const char *base = std::getenv("TMPDIR");
    // With an error_code the folder test reports failure as false instead of throwing, so a system
    // without /dev/shm falls through to /tmp. An empty TMPDIR counts as unset.
    std::error_code error;
    const bool shm = std::filesystem::is_directory("/dev/shm", error);
    return base && *base ? base : shm ? "/dev/shm" : "/tmp";
}

} // namespace

const std::string &ScratchFolder()
{
    // Removed with everything in it when the process exits.
    static const testing_support::TempFolder folder(ScratchRoot());
    // Initialised after the folder it is taken from; being static, it lets the returned reference
    // outlive the call.
    static const std::string path = folder.path().string();
    return path;
}

void EmptyFolder(const std::string &folder)
{
    std::error_code error;
    // A folder that cannot be opened gives an end iterator, so nothing is removed and nothing
    // thrown.
    for (const auto &entry : std::filesystem::directory_iterator(folder, error))
        std::filesystem::remove_all(entry.path(), error);
}

// Plain POSIX calls: a stream's buffer and locale cost more than the copy itself.
void WriteWholeFile(const std::filesystem::path &path, std::span<const std::uint8_t> bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FUZZ_CHECK(fd >= 0);
    std::size_t done = 0;
    // write may take fewer bytes than asked, so the loop goes on from where it stopped; empty
    // input skips it and leaves an empty file.
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        FUZZ_CHECK(put > 0);
        done += static_cast<std::size_t>(put);
    }
    FUZZ_CHECK(::close(fd) == 0);
}

std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    struct stat info
    {};
    FUZZ_CHECK(::fstat(fd, &info) == 0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        // A return of 0 means the file ended before the size fstat gave, which fails here rather
        // than looping for ever.
        FUZZ_CHECK(got > 0);
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return bytes;
}

bool Exists(const std::string &path)
{
    std::error_code error;
    // symlink_status does not follow the last link, so a dangling link still counts as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

bool IsNulFreeUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            length = 1, code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, code = lead & 0x1Fu;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code = lead & 0x0Fu;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code = lead & 0x07u;
        } else {
            return false;
        }
        // The length matters: a lead byte such as E0 also has no code bits set, yet may begin a
        // valid character.
        if (code == 0 && length == 1)
            return false; // names and paths never carry a NUL
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        // Indexed by sequence length, this rejects overlong forms: C0 80 decodes to 0, below 0x80.
        // E3 81 82 gives 0x3042, above 0x800, and passes.
        static constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < Smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

} // namespace fuzzing
