#include "jet/write/index_seek.h"

#include "jet/format.h"
#include "jet/pager/page_transaction.h"
#include "jet/write/index_key.h"
#include "jet/write/index_tree.h"
#include "jet/write/page_store.h"

namespace jet {

std::optional<std::vector<RowId>> rowsWithIndexKey(const Database& db, const TableDef& table, const IndexDef& index,
                                                   const std::vector<Value>& row) {
    // A row the index leaves out (all its key columns Null where Nulls are ignored) is not found by a seek.
    if (!write::canMaintainIndex(table, index) || write::leftOutOfIndex(table, index, row)) return std::nullopt;
    const auto key = write::indexKey(table, index, row);
    if (!key) return std::nullopt;
    // Pages are only read, through the file the database holds: the change is never committed.
    PageTransaction pages(db.pager(), db.header().pageSize);
    write::PageStore store(pages);
    std::vector<RowId> rows;
    for (std::uint32_t pointer : write::IndexTree(store, table, index).rowsWithKey(*key))
        rows.push_back(RowId{format::pointerPage(pointer), format::pointerRow(pointer)});
    return rows;
}

}  // namespace jet
