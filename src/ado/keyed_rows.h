#pragma once
// UPDATE and DELETE whose WHERE fixes a key (ID = 5, ID = ?, a = 1 AND b = 2 over an index of both):
// the rows are found by a seek down the index rather than by reading the whole table.
#include <memory>

#include "ado/sql/ast.h"
#include "ado/sql/executor.h"
#include "ado/table_snapshot.h"
#include "jet/database.h"

namespace ado {

// The only rows of `table` that `where` may select, when it fixes by equality every column of one of
// the table's indexes whose columns hold whole numbers (Byte, Integer, Long): a snapshot of just those
// rows, with their places in the file. Null when it fixes no such index, and the whole table must be
// read. The caller still evaluates `where` on the rows given.
std::shared_ptr<const TableSnapshot> keyedRows(const jet::Database& db, const jet::TableDef& table,
                                               const sql::TableRef& ref, const sql::Expr* where,
                                               const sql::ParameterValues& parameters);

}  // namespace ado
