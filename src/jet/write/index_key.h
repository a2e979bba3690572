#pragma once
// The key bytes Jet sorts an index's entries by, made from a row's values.
#include <cstdint>
#include <optional>
#include <vector>

#include "jet/schema.h"
#include "jet/value.h"

namespace jet::write {

// Whether the writer can keep this index: every column is Yes/No, Byte, Integer, Long (AutoNumber
// included), Currency, Single, Double, Date/Time, or Text/Memo. An index with another column (GUID,
// Decimal, binary) cannot be kept. Text in a sort order other than the legacy General order is kept
// without its keys: only Null has one; a row's entry is found by its row pointer.
bool canMaintainIndex(const TableDef& table, const IndexDef& index);

// Whether the row has no entry in the index: it ignores Nulls and every key column of the row is Null
// (Access leaves such rows out).
bool leftOutOfIndex(const TableDef& table, const IndexDef& index, const std::vector<Value>& row);

// The key bytes of an index entry for a row's values. Nothing when the index cannot be kept, or when
// this row's value cannot be keyed exactly: a text in a sort order whose keys the writer does not know,
// a value of a type the column does not store. A row left out of the index (leftOutOfIndex) is keyed as any other.
std::optional<std::vector<std::uint8_t>> indexKey(const TableDef& table, const IndexDef& index,
                                                  const std::vector<Value>& row);

// indexKey, or a jet::Error naming the index when the key cannot be made (nothing is written then).
std::vector<std::uint8_t> requireIndexKey(const TableDef& table, const IndexDef& index, const std::vector<Value>& row);

// Whether two rows hold the same values in the index's columns (then their keys are the same too,
// whether or not the writer can make them).
bool sameIndexedValues(const TableDef& table, const IndexDef& index, const std::vector<Value>& a,
                       const std::vector<Value>& b);

}  // namespace jet::write
