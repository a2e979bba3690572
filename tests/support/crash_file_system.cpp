/*
 * Keeps each file as a numbered node that holds its current bytes, its flushed bytes and the
 * writes made since the last flush; names map to nodes in names_, and durableNames_ holds what the
 * last folder flush made lasting. MemoryFile carries out reads, writes, flushes and locks on one
 * node through its friend access to the system. Every operation that alters a file or a name first
 * calls change(), which counts it and may throw before anything is altered. Locks and status
 * queries count no change. afterPowerLoss builds a separate system from the flushed state plus a
 * random part of what was not flushed, and the original system is left as it was.
 */
#include "support/crash_file_system.h"

#include <algorithm>
#include <cstring>

namespace testing_support {

using jet::os::FileStatus;
using jet::os::LockKind;
using jet::os::OpenError;
using jet::os::OpenMode;

namespace {

// A mapping that owns its own copy of the bytes taken when map() was called, so later writes to
// the node do not show through it; releaseBelow does nothing.
class CopiedBytes : public jet::os::Mapping {
public:
    explicit CopiedBytes(std::string bytes) : bytes_(std::move(bytes)) {}
    std::span<const std::uint8_t> bytes() const override
    {
        return {reinterpret_cast<const std::uint8_t*>(bytes_.data()), bytes_.size()};
    }
    void releaseBelow(std::size_t) const override {}

private:
    std::string bytes_;
};

}  // namespace

class MemoryFile : public jet::os::File {
public:
    MemoryFile(CrashFileSystem& system, int node, bool writable) : system_(system), node_(node), writable_(writable) {}
    // Asking for LockKind::None releases any lock this handle still holds when it goes away.
    ~MemoryFile() override { tryLock(LockKind::None); }

    std::size_t readAt(std::span<std::uint8_t> into, std::uint64_t offset) override
    {
        const std::string& bytes = node().current;
        // A read at or past the end returns 0; otherwise it copies the smaller of the buffer and
        // the rest of the file: a 10-byte file read at offset 8 into a 4-byte buffer gives 2
        // bytes.
        if (offset >= bytes.size())
            return 0;
        const std::size_t n = std::min<std::size_t>(into.size(), bytes.size() - offset);
        std::memcpy(into.data(), bytes.data() + offset, n);
        return n;
    }

    void writeAt(std::span<const std::uint8_t> bytes, std::uint64_t offset) override
    {
        // The check comes before change(), so a write through a read-only handle throws jet::Error
        // without using up a change number.
        requireWritable();
        system_.change();
        auto& n = node();
        // Writing past the end fills the gap with zero bytes: writing 10 bytes at offset 200 into
        // a 100-byte file leaves a 210-byte file in which bytes 100 to 199 are zero.
        if (n.current.size() < offset + bytes.size())
            n.current.resize(offset + bytes.size(), '\0');
        std::memcpy(n.current.data() + offset, bytes.data(), bytes.size());
        // The pending record keeps the offset and its own copy of the bytes, so afterPowerLoss can
        // replay the write sector by sector; the version feeds the time stamps in status().
        n.pending.push_back({offset, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size())});
        ++n.version;
    }

    void truncate(std::uint64_t size) override
    {
        requireWritable();
        system_.change();
        auto& n = node();
        n.current.resize(size, '\0');
        // A cut is recorded as a Write that has no bytes and has the truncate flag set.
        n.pending.push_back({size, {}, true});
        ++n.version;
    }

    void sync() override
    {
        // A flush is counted as a change even on a read-only handle; it makes the current bytes
        // durable and drops the pending writes.
        system_.change();
        auto& n = node();
        n.durable = n.current;
        n.pending.clear();
    }

    FileStatus status() override
    {
        FileStatus s;
        // The identity pairs a fixed 1 with the node number, so it follows the node through
        // renames. Both time stamps equal the version, which grows with every write and cut.
        s.identity = {1, std::uint64_t(node_)};
        s.size = node().current.size();
        s.regular = true;
        s.modifiedNs = s.changedNs = node().version;
        return s;
    }

