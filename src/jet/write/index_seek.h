#pragma once
// Finding rows by the key of one of their table's indexes, without reading the table: a seek down the
// index tree of the file as it is now.
#include <optional>
#include <vector>

#include "jet/database.h"

namespace jet {

// The rows whose entries in `index` have the key that `row` (one value per column of the table, only
// the index's columns read) gives; nothing when the writer cannot make that key exactly (then only a
// reading of the whole table finds them). Throws jet::Error when the file cannot be read.
std::optional<std::vector<RowId>> rowsWithIndexKey(const Database& db, const TableDef& table, const IndexDef& index,
                                                   const std::vector<Value>& row);

}  // namespace jet
