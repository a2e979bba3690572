#pragma once
// Jet's aggregate functions, Count(*), Count, Min, Max, Sum and Avg, computed over the rows of a group.
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "ado/sql/node.h"
#include "jet/value.h"

namespace ado::sql::detail {

enum class Aggregate { Count, Min, Max, Sum, Avg };

// The aggregate a function name stands for (letter case ignored), nullopt for any other name.
std::optional<Aggregate> aggregateNamed(std::string_view name);

// The aggregate of argument over rows; argument null for Count(*). Nulls are left out: Count counts the
// other values, Min, Max, Sum and Avg of none are Null. Sum and Avg take numbers only (a type mismatch
// otherwise); Sum stays an integer while it fits, Currency when every value is one.
jet::Value aggregateOver(Aggregate aggregate, const Node* argument, std::span<const std::size_t> rows,
                         std::size_t position);

}  // namespace ado::sql::detail