    bool tryLock(LockKind kind) override
    {
        auto& n = node();
        // Any lock this handle held is dropped before the new kind is tried, so a refused request
        // leaves the handle with no lock.
        n.shared.erase(this);
        if (n.exclusive == this)
            n.exclusive = nullptr;
        // A shared lock is refused only while some handle holds the exclusive one; an exclusive
        // lock needs no other holder of either kind; None only releases. Handles are told apart by
        // their address.
        if (kind == LockKind::Shared) {
            if (n.exclusive)
                return false;
            n.shared.insert(this);
        } else if (kind == LockKind::Exclusive) {
            if (n.exclusive || !n.shared.empty())
                return false;
            n.exclusive = this;
        }
        return true;
    }

    std::unique_ptr<jet::os::Mapping> map() override { return std::make_unique<CopiedBytes>(node().current); }

private:
    // at() throws std::out_of_range for a node number that is not in nodes_.
    CrashFileSystem::Node& node() { return system_.nodes_.at(node_); }
    void requireWritable() const
    {
        if (!writable_)
            throw jet::Error("内部错误：只读打开的文件被写入");
    }

    CrashFileSystem& system_;
    int node_;
    bool writable_;
};

void CrashFileSystem::change()
{
    ++changes_;
    // The power-loss test uses >=, so the chosen change and every later one throw; the failure
    // test uses ==, so only that one change fails.
    if (powerLossAt_ && changes_ >= *powerLossAt_)
        throw PowerLoss{};
    if (failAt_ && changes_ == *failAt_)
        throw jet::Error("模拟的磁盘错误");
}

int CrashFileSystem::nodeOf(const std::filesystem::path& file) const
{
    const auto it = names_.find(file);
    // 0 stands for no such name, since node numbers start at 1.
    return it == names_.end() ? 0 : it->second;
}

void CrashFileSystem::putFile(const std::filesystem::path& file, const std::string& bytes)
{
    // A file put here is both current and durable, named in both maps and has no pending writes,
    // so it survives every power loss; no change is counted.
    const int node = nextNode_++;
    nodes_[node].current = nodes_[node].durable = bytes;
    names_[file] = durableNames_[file] = node;
}

std::optional<std::string> CrashFileSystem::fileBytes(const std::filesystem::path& file) const
{
    const int node = nodeOf(file);
    if (!node)
        return std::nullopt;
    return nodes_.at(node).current;
}

std::vector<std::filesystem::path> CrashFileSystem::names() const
{
    std::vector<std::filesystem::path> result;
    for (const auto& entry : names_)
        result.push_back(entry.first);
    return result;
}

std::unique_ptr<jet::os::File> CrashFileSystem::open(const std::filesystem::path& file, OpenMode mode)
{
    int node = nodeOf(file);
    // Every mode other than Read counts as writing.
    const bool writable = mode != OpenMode::Read;
    // The checks come in this order: read-only file, existing file for CreateNew, missing file for
    // Read and ReadWrite.
    if (writable && readOnly_.count(file))
        throw OpenError(OpenError::Reason::NoPermission, "文件“" + file.string() + "”无法打开：没有权限");
    if (mode == OpenMode::CreateNew && node)
        throw OpenError(OpenError::Reason::Exists, "文件“" + file.string() + "”已经存在");
    if (!node && (mode == OpenMode::Read || mode == OpenMode::ReadWrite))
        throw OpenError(OpenError::Reason::Missing, "文件“" + file.string() + "”不存在");
    if (!node) {
        // Creating a file is one counted change. The new, empty node is named only in names_ and
        // folderChanges_, so a power loss before syncFolder may drop the name.
        change();
        node = nextNode_++;
        nodes_[node];
        names_[file] = node;
        folderChanges_.push_back({file, node});
    } else if (mode == OpenMode::CreateOrTruncate) {
        // A temporary writable handle cuts the existing file to zero, so the cut is counted and
        // recorded like any other.
        MemoryFile(*this, node, true).truncate(0);
    }
    return std::make_unique<MemoryFile>(*this, node, writable);
}

