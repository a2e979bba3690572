/*
 * Builds one Link per enforced relationship, resolving its child and parent tables, the column
 * positions on each side and an index on exactly those columns, or recording in the link's problem
 * why it cannot be followed. The after* hooks skip links with a problem. requireParent seeks the
 * parent index with a child's key, and childrenOf seeks the child index with a parent's key. When
 * a parent row is updated or removed, each affected child row goes to the RowCascade, whose writer
 * runs these hooks again for the child table.
 */
#include "jet/write/referential_integrity.h"

#include <algorithm>
#include <set>

#include "jet/database.h"
#include "jet/error.h"
#include "jet/format.h"
#include "jet/write/index_key.h"
#include "jet/write/index_tree.h"

namespace jet::write {
namespace {

// Picks the row's values at the given positions, in the order of `columns`. at() throws
// std::out_of_range for a position beyond the row.
std::vector<Value> cellsAt(const std::vector<Value>& row, const std::vector<std::size_t>& columns) {
    std::vector<Value> cells;
    for (std::size_t c : columns) cells.push_back(row.at(c));
    return cells;
}

bool anyNull(const std::vector<Value>& cells) {
    return std::any_of(cells.begin(), cells.end(), [](const Value& v) { return isNull(v); });
}

// The index of `table` on exactly these columns (in any order) whose keys the writer can make.
const IndexDef* indexOn(const TableDef& table, const std::vector<std::size_t>& columns) {
    // Column numbers, not positions, are compared, because IndexColumn names columns by number.
    // Sets make the order irrelevant. The count check turns away an index whose list repeats a
    // column, whose set could match while its key would not. The first match in the table's index
    // order wins.
    std::set<std::uint16_t> wanted;
    for (std::size_t c : columns) wanted.insert(table.columns[c].number);
    for (const IndexDef& index : table.indexes) {
        std::set<std::uint16_t> has;
        for (const IndexColumn& ic : index.columns) has.insert(ic.columnNumber);
        if (has == wanted && index.columns.size() == columns.size() && canMaintainIndex(table, index)) return &index;
    }
    return nullptr;
}

// The key `index` gives a row of `table` holding `cells` in `columns`.
std::vector<std::uint8_t> keyOf(const TableDef& table, const IndexDef& index, const std::vector<std::size_t>& columns,
                                const std::vector<Value>& cells) {
    // The key maker takes a whole row, so a row of Null values is built with the cells at the key
    // positions. For example, columns {3, 1} with cells {x, y} give row[3] = x and row[1] = y.
    std::vector<Value> row(table.columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) row[columns[i]] = cells[i];
    return requireIndexKey(table, index, row);
}

// Quotes each name and separates them with an enumeration comma. An empty list gives an empty
// string.
std::string names(const std::vector<std::string>& columns) {
    std::string text;
    for (const auto& c : columns) text += (text.empty() ? "“" : "”、“") + c;
    if (!text.empty()) text += "”";
    return text;
}

}  // namespace

ReferentialIntegrity::ReferentialIntegrity(const Database& db) : db_(db) {
    for (Relationship& relationship : readRelationships(db)) {
        if (!relationship.enforced()) continue;
        Link link;
        link.relationship = std::move(relationship);
        const Relationship& r = link.relationship;
        // Keeps only the first reason, so later checks that fail as well do not replace it. A link
        // with a problem is still stored, so that unsupported can report it.
        auto fail = [&](const std::string& why) {
            if (link.problem.empty()) link.problem = "关系“" + r.name + "”" + why;
        };
        if (r.flags & relationship_flags::Inherited) fail("在链接表之间，本程序无法检查");
        if (db.hasTable(r.table)) link.child = &db.table(r.table);
        if (db.hasTable(r.referencedTable)) link.parent = &db.table(r.referencedTable);
        // Names the child table when it is missing (even if the parent is missing too), and
        // otherwise names the parent table.
        if (!link.child || !link.parent)
            fail("涉及的表“" + (link.child ? r.referencedTable : r.table) + "”不在这个文件中，本程序无法检查");
        if (r.columns.empty() || r.columns.size() != r.referencedColumns.size()) fail("的列不完整");
        // The loop guard runs the loop only when there is no problem yet. That keeps it from
        // dereferencing a missing table or indexing past a shorter column list.
        for (std::size_t i = 0; link.problem.empty() && i < r.columns.size(); ++i) {
            const int child = link.child->columnIndex(r.columns[i]);
            const int parent = link.parent->columnIndex(r.referencedColumns[i]);
            if (child < 0 || parent < 0) {
                fail("的列“" + (child < 0 ? r.columns[i] : r.referencedColumns[i]) + "”不存在");
                break;
            }
            link.childColumns.push_back(std::size_t(child));
            link.parentColumns.push_back(std::size_t(parent));
        }
        // Only the first missing index is reported, with the child side checked first.
        if (link.problem.empty()) {
            link.childIndex = indexOn(*link.child, link.childColumns);
            link.parentIndex = indexOn(*link.parent, link.parentColumns);
            if (!link.childIndex) fail("在表“" + r.table + "”的列" + names(r.columns) + "上没有可用的索引，本程序无法检查");
            else if (!link.parentIndex)
                fail("在表“" + r.referencedTable + "”的列" + names(r.referencedColumns) + "上没有可用的索引，本程序无法检查");
        }
        // r refers into link, so nothing uses it after this move.
        links_.push_back(std::move(link));
    }
}

std::string ReferentialIntegrity::unsupported(const TableDef& table) const {
    for (const Link& link : links_)
        if (!link.problem.empty() &&
            (sameName(link.relationship.table, table.name) || sameName(link.relationship.referencedTable, table.name)))
            return link.problem;
    return {};
}

// Adds one entry per cascading relationship, so a table can appear more than once. Links with a
// problem are included too.
std::vector<std::string> ReferentialIntegrity::cascadeTargets(const TableDef& table) const {
    std::vector<std::string> targets;
    for (const Link& link : links_) {
        const Relationship& r = link.relationship;
        if (sameName(r.referencedTable, table.name) && (r.cascadesUpdates() || r.cascadesDeletes() || r.nullsOnDelete()))
            targets.push_back(r.table);
    }
    return targets;
}

// Child column i is paired with parent column i. The child's cells are put at the parent's
// positions to make the parent index key, and the row is refused when the seek finds no entry.
void ReferentialIntegrity::requireParent(PageStore& store, const Link& link, const std::vector<Value>& row) const {
    const std::vector<Value> cells = cellsAt(row, link.childColumns);
    if (anyNull(cells)) return;  // a key with a Null in it points at nothing and is not checked
    const auto key = keyOf(*link.parent, *link.parentIndex, link.parentColumns, cells);
    if (IndexTree(store, *link.parent, *link.parentIndex).rowsWithKey(key).empty())
        throw Error("不能添加或更改记录，因为表“" + link.relationship.referencedTable + "”中需要有一个相关记录（关系“" +
                    link.relationship.name + "”）");
}

// Returns the row pointers of the child rows holding the parent's key. A key with a Null returns
// none.
std::vector<std::uint32_t> ReferentialIntegrity::childrenOf(PageStore& store, const Link& link,
                                                            const std::vector<Value>& parentRow) const {
    const std::vector<Value> cells = cellsAt(parentRow, link.parentColumns);
    if (anyNull(cells)) return {};
    const auto key = keyOf(*link.child, *link.childIndex, link.childColumns, cells);
    return IndexTree(store, *link.child, *link.childIndex).rowsWithKey(key);
}

// Only links where this table is the child apply, because a new parent row cannot break a
// relationship.
void ReferentialIntegrity::afterInsert(PageStore& store, const TableDef& table, const std::vector<Value>& row) const {
    for (const Link& link : links_)
        if (link.problem.empty() && sameName(link.relationship.table, table.name)) requireParent(store, link, row);
}

void ReferentialIntegrity::afterUpdate(PageStore& store, const TableDef& table, const std::vector<Value>& before,
                                       const std::vector<Value>& after, RowCascade& cascade) const {
    for (const Link& link : links_) {
        if (!link.problem.empty()) continue;
        // Cells are compared with Value's !=, so any difference in a key column counts as a key
        // change. The children are found with the old key they still hold.
        if (sameName(link.relationship.referencedTable, table.name) &&
            cellsAt(before, link.parentColumns) != cellsAt(after, link.parentColumns)) {
            const auto children = childrenOf(store, link, before);
            // Any child refuses the change unless the relationship cascades updates. With
            // cascading, each child gets the new key in its relationship columns through the
            // cascade.
            if (!children.empty() && !link.relationship.cascadesUpdates())
                throw Error("不能删除或更改记录，因为表“" + link.relationship.table + "”中包含相关记录（关系“" +
                            link.relationship.name + "”）");
            const std::vector<Value> newKey = cellsAt(after, link.parentColumns);
            for (std::uint32_t pointer : children) {
                const RowId where{format::pointerPage(pointer), format::pointerRow(pointer)};
                std::vector<Value> child;
                if (!db_.readRow(*link.child, where, child))
                    throw Error("级联更新时找不到表“" + link.relationship.table + "”中的相关记录");
                std::vector<Value> changed = child;
                for (std::size_t i = 0; i < link.childColumns.size(); ++i) changed[link.childColumns[i]] = newKey[i];
                cascade.update(link.child->name, where, child, changed);
            }
        }
        // A table related to itself is both parent and child of one link, so both checks can run
        // for one update. The new child key is checked only when it changed.
        if (sameName(link.relationship.table, table.name) && cellsAt(before, link.childColumns) != cellsAt(after, link.childColumns))
            requireParent(store, link, after);
    }
}

void ReferentialIntegrity::afterRemove(PageStore& store, const TableDef& table, const std::vector<Value>& before,
                                       RowCascade& cascade) const {
    for (const Link& link : links_) {
        // Only links where this table is the parent matter for a removal.
        if (!link.problem.empty() || !sameName(link.relationship.referencedTable, table.name)) continue;
        const auto children = childrenOf(store, link, before);
        if (children.empty()) continue;
        const Relationship& r = link.relationship;
        // Children block the removal unless the relationship cascades deletes or sets Null on
        // delete.
        if (!r.cascadesDeletes() && !r.nullsOnDelete())
            throw Error("不能删除或更改记录，因为表“" + r.table + "”中包含相关记录（关系“" + r.name + "”）");
        for (std::uint32_t pointer : children) {
            const RowId where{format::pointerPage(pointer), format::pointerRow(pointer)};
            std::vector<Value> child;
            if (!db_.readRow(*link.child, where, child))
                throw Error("级联删除时找不到表“" + r.table + "”中的相关记录");
            // Cascade delete is chosen when both flags are set. Otherwise the child's relationship
            // columns become Null, because Value{} is Null.
            if (r.cascadesDeletes()) {
                cascade.remove(link.child->name, where, child);
            } else {
                std::vector<Value> changed = child;
                for (std::size_t c : link.childColumns) changed[c] = Value{};
                cascade.update(link.child->name, where, child, changed);
            }
        }
    }
}

}  // namespace jet::write
