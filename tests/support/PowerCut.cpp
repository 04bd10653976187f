/*
 * Records what a program does to one folder and rebuilds from that record what a power cut could
 * leave there. The overridden calls run for real through FaultLayer, and those that matter to a
 * cut are noted in events_ once they succeed, with descriptors mapped to file indexes through
 * open_ and ids_. StateAt replays a prefix of the events over the starting snapshot and takes the
 * bytes of the files still named from ContentAt. ForEachPowerCut comes after the recording: it
 * lists the cuts, skips states already seen, lays out the others and runs the check.
 */
#include "tests/support/PowerCut.h"

#include "savedata/Sha256.h"

#include <algorithm>
#include <fstream>
#include <unistd.h>

namespace test_support {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty vector, not an error.
std::vector<std::uint8_t> ReadAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// For a top-level name such as "save.001" this is "", the same text Relative gives for the root,
// so a sync of the root folder covers it.
std::string FolderOf(const std::string &name)
{
    return fs::path(name).parent_path().generic_string();
}

// The test for '/' keeps "backup2/a" from counting as inside "backup". The size comparison comes
// first so that the index stays in range, and a folder is not inside itself.
bool Inside(const std::string &name, const std::string &folder)
{
    return name.size() > folder.size() && name.starts_with(folder) && name[folder.size()] == '/';
}

const char *DataText(PowerCutLayer::Data data)
{
    switch (data) {
    case PowerCutLayer::Data::Kept:
        return "kept";
    case PowerCutLayer::Data::Lost:
        return "lost";
    case PowerCutLayer::Data::TornHead:
        return "torn (first part kept)";
    case PowerCutLayer::Data::TornTail:
        return "torn (last part kept)";
    }
    return "?";
}

} // namespace

// The folder must exist, since canonical throws otherwise. With the root resolved once, Relative
// can compare paths as plain text.
PowerCutLayer::PowerCutLayer(const fs::path &root) : root_(fs::canonical(root))
{
    SkipSync();
    for (const auto &entry : fs::recursive_directory_iterator(root_)) {
        const std::string name = entry.path().lexically_relative(root_).generic_string();
        // The status of the entry itself, so a symbolic link is kept as a link and not read as the
        // file it points to.
        const fs::file_status status = entry.symlink_status();
        if (fs::is_directory(status)) {
            initialFolders_.insert(name);
        } else if (fs::is_regular_file(status)) {
            struct stat info
            {};
            ::lstat(entry.path().c_str(), &info);
            // A file's index is its position in initial_; fileNames_ has to grow in step with it,
            // here and in Track.
            const int file = static_cast<int>(initial_.size());
            initial_.push_back(ReadAll(entry.path()));
            fileNames_.push_back(name);
            initialNames_[name] = file;
            ids_[{info.st_dev, info.st_ino}] = file;
        } else if (fs::is_symlink(status)) {
            initialLinks_[name] = fs::read_symlink(entry.path());
        }
    }
}

// Gives the name used throughout the record. With the root /tmp/r, "/tmp/r/a/../save.001" becomes
// "save.001", "/tmp/r/" becomes "", and "/tmp/x" comes out as "../x", which is outside and gives
// nullopt.
std::optional<std::string> PowerCutLayer::Relative(const char *path) const
{
    fs::path given = fs::path(path).lexically_normal();
    // A trailing slash leaves the filename empty; dropping it makes "a/b/" and "a/b" the same
    // name.
    if (!given.has_filename() && given.has_relative_path())
        given = given.parent_path();
    if (given.is_relative())
        given = fs::current_path() / given;
    std::error_code error;
    // Only the parent is resolved. If the last part is a symbolic link it keeps its own name, as a
    // rename or removal acts on the link and not on its target.
    const fs::path folder = fs::weakly_canonical(given.parent_path(), error);
    if (error)
        return std::nullopt;
    const std::string name = (folder / given.filename()).lexically_relative(root_).generic_string();
    if (name == ".")
        return std::string();
    if (name.empty() || name.starts_with(".."))
        return std::nullopt;
    return name;
}

