/*
 * Applies the per-column rules Access keeps as table properties when the writer adds or changes
 * rows. ColumnRules reads Required, AllowZeroLength and DefaultValue for each column, indexed like
 * table.columns, and records a message for the first validation rule it finds, since such rules
 * cannot be evaluated here. check enforces the rules on a row. defaultFor turns a default's text
 * into a value through constantExpression, which understands only literal constants: Null, yes/no
 * words, quoted text, dates between # signs and numbers.
 */
#include "jet/write/column_rules.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "jet/database.h"
#include "jet/error.h"

namespace jet {
namespace {

bool isTextColumn(const ColumnDef& c) { return c.type == ColumnType::Text || c.type == ColumnType::Memo; }

bool truthOf(const Value& v) {
    if (const auto* b = std::get_if<bool>(&v)) return *b;
    if (const auto* n = std::get_if<std::int64_t>(&v)) return *n != 0;
    // Text counts as true only for yes or true (case ignored) or -1; values of other kinds, such
    // as a double, count as false.
    if (const auto* t = std::get_if<std::string>(&v)) return sameName(*t, "yes") || sameName(*t, "true") || *t == "-1";
    return false;
}

std::string textOf(const Value& v) {
    if (const auto* t = std::get_if<std::string>(&v)) return *t;
    return {};
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

std::optional<Value> numberLiteral(std::string_view s) {
    const bool negative = !s.empty() && s.front() == '-';
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
    // The sign is removed before parsing, so a second sign, as in +-3, is refused, while a bare .5
    // is accepted.
    if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s.front())) || s.front() == '.')) return std::nullopt;
    const char* end = s.data() + s.size();
    std::int64_t whole = 0;
    // Whole numbers are tried first and must use every character; 1.5 stops at the dot and falls
    // through to the floating-point parse.
    if (auto [at, error] = std::from_chars(s.data(), end, whole); error == std::errc() && at == end)
        return negative ? -whole : whole;
    double real = 0;
    if (auto [at, error] = std::from_chars(s.data(), end, real, std::chars_format::general);
        error == std::errc() && at == end && std::isfinite(real))
        return negative ? -real : real;
    return std::nullopt;
}

// The caller ensures s has at least two characters and starts with a quote. A doubled quote inside
// stands for one quote, so 'it''s' gives it's.
std::optional<Value> quotedLiteral(std::string_view s) {
    const char quote = s.front();
    std::string text;
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (s[i] != quote) {
            text += s[i];
            continue;
        }
        if (i + 1 == s.size()) return text;
        if (s[i + 1] != quote) return std::nullopt;  // a quote that ends the text before the expression ends
        text += quote;
        ++i;
    }
    // Reached when the closing quote is missing.
    return std::nullopt;
}

// #2024-05-01#, #5/1/2024# (month first, as expressions keep dates), either with an optional time.
std::optional<Value> dateLiteral(std::string_view s) {
    s = trimmed(s.substr(1, s.size() - 2));
    int a = 0, b = 0, c = 0, hour = 0, minute = 0, second = 0;
    char sep1 = 0, sep2 = 0;
    char rest[8] = {};
    const std::string text(s);
    const int read = std::sscanf(text.c_str(), "%d%c%d%c%d %d:%d:%d%7s", &a, &sep1, &b, &sep2, &c, &hour, &minute, &second, rest);
    // At least the date's three numbers and two separators must be read, and both separators must
    // match. A count of 9 means text followed the seconds, which is refused.
    if (read < 5 || read == 9 || sep1 != sep2 || (sep1 != '-' && sep1 != '/')) return std::nullopt;
    // A dash means year-month-day and a slash means month/day/year, so #2024-05-01# and #5/1/2024#
    // both give 1 May 2024.
    const int year = sep1 == '-' ? a : c;
    const int month = sep1 == '-' ? b : a;
    const int day = sep1 == '-' ? c : b;
    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(unsigned(month)),
                                           std::chrono::day(unsigned(day))};
    if (!date.ok() || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
    using namespace std::chrono;
    // Dates are counted in days since 30 December 1899, with the time as a fraction of a day; for
    // example, #2024-05-01 12:00:00# gives 45413.5.
    const double days = double((sys_days(date) - sys_days(year_month_day{1899y, December, 30d})).count());
    return DateTime{days + (hour * 3600 + minute * 60 + second) / 86400.0};
}

