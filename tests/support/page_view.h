#pragma once
// A bank's pages as a change would see them, never committed: for tests that look into index trees
// and usage maps. Opened for writing only when a test damages the file on purpose.
#include <filesystem>
#include <memory>

#include "jet/database.h"
#include "jet/pager/page_transaction.h"
#include "jet/write/page_store.h"

namespace testing_support {

struct PageView {
    explicit PageView(const std::filesystem::path& bank, bool writable = false)
        : pager(jet::Pager::open(bank, writable ? jet::Pager::Access::Write : jet::Pager::Access::Read)),
          db(jet::Database::open(pager)),
          change(std::make_unique<jet::PageTransaction>(*pager, db->header().pageSize)), store(*change)
    {
    }
    PageView(const PageView&) = delete;
    PageView& operator=(const PageView&) = delete;

    std::shared_ptr<jet::Pager> pager;
    std::unique_ptr<jet::Database> db;
    std::unique_ptr<jet::PageTransaction> change;
    jet::write::PageStore store;
};

}  // namespace testing_support
