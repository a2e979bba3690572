// The operating system's side of the file system: the only place with system calls.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "jet/messages.h"
#include "jet/os/file_system.h"

namespace jet::os {
namespace {

// Gives fixed wording for the common disk-full, I/O and permission failures and falls back to
// strerror for any other code.
std::string systemMessage(int code)
{
    switch (code) {
    case ENOSPC: return "磁盘已满";
    case EDQUOT: return "超出了磁盘配额";
    case EIO: return "磁盘读写出错";
    case EROFS: return "所在的磁盘是只读的";
    case EACCES:
    case EPERM: return "没有权限";
    default: return std::strerror(code);
    }
}

// Never returns: each failure becomes a file error that names the path, the action and the
// system's reason.
[[noreturn]] void fail(const std::filesystem::path& file, std::string_view what, int code)
{
    detail::throwFileError(file, std::string(what) + "：" + systemMessage(code));
}

FileStatus statusOf(const struct stat& st)
{
    FileStatus s;
    s.identity = {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
    s.size = std::uint64_t(st.st_size);
    s.regular = S_ISREG(st.st_mode);
    s.folder = S_ISDIR(st.st_mode);
    // Seconds and nanoseconds fold into a single count: 2 s and 5 ns give 2000000005.
    s.modifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.changedNs = std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

// Owns one read-only mmap region and unmaps it on destruction, so a span from bytes() is valid
// only while this object lives.
class MappedFile : public Mapping {
public:
    MappedFile(void* address, std::size_t size) : address_(address), size_(size) {}
    ~MappedFile() override { ::munmap(address_, size_); }
    std::span<const std::uint8_t> bytes() const override { return {static_cast<const std::uint8_t*>(address_), size_}; }
    void releaseBelow(std::size_t end) const override
    {
        const auto systemPage = std::size_t(::sysconf(_SC_PAGESIZE));
        // madvise works on whole system pages from the mapping's start, so end is clamped to the
        // mapping and rounded down. With 4096-byte pages, 10000 becomes 8192, and anything under
        // 4096 releases nothing. The mapping is private and never written, so released pages are
        // read again from the file.
        end = std::min(end, size_) / systemPage * systemPage;
        if (end > 0)
            ::madvise(address_, end, MADV_DONTNEED);
    }

private:
    void* address_;
    std::size_t size_;
};

class PosixFile : public File {
public:
    PosixFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
    ~PosixFile() override { ::close(fd_); }  // closing lets go of the lock too

    std::size_t readAt(std::span<std::uint8_t> into, std::uint64_t offset) override
    {
        std::size_t done = 0;
        // pread may return fewer bytes than asked, so the loop continues at offset plus what is
        // done. An interrupted call retries. A zero return means end of file and ends the loop
        // with a short count.
        while (done < into.size()) {
            const ssize_t n = ::pread(fd_, into.data() + done, into.size() - done, off_t(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                fail(path_, "无法读取", errno);
            if (n == 0)
                break;
            done += std::size_t(n);
        }
        return done;
    }

    void writeAt(std::span<const std::uint8_t> bytes, std::uint64_t offset) override
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, off_t(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            // A write that moves no bytes makes no progress, so it is reported as a full disk
            // instead of looping forever.
            if (n <= 0)
                fail(path_, "写入失败", n < 0 ? errno : ENOSPC);
            done += std::size_t(n);
        }
    }

    void truncate(std::uint64_t size) override
    {
        if (::ftruncate(fd_, off_t(size)) != 0)
            fail(path_, "无法改变长度", errno);
    }

    void sync() override
    {
        if (::fsync(fd_) != 0)
            fail(path_, "无法写入磁盘", errno);
    }

    FileStatus status() override
    {
        struct stat st {};
        if (::fstat(fd_, &st) != 0)
            fail(path_, "无法读取", errno);
        return statusOf(st);
    }

    // Record locks belong to the process: its own readers and its writer never wait for each other
    // (the program reads and writes a bank from one thread at a time), other processes do.
    bool tryLock(LockKind kind) override
    {
        struct flock lock {};
        // F_SETLK never waits. The zeroed start and length cover the whole file, including bytes
        // past its current end.
        lock.l_type = kind == LockKind::None ? F_UNLCK : kind == LockKind::Shared ? F_RDLCK : F_WRLCK;
        lock.l_whence = SEEK_SET;
        for (;;) {
            if (::fcntl(fd_, F_SETLK, &lock) == 0)
                return true;
            if (errno == EINTR)
                continue;
            // Both codes mean another process holds a conflicting lock; every other failure
            // throws.
            if (errno == EACCES || errno == EAGAIN)
                return false;
            fail(path_, "无法加锁", errno);
        }
    }

    std::unique_ptr<Mapping> map() override
    {
        // mmap rejects a zero length, so an empty file is reported as not a database before any
        // mapping is attempted.
        const std::size_t size = std::size_t(status().size);
        if (size == 0)
            detail::throwFileError(path_, "不是 Access 数据库：文件是空的");
        void* address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd_, 0);
        if (address == MAP_FAILED)
            fail(path_, "无法读取", errno);
        return std::make_unique<MappedFile>(address, size);
    }

private:
    int fd_;
    std::filesystem::path path_;
};

class PosixFileSystem : public FileSystem {
public:
    std::unique_ptr<File> open(const std::filesystem::path& file, OpenMode mode) override
    {
        int flags = O_CLOEXEC;
        switch (mode) {
        case OpenMode::Read: flags |= O_RDONLY; break;
        case OpenMode::ReadWrite: flags |= O_RDWR; break;
        case OpenMode::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
        case OpenMode::CreateOrTruncate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
        }
        int fd;
        // The 0644 permission only matters when the mode creates the file; an open interrupted by
        // a signal is retried.
        do
            fd = ::open(file.c_str(), flags, 0644);
        while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            // errno is saved at once, because building the messages below can change it.
            const int code = errno;
            using Reason = OpenError::Reason;
            switch (code) {
            case ENOENT: throw OpenError(Reason::Missing, detail::fileMessage(file, "不存在"));
            case EACCES:
            case EPERM: throw OpenError(Reason::NoPermission, detail::fileMessage(file, "无法打开：没有权限"));
            case EROFS: throw OpenError(Reason::ReadOnlyDisk, detail::fileMessage(file, "无法打开：所在的磁盘是只读的"));
            case EEXIST: throw OpenError(Reason::Exists, detail::fileMessage(file, "已经存在"));
            case EISDIR: throw OpenError(Reason::Folder, detail::fileMessage(file, "是一个文件夹，不是 Access 数据库"));
            default: throw OpenError(Reason::Other, detail::fileMessage(file, "无法打开：" + systemMessage(code)));
            }
        }
        auto opened = std::make_unique<PosixFile>(fd, file);
        // Opening a folder read-only succeeds on POSIX, so the opened descriptor is checked as
        // well. When this throws, the unique_ptr closes the descriptor.
        if (opened->status().folder)
            throw OpenError(OpenError::Reason::Folder, detail::fileMessage(file, "是一个文件夹，不是 Access 数据库"));
        return opened;
    }

    std::optional<FileStatus> status(const std::filesystem::path& file) override
    {
        struct stat st {};
        // Any stat failure, not only a missing name, reads as nothing being there.
        if (::stat(file.c_str(), &st) != 0)
            return std::nullopt;
        return statusOf(st);
    }

    void rename(const std::filesystem::path& from, const std::filesystem::path& to) override
    {
        // POSIX rename replaces an existing target in one step. A failure is reported against the
        // target name.
        if (::rename(from.c_str(), to.c_str()) != 0)
            fail(to, "无法替换", errno);
    }

    void remove(const std::filesystem::path& file) override
    {
        // ENOENT is ignored, so removing an absent name succeeds.
        if (::unlink(file.c_str()) != 0 && errno != ENOENT)
            fail(file, "无法删除", errno);
    }

    void syncFolder(const std::filesystem::path& folder) override
    {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            fail(folder, "无法写入磁盘", errno);
        const bool synced = ::fsync(fd) == 0;
        // errno is captured before close, which may overwrite it, and the descriptor is closed on
        // both the success and failure paths.
        const int code = errno;
        ::close(fd);
        if (!synced)
            fail(folder, "无法写入磁盘", code);
    }

    std::filesystem::path realPath(const std::filesystem::path& file) override
    {
        char resolved[PATH_MAX];
        // realpath fails for a name that does not exist yet, which leads to the fallback below.
        if (::realpath(file.c_str(), resolved))
            return resolved;
        // A name that does not exist yet: its folder resolved, the name kept.
        std::error_code error;
        auto absolute = std::filesystem::absolute(file, error);
        // If the path cannot be made absolute, it is returned as given. If its folder cannot be
        // resolved, the absolute path is returned with its links unresolved.
        if (error)
            return file;
        if (::realpath(folderOf(absolute).c_str(), resolved))
            return std::filesystem::path(resolved) / absolute.filename();
        return absolute;
    }

    // access checks against the process's real user and group ids, not its effective ones.
    bool mayWrite(const std::filesystem::path& file) override { return ::access(file.c_str(), W_OK) == 0; }
};

}  // namespace

FileSystem& systemFileSystem()
{
    // A single instance for the whole program, created on first use.
    static PosixFileSystem system;  // stateless: every call goes straight to the system
    return system;
}

std::filesystem::path folderOf(const std::filesystem::path& file)
{
    auto folder = file.parent_path();
    // parent_path of a bare name such as bank.mdb is empty, so it is replaced by the dot.
    return folder.empty() ? std::filesystem::path(".") : folder;
}

}  // namespace jet::os
