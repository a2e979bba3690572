#pragma once
// Every open of a bank goes through a pager: it resolves the path to the real file, opens and locks it
// (shared while reading, exclusive while writing, waiting a few seconds for another program before it
// refuses), and puts back a write that was cut off before anything is read. Readers never see a
// half-written bank; a change is written through a PageTransaction on a pager opened for writing.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "jet/os/file_system.h"

namespace jet {

// How long an open waits for another program's lock before it refuses.
inline constexpr std::chrono::milliseconds kLockPatience{5000};

// Access's limit: a Jet 4 file holds at most 524,288 pages of 4 KiB (2 GB).
inline constexpr std::uint64_t kMaxFileBytes = std::uint64_t(2) << 30;

class Pager {
public:
    enum class Access { Read, Write };
    enum class WriteAccess { Writable, ReadOnly, Busy };

    // Throws jet::Error naming the file when it is missing, cannot be opened as asked (a read-only
    // file opened for writing), stays locked by another program past `patience`, or holds a write
    // that was cut off and cannot be put back now.
    static std::shared_ptr<Pager> open(const std::filesystem::path& bank, Access access,
                                       os::FileSystem& fileSystem = os::systemFileSystem(),
                                       std::chrono::milliseconds patience = kLockPatience);

    // Whether a writer could open the bank now: its permissions allow it and no writer holds it.
    static WriteAccess writeAccess(const std::filesystem::path& bank, os::FileSystem& fileSystem = os::systemFileSystem());

    ~Pager();
    Pager(const Pager&) = delete;
    Pager& operator=(const Pager&) = delete;

    // The real file, links followed.
    const std::filesystem::path& path() const { return path_; }
    Access access() const { return access_; }
    os::FileSystem& fileSystem() const { return fileSystem_; }
    os::File& file() const { return *file_; }
    // The file as it was when it was opened (after any write put back).
    const os::FileStatus& openedAs() const { return openedAs_; }

    // A reader that keeps the bank open between statements lets go of its lock meanwhile, and takes
    // it again before it reads: false when the file changed in between (it must then be opened anew).
    void letGo();
    bool holdAgain(std::chrono::milliseconds patience = kLockPatience);

private:
    Pager(std::filesystem::path path, Access access, os::FileSystem& fileSystem, std::unique_ptr<os::File> file);

    std::filesystem::path path_;
    Access access_;
    os::FileSystem& fileSystem_;
    std::unique_ptr<os::File> file_;
    os::FileStatus openedAs_;
    bool held_ = true;
};

}  // namespace jet
