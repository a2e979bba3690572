#pragma once
// The properties Access keeps for a table and its columns (Required, AllowZeroLength, DefaultValue,
// ValidationRule, Format, ...): the LvProp blob of the table's row in MSysObjects.
//
// The blob: "MR2\0" (Jet 4) or "KKD\0" (Jet 3), then chunks, each a 32-bit length (itself included)
// and a 16-bit type. Type 0x80 holds the property names (16-bit length, then the name); types 0x00,
// 0x01 and 0x02 hold one object's values: a 32-bit length, the object's name (none for the table,
// the column's name for a column), then entries of a 16-bit length (itself included), a flag byte, the
// value's column type, the 16-bit number of its name and the 16-bit length of the value.
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>
#include <span>
#include <string>

#include "jet/schema.h"
#include "jet/value.h"

namespace jet {

class Database;

// One object's properties in stored order; names are compared with letter case ignored.
struct PropertyList {
    std::string object;  // empty for the table, else the column's name
    std::vector<std::pair<std::string, Value>> values;

    // The property's value; nullptr when the object has none of that name.
    const Value* find(std::string_view name) const;
};

struct TableProperties {
    PropertyList table;
    std::vector<PropertyList> columns;

    // The column's properties; nullptr when none are kept for it.
    const PropertyList* column(std::string_view name) const;
};

// Reads a blob; `version` 3 or 4 tells how names and texts are stored. Throws jet::Error for a blob
// that ends inside a chunk or an entry.
TableProperties parseTableProperties(std::span<const std::uint8_t> blob, int version);

// The properties of a table (empty when the catalog keeps none for it). Throws jet::Error when the
// catalog cannot be read or the blob is damaged.
TableProperties readTableProperties(const Database& db, const TableDef& table);

}  // namespace jet
