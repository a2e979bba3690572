#pragma once
// Whether the rows of a table keep the enforced relationships in which it points at another table:
// every key without a Null names a row of the other table.
#include <string>
#include <vector>

#include "jet/database.h"

namespace jet {

// One message per relationship broken by some of `rows` (the table's rows, one value per column).
// Relationships the file cannot answer for (a table or column that is not there) are named too.
std::vector<std::string> relationshipProblems(const Database& db, const TableDef& table,
                                              const std::vector<std::vector<Value>>& rows);

}  // namespace jet
