// Changing the rows of a result: through the connection's file writer, then shown in the result.
#include <stdexcept>

#include "ado/connection.h"
#include "ado/engine_error.h"
#include "ado/recordset.h"
#include "ado/table_snapshot.h"

namespace ado {

void Recordset::allowChanges(std::shared_ptr<Connection> connection, bool distinct) {
    connection_.reset();
    const auto table = snapshot();
    // The result stays read-only unless a connection is given, there is no DISTINCT and the
    // snapshot has a row id for every row, because writes address rows by id.
    if (!connection || distinct || !table || table->rowIds().size() != table->rowCount()) return;
    // Every field must come straight from a source column, since sourceColumn dereferences source.
    for (const auto& column : result_.columns)
        if (!column.source) return;
    if (connection->canWrite(table->name())) connection_ = std::move(connection);
}

void Recordset::requireChangeable() const {
    if (!connection_) throw EngineError("不能更新：这个结果是只读的（数据库或对象为只读）");
}

std::vector<jet::Value> Recordset::sourceCells(std::size_t sourceRow) const {
    std::vector<jet::Value> cells(result_.table->columns().size());
    for (std::size_t c = 0; c < cells.size(); ++c) cells[c] = result_.table->value(sourceRow, c);
    return cells;
}

std::size_t Recordset::sourceColumn(std::size_t field) const {
    // Checked here because the write paths take field numbers from the caller unchecked.
    if (field >= fields_.size()) throw std::out_of_range("recordset field out of range");
    return *result_.columns[field].source;
}

void Recordset::update(std::size_t row, const FieldValues& values) {
    requireChangeable();
    if (row >= result_.rows.size()) throw std::out_of_range("recordset row out of range");
    const auto table = snapshot();
    const std::size_t source = result_.rows[row];
    // The cells read from the snapshot become the expected row, so the writer can refuse a row
    // changed since; values starts as a copy and only the given fields are overwritten.
    RowWrite write{SnapshotChange::Kind::Update, table->rowIds().at(source), sourceCells(source), {}};
    write.values = write.expected;
    for (const FieldValue& value : values) write.values[sourceColumn(value.field)] = value.value;
    std::vector<RowWrite> writes{std::move(write)};
    // The writer's new snapshot replaces the one the result read, so later reads see the new
    // cells.
    result_.table = connection_->writeRows(table->name(), table, writes);  // the row keeps its number
}

void Recordset::remove(std::size_t row) {
    requireChangeable();
    if (row >= result_.rows.size()) throw std::out_of_range("recordset row out of range");
    const auto table = snapshot();
    const std::size_t source = result_.rows[row];
    std::vector<RowWrite> writes{{SnapshotChange::Kind::Remove, table->rowIds().at(source), sourceCells(source), {}}};
    result_.table = connection_->writeRows(table->name(), table, writes);
    // The table's rows after the removed one moved up by one.
    result_.rows.erase(result_.rows.begin() + static_cast<std::ptrdiff_t>(row));
    // Removing source row 5, for example, turns later entries 7 and 9 into 6 and 8; this runs only
    // after writeRows returned, so a failed write leaves the rows as they were.
    for (std::size_t& r : result_.rows)
        if (r > source) --r;
}

std::size_t Recordset::insert(const FieldValues& values) {
    requireChangeable();
    const auto table = snapshot();
    RowWrite write{SnapshotChange::Kind::Insert, {}, {}, std::vector<jet::Value>(table->columns().size())};
    write.given.assign(table->columns().size(), false);
    for (const FieldValue& value : values) {
        write.values[sourceColumn(value.field)] = value.value;
        write.given[sourceColumn(value.field)] = true;
    }
    std::vector<RowWrite> writes{std::move(write)};
    result_.table = connection_->writeRows(table->name(), table, writes);
    result_.rows.push_back(result_.table->rowCount() - 1);  // a new row comes last in the table
    // The new row's number in the result, for example 10 for a result that had 10 rows.
    return result_.rows.size() - 1;
}

}  // namespace ado
