/*
 * Collects the page images of one change in memory and commits them through the journal. A read
 * returns a pending image before consulting the bank, and a write or append can extend the page
 * count. commit writes the journal, then the pages, then a flush, and finally removes the journal.
 * If any page write or the flush fails, the bank is rolled back immediately.
 */
#include "jet/pager/page_transaction.h"

#include <string>

#include "jet/messages.h"

namespace jet {

PageTransaction::PageTransaction(Pager& pager, std::uint32_t pageSize, WriteStepObserver observer)
    : pager_(pager), pageSize_(pageSize), observer_(std::move(observer))
{
    originalSize_ = pager_.file().status().size;
    // A trailing partial page is not counted: 10000 bytes at 4096 bytes per page give 2 pages.
    pageCount_ = std::uint32_t(originalSize_ / pageSize_);
}

std::vector<std::uint8_t> PageTransaction::read(std::uint32_t pageNumber) const
{
    // A pending image is returned first, so the transaction sees its own writes.
    if (auto it = pages_.find(pageNumber); it != pages_.end())
        return it->second;
    std::vector<std::uint8_t> image(pageSize_);
    ++bankReads_;
    // A page past the count, or one that reads back short, is treated as corruption.
    if (pageNumber >= pageCount_ || pager_.file().readAt(image, std::uint64_t(pageNumber) * pageSize_) != pageSize_)
        detail::throwCorrupt(pager_.path(), "第 " + std::to_string(pageNumber) + " 页超出文件末尾");
    return image;
}

void PageTransaction::write(std::uint32_t pageNumber, std::vector<std::uint8_t> image)
{
    // Each image is padded or cut to exactly one page.
    image.resize(pageSize_);
    if (pageNumber >= pageCount_)
        pageCount_ = pageNumber + 1;
    pages_[pageNumber] = std::move(image);
}

std::uint32_t PageTransaction::appendPage(std::vector<std::uint8_t> image)
{
    const std::uint32_t number = pageCount_;
    write(number, std::move(image));
    requireWithinLimit();
    return number;
}

void PageTransaction::requireWithinLimit() const
{
    // The product is computed in 64 bits so that a large page count times the page size cannot
    // wrap.
    if (std::uint64_t(pageCount_) * pageSize_ > kMaxFileBytes)
        detail::throwFileError(pager_.path(), "会超过 Access 文件 2 GB 的上限（" + std::to_string(kMaxFileBytes / pageSize_) +
                                                  " 页），此次更改没有保存");
}

void PageTransaction::notify(std::string_view step) const
{
    if (observer_)
        observer_(step);
}

void PageTransaction::commit()
{
    if (pages_.empty())
        return;
    if (pager_.access() != Pager::Access::Write)
        throw Error("内部错误：只读打开的文件不能写入");
    requireWithinLimit();
    os::FileSystem& fileSystem = pager_.fileSystem();
    os::File& bank = pager_.file();
    const JournalHeader header{pageSize_, originalSize_, std::uint64_t(pageCount_) * pageSize_, bank.status().identity};
    writeJournal(fileSystem, pager_.path(), bank, header, pages_, observer_);
    try {
        std::size_t written = 0;
        for (const auto& [page, image] : pages_) {
            bank.writeAt(image, std::uint64_t(page) * pageSize_);
            // Only the first and last page writes are announced; a change of a single page
            // announces only the first.
            if (++written == 1 || written == pages_.size())
                notify(written == 1 ? "first-page-written" : "last-page-written");
        }
        bank.sync();
        notify("bank-flushed");
    } catch (...) {
        // Put the bank back at once rather than leave the journal for the next open.
        try {
            // Errors from the rollback are swallowed so that the original failure is the one
            // rethrown.
            rollBackInterruptedWrite(fileSystem, pager_.path(), bank);
        } catch (...) {
        }
        throw;
    }
    const auto journal = journalPathFor(pager_.path());
    fileSystem.remove(journal);
    fileSystem.syncFolder(os::folderOf(journal));
    notify("journal-removed");
    // The new size becomes the baseline for a later commit through the same transaction.
    originalSize_ = header.newSize;
    pages_.clear();
}

}  // namespace jet