int PowerCutLayer::Track(int fd, bool created, const std::optional<std::string> &name)
{
    struct stat info
    {};
    if (fd < 0 || ::fstat(fd, &info) != 0)
        return -1;
    const std::pair<dev_t, ino_t> id{info.st_dev, info.st_ino};
    if (created) {
        const int file = static_cast<int>(initial_.size());
        initial_.emplace_back();
        fileNames_.push_back(name.value_or("?"));
        ids_[id] = file; // a new file may reuse the number of one removed before
        open_[fd] = file;
        return file;
    }
    // An existing file is recognised by device and inode, not by name, so one renamed since it was
    // created still gets its old index when opened again.
    const auto known = ids_.find(id);
    if (known == ids_.end())
        return -1;
    open_[fd] = known->second;
    return known->second;
}

// An unknown descriptor is harmless when its file lies outside the folder, so its path is looked
// up through /proc before missed_ is set.
int PowerCutLayer::FileOf(int fd)
{
    const auto known = open_.find(fd);
    if (known != open_.end())
        return known->second;
    // Written, but never seen opened: the states would miss it if it lies under the folder.
    std::error_code error;
    const fs::path target = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    if (!error && Relative(target.c_str()))
        missed_ = true;
    return -1;
}

int PowerCutLayer::Open(const char *path, int flags)
{
    const int fd = FaultLayer::Open(path, flags);
    Track(fd, false, std::nullopt);
    return fd;
}

int PowerCutLayer::Create(const char *path)
{
    const std::optional<std::string> name = Relative(path);
    const int fd = FaultLayer::Create(path);
    if (fd >= 0 && name) {
        const int file = Track(fd, true, name);
        events_.push_back({Kind::Create, file, 0, {}, *name, {}});
    }
    return fd;
}

ssize_t PowerCutLayer::Write(int fd, const void *buffer, std::size_t count)
{
    // The position has to be read before the write moves it. Only the bytes reported as written
    // are recorded, because FaultLayer may cut the write short.
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    const ssize_t written = FaultLayer::Write(fd, buffer, count);
    if (written > 0) {
        const int file = FileOf(fd);
        const auto *bytes = static_cast<const std::uint8_t *>(buffer);
        if (file >= 0)
            events_.push_back({Kind::Write,
                               file,
                               static_cast<std::uint64_t>(at),
                               Bytes(bytes, bytes + written),
                               {},
                               {}});
    }
    return written;
}

int PowerCutLayer::Truncate(int fd, off_t size)
{
    const int done = FaultLayer::Truncate(fd, size);
    if (done == 0) {
        if (const int file = FileOf(fd); file >= 0)
            events_.push_back({Kind::Truncate, file, static_cast<std::uint64_t>(size), {}, {}, {}});
    }
    return done;
}

int PowerCutLayer::Sync(int fd)
{
    const int done = FaultLayer::Sync(fd);
    if (done == 0) {
        // Looked up directly and not through FileOf: syncing an untracked file changes no content,
        // so it must not set missed_.
        const auto known = open_.find(fd);
        if (known != open_.end())
            events_.push_back({Kind::Sync, known->second, 0, {}, {}, {}});
    }
    return done;
}

int PowerCutLayer::SyncFolder(const char *path)
{
    const std::optional<std::string> name = Relative(path);
    const int done = FaultLayer::SyncFolder(path);
    if (done == 0 && name)
        events_.push_back({Kind::SyncFolder, -1, 0, {}, *name, {}});
    return done;
}

int PowerCutLayer::Rename(const char *from, const char *to)
{
    const std::optional<std::string> source = Relative(from), target = Relative(to);
    const int done = FaultLayer::Rename(from, to);
    // The event carries names and no file index; StateAt finds out which file the old name stands
    // for at that point of the replay.
    if (done == 0 && source && target)
        events_.push_back({Kind::Rename, -1, 0, {}, *source, *target});
    else if (done == 0 && (source || target))
        missed_ = true; // a name moved across the folder's edge
    return done;
}

