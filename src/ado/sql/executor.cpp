/*
 * Runs a parsed SELECT against a table from the catalog. execute checks the parameters and
 * resolves the FROM table, then hands a grouped statement to executeGrouped once the WHERE has
 * chosen its rows. Otherwise each select item becomes a source column or a compiled computed node.
 * Rows are picked by WHERE, letting the filter provider answer first, then deduplicated for
 * DISTINCT, sorted by ORDER BY and cut to TOP. Only then are the computed columns evaluated, for
 * the rows that remain. The Result keeps the table alive and reads source columns from it through
 * the kept row numbers.
 */
#include "ado/sql/executor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "ado/sql/compiler.h"
#include "ado/sql/error_at.h"
#include "ado/sql/grouped_select.h"
#include "ado/sql/text.h"
#include "ado/sql/value_order.h"

namespace ado::sql {
namespace {

using detail::Datum;
using detail::Kind;
using detail::NodePtr;
using detail::Scope;
using detail::appendKey;
using detail::orderOf;
using detail::typeOfComputed;

// Reads one result column for one source row, the same way for source and computed columns.
class ColumnReader {
public:
    ColumnReader(const Table& table, std::size_t column) : table_(&table), column_(column) {}
    explicit ColumnReader(const detail::Node& node) : node_(&node) {}

