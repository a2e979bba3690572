#pragma once
// What the engine asks of the operating system, and no more: files read and written at an offset,
// flushed, cut, locked and mapped; folder entries renamed, removed and flushed; a path resolved to the
// file it names. posix_file_system.cpp makes the system calls; a test gives its own implementation to
// see every write and flush and to play what a power loss would leave.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>

#include "jet/error.h"

namespace jet::os {

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct FileStatus {
    FileIdentity identity;
    std::uint64_t size = 0;
    bool regular = false;
    bool folder = false;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
};

// Why an open failed, for messages that tell a read-only file from a missing or busy one.
class OpenError : public Error {
public:
    enum class Reason { Missing, NoPermission, ReadOnlyDisk, Exists, Folder, Other };
    OpenError(Reason reason, const std::string& message) : Error(message), reason_(reason) {}
    Reason reason() const { return reason_; }

private:
    Reason reason_;
};

enum class OpenMode {
    Read,
    ReadWrite,
    CreateNew,         // fails with Reason::Exists when the name is taken
    CreateOrTruncate,
};

enum class LockKind { None, Shared, Exclusive };

// A file's bytes seen whole in memory.
class Mapping {
public:
    virtual ~Mapping() = default;
    virtual std::span<const std::uint8_t> bytes() const = 0;
    // Lets the system take back the pages below `end`; touched again, they come back from the file.
    virtual void releaseBelow(std::size_t end) const = 0;
};

class File {
public:
    virtual ~File() = default;
    // Reads up to into.size() bytes at offset; fewer only at the end of the file. Throws jet::Error.
    virtual std::size_t readAt(std::span<std::uint8_t> into, std::uint64_t offset) = 0;
    // Writes every byte or throws jet::Error.
    virtual void writeAt(std::span<const std::uint8_t> bytes, std::uint64_t offset) = 0;
    virtual void truncate(std::uint64_t size) = 0;
    // Makes what was written durable; throws jet::Error when the disk says it is not.
    virtual void sync() = 0;
    virtual FileStatus status() = 0;
    // Takes, changes or lets go of this file's lock without waiting; false when another program's lock
    // stands in the way. Locks are the program's: its own opens of a file share them.
    virtual bool tryLock(LockKind kind) = 0;
    virtual std::unique_ptr<Mapping> map() = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Throws OpenError.
    virtual std::unique_ptr<File> open(const std::filesystem::path& file, OpenMode mode) = 0;
    // Nothing when no file or folder has that name.
    virtual std::optional<FileStatus> status(const std::filesystem::path& file) = 0;
    // Replaces `to` by `from` in one step. Throws jet::Error.
    virtual void rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Removes the name; a name that is not there is no error. Throws jet::Error.
    virtual void remove(const std::filesystem::path& file) = 0;
    // Makes the folder's entries (new, renamed, removed names) durable. Throws jet::Error.
    virtual void syncFolder(const std::filesystem::path& folder) = 0;
    // The file a path names, absolute, with every symbolic link followed; the path as given made
    // absolute when it names nothing yet.
    virtual std::filesystem::path realPath(const std::filesystem::path& file) = 0;
    // Whether this program may write the file (its permissions and its disk allow it).
    virtual bool mayWrite(const std::filesystem::path& file) = 0;
};

// The operating system itself. It holds no state.
FileSystem& systemFileSystem();

// The folder that holds a file, "." for a bare name.
std::filesystem::path folderOf(const std::filesystem::path& file);

}  // namespace jet::os