int PowerCutLayer::Remove(const char *path)
{
    const std::optional<std::string> name = Relative(path);
    const int done = FaultLayer::Remove(path);
    if (done == 0 && name)
        events_.push_back({Kind::Remove, -1, 0, {}, *name, {}});
    return done;
}

int PowerCutLayer::MakeFolder(const char *path)
{
    const std::optional<std::string> name = Relative(path);
    const int done = FaultLayer::MakeFolder(path);
    if (done == 0 && name)
        events_.push_back({Kind::MakeFolder, -1, 0, {}, *name, {}});
    return done;
}

int PowerCutLayer::Close(int fd)
{
    // Descriptor numbers are reused. A stale entry would credit later writes to the wrong file,
    // since Track leaves open_ alone when it does not know the file opened.
    open_.erase(fd);
    return FaultLayer::Close(fd);
}

// Replays one event on the content. A truncation is either lost or applied whole, even under the
// two torn treatments; only writes are split.
void PowerCutLayer::Apply(Bytes &content, const Event &event, Data data) const
{
    if (data == Data::Lost)
        return;
    if (event.kind == Kind::Truncate) {
        content.resize(static_cast<std::size_t>(event.offset));
        return;
    }
    const std::uint64_t begin = event.offset, end = begin + event.bytes.size();
    std::uint64_t from = begin, to = end;
    // With 512-byte blocks, 2000 bytes written at 100 end at 2100 and have their middle at 1100,
    // so the boundary is 1024: the head keeps 100 to 1024, the tail 1024 to 2100. For 600 bytes at
    // 512 the middle, 812, rounds down to 512, the write's own start, so the next boundary, 1024,
    // is taken.
    if (data == Data::TornHead || data == Data::TornTail) {
        // The block boundary nearest below the write's middle, else its first one.
        std::uint64_t boundary = (begin + (end - begin) / 2) / blockSize_ * blockSize_;
        if (boundary <= begin)
            boundary = (begin / blockSize_ + 1) * blockSize_;
        // A write within one block lands whole or not at all.
        if (data == Data::TornHead)
            to = std::min(end, boundary);
        else if (boundary >= end)
            return;
        else
            from = boundary;
    }
    // Growing fills with zeros, so when only the tail of a write past the end survives, the gap
    // before it reads as zeros. Bytes that were there already keep their old values.
    if (content.size() < to)
        content.resize(static_cast<std::size_t>(to));
    std::copy(event.bytes.begin() + static_cast<std::ptrdiff_t>(from - begin),
              event.bytes.begin() + static_cast<std::ptrdiff_t>(to - begin),
              content.begin() + static_cast<std::ptrdiff_t>(from));
}

// Replays the file's events over its starting content. With a write, a sync and a second write as
// events 0, 1 and 2, a cut after 3 sets durable to 1: the first write is kept whatever the cut
// says, and the second gets the cut's treatment. Without a sync durable stays 0 and no event is
// spared.
PowerCutLayer::Bytes PowerCutLayer::ContentAt(int file, const Cut &cut) const
{
    std::size_t durable = 0; // the events before this one are on the disk for sure
    for (std::size_t i = 0; i < cut.after; ++i) {
        if (events_[i].kind == Kind::Sync && events_[i].file == file)
            durable = i;
    }
    const Data data = cut.onlyFile < 0 || cut.onlyFile == file ? cut.data : Data::Kept;
    Bytes content = initial_[static_cast<std::size_t>(file)];
    for (std::size_t i = 0; i < cut.after; ++i) {
        const Event &event = events_[i];
        if (event.file == file && (event.kind == Kind::Write || event.kind == Kind::Truncate))
            Apply(content, event, i < durable ? Data::Kept : data);
    }
    return content;
}

