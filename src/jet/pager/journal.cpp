/*
 * Writes, reads and replays the rollback journal of a bank. writeJournal serialises a header and
 * one entry for each changed page that already existed, appends a checksum, and writes the result
 * with its seal bytes zero before sealing and flushing. rollBackInterruptedWrite reads the journal
 * back through parse, which classifies it as unsealed, damaged or whole. It then uses belongsTo to
 * compare the journal with the bank before writing back the before-images and cutting the file to
 * its original size. Every integer is stored lowest byte first by put and read back the same way.
 */
#include "jet/pager/journal.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "jet/byte_order.h"
#include "jet/messages.h"

namespace jet {
namespace {

constexpr std::array<std::uint8_t, 8> kSeal = {'T', 'S', 'R', 'N', 'J', 'R', 'N', '2'};
// The header holds the seal, page size, original size, new size, device, inode and entry count, 48
// bytes in all. An 8-byte checksum follows the last entry.
constexpr std::size_t kHeaderSize = 8 + 4 + 8 + 8 + 8 + 8 + 4;
constexpr std::uint32_t kSector = 512;

// FNV-1a: a journal cut off or altered never passes as whole, a page never as another.
std::uint64_t checksum(const std::uint8_t* bytes, std::size_t size)
{
    std::uint64_t value = 1469598103934665603ull;
    for (std::size_t i = 0; i < size; ++i) {
        value ^= bytes[i];
        value *= 1099511628211ull;
    }
    return value;
}

// Appends the low `bytes` bytes of value, lowest first.
void put(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

struct JournalPage {
    std::uint32_t number = 0;
    std::uint64_t beforeSum = 0;
    std::vector<std::uint64_t> afterSectorSums;
    const std::uint8_t* before = nullptr;  // into the journal's bytes
};

struct Journal {
    JournalHeader header;
    std::vector<JournalPage> pages;
};

// Each entry holds the page number, the before-image checksum, one checksum per 512-byte sector
// and the before-image. For 4096-byte pages that is 4 + 8 + 64 + 4096 = 4172 bytes.
std::size_t entrySize(std::uint32_t pageSize) { return 4 + 8 + 8 * (pageSize / kSector) + pageSize; }

enum class Reading { Unsealed, Damaged, Whole };

Reading parse(const std::vector<std::uint8_t>& bytes, Journal& journal)
{
    // An empty or short file, or one whose seal bytes are still zero, was cut off before sealing.
    if (bytes.size() < kSeal.size() || std::all_of(bytes.begin(), bytes.begin() + kSeal.size(), [](auto b) { return b == 0; }))
        return Reading::Unsealed;
    if (!std::equal(kSeal.begin(), kSeal.end(), bytes.begin()) || bytes.size() < kHeaderSize + 8)
        return Reading::Damaged;
    const std::uint8_t* p = bytes.data();
    // The trailing checksum covers everything between the seal and itself, matching what
    // writeJournal computed while the seal bytes were zero.
    if (checksum(p + 8, bytes.size() - 16) != detail::le64(p + bytes.size() - 8))
        return Reading::Damaged;
    JournalHeader& h = journal.header;
    h.pageSize = detail::le32(p + 8);
    h.originalSize = detail::le64(p + 12);
    h.newSize = detail::le64(p + 20);
    h.bank = {detail::le64(p + 28), detail::le64(p + 36)};
    const std::uint32_t count = detail::le32(p + 44);
    // The length must match the entry count exactly: with 4096-byte pages and 2 entries, that is
    // 48 + 2 × 4172 + 8 = 8400 bytes.
    if (h.pageSize < kSector || h.pageSize % kSector != 0 ||
        bytes.size() != kHeaderSize + std::uint64_t(count) * entrySize(h.pageSize) + 8)
        return Reading::Damaged;
    std::size_t at = kHeaderSize;
    for (std::uint32_t i = 0; i < count; ++i) {
        JournalPage page;
        page.number = detail::le32(p + at);
        page.beforeSum = detail::le64(p + at + 4);
        at += 12;
        for (std::uint32_t s = 0; s < h.pageSize / kSector; ++s, at += 8)
            page.afterSectorSums.push_back(detail::le64(p + at));
        page.before = p + at;
        at += h.pageSize;
        // An entry fails if its before-image does not match its checksum or if the page lies past
        // the original size, because only pages that already existed are journalled.
        if (checksum(page.before, h.pageSize) != page.beforeSum ||
            std::uint64_t(page.number + 1) * h.pageSize > h.originalSize)
            return Reading::Damaged;
        journal.pages.push_back(std::move(page));
    }
    return Reading::Whole;
}

std::vector<std::uint8_t> readWhole(os::FileSystem& fileSystem, const std::filesystem::path& file)
{
    auto opened = fileSystem.open(file, os::OpenMode::Read);
    // The buffer is sized from the open file and then shrunk to what was actually read.
    std::vector<std::uint8_t> bytes(opened->status().size);
    bytes.resize(opened->readAt(bytes, 0));
    return bytes;
}

// Whether the bank is, page by page, what the journal's change left: each page it names holds its
// before-image, its after-image, or sectors of both; its length lies between the two.
bool belongsTo(const Journal& journal, os::File& bankFile)
{
    const JournalHeader& h = journal.header;
    const os::FileStatus now = bankFile.status();
    // The bank may have grown toward newSize while added pages were written, but it may not be
    // below the original size or past the larger of the two sizes.
    if (!(now.identity == h.bank) || now.size < h.originalSize || now.size > std::max(h.newSize, h.originalSize))
        return false;
    std::vector<std::uint8_t> current(h.pageSize);
    for (const JournalPage& page : journal.pages) {
        if (bankFile.readAt(current, std::uint64_t(page.number) * h.pageSize) != h.pageSize)
            return false;
        for (std::uint32_t s = 0; s < h.pageSize / kSector; ++s) {
            const std::uint8_t* sector = current.data() + s * kSector;
            // A sector passes when it equals the before-image or hashes to the after-image
            // checksum, so a page that was only partly written at sector boundaries still matches.
            if (std::memcmp(sector, page.before + s * kSector, kSector) != 0 &&
                checksum(sector, kSector) != page.afterSectorSums[s])
                return false;
        }
    }
    return true;
}

// A name beside the journal that is not taken yet.
std::filesystem::path asideName(os::FileSystem& fileSystem, const std::filesystem::path& journal)
{
    // Counts up from 1 until a status call finds nothing, giving -unmatched-1, then -unmatched-2,
    // and so on.
    for (int n = 1;; ++n) {
        auto candidate = journal;
        candidate += "-unmatched-" + std::to_string(n);
        if (!fileSystem.status(candidate))
            return candidate;
    }
}

}  // namespace

std::filesystem::path journalPathFor(const std::filesystem::path& bank)
{
    auto journal = bank;
    journal += "-journal";
    return journal;
}

void writeJournal(os::FileSystem& fileSystem, const std::filesystem::path& bank, os::File& bankFile,
                  const JournalHeader& header, const std::map<std::uint32_t, std::vector<std::uint8_t>>& after,
                  const WriteStepObserver& notify)
{
    const std::uint32_t pageSize = header.pageSize;
    // The first eight bytes stay zero until every other byte is on disk, so a torn journal reads
    // as unsealed.
    std::vector<std::uint8_t> bytes(kSeal.size(), 0);
    put(bytes, pageSize, 4);
    put(bytes, header.originalSize, 8);
    put(bytes, header.newSize, 8);
    put(bytes, header.bank.device, 8);
    put(bytes, header.bank.inode, 8);
    std::uint32_t existing = 0;
    for (const auto& entry : after)
        existing += std::uint64_t(entry.first + 1) * pageSize <= header.originalSize;
    put(bytes, existing, 4);
    std::vector<std::uint8_t> before(pageSize);
    for (const auto& [page, image] : after) {
        if (std::uint64_t(page + 1) * pageSize > header.originalSize)
            continue;  // a page the change adds has no before-image: cutting the file removes it
        if (bankFile.readAt(before, std::uint64_t(page) * pageSize) != pageSize)
            detail::throwFileError(bank, "无法读取第 " + std::to_string(page) + " 页");
        put(bytes, page, 4);
        put(bytes, checksum(before.data(), pageSize), 8);
        for (std::uint32_t s = 0; s < pageSize / kSector; ++s)
            put(bytes, checksum(image.data() + s * kSector, kSector), 8);
        bytes.insert(bytes.end(), before.begin(), before.end());
    }
    // The checksum covers the header and entries but not the seal bytes. It is appended last,
    // which is where parse looks for it.
    put(bytes, checksum(bytes.data() + 8, bytes.size() - 8), 8);

    const auto journal = journalPathFor(bank);
    try {
        // CreateOrTruncate overwrites any earlier journal file of the same name.
        auto file = fileSystem.open(journal, os::OpenMode::CreateOrTruncate);
        // Half, then the rest: a writer stopped in between leaves an unsealed journal.
        const std::size_t half = bytes.size() / 2;
        file->writeAt(std::span(bytes).first(half), 0);
        if (notify) notify("journal-half-written");
        file->writeAt(std::span(bytes).subspan(half), half);
        if (notify) notify("journal-written");
        file->sync();
        // The seal is written only after the body is flushed. The folder is flushed after the seal
        // so that the journal's name itself survives a power loss.
        file->writeAt(kSeal, 0);
        file->sync();
        fileSystem.syncFolder(os::folderOf(journal));
    } catch (...) {
        // Any failure removes the partial journal and rethrows; a failed removal is ignored. The
        // bank has not been touched at this point.
        try {
            fileSystem.remove(journal);
        } catch (const Error&) {
        }
        throw;
    }
    if (notify) notify("journal-flushed");
}

bool rollBackInterruptedWrite(os::FileSystem& fileSystem, const std::filesystem::path& bank, os::File& bankFile)
{
    const auto journalPath = journalPathFor(bank);
    // No journal means the last change either committed or never began.
    if (!fileSystem.status(journalPath))
        return false;
    const std::vector<std::uint8_t> bytes = readWhole(fileSystem, journalPath);
    Journal journal;
    switch (parse(bytes, journal)) {
    case Reading::Unsealed:
        // Cut off before it was sealed: no page of the bank was touched.
        fileSystem.remove(journalPath);
        fileSystem.syncFolder(os::folderOf(journalPath));
        return false;
    case Reading::Damaged:
        detail::throwFileError(bank, "有一次写入在中途被打断，但记录它的日志“" + journalPath.string() +
                                         "”已损坏，无法确定该恢复什么；为免弄坏数据，没有打开文件。请保留该日志，改用备份，"
                                         "或把日志移走后再打开（文件可能有写了一半的页）");
    case Reading::Whole: break;
    }
    // A journal that does not match the bank is renamed, not removed, so it is kept while the bank
    // is left alone.
    if (!belongsTo(journal, bankFile)) {
        const auto aside = asideName(fileSystem, journalPath);
        fileSystem.rename(journalPath, aside);
        fileSystem.syncFolder(os::folderOf(journalPath));
        detail::throwFileError(bank, "旁边有一个中断写入的日志，但它不是为现在这个文件写的（文件已被替换或改动过），"
                                     "所以没有用它，文件未作改动；日志已改名为“" + aside.filename().string() +
                                         "”保存。请再打开一次");
    }
    const std::uint32_t pageSize = journal.header.pageSize;
    // The before-images go back first. The truncate then removes pages the change appended, and
    // the bank is flushed before the journal is removed, so a power loss before that point still
    // leaves the journal to replay.
    for (const JournalPage& page : journal.pages)
        bankFile.writeAt(std::span(page.before, pageSize), std::uint64_t(page.number) * pageSize);
    bankFile.truncate(journal.header.originalSize);
    bankFile.sync();
    fileSystem.remove(journalPath);
    fileSystem.syncFolder(os::folderOf(journalPath));
    return true;
}

}  // namespace jet
