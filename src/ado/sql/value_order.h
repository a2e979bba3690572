#pragma once
// How the executor orders, keys and types result values: for ORDER BY, DISTINCT and GROUP BY alike.
#include <string>
#include <vector>

#include "ado/sql/datum.h"
#include "jet/schema.h"
#include "jet/value.h"

namespace ado::sql::detail {

// Sort order: Null first, then numbers, texts (letter case ignored), binary data; -1, 0 or 1.
int orderOf(const Datum& a, const Datum& b);
int orderOf(const jet::Value& a, const jet::Value& b);

// Appends a key under which values that DISTINCT and GROUP BY take for equal map to equal bytes.
void appendKey(const Datum& d, std::string& key, std::string& scratch);

// The type of a computed column, from the values it holds.
jet::ColumnType typeOfComputed(const std::vector<jet::Value>& values);

}  // namespace ado::sql::detail
