#pragma once
// The rules a table's properties lay on the values of its rows, as Jet checks them on every write:
// Required (no Null), AllowZeroLength (no empty text when it is off) and the default value a new row
// takes in a column it is not given. A validation rule (of a column or of the table) is an expression
// the writer does not evaluate: a table that has one is not written at all.
#include <optional>
#include <string>
#include <vector>

#include "jet/schema.h"
#include "jet/table_properties.h"
#include "jet/value.h"

namespace jet {

class Database;

struct ColumnRule {
    bool required = false;
    bool allowZeroLength = true;
    std::optional<std::string> defaultText;  // the DefaultValue expression as Access keeps it
    std::optional<Value> defaultValue;       // its value, when it is a simple constant
};

class ColumnRules {
public:
    ColumnRules() = default;
    ColumnRules(const TableDef& table, const TableProperties& properties);
    // The rules of the table as the file keeps them. Throws jet::Error when they cannot be read.
    static ColumnRules read(const Database& db, const TableDef& table);

    // One rule per column of the table, in column order.
    const std::vector<ColumnRule>& columns() const { return columns_; }
    // Why rows of the table cannot be written while keeping these rules (a validation rule); empty
    // when they can.
    const std::string& unsupported() const { return unsupported_; }

    // Throws jet::Error, in Access's words, for the first cell that breaks a rule. An update (`before`
    // given) is checked only in the cells it changes, so that a row Access kept as it was stays editable.
    void check(const TableDef& table, const std::vector<Value>& row, const std::vector<Value>* before = nullptr) const;

    // The value a new row takes in column `c` when the statement does not give one: Null, or the
    // column's default. Throws jet::Error when the default is an expression the writer cannot work out.
    Value defaultFor(const TableDef& table, std::size_t c) const;

private:
    std::vector<ColumnRule> columns_;
    std::string unsupported_;
};

// The value of a default-value expression that is a simple constant: a number, a quoted text, Yes/No,
// True/False, Null or a #date#; nothing for any other expression (a function, an operator, a name).
std::optional<Value> constantExpression(std::string_view text);

}  // namespace jet
