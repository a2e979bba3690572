#pragma once
// A file system in memory for the engine's OS interface, for crash tests: it records every write,
// flush and folder change, can stop the program at any of them as a power loss would (every later
// change refused), can make one of them fail as a disk error would, and can produce the files as the
// power loss leaves them: what was flushed, plus a random part of the rest, torn at 512-byte sectors.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "jet/os/file_system.h"

namespace testing_support {

// Thrown at the change where the power went; not a jet::Error, so nothing in the engine handles it.
struct PowerLoss {};

class CrashFileSystem : public jet::os::FileSystem {
public:
    CrashFileSystem() = default;
    CrashFileSystem(const CrashFileSystem&) = delete;
    CrashFileSystem& operator=(const CrashFileSystem&) = delete;

    // A file as if it had long been on disk.
    void putFile(const std::filesystem::path& file, const std::string& bytes);
    // The file's current contents; nullopt when the name is not there.
    std::optional<std::string> fileBytes(const std::filesystem::path& file) const;
    std::vector<std::filesystem::path> names() const;

    // Changes (writes, cuts, flushes, creations, renames, removals) made so far.
    std::size_t changes() const { return changes_; }
    // The power goes at change number `n` (1 = the next one): it and every later one throw PowerLoss.
    void losePowerAt(std::size_t n) { powerLossAt_ = changes_ + n; }
    // Change number `n` (1 = the next one) fails with jet::Error, as a full or failing disk would.
    void failAt(std::size_t n) { failAt_ = changes_ + n; }
    void makeReadOnly(const std::filesystem::path& file) { readOnly_.insert(file); }

    // The files as a power loss now would leave them.
    std::unique_ptr<CrashFileSystem> afterPowerLoss(std::mt19937& random) const;

    std::unique_ptr<jet::os::File> open(const std::filesystem::path& file, jet::os::OpenMode mode) override;
    std::optional<jet::os::FileStatus> status(const std::filesystem::path& file) override;
    void rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    void remove(const std::filesystem::path& file) override;
    void syncFolder(const std::filesystem::path& folder) override;
    std::filesystem::path realPath(const std::filesystem::path& file) override { return file; }
    bool mayWrite(const std::filesystem::path& file) override { return !readOnly_.count(file); }

private:
    friend class MemoryFile;
    struct Write {
        std::uint64_t offset;
        std::string bytes;  // empty: the file cut to `offset`
        bool truncate = false;
    };
    struct Node {
        std::string current;
        std::string durable;
        std::vector<Write> pending;  // since the last flush
        std::int64_t version = 0;
        std::set<const void*> shared;
        const void* exclusive = nullptr;
    };
    struct FolderChange {
        std::filesystem::path name;
        std::optional<int> node;  // nullopt: the name removed
    };

    void change();  // counts a change; throws at the power loss or the failing change
    int nodeOf(const std::filesystem::path& file) const;

    std::map<int, Node> nodes_;
    std::map<std::filesystem::path, int> names_;
    std::map<std::filesystem::path, int> durableNames_;
    std::vector<FolderChange> folderChanges_;  // since the last folder flush, in order
    std::set<std::filesystem::path> readOnly_;
    int nextNode_ = 1;
    std::size_t changes_ = 0;
    std::optional<std::size_t> powerLossAt_;
    std::optional<std::size_t> failAt_;
};

}  // namespace testing_support