// Gives the files whose last write or truncation has no later sync. For the others a cut of their
// own would change nothing.
std::set<int> PowerCutLayer::FilesNotDurable(std::size_t after) const
{
    std::set<int> pending;
    for (std::size_t i = 0; i < after; ++i) {
        const Event &event = events_[i];
        if (event.kind == Kind::Write || event.kind == Kind::Truncate)
            pending.insert(event.file);
        else if (event.kind == Kind::Sync)
            pending.erase(event.file);
    }
    return pending;
}

PowerCutLayer::State PowerCutLayer::StateAt(const Cut &cut) const
{
    std::map<std::string, std::size_t> folderSynced; // each folder's last fsync
    for (std::size_t i = 0; i < cut.after; ++i) {
        if (events_[i].kind == Kind::SyncFolder)
            folderSynced[events_[i].path] = i;
    }
    // Judges the event by its position: it survives if its folder was synced later than event i
    // and before the cut. Syncing the file itself does not help, so a fully synced file can still
    // vanish with its name.
    const auto durable = [&](const std::string &name, std::size_t i) {
        if (cut.names == Names::Kept)
            return true;
        const auto synced = folderSynced.find(FolderOf(name));
        return synced != folderSynced.end() && i < synced->second;
    };
    State state;
    state.names = initialNames_;
    state.folders = initialFolders_;
    std::set<std::string> undoneFolders;
    for (std::size_t i = 0; i < cut.after; ++i) {
        const Event &event = events_[i];
        switch (event.kind) {
        case Kind::Create:
            if (durable(event.path, i))
                state.names[event.path] = event.file;
            break;
        case Kind::Rename:
            // A rename between two folders needs both of them synced. Otherwise it is undone as a
            // whole: the old name stays, and so does whatever the target named before.
            if (durable(event.path, i) && durable(event.to, i)) {
                const auto moved = state.names.find(event.path);
                if (moved != state.names.end()) {
                    // The index is copied first because erasing the entry invalidates the
                    // iterator.
                    const int file = moved->second;
                    state.names.erase(moved);
                    state.names[event.to] = file;
                }
            }
            break;
        case Kind::Remove:
            if (durable(event.path, i))
                state.names.erase(event.path);
            break;
        case Kind::MakeFolder:
            if (durable(event.path, i))
                state.folders.insert(event.path);
            else
                undoneFolders.insert(event.path);
            break;
        default:
            break;
        }
    }
    // A folder whose creation is undone takes everything in it along.
    const auto gone = [&](const std::string &name) {
        return std::any_of(undoneFolders.begin(), undoneFolders.end(),
                           [&](const std::string &folder) { return Inside(name, folder); });
    };
    // Done after the replay, because a file's own folder may have been synced while the creation
    // of that folder, which depends on its parent's sync, is undone.
    std::erase_if(state.names, [&](const auto &entry) { return gone(entry.first); });
    std::erase_if(state.folders, [&](const std::string &folder) {
        return gone(folder) || undoneFolders.count(folder) > 0;
    });
    // Contents are built only for files that still have a name, and once per file index.
    for (const auto &[name, file] : state.names) {
        if (state.contents.count(file) == 0)
            state.contents[file] = ContentAt(file, cut);
    }
    return state;
}

// The range includes 0, nothing done yet, and the full record. Each prefix gives 2 × (4 + 3 ×
// files not durable) cuts, so 14 with one such file. Kept is left out of the cuts for a single
// file, as it would equal Kept for all. Some cuts still lead to equal states, which Seen sorts
// out.
std::vector<PowerCutLayer::Cut> PowerCutLayer::EveryCut() const
{
    std::vector<Cut> cuts;
    for (std::size_t after = 0; after <= events_.size(); ++after) {
        for (const Names names : {Names::Kept, Names::Undone}) {
            for (const Data data : {Data::Kept, Data::Lost, Data::TornHead, Data::TornTail})
                cuts.push_back({after, names, data, -1});
            for (const int file : FilesNotDurable(after)) {
                for (const Data data : {Data::Lost, Data::TornHead, Data::TornTail})
                    cuts.push_back({after, names, data, file});
            }
        }
    }
    return cuts;
}

