#pragma once
// The enforced relationships of a file, kept by the writer as Access keeps them within one change: a
// row may point only at a row that exists; a row others point at may be deleted, or its key changed,
// only where the relationship cascades (then the rows pointing at it are deleted, changed or set to
// Null in the same change). Rows are found on either side by a seek down an index on exactly the
// relationship's columns.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "jet/relationships.h"
#include "jet/schema.h"
#include "jet/value.h"
#include "jet/write/page_store.h"

namespace jet {

class Database;

namespace write {

// What a change does to the rows that point at a changed one (the writer's own row changes).
class RowCascade {
public:
    virtual ~RowCascade() = default;
    virtual void update(std::string_view table, RowId where, const std::vector<Value>& before,
                        const std::vector<Value>& after) = 0;
    virtual void remove(std::string_view table, RowId where, const std::vector<Value>& before) = 0;
};

class ReferentialIntegrity {
public:
    // Reads the file's relationships; throws jet::Error when they cannot be read.
    explicit ReferentialIntegrity(const Database& db);

    // Why rows of `table` cannot be changed with its enforced relationships kept: a related table that
    // is linked or missing, a column or an index that is not there. Empty when they can.
    std::string unsupported(const TableDef& table) const;
    // The tables a change of `table` may cascade into (each of them must be changeable too).
    std::vector<std::string> cascadeTargets(const TableDef& table) const;

    // Checks and cascades after a row of `table` was written (its index entries included), so that
    // seeks see the change. Throws jet::Error in Access's words when a relationship refuses it.
    void afterInsert(PageStore& store, const TableDef& table, const std::vector<Value>& row) const;
    void afterUpdate(PageStore& store, const TableDef& table, const std::vector<Value>& before,
                     const std::vector<Value>& after, RowCascade& cascade) const;
    void afterRemove(PageStore& store, const TableDef& table, const std::vector<Value>& before,
                     RowCascade& cascade) const;

private:
    struct Link {
        Relationship relationship;
        const TableDef* child = nullptr;   // whose rows point
        const TableDef* parent = nullptr;  // whose rows are pointed at
        std::vector<std::size_t> childColumns, parentColumns;  // positions in the tables' columns
        const IndexDef* childIndex = nullptr;
        const IndexDef* parentIndex = nullptr;
        std::string problem;  // why the link cannot be followed; empty when it can
    };
    void requireParent(PageStore& store, const Link& link, const std::vector<Value>& row) const;
    std::vector<std::uint32_t> childrenOf(PageStore& store, const Link& link, const std::vector<Value>& parentRow) const;

    const Database& db_;
    std::vector<Link> links_;  // the enforced relationships
};

}  // namespace write
}  // namespace jet
