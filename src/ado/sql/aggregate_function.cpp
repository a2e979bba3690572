/*
 * Computes one aggregate value over a group's rows. aggregateNamed maps a function name to its
 * Aggregate kind. aggregateOver evaluates the argument node on each listed row and folds the
 * non-Null results with the counting, extreme-picking or summing helper that kind selects.
 */
#include "ado/sql/aggregate_function.h"

#include <cstdint>

#include "ado/sql/text.h"
#include "ado/sql/value_order.h"

namespace ado::sql::detail {
namespace {

jet::Value countOf(const Node* argument, std::span<const std::size_t> rows)
{
    // Count(*) has no argument node, so it counts every row, Null or not, without evaluating
    // anything.
    if (!argument)
        return static_cast<std::int64_t>(rows.size());
    std::int64_t count = 0;
    for (std::size_t row : rows)
        count += argument->eval(row).isNull() ? 0 : 1;
    return count;
}

jet::Value extremeOf(const Node& argument, std::span<const std::size_t> rows, int wanted)
{
    jet::Value best;
    bool found = false;
    for (std::size_t row : rows) {
        const Datum d = argument.eval(row);
        if (d.isNull())
            continue;
        jet::Value value = toValue(d);
        // wanted is -1 for Min and 1 for Max, so a value replaces best only when it orders
        // strictly before or after it; on a tie the earlier row's value stays.
        if (!found || orderOf(value, best) == wanted) {
            best = std::move(value);
            found = true;
        }
    }
    return best;
}

// Sum and Avg: integers add exactly until they would overflow, then as doubles; Currency adds in its
// own units while every value is one.
jet::Value sumOf(const Node& argument, std::span<const std::size_t> rows, std::size_t position, bool average)
{
    bool exact = true;     // integer holds the sum so far
    bool currency = false; // ... in Currency units
    std::int64_t integer = 0;
    double real = 0;
    std::int64_t count = 0;
    for (std::size_t row : rows) {
        const Datum d = argument.eval(row);
        if (d.isNull())
            continue;
        const Number n = toNumber(d, position);  // a type mismatch for text that is no number
        const bool isCurrency = d.kind == Kind::Currency;
        if (++count == 1)
            currency = isCurrency;
        // The first value that is not an integer, that differs in Currency-ness from the first
        // value, or that would overflow int64 moves the sum so far into real; it and every later
        // value are then added as doubles. Example: 1, 2, 2.5 gives integer 3, then real 3 + 2.5 =
        // 5.5.
        if (exact) {
            std::int64_t next = 0;
            if (isCurrency == currency && (isCurrency || n.isInteger) &&
                !__builtin_add_overflow(integer, isCurrency ? d.integer : n.integer, &next)) {
                integer = next;
                continue;
            }
            // Currency units are divided by 10000 so that real holds the amount itself, in the
            // same scale as asReal.
            real = currency ? static_cast<double>(integer) / 10000.0 : static_cast<double>(integer);
            exact = false;
        }
        real += n.asReal();
    }
    // Only Nulls, or no rows at all, give Null for Sum and Avg.
    if (count == 0)
        return jet::Value{};
    if (exact && !average)
        return currency ? jet::Value{jet::Currency{integer}} : jet::Value{integer};
    const double total = exact ? (currency ? static_cast<double>(integer) / 10000.0 : static_cast<double>(integer)) : real;
    // Avg always returns a double, even when every value was an integer.
    return average ? total / static_cast<double>(count) : total;
}

}  // namespace

std::optional<Aggregate> aggregateNamed(std::string_view name)
{
    static constexpr std::pair<std::string_view, Aggregate> names[] = {
        {"Count", Aggregate::Count}, {"Min", Aggregate::Min}, {"Max", Aggregate::Max},
        {"Sum", Aggregate::Sum},     {"Avg", Aggregate::Avg},
    };
    for (const auto& [known, aggregate] : names)
        if (compareText(known, name) == 0)
            return aggregate;
    return std::nullopt;
}

jet::Value aggregateOver(Aggregate aggregate, const Node* argument, std::span<const std::size_t> rows,
                         std::size_t position)
{
    switch (aggregate) {
    case Aggregate::Count: return countOf(argument, rows);
    case Aggregate::Min: return extremeOf(*argument, rows, -1);
    case Aggregate::Max: return extremeOf(*argument, rows, 1);
    case Aggregate::Sum: return sumOf(*argument, rows, position, false);
    case Aggregate::Avg: return sumOf(*argument, rows, position, true);
    }
    return jet::Value{};
}

}  // namespace ado::sql::detail
