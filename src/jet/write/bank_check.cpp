/*
 * Checks a table in a database file for the inconsistencies its writer must avoid. checkTable
 * reads every live row and its row id through the database reader, compares the row count with the
 * definition and runs the relationship checks. For version 4 files it also opens the file
 * read-only as a page store. There it rebuilds each maintainable physical index's expected entries
 * from the rows and compares them with the entries in the index tree. checkLongValuePages then
 * checks the long-value pages each row uses against its column's usage map, using storedRow to
 * find the row's actual bytes.
 */
#include "jet/write/bank_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>

#include "jet/byte_order.h"
#include "jet/database.h"
#include "jet/format.h"
#include "jet/messages.h"
#include "jet/write/editable_page.h"
#include "jet/write/index_tree.h"
#include "jet/write/long_value_pages.h"
#include "jet/write/relationship_check.h"

namespace jet {
namespace {

// The bytes of a live row as stored: in its own slot, or where its slot's pointer says it moved.
std::vector<std::uint8_t> storedRow(const write::PageStore& store, RowId id)
{
    const auto pointer = format::makePointer(id.page, id.row);
    write::EditablePage page(store.read(id.page));
    // A slot flagged as a lookup holds, in its first 4 bytes, the pointer to where the row now
    // lives; any other row is read from its own slot.
    if (id.row < page.rowCount() && page.row(id.row).flags & format::RowLookupFlag &&
        page.row(id.row).bytes.size() >= 4) {
        const std::uint32_t moved = detail::le32(page.row(id.row).bytes.data());
        return store.readRow(moved);
    }
    return store.readRow(pointer);
}

// Every LVAL page a live value of a long-value column uses is in the usage map the definition keeps
// for that column (where it keeps one).
void checkLongValuePages(const write::PageStore& store, const TableDef& table,
                         const std::vector<std::pair<RowId, std::vector<Value>>>& rows, std::vector<std::string>& problems)
{
    const auto maps = write::longValueMaps(store, table);
    // When no maps are returned, or the list is empty, there is nothing to check.
    if (!maps || maps->empty())
        return;
    std::map<std::uint16_t, std::set<std::uint32_t>> owned;
    for (const auto& m : *maps) {
        const auto pages = write::usageMapPages(store, m.usageMap);
        owned[m.column] = std::set<std::uint32_t>(pages.begin(), pages.end());
    }
    std::set<std::uint16_t> reported;
    for (const auto& [id, values] : rows)
        for (const auto& value : write::columnLongValues(table, storedRow(store, id))) {
            const auto it = owned.find(value.column);
            // Columns without a usage map are not checked, and each column is reported at most
            // once.
            if (it == owned.end() || reported.count(value.column))
                continue;
            for (std::uint32_t page : write::longValuePages(store, value.ref))
                if (!it->second.count(page)) {
                    std::string name = std::to_string(value.column);
                    // The message uses the column's name when a column with that number exists,
                    // and the bare number otherwise.
                    for (const ColumnDef& c : table.columns)
                        if (c.number == value.column)
                            name = c.name;
                    problems.push_back("列“" + name + "”的长值所在的第 " + std::to_string(page) + " 页不在该列的使用图中");
                    reported.insert(value.column);
                    break;
                }
        }
}

}  // namespace

std::vector<std::string> checkTable(const std::filesystem::path& bank, std::string_view tableName,
                                    std::vector<std::string>* skipped)
{
    auto db = Database::open(bank);
    const TableDef& table = db->table(tableName);
    std::vector<std::string> problems;

    std::vector<std::pair<RowId, std::vector<Value>>> rows;
    auto reader = db->read(table);
    std::vector<Value> row;
    RowId where;
    while (reader.next(row, &where))
        rows.emplace_back(where, row);
    // Compares the stored row count with the rows the reader actually yielded.
    if (rows.size() != table.rowCount)
        problems.push_back("表定义记录 " + std::to_string(table.rowCount) + " 行，实有 " + std::to_string(rows.size()) + " 行");
    {
        std::vector<std::vector<Value>> cells;
        cells.reserve(rows.size());
        for (const auto& r : rows)
            cells.push_back(r.second);
        for (auto& problem : relationshipProblems(*db, table, cells))
            problems.push_back(std::move(problem));
    }

    // Index trees and long-value usage maps are checked only for version 4 files.
    if (db->header().version != 4)
        return problems;
    int fd = ::open(bank.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        detail::throwFileError(bank, "无法读取");
    // The descriptor must be closed on every exit: the catch closes it and rethrows the exception
    // unchanged, and the normal path closes it before returning.
    try {
        // The transaction serves only as a view for reading pages and is never committed, so the
        // file is not changed.
        PageTransaction view(bank, fd, db->header().pageSize);  // read only: never committed
        write::PageStore store(view);
        for (const IndexDef* physical : table.physicalIndexes()) {
            const IndexDef& index = *physical;
            if (!write::canMaintainIndex(table, index)) {
                if (skipped)
                    skipped->push_back(index.name);
                continue;
            }
            std::multiset<std::vector<std::uint8_t>> expected;
            // Rows whose key the writer cannot make (text it cannot weigh): their entries are matched by
            // the row they point at alone.
            std::multiset<std::uint32_t> unkeyed;
            for (const auto& [id, values] : rows) {
                if (write::leftOutOfIndex(table, index, values))
                    continue;  // no entry expected: the index ignores the row's Nulls
                const std::uint32_t pointer = format::makePointer(id.page, id.row);
                auto key = write::indexKey(table, index, values);
                if (!key) {
                    unkeyed.insert(pointer);
                    continue;
                }
                auto entry = std::move(*key);
                // The row pointer is appended most significant byte first, so 0x00001203 adds 00
                // 00 12 03, the form the tree's entries end with.
                entry.insert(entry.end(), {std::uint8_t(pointer >> 24), std::uint8_t(pointer >> 16),
                                           std::uint8_t(pointer >> 8), std::uint8_t(pointer)});
                expected.insert(std::move(entry));
            }
            const write::IndexTree tree(store, table, index);
            if (const auto wrong = tree.childWithWrongKey())
                problems.push_back("索引“" + index.name + "”的上层页为第 " + std::to_string(*wrong) +
                                   " 页记的键不是该页之下最后的键");
            const auto actualList = tree.entries();
            if (!std::is_sorted(actualList.begin(), actualList.end()))
                problems.push_back("索引“" + index.name + "”的条目没有按键的顺序排列");
            std::multiset<std::vector<std::uint8_t>> actual(actualList.begin(), actualList.end());
            bool stray = false;
            // An entry that matches no expected key may still belong to an unkeyed row. Its last 4
            // bytes are read back as a pointer, and each unkeyed pointer can excuse only one
            // entry, because it is erased once matched.
            for (const auto& e : actual) {
                if (expected.count(e))
                    continue;
                const std::size_t n = e.size();
                const auto pointed = n < 4 ? unkeyed.end()
                                           : unkeyed.find(std::uint32_t(e[n - 4]) << 24 | std::uint32_t(e[n - 3]) << 16 |
                                                          std::uint32_t(e[n - 2]) << 8 | e[n - 1]);
                if (pointed == unkeyed.end()) {
                    stray = true;
                    // One stray entry is enough to report the index, so the scan stops there.
                    break;
                }
                unkeyed.erase(pointed);
            }
            if (stray)
                problems.push_back("索引“" + index.name + "”有一个条目不指向相应的行");
            // A missing entry is reported when unkeyed rows are left unmatched or any expected
            // entry is absent from the tree.
            bool missing = !unkeyed.empty();
            for (const auto& e : expected)
                missing |= !actual.count(e);
            if (missing)
                problems.push_back("索引“" + index.name + "”缺少一行的条目");
        }
        checkLongValuePages(store, table, rows, problems);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return problems;
}

}  // namespace jet