std::optional<FileStatus> CrashFileSystem::status(const std::filesystem::path& file)
{
    const int node = nodeOf(file);
    if (!node)
        return std::nullopt;
    // A temporary read-only handle reads the status; no change is counted.
    return MemoryFile(*this, node, false).status();
}

void CrashFileSystem::rename(const std::filesystem::path& from, const std::filesystem::path& to)
{
    const int node = nodeOf(from);
    if (!node)
        throw jet::Error("文件“" + from.string() + "”不存在");
    // One counted change adds two folder changes, the removal of the old name and then the new
    // name. A power loss that keeps only the first of them leaves the node under neither name.
    change();
    names_.erase(from);
    names_[to] = node;
    folderChanges_.push_back({from, std::nullopt});
    folderChanges_.push_back({to, node});
}

void CrashFileSystem::remove(const std::filesystem::path& file)
{
    // Removing a name that is not there does nothing and counts no change.
    if (!nodeOf(file))
        return;
    change();
    names_.erase(file);
    folderChanges_.push_back({file, std::nullopt});
}

void CrashFileSystem::syncFolder(const std::filesystem::path&)
{
    change();
    // Only names become durable here; the contents of the files are untouched.
    durableNames_ = names_;
    folderChanges_.clear();
}

std::unique_ptr<CrashFileSystem> CrashFileSystem::afterPowerLoss(std::mt19937& random) const
{
    std::bernoulli_distribution coin(0.5);
    auto after = std::make_unique<CrashFileSystem>();
    // Folder changes reach the disk in order (as a journaling file system commits them): some first
    // part of those not flushed survives.
    after->names_ = durableNames_;
    // Between none and all of the pending folder changes are kept, always a first part in order:
    // with 3 pending, 0, 1, 2 or 3 of them are replayed.
    const std::size_t kept = std::uniform_int_distribution<std::size_t>(0, folderChanges_.size())(random);
    for (std::size_t i = 0; i < kept; ++i) {
        if (folderChanges_[i].node)
            after->names_[folderChanges_[i].name] = *folderChanges_[i].node;
        else
            after->names_.erase(folderChanges_[i].name);
    }
    // The new system starts as if everything in it had been flushed.
    after->durableNames_ = after->names_;
    // Each file: what was flushed, then any of the later writes' sectors, each on its own.
    for (const auto& [id, node] : nodes_) {
        std::string bytes = node.durable;
        for (const Write& w : node.pending) {
            if (w.truncate) {
                // Each cut is applied or skipped on its own coin toss.
                if (coin(random))
                    bytes.resize(w.offset, '\0');
                continue;
            }
            // A write is split at 512-byte boundaries, and each piece is kept on its own toss:
            // 1000 bytes written at offset 300 make the pieces 300–512, 512–1024 and 1024–1300.
            for (std::uint64_t at = w.offset; at < w.offset + w.bytes.size();) {
                const std::uint64_t end = std::min<std::uint64_t>((at / 512 + 1) * 512, w.offset + w.bytes.size());
                if (coin(random)) {
                    // A piece kept past the end grows the file with zero bytes, so a later piece
                    // can survive without an earlier one.
                    if (bytes.size() < end)
                        bytes.resize(end, '\0');
                    std::memcpy(bytes.data() + at, w.bytes.data() + (at - w.offset), end - at);
                }
                at = end;
            }
        }
        after->nodes_[id].current = after->nodes_[id].durable = bytes;
    }
    // The node counter carries over so new files do not reuse a number, and the read-only names
    // carry over too; the change count and the power-loss and failure points start unset.
    after->nextNode_ = nextNode_;
    after->readOnly_ = readOnly_;
    return after;
}

}  // namespace testing_support