    // A computed column evaluates its node. A source column is read as a text view when the table
    // offers one. Otherwise it is read as a jet::Value held in the reader, so the Datum made from
    // it has storage until this reader's next read.
    Datum read(std::size_t row) {
        if (node_) return node_->eval(row);
        if (table_->hasTextView(column_)) {
            const auto text = table_->textView(row, column_);
            return text ? Datum::ofText(*text) : Datum::null();
        }
        value_ = table_->value(row, column_);
        return detail::fromValue(value_, scratch_);
    }

private:
    const Table* table_ = nullptr;
    std::size_t column_ = 0;
    const detail::Node* node_ = nullptr;
    jet::Value value_;
    std::string scratch_;
};

// computed and computedAt run in parallel: computed[i] fills the result column computedAt[i].
struct Plan {
    std::vector<NodePtr> computed;        // one per computed result column
    std::vector<std::size_t> computedAt;  // its result column
};

const SelectItem* itemByAlias(const SelectStatement& s, const ColumnRef& ref) {
    // A qualified name such as t.Total never names an alias; among aliases the first match wins,
    // letter case ignored.
    if (!ref.table.empty()) return nullptr;
    for (const SelectItem& item : s.items)
        if (!item.star && !item.alias.empty() && compareText(item.alias, ref.name) == 0) return &item;
    return nullptr;
}

// ORDER BY may name a result column by its alias when the table has no column of that name.
NodePtr compileOrderKey(const Expr& key, const SelectStatement& s, const Scope& scope) {
    // A table column takes precedence over an alias of the same name. Example: with SELECT
    // Price*Qty AS Total and no column Total, ORDER BY Total sorts by Price*Qty.
    if (const auto* ref = std::get_if<ColumnRef>(&key.node))
        if (!scope.table->findColumn(ref->name))
            if (const SelectItem* item = itemByAlias(s, *ref)) return detail::compile(*item->expr, scope);
    return detail::compile(key, scope);
}

// The rows, ascending, that the WHERE selects; the filter provider may answer it first.
std::vector<std::size_t> selectedRows(const SelectStatement& s, const Table& table, const Scope& scope,
                                      const ParameterValues& parameters, RowFilterProvider* filter) {
    std::optional<std::vector<std::size_t>> rows;
    if (s.where) {
        // The WHERE is compiled before the provider is asked, so a WHERE that does not compile
        // fails even when the provider could have answered it.
        const NodePtr where = detail::compile(*s.where, scope);
        // An empty optional from the provider means it declines, and every row is then tested
        // here.
        if (filter) rows = filter->filter(table, *s.where, parameters);
        if (!rows) {
            rows.emplace();
            const std::size_t count = table.rowCount();
            // Rows whose condition is Null are left out like false ones; the scan keeps the
            // selected rows ascending.
            for (std::size_t r = 0; r < count; ++r)
                if (detail::toCondition(where->eval(r), where->position()).value_or(false)) rows->push_back(r);
        }
    } else {
        // Without WHERE every row from 0 to rowCount - 1 is selected.
        rows.emplace(table.rowCount());
        for (std::size_t r = 0; r < rows->size(); ++r) (*rows)[r] = r;
    }
    return std::move(*rows);
}

}  // namespace

jet::Value Result::value(std::size_t row, std::size_t column) const {
    const ResultColumn& c = columns.at(column);
    // A source column is read from the table at the source row this result row stands for, a
    // computed one from its stored values. Both use at, so an out-of-range row or column throws.
    if (c.source) return table->value(rows.at(row), *c.source);
    return c.computed.at(row);
}

void requireParameterValues(const Parameters& parameters, const ParameterValues& values) {
    // Each ? marker needs a value: a value list shorter than the markers, or an empty entry, fails
    // at that marker's position.
    for (std::size_t i = 0; i < parameters.count(); ++i)
        if (i >= values.size() || !values[i]) failAt("参数标记“?”没有值", parameters.positions[i]);
}

Result execute(const SelectStatement& s, Catalog& catalog, const ParameterValues& parameters,
               RowFilterProvider* filter) {
    requireParameterValues(s.parameters, parameters);
    std::shared_ptr<const Table> table = catalog.table(s.from.name);
    if (!table) failAt("找不到输入表或查询“" + s.from.name + "”", s.from.position);
    const Scope scope{table.get(), s.from.alias, &parameters};
    // The grouped path receives rows already chosen by the WHERE, so the WHERE filters source rows
    // before any grouping.
    if (detail::isGrouped(s))
        return detail::executeGrouped(s, table, scope, parameters, selectedRows(s, *table, scope, parameters, filter));

    Result result;
    result.table = table;
    Plan plan;
    std::size_t unnamed = 1000;  // Jet names unnamed computed columns Expr1000, Expr1001, ...
    for (const SelectItem& item : s.items) {
        if (item.star) {
            // A qualified star must name the FROM table or its alias, letter case ignored.
            if (!item.starTable.empty() && compareText(item.starTable, table->name()) != 0 &&
                (s.from.alias.empty() || compareText(item.starTable, s.from.alias) != 0))
                failAt("未知的表或别名“" + item.starTable + "”", item.position);
            for (std::size_t c = 0; c < table->columns().size(); ++c)
                result.columns.push_back({table->columns()[c].name, table->columns()[c].type, c, {}});
            continue;
        }
        // A bare column reference becomes a source column: no values are copied, and it is named
        // by its alias or the column's own name.
        if (const auto* ref = std::get_if<ColumnRef>(&item.expr->node)) {
            const std::size_t c = detail::resolveColumn(*ref, item.expr->position, scope);
            const ColumnInfo& info = table->columns()[c];
            result.columns.push_back({item.alias.empty() ? info.name : item.alias, info.type, c, {}});
            continue;
        }
        plan.computed.push_back(detail::compile(*item.expr, scope));
        plan.computedAt.push_back(result.columns.size());
        // A computed column is typed Text only for now; its real type is set from its values at
        // the end.
        result.columns.push_back(
            {item.alias.empty() ? "Expr" + std::to_string(unnamed++) : item.alias, jet::ColumnType::Text, {}, {}});
    }
    std::vector<NodePtr> orderKeys;
    // ORDER BY keys are compiled before any row is read, so a bad key fails before the WHERE scan.
    for (const OrderItem& item : s.orderBy) orderKeys.push_back(compileOrderKey(*item.expr, s, scope));

    std::optional<std::vector<std::size_t>> rows = selectedRows(s, *table, scope, parameters, filter);

    if (s.distinct) {
        std::vector<ColumnReader> readers;
        std::size_t next = 0;
        for (const ResultColumn& c : result.columns)
            if (c.source) readers.emplace_back(*table, *c.source);
            else readers.emplace_back(*plan.computed[next++]);
        std::unordered_set<std::string> seen;
        std::string key, scratch;
        std::vector<std::size_t> kept;
        // Rows are visited ascending, so each distinct combination of result-column values keeps
        // its first row. The key covers every result column, source and computed alike.
        for (std::size_t r : *rows) {
            key.clear();
            for (ColumnReader& reader : readers) appendKey(reader.read(r), key, scratch);
            if (seen.insert(key).second) kept.push_back(r);
        }
        *rows = std::move(kept);
    }

    std::vector<std::vector<jet::Value>> keys;  // per key, per position in *rows
    if (!orderKeys.empty()) {
        // Each key is evaluated once per row here, rather than in every comparison of the sort.
        for (const NodePtr& key : orderKeys) {
            std::vector<jet::Value> values;
            values.reserve(rows->size());
            for (std::size_t r : *rows) values.push_back(detail::toValue(key->eval(r)));
            keys.push_back(std::move(values));
        }
        std::vector<std::size_t> order(rows->size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        auto compareAt = [&](std::size_t a, std::size_t b) {
            for (std::size_t k = 0; k < keys.size(); ++k) {
                const int c = orderOf(keys[k][a], keys[k][b]);
                if (c != 0) return s.orderBy[k].descending ? -c : c;
            }
            return 0;
        };
        // The sort is stable over positions, so rows with equal keys stay in ascending row order.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return compareAt(a, b) < 0; });
        std::vector<std::size_t> sorted(order.size());
        for (std::size_t i = 0; i < order.size(); ++i) sorted[i] = (*rows)[order[i]];
        if (s.top) {
            // TOP n PERCENT rounds up: 7 rows with TOP 50 PERCENT keep ceil(3.5) = 4.
            std::size_t n = s.top->percent ? static_cast<std::size_t>(std::ceil(
                                                 static_cast<double>(sorted.size()) * static_cast<double>(s.top->count) / 100.0))
                                           : static_cast<std::size_t>(std::min<std::uint64_t>(s.top->count, sorted.size()));
            n = std::min(n, sorted.size());
            // Jet's TOP keeps the rows that tie with the last one kept.
            while (n > 0 && n < sorted.size() && compareAt(order[n - 1], order[n]) == 0) ++n;
            // Example: keys 1, 2, 2, 3 with TOP 2 give n = 2. The rows at positions 1 and 2 tie,
            // so n becomes 3 and both 2s are kept.
            sorted.resize(n);
        }
        *rows = std::move(sorted);
    } else if (s.top) {
        // Without ORDER BY there is no tie rule: TOP simply cuts the selected rows, which stay
        // ascending.
        const std::size_t n = s.top->percent
                                  ? static_cast<std::size_t>(std::ceil(static_cast<double>(rows->size()) *
                                                                       static_cast<double>(s.top->count) / 100.0))
                                  : static_cast<std::size_t>(std::min<std::uint64_t>(s.top->count, rows->size()));
        rows->resize(std::min(n, rows->size()));
    }

    // Computed columns are evaluated only for the rows that survive DISTINCT, ORDER BY and TOP,
    // and each one's type is then chosen from those values.
    for (std::size_t i = 0; i < plan.computed.size(); ++i) {
        ResultColumn& column = result.columns[plan.computedAt[i]];
        column.computed.reserve(rows->size());
        for (std::size_t r : *rows) column.computed.push_back(detail::toValue(plan.computed[i]->eval(r)));
        column.type = typeOfComputed(column.computed);
    }
    result.rows = std::move(*rows);
    return result;
}

}  // namespace ado::sql