// Compares states by a digest of names, contents and folders, so cuts of different kinds that
// leave the same folder count as one. Links are left out because LayOut restores the same ones for
// each state.
bool PowerCutLayer::Seen(const Cut &cut)
{
    const State state = StateAt(cut);
    savedata::Sha256 sum;
    // The length goes in front of each piece; without it "ab" followed by "c" would hash like "a"
    // followed by "bc".
    const auto add = [&sum](std::span<const std::uint8_t> bytes) {
        const std::uint64_t size = bytes.size();
        sum.Update({reinterpret_cast<const std::uint8_t *>(&size), sizeof size});
        sum.Update(bytes);
    };
    const auto addText = [&add](const std::string &text) {
        add({reinterpret_cast<const std::uint8_t *>(text.data()), text.size()});
    };
    for (const auto &[name, file] : state.names) {
        addText(name);
        add(state.contents.at(file));
    }
    for (const std::string &folder : state.folders)
        addText(folder + "/");
    const savedata::FileDigest digest = sum.Finish();
    return !seen_.insert(std::string(digest.begin(), digest.end())).second;
}

// Works on the real folder directly and not through the overridden calls, so the record stays
// unchanged and further cuts can be laid out. The root itself stays in place, and whatever an
// earlier check left in it is removed.
void PowerCutLayer::LayOut(const Cut &cut) const
{
    const State state = StateAt(cut);
    for (const auto &entry : fs::directory_iterator(root_))
        fs::remove_all(entry.path());
    for (const std::string &folder : state.folders) {
        if (!folder.empty())
            fs::create_directories(root_ / folder);
    }
    for (const auto &[name, file] : state.names) {
        const fs::path path = root_ / name;
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        const Bytes &content = state.contents.at(file);
        out.write(reinterpret_cast<const char *>(content.data()),
                  static_cast<std::streamsize>(content.size()));
    }
    // Changes to links are not modelled, so each state gets the links found by the constructor.
    for (const auto &[name, target] : initialLinks_) {
        fs::create_directories((root_ / name).parent_path());
        fs::create_symlink(target, root_ / name);
    }
}

std::string PowerCutLayer::Describe(const Cut &cut) const
{
    // The texts are picked by the value of Kind and must stay in the order of that enum. A result
    // reads "cut after 2 of 5 calls (the last Rename a -> b); writes not yet fsynced lost; names
    // kept".
    static constexpr const char *kinds[] = {"Write",  "Truncate", "Sync",       "Create",
                                            "Rename", "Remove",   "SyncFolder", "MakeFolder"};
    std::string text = "cut after " + std::to_string(cut.after) + " of " +
                       std::to_string(events_.size()) + " calls";
    if (cut.after > 0) {
        const Event &last = events_[cut.after - 1];
        text += std::string(" (the last ") + kinds[static_cast<int>(last.kind)] + " " +
                (last.file >= 0 ? fileNames_[static_cast<std::size_t>(last.file)] : last.path) +
                (last.to.empty() ? "" : " -> " + last.to) + ")";
    }
    text += std::string("; writes not yet fsynced ") + DataText(cut.data);
    if (cut.onlyFile >= 0)
        text += " in " + fileNames_[static_cast<std::size_t>(cut.onlyFile)] + " only";
    text += cut.names == Names::Kept ? "; names kept" : "; names not yet fsynced undone";
    return text;
}

// The cuts are listed once, before the first layout. LayOut must run before check, which finds the
// state in the real folder and may change it, as the next layout starts from an emptied one. The
// text passed to check describes the first cut that led to this state.
int ForEachPowerCut(PowerCutLayer &files, const std::function<void(const std::string &)> &check)
{
    int states = 0;
    for (const PowerCutLayer::Cut &cut : files.EveryCut()) {
        if (files.Seen(cut))
            continue;
        files.LayOut(cut);
        ++states;
        check(files.Describe(cut));
    }
    return states;
}

} // namespace test_support
