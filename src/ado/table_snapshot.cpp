/*
 * Builds one table's snapshot column by column: read and fromValues call addColumn once per
 * column, appendRow once per row, and finish last, which builds a search index over each text
 * column. Text and Memo cells go into a TextColumn and all other cells into a vector of values,
 * with rowIds_ kept parallel to the rows when it is filled. A snapshot made by withChanges holds
 * no cells, only an overlay, and the accessors forward to that overlay.
 */
#include "ado/table_snapshot.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "ado/snapshot_overlay.h"
#include "jet/database.h"

namespace ado {

bool isTextType(jet::ColumnType type) { return type == jet::ColumnType::Text || type == jet::ColumnType::Memo; }

TableSnapshot::~TableSnapshot() = default;

// columns_ and cells_ grow together, so a column's index is the same in both.
void TableSnapshot::addColumn(const sql::ColumnInfo& info, std::size_t expectedRows, std::size_t textBytes) {
    columns_.push_back(info);
    Column column;
    if (isTextType(info.type)) {
        column.text = std::make_unique<TextColumn>();
        column.text->reserve(expectedRows, textBytes);
    } else {
        column.values.reserve(expectedRows);
    }
    cells_.push_back(std::move(column));
}

// Non-text cells are moved out of row, so the caller's row is left emptied. row.at throws when the
// row has fewer cells than there are columns.
void TableSnapshot::appendRow(std::vector<jet::Value>& row) {
    for (std::size_t c = 0; c < cells_.size(); ++c) {
        Column& column = cells_[c];
        jet::Value& cell = row.at(c);
        if (!column.text) {
            column.values.push_back(std::move(cell));
        } else if (const auto* text = std::get_if<std::string>(&cell)) {
            column.text->append(*text);
        } else if (jet::isNull(cell)) {
            column.text->appendNull();
        } else {
            throw std::logic_error("a text column holds a value that is not text");
        }
    }
    ++rowCount_;
}

// Must run after the last appendRow, because each index is built from the text column as it then
// stands.
void TableSnapshot::finish() {
    for (auto& column : cells_) {
        if (!column.text) continue;
        column.search = std::make_unique<SearchIndex>(*column.text);
    }
    // Gives back reserved space when fewer rows were read than the table definition promised.
    rowIds_.shrink_to_fit();
}

std::shared_ptr<const TableSnapshot> TableSnapshot::read(const jet::Database& database, std::string_view table) {
    // The constructor is private, so make_shared cannot reach it.
    std::shared_ptr<TableSnapshot> snapshot(new TableSnapshot());
    jet::TableReader reader = database.read(table);
    const jet::TableDef& def = reader.table();
    snapshot->name_ = def.name;
    // A text column's UTF-8 takes at most one and a half times the file's bytes (UCS-2 or compressed
    // text becomes one to three bytes per character). Reserving that much costs address space only:
    // pages never written are never made, and copying the buffer as it grows would touch it all twice.
    std::error_code error;
    const std::uintmax_t fileBytes = std::filesystem::file_size(database.path(), error);
    // When the size cannot be found, nothing is reserved; a 10,000,000-byte file reserves
    // 15,004,096 bytes per text column.
    const std::size_t textBytes = error ? 0 : static_cast<std::size_t>(fileBytes + fileBytes / 2 + 4096);
    for (const auto& column : def.columns)
        snapshot->addColumn({column.name, column.type}, def.rowCount, textBytes);
    snapshot->rowIds_.reserve(def.rowCount);
    std::vector<jet::Value> row;
    jet::RowId where;
    // Each row is pushed together with its RowId, so rowIds_[i] always names row i.
    while (reader.next(row, &where)) {
        snapshot->appendRow(row);
        snapshot->rowIds_.push_back(where);
    }
    snapshot->finish();
    return snapshot;
}

std::shared_ptr<const TableSnapshot> TableSnapshot::fromValues(std::string name, std::vector<sql::ColumnInfo> columns,
                                                               const std::vector<std::vector<jet::Value>>& rows,
                                                               std::vector<jet::RowId> rowIds) {
    // An empty rowIds is allowed and leaves the places unknown.
    if (!rowIds.empty() && rowIds.size() != rows.size()) throw std::invalid_argument("a row has no place, or a place no row");
    std::shared_ptr<TableSnapshot> snapshot(new TableSnapshot());
    snapshot->name_ = std::move(name);
    snapshot->rowIds_ = std::move(rowIds);
    for (const auto& column : columns) snapshot->addColumn(column, rows.size(), 0);
    // Each row is copied because rows is const and appendRow moves cells out of what it gets.
    for (auto row : rows) {
        if (row.size() != columns.size()) throw std::invalid_argument("a row has the wrong number of cells");
        snapshot->appendRow(row);
    }
    snapshot->finish();
    return snapshot;
}

// A bad column throws from at before the row is checked. Text is copied into a new string;
// textView avoids that copy.
jet::Value TableSnapshot::value(std::size_t row, std::size_t column) const {
    if (overlay_) return overlay_->value(row, column);
    const Column& cells = cells_.at(column);
    if (row >= rowCount_) throw std::out_of_range("snapshot row out of range");
    if (!cells.text) return cells.values[row];
    if (cells.text->isNull(row)) return jet::Null{};
    return std::string(cells.text->at(row));
}

bool TableSnapshot::hasTextView(std::size_t column) const {
    if (overlay_) return overlay_->hasTextView(column);
    return cells_.at(column).text != nullptr;
}

std::optional<std::string_view> TableSnapshot::textView(std::size_t row, std::size_t column) const {
    if (overlay_) return overlay_->textView(row, column);
    const Column& cells = cells_.at(column);
    // A non-text column or a row out of range gives nullopt instead of throwing, but a bad column
    // still throws.
    if (!cells.text || row >= rowCount_) return std::nullopt;
    return cells.text->cell(row);
}

const SearchIndex* TableSnapshot::searchIndex(std::size_t column) const {
    if (overlay_) return nullptr;
    return cells_.at(column).search.get();
}

bool TableSnapshot::hasSearchIndex(std::size_t column) const {
    if (overlay_) return overlay_->hasSearchIndex(column);
    return cells_.at(column).search != nullptr;
}

Matches TableSnapshot::findText(std::size_t column, std::string_view loweredNeedle, const Matches* earlier,
                                std::string_view earlierNeedle) const {
    // earlier only narrows the search; a search of every row finds the same.
    if (overlay_) return overlay_->findText(column, loweredNeedle);
    // Without an overlay, only text columns have an index, so any other column throws here.
    const SearchIndex* index = cells_.at(column).search.get();
    if (!index) throw std::invalid_argument("column " + columns_.at(column).name + " has no search index");
    return index->find(loweredNeedle, earlier, earlierNeedle);
}

// shared_from_this requires this snapshot to be owned by a shared_ptr, which read and fromValues
// guarantee. The overlay is also given the previous overlay, so changes build on earlier changes.
std::shared_ptr<const TableSnapshot> TableSnapshot::withChanges(const std::vector<SnapshotChange>& changes) const {
    std::shared_ptr<TableSnapshot> changed(new TableSnapshot());
    changed->name_ = name_;
    changed->columns_ = columns_;
    changed->rowIds_ = rowIds_;
    changed->overlay_ = std::make_shared<const SnapshotOverlay>(shared_from_this(), overlay_.get(), changes, changed->rowIds_);
    // The row count comes from the overlay, because changes may add or remove rows.
    changed->rowCount_ = changed->overlay_->rowCount();
    return changed;
}

// Counts reserved capacity rather than used size. With an overlay, cells_ is empty and the overlay
// reports the cells it uses.
std::size_t TableSnapshot::memoryUsed() const {
    std::size_t bytes = rowIds_.capacity() * sizeof(jet::RowId);
    if (overlay_) return bytes + overlay_->memoryUsed();
    for (const auto& column : cells_) {
        if (column.text) bytes += column.text->memoryUsed();
        if (column.search) bytes += column.search->memoryUsed();
        bytes += column.values.capacity() * sizeof(jet::Value);
    }
    return bytes;
}

}  // namespace ado
