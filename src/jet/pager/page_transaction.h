#pragma once
// The pages of one change to a bank, written whole or not at all through the rollback journal.
#include <cstdint>
#include <map>
#include <vector>

#include "jet/pager/journal.h"
#include "jet/pager/pager.h"

namespace jet {

class PageTransaction {
public:
    // pager: the bank, opened for writing (or for reading, for a view that is never committed).
    PageTransaction(Pager& pager, std::uint32_t pageSize, WriteStepObserver observer = {});

    // The page as this change sees it: the new image if the change wrote it, else the bank's.
    std::vector<std::uint8_t> read(std::uint32_t pageNumber) const;
    void write(std::uint32_t pageNumber, std::vector<std::uint8_t> image);
    // A page number past the end of the bank, for a page this change adds. Throws jet::Error when the
    // file would pass Access's 2 GB limit.
    std::uint32_t appendPage(std::vector<std::uint8_t> image);
    std::uint32_t pageCount() const { return pageCount_; }
    std::uint32_t pageSize() const { return pageSize_; }
    // How many pages were read from the bank itself (not from this change's own pages) so far.
    std::uint64_t bankReads() const { return bankReads_; }

    bool empty() const { return pages_.empty(); }
    // Journal, write, flush, commit. On failure the bank is put back before the error goes on.
    void commit();

private:
    void notify(std::string_view step) const;
    void requireWithinLimit() const;

    Pager& pager_;
    std::uint32_t pageSize_;
    WriteStepObserver observer_;
    std::uint64_t originalSize_;
    std::uint32_t pageCount_;
    mutable std::uint64_t bankReads_ = 0;
    std::map<std::uint32_t, std::vector<std::uint8_t>> pages_;
};

}  // namespace jet
