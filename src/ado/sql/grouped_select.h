#pragma once
// SELECT with GROUP BY, HAVING or aggregate functions. The rows the WHERE selected are gathered into
// groups; each group's keys and aggregates become one row of a table of groups; the statement,
// rewritten to read that table (HAVING as its WHERE), then runs as a plain SELECT over it, so that
// DISTINCT, ORDER BY, TOP and the naming of result columns work as they do without groups.
#include <cstddef>
#include <memory>
#include <vector>

#include "ado/sql/ast.h"
#include "ado/sql/compiler.h"
#include "ado/sql/executor.h"

namespace ado::sql::detail {

// Whether the statement groups: GROUP BY, HAVING, or an aggregate among its columns or ORDER BY.
bool isGrouped(const SelectStatement&);

// rows: the source rows the WHERE selected, ascending. Throws ado::EngineError for a column that is
// neither grouped nor inside an aggregate, an aggregate inside another or in GROUP BY, * with groups.
Result executeGrouped(const SelectStatement&, const std::shared_ptr<const Table>& table, const Scope& scope,
                      const ParameterValues& parameters, const std::vector<std::size_t>& rows);

}  // namespace ado::sql::detail
