#pragma once
// Power cuts at every moment of a save, a put-back or a restore. The layer lets every call
// through to the real files under one scratch folder and records each one that changes a file
// or a name there: which file, the offset and bytes of a write, truncations, fsyncs, new
// files and folders, renames, removals and folder fsyncs. Afterwards it lays out on that same
// folder, one after the other, each state the disk may hold after a cut: any prefix of the
// recorded calls, with what was not yet durable at that point treated as a cut may treat it.
// A write reaches the disk for sure once an fsync of its file follows it; a name (a new file,
// a rename, a removal) once an fsync of its folder does. Anything later may be kept, lost, or,
// for a write, torn at a block boundary, each file on its own.

#include "tests/support/FaultLayer.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace test_support {

class PowerCutLayer : public FaultLayer
{
public:
    // What the folder holds now counts as on the disk. fsync reaches the model only: the real
    // files are scratch, and the states are laid out from the record.
    explicit PowerCutLayer(const std::filesystem::path &root);

    // How a cut treats the writes that no fsync of their file covers yet.
    enum class Data {
        Kept, // on the disk, as the process left them (what a kill leaves)
        Lost, // none of them
        // Each write torn at the block boundary nearest below its middle (or its first one):
        TornHead, // the part before it reached the disk, the rest did not
        TornTail, // the part from it reached the disk, the part before did not
    };
    // How a cut treats the names no fsync of their folder covers yet.
    enum class Names { Kept, Undone };
    struct Cut
    {
        std::size_t after = 0; // how many of the recorded calls had been made
        Names names = Names::Kept;
        Data data = Data::Kept;
        // The data treatment for this file only (an index into the record's files); every
        // other file keeps its writes. -1: for every file alike.
        int onlyFile = -1;
    };

    std::size_t Recorded() const { return events_.size(); }
    // Every cut worth laying out: each prefix, each treatment of names, each treatment of data
    // for all files alike and for each file with writes not yet durable on its own.
    std::vector<Cut> EveryCut() const;
    // Whether an earlier call already asked about the very same state; notes it for later ones.
    bool Seen(const Cut &cut);
    // Replaces everything in the folder with the state the cut leaves.
    void LayOut(const Cut &cut) const;
    std::string Describe(const Cut &cut) const;
    // Whether a write or a truncation reached a file under the folder that the layer did not
    // see opened: then the states would be incomplete.
    bool MissedAny() const { return missed_; }

    // The size of a block a write may be torn at.
    void SetBlockSize(std::size_t bytes) { blockSize_ = bytes; }

    int Open(const char *path, int flags) override;
    int Create(const char *path) override;
    ssize_t Write(int fd, const void *buffer, std::size_t count) override;
    int Truncate(int fd, off_t size) override;
    int Sync(int fd) override;
    int SyncFolder(const char *path) override;
    int Rename(const char *from, const char *to) override;
    int Remove(const char *path) override;
    int MakeFolder(const char *path) override;
    int Close(int fd) override;

private:
    using Bytes = std::vector<std::uint8_t>;
    enum class Kind { Write, Truncate, Sync, Create, Rename, Remove, SyncFolder, MakeFolder };
    struct Event
    {
        Kind kind;
        int file = -1;            // Write, Truncate, Sync, Create
        std::uint64_t offset = 0; // of a Write; the size of a Truncate
        Bytes bytes;
        std::string path, to; // relative to the root; "" is the root itself
    };
    struct State
    {
        std::map<std::string, int> names;
        std::set<std::string> folders;
        std::map<int, Bytes> contents;
    };

    std::optional<std::string> Relative(const char *path) const;
    // The file index behind a descriptor just opened or created; -1 when not under the folder.
    int Track(int fd, bool created, const std::optional<std::string> &name);
    // The file index of a descriptor written; -1 when not tracked.
    int FileOf(int fd);
    State StateAt(const Cut &cut) const;
    Bytes ContentAt(int file, const Cut &cut) const;
    std::set<int> FilesNotDurable(std::size_t after) const;
    void Apply(Bytes &content, const Event &event, Data data) const;

    std::filesystem::path root_;
    std::size_t blockSize_ = 512;
    std::vector<Bytes> initial_;              // by file index
    std::vector<std::string> fileNames_;      // the name each file had first, for the messages
    std::map<std::string, int> initialNames_; // relative path -> file index
    std::set<std::string> initialFolders_;    // relative paths
    std::map<std::string, std::filesystem::path> initialLinks_;
    std::map<std::pair<dev_t, ino_t>, int> ids_; // the real file behind each index
    std::map<int, int> open_;                    // descriptor -> file index
    std::vector<Event> events_;
    std::set<std::string> seen_; // digests of the states asked about
    bool missed_ = false;
};

// Lays out every distinct state a power cut may leave and runs check on each; the number of
// distinct states.
int ForEachPowerCut(PowerCutLayer &files, const std::function<void(const std::string &)> &check);

} // namespace test_support
