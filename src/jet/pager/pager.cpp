#include "jet/pager/pager.h"

#include <thread>

#include "jet/messages.h"
#include "jet/pager/journal.h"

namespace jet {
namespace {

using Clock = std::chrono::steady_clock;

std::string seconds(std::chrono::milliseconds patience)
{
    return std::to_string((patience.count() + 999) / 1000);
}

bool sameFile(const os::FileStatus& a, const os::FileStatus& b)
{
    return a.identity == b.identity && a.size == b.size && a.modifiedNs == b.modifiedNs && a.changedNs == b.changedNs;
}

[[noreturn]] void refuseBusy(const std::filesystem::path& bank, Pager::Access access, std::chrono::milliseconds patience)
{
    detail::throwFileError(bank, access == Pager::Access::Write
                                     ? "正被另一个程序读取或写入，等了 " + seconds(patience) + " 秒仍未结束，请稍后再试"
                                     : "正被另一个程序写入，等了 " + seconds(patience) + " 秒仍未结束，请稍后再试");
}

// The file at `bank`, opened and locked, once the name still names the file that was locked (a bank
// replaced by a rename while we waited is opened again).
std::unique_ptr<os::File> openLocked(os::FileSystem& fileSystem, const std::filesystem::path& bank, Pager::Access access,
                                     Clock::time_point deadline, std::chrono::milliseconds patience)
{
    const bool write = access == Pager::Access::Write;
    for (;;) {
        std::unique_ptr<os::File> file;
        try {
            file = fileSystem.open(bank, write ? os::OpenMode::ReadWrite : os::OpenMode::Read);
        } catch (const os::OpenError& e) {
            using Reason = os::OpenError::Reason;
            if (write && (e.reason() == Reason::NoPermission || e.reason() == Reason::ReadOnlyDisk))
                detail::throwFileError(bank, e.reason() == Reason::ReadOnlyDisk ? "在只读的磁盘上，不能修改"
                                                                                : "是只读的（没有写入它的权限），不能修改");
            throw;
        }
        while (!file->tryLock(write ? os::LockKind::Exclusive : os::LockKind::Shared)) {
            if (Clock::now() >= deadline)
                refuseBusy(bank, access, patience);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const auto named = fileSystem.status(bank);
        if (named && named->identity == file->status().identity)
            return file;
        if (!named)
            detail::throwFileError(bank, "不存在");
    }
}

}  // namespace

Pager::Pager(std::filesystem::path path, Access access, os::FileSystem& fileSystem, std::unique_ptr<os::File> file)
    : path_(std::move(path)), access_(access), fileSystem_(fileSystem), file_(std::move(file)), openedAs_(file_->status())
{
}

Pager::~Pager() = default;

std::shared_ptr<Pager> Pager::open(const std::filesystem::path& bank, Access access, os::FileSystem& fileSystem,
                                   std::chrono::milliseconds patience)
{
    const std::filesystem::path real = fileSystem.realPath(bank);
    const auto deadline = Clock::now() + patience;
    for (;;) {
        auto file = openLocked(fileSystem, real, access, deadline, patience);
        const bool interrupted = fileSystem.status(journalPathFor(real)).has_value();
        if (interrupted && access == Access::Write) {
            rollBackInterruptedWrite(fileSystem, real, *file);
        } else if (interrupted) {
            // Under a shared lock no writer is at work: the journal is a write cut off. It is put back
            // by a writer's open, which this reader makes if it may write the file.
            file.reset();
            if (!fileSystem.mayWrite(real))
                detail::throwFileError(real, "上次有一次写入在中途被打断（日志“" + journalPathFor(real).filename().string() +
                                                 "”还在），文件可能写了一半，只有能写入此文件的程序才能把它恢复原样。"
                                                 "请用有写入权限的账户打开一次，或请管理员恢复");
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            open(real, Access::Write, fileSystem, std::max(left, std::chrono::milliseconds(0)));
            continue;
        }
        return std::shared_ptr<Pager>(new Pager(real, access, fileSystem, std::move(file)));
    }
}

Pager::WriteAccess Pager::writeAccess(const std::filesystem::path& bank, os::FileSystem& fileSystem)
{
    const auto real = fileSystem.realPath(bank);
    if (!fileSystem.mayWrite(real))
        return WriteAccess::ReadOnly;
    try {
        // A writer holds the exclusive lock; readers' shared locks (ours among them) let this one in.
        auto probe = fileSystem.open(real, os::OpenMode::Read);
        return probe->tryLock(os::LockKind::Shared) ? WriteAccess::Writable : WriteAccess::Busy;
    } catch (const Error&) {
        return WriteAccess::ReadOnly;
    }
}

void Pager::letGo()
{
    if (held_)
        file_->tryLock(os::LockKind::None);
    held_ = false;
}

bool Pager::holdAgain(std::chrono::milliseconds patience)
{
    if (held_)
        return true;
    const auto deadline = Clock::now() + patience;
    const auto kind = access_ == Access::Write ? os::LockKind::Exclusive : os::LockKind::Shared;
    while (!file_->tryLock(kind)) {
        if (Clock::now() >= deadline)
            refuseBusy(path_, access_, patience);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    held_ = true;
    const auto named = fileSystem_.status(path_);
    return named && sameFile(*named, openedAs_) && !fileSystem_.status(journalPathFor(path_));
}

}  // namespace jet
