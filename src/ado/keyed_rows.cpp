#include "ado/keyed_rows.h"

#include <cmath>
#include <map>

#include "ado/sql/evaluator.h"
#include "jet/write/index_seek.h"

namespace ado {
namespace {

bool holdsWholeNumbers(jet::ColumnType type) {
    return type == jet::ColumnType::Byte || type == jet::ColumnType::Integer || type == jet::ColumnType::Long;
}

// A value that does not depend on the row: a literal, a marker, or either with a sign.
bool isConstant(const sql::Expr& e) {
    if (std::holds_alternative<sql::Literal>(e.node) || std::holds_alternative<sql::ParameterRef>(e.node)) return true;
    const auto* unary = std::get_if<sql::Unary>(&e.node);
    return unary && unary->op != sql::UnaryOp::Not && isConstant(*unary->operand);
}

// The whole number a constant stands for; nothing for a text, a fraction, Null and the rest, which the
// evaluator compares by its own rules.
std::optional<std::int64_t> wholeNumber(const sql::Expr& e, const sql::ParameterValues& parameters) {
    const jet::Value v = sql::CompiledExpr(e, nullptr, parameters).evaluate(0);
    if (const auto* whole = std::get_if<std::int64_t>(&v)) return *whole;
    if (const auto* real = std::get_if<double>(&v); real && std::isfinite(*real) && std::trunc(*real) == *real &&
                                                    std::fabs(*real) < 9.0e15)
        return std::int64_t(*real);
    return std::nullopt;
}

struct Fixed {
    const jet::TableDef& table;
    const sql::TableRef& ref;
    const sql::ParameterValues& parameters;
    std::map<std::size_t, std::int64_t> columns;  // position in the table -> the number it must equal
    bool contradicts = false;                     // one column fixed to two numbers: no row qualifies

    std::optional<std::size_t> columnOf(const sql::Expr& e) const {
        const auto* column = std::get_if<sql::ColumnRef>(&e.node);
        if (!column) return std::nullopt;
        if (!column->table.empty() && !jet::sameName(column->table, table.name) &&
            !(!ref.alias.empty() && jet::sameName(column->table, ref.alias)))
            return std::nullopt;
        const int c = table.columnIndex(column->name);
        if (c < 0 || !holdsWholeNumbers(table.columns[std::size_t(c)].type)) return std::nullopt;
        return std::size_t(c);
    }

    // The equalities of a condition that is true only when each of them is (the terms of an AND).
    void gather(const sql::Expr& e) {
        const auto* binary = std::get_if<sql::Binary>(&e.node);
        if (!binary) return;
        if (binary->op == sql::BinaryOp::And) {
            gather(*binary->left);
            gather(*binary->right);
            return;
        }
        if (binary->op != sql::BinaryOp::Equal) return;
        const sql::Expr* columnSide = binary->left.get();
        const sql::Expr* valueSide = binary->right.get();
        if (!columnOf(*columnSide)) std::swap(columnSide, valueSide);
        const auto column = columnOf(*columnSide);
        if (!column || !isConstant(*valueSide)) return;
        const auto number = wholeNumber(*valueSide, parameters);
        if (!number) return;
        const auto [at, fresh] = columns.emplace(*column, *number);
        if (!fresh && at->second != *number) contradicts = true;
    }
};

}  // namespace

std::shared_ptr<const TableSnapshot> keyedRows(const jet::Database& db, const jet::TableDef& table,
                                               const sql::TableRef& ref, const sql::Expr* where,
                                               const sql::ParameterValues& parameters) {
    if (!where) return nullptr;
    Fixed fixed{table, ref, parameters, {}, false};
    fixed.gather(*where);
    if (fixed.columns.empty()) return nullptr;

    std::vector<sql::ColumnInfo> columns;
    for (const auto& column : table.columns) columns.push_back({column.name, column.type});
    if (fixed.contradicts) return TableSnapshot::fromValues(table.name, columns, {});

    // The index with the most columns, all of them fixed (a unique one among equals).
    const jet::IndexDef* best = nullptr;
    for (const jet::IndexDef& index : table.indexes) {
        bool covered = !index.columns.empty();
        for (const jet::IndexColumn& ic : index.columns) {
            bool found = false;
            for (const auto& [c, number] : fixed.columns) found |= table.columns[c].number == ic.columnNumber;
            covered &= found;
        }
        if (!covered) continue;
        const bool better = !best || index.columns.size() > best->columns.size() ||
                            (index.columns.size() == best->columns.size() && (index.unique || index.primary) &&
                             !(best->unique || best->primary));
        if (better) best = &index;
    }
    if (!best) return nullptr;

    std::vector<jet::Value> probe(table.columns.size());
    for (const auto& [c, number] : fixed.columns) probe[c] = number;
    const auto places = jet::rowsWithIndexKey(db, table, *best, probe);
    if (!places) return nullptr;

    std::vector<std::vector<jet::Value>> rows;
    std::vector<jet::RowId> found;
    std::vector<jet::Value> row;
    for (const jet::RowId& place : *places)
        if (db.readRow(table, place, row)) {
            rows.push_back(row);
            found.push_back(place);
        }
    return TableSnapshot::fromValues(table.name, columns, rows, found);
}

}  // namespace ado
