/*
 * Checks given rows of a table against each enforced relationship in which the table is the child,
 * without using indexes. For each relationship it reads the whole parent table, stores every
 * parent key without a Null as a string in a set, and counts the given rows whose key is missing
 * from it. keyOf spells keys so that values Access treats as equal give equal strings. A missing
 * parent table or unresolved columns is reported as a problem instead of being skipped.
 */
#include "jet/write/relationship_check.h"

#include <unicode/unistr.h>

#include <cstdio>
#include <optional>
#include <set>
#include <type_traits>

#include "jet/relationships.h"

namespace jet {
namespace {

// A key as Access compares them (text without regard to letter case or trailing blanks), spelled out
// so that keys can be kept in a set; nothing when a column of it is Null.
std::optional<std::string> keyOf(const std::vector<Value>& row, const std::vector<int>& columns) {
    // Each column adds a digit for the value's alternative in Value, then its text, then a unit
    // separator. This keeps values of different types, or values split differently across columns,
    // from running together.
    std::string key;
    for (int c : columns) {
        const Value& v = row[std::size_t(c)];
        if (isNull(v)) return std::nullopt;
        key += char('0' + v.index());
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, std::string>) {
                    std::string folded;
                    // ICU case folding makes letter case irrelevant. Only trailing spaces are
                    // removed, not other blanks.
                    icu::UnicodeString::fromUTF8(x).foldCase().toUTF8String(folded);
                    while (!folded.empty() && folded.back() == ' ') folded.pop_back();
                    key += folded;
                } else if constexpr (std::is_same_v<T, bool>) {
                    key += x ? '1' : '0';
                } else if constexpr (std::is_same_v<T, std::int64_t>) {
                    key += std::to_string(x);
                } else if constexpr (std::is_same_v<T, double>) {
                    char text[32];
                    // Seventeen significant digits are enough to tell any two doubles apart.
                    std::snprintf(text, sizeof text, "%.17g", x);
                    key += text;
                } else if constexpr (std::is_same_v<T, Bytes>) {
                    key += x.data;
                } else if constexpr (std::is_same_v<T, DateTime>) {
                    char text[32];
                    std::snprintf(text, sizeof text, "%.17g", x.days);
                    key += text;
                } else if constexpr (!std::is_same_v<T, Null>) {
                    key += x.toString();
                }
            },
            v);
        key += '\x1f';
    }
    return key;
}

}  // namespace

std::vector<std::string> relationshipProblems(const Database& db, const TableDef& table,
                                              const std::vector<std::vector<Value>>& rows) {
    std::vector<std::string> problems;
    for (const Relationship& r : readRelationships(db)) {
        if (!r.enforced() || !sameName(r.table, table.name)) continue;
        if (!db.hasTable(r.referencedTable)) {
            problems.push_back("关系“" + r.name + "”指向的表“" + r.referencedTable + "”不在这个文件中");
            continue;
        }
        const TableDef& parent = db.table(r.referencedTable);
        std::vector<int> childColumns, parentColumns;
        // Pairs columns only up to the shorter of the two lists. The check below rejects lists of
        // different lengths.
        for (std::size_t i = 0; i < r.columns.size() && i < r.referencedColumns.size(); ++i) {
            childColumns.push_back(table.columnIndex(r.columns[i]));
            parentColumns.push_back(parent.columnIndex(r.referencedColumns[i]));
        }
        bool known = !childColumns.empty() && r.columns.size() == r.referencedColumns.size();
        // columnIndex gives a negative value for a name the table lacks, so one unknown column
        // marks the relationship as not known.
        for (std::size_t i = 0; i < childColumns.size(); ++i) known &= childColumns[i] >= 0 && parentColumns[i] >= 0;
        if (!known) {
            problems.push_back("关系“" + r.name + "”的列不在表中");
            continue;
        }
        std::set<std::string> keys;
        auto reader = db.read(parent);
        std::vector<Value> row;
        while (reader.next(row))
            if (auto key = keyOf(row, parentColumns)) keys.insert(std::move(*key));
        std::size_t orphans = 0;
        // A child row with a Null in its key points at nothing and is not counted.
        for (const auto& child : rows)
            if (const auto key = keyOf(child, childColumns); key && !keys.count(*key)) ++orphans;
        if (orphans)
            problems.push_back("关系“" + r.name + "”：表“" + table.name + "”有 " + std::to_string(orphans) + " 行指向表“" +
                               parent.name + "”中不存在的记录");
    }
    return problems;
}

}  // namespace jet