std::string columnName(const TableDef& table, const ColumnDef& column) { return table.name + "." + column.name; }

}  // namespace

std::optional<Value> constantExpression(std::string_view text) {
    text = trimmed(text);
    // A leading = is dropped, so =Yes gives -1.
    if (!text.empty() && text.front() == '=') text = trimmed(text.substr(1));
    if (text.empty()) return std::nullopt;
    if (sameName(text, "null")) return Value{};
    if (sameName(text, "true") || sameName(text, "yes") || sameName(text, "on")) return std::int64_t(-1);
    if (sameName(text, "false") || sameName(text, "no") || sameName(text, "off")) return std::int64_t(0);
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'')) return quotedLiteral(text);
    if (text.size() >= 2 && text.front() == '#' && text.back() == '#') return dateLiteral(text);
    return numberLiteral(text);
}

ColumnRules::ColumnRules(const TableDef& table, const TableProperties& properties) {
    // Only the first validation rule is recorded, the table's before any column's.
    if (const Value* rule = properties.table.find("ValidationRule"); rule && !textOf(*rule).empty())
        unsupported_ = "表“" + table.name + "”有有效性规则“" + textOf(*rule) + "”，本程序无法检查它，这个表只能读取";
    for (const ColumnDef& column : table.columns) {
        ColumnRule rule;
        if (const PropertyList* list = properties.column(column.name)) {
            if (const Value* v = list->find("Required")) rule.required = truthOf(*v);
            if (const Value* v = list->find("AllowZeroLength")) rule.allowZeroLength = truthOf(*v);
            if (const Value* v = list->find("DefaultValue"); v && !textOf(*v).empty()) {
                rule.defaultText = textOf(*v);
                rule.defaultValue = constantExpression(*rule.defaultText);
            }
            if (const Value* v = list->find("ValidationRule"); v && !textOf(*v).empty() && unsupported_.empty())
                unsupported_ = "字段“" + columnName(table, column) + "”有有效性规则“" + textOf(*v) +
                               "”，本程序无法检查它，这个表只能读取";
        }
        columns_.push_back(std::move(rule));
    }
}

ColumnRules ColumnRules::read(const Database& db, const TableDef& table) {
    return ColumnRules(table, readTableProperties(db, table));
}

void ColumnRules::check(const TableDef& table, const std::vector<Value>& row, const std::vector<Value>* before) const {
    for (std::size_t c = 0; c < columns_.size() && c < row.size(); ++c) {
        // On an update, columns whose value did not change are not checked again.
        if (before && c < before->size() && (*before)[c] == row[c]) continue;
        const ColumnDef& column = table.columns[c];
        if (columns_[c].required && isNull(row[c]))
            throw Error("字段“" + columnName(table, column) + "”的“必需”属性为“是”，不能包含空（Null）值，请在此字段中输入一个值");
        if (!columns_[c].allowZeroLength && isTextColumn(column))
            if (const auto* text = std::get_if<std::string>(&row[c]); text && text->empty())
                throw Error("字段“" + columnName(table, column) + "”不能是零长度字符串");
    }
}

Value ColumnRules::defaultFor(const TableDef& table, std::size_t c) const {
    // A column with no stored default gets Null.
    if (c >= columns_.size() || !columns_[c].defaultText) return Value{};
    // A stored default that is not a constant stops the insert rather than storing a wrong value.
    if (!columns_[c].defaultValue)
        throw Error("字段“" + columnName(table, table.columns[c]) + "”的默认值“" + *columns_[c].defaultText +
                    "”不是常量，本程序算不出它，不能添加新行");
    return *columns_[c].defaultValue;
}

}  // namespace jet
