/*
 * Writes rows as CSV, choosing quoting and number form from each value's variant alternative.
 * Column names and types are copied at construction, so each row only has to supply its values.
 * write goes through writeEach to writeValue, and writeQuoted serves both header names and
 * text-like values.
 */
#include "output/csv_row_writer.h"

#include <cmath>
#include <type_traits>

#include "output/access_value_text.h"
#include "output/base64.h"

namespace tool {

CsvRowWriter::CsvRowWriter(const std::vector<OutputColumn>& columns)
{
    for (const auto& column : columns) {
        names_.push_back(column.name);
        types_.push_back(column.type);
    }
}

void CsvRowWriter::writeHeader(OutputBuffer& out) const
{
    // Names go bare as mdb-export prints them, unless one holds what would break the row.
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (i > 0)
            out.put(',');
        // A name is quoted only when it holds a comma, quote, CR or LF, so a,b becomes "a,b".
        if (names_[i].find_first_of(",\"\r\n") == std::string::npos)
            out.put(names_[i]);
        else
            writeQuoted(out, names_[i]);
    }
    out.put('\n');
}

// writeEach reads row[i] for every column, so row must have at least as many values as there are
// columns.
void CsvRowWriter::write(OutputBuffer& out, const std::vector<jet::Value>& row) const
{
    writeEach(out, [&](std::size_t i) -> const jet::Value& { return row[i]; });
}

void CsvRowWriter::writeQuoted(OutputBuffer& out, std::string_view text)
{
    out.put('"');
    // Each pass writes up to and including one quote, then writes another quote, so he"llo comes
    // out as "he""llo".
    for (std::size_t quote; (quote = text.find('"')) != std::string_view::npos;) {
        out.put(text.substr(0, quote + 1));
        out.put('"');
        text.remove_prefix(quote + 1);
    }
    out.put(text);
    out.put('"');
}

void CsvRowWriter::writeValue(OutputBuffer& out, const jet::Value& value, jet::ColumnType type)
{
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, jet::Null>) {
                // nothing: an empty field, where an empty text is ""
            } else if constexpr (std::is_same_v<T, bool>) {
                out.put(v ? '1' : '0');
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                out.number(v);
            } else if constexpr (std::is_same_v<T, double>) {
                // NaN and infinities are written as an empty field, the same as Null.
                if (!std::isfinite(v))
                    return;
                if (type == jet::ColumnType::Single)
                    out.number(static_cast<float>(v));
                else
                    out.number(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                writeQuoted(out, v);
            } else if constexpr (std::is_same_v<T, jet::Currency>) {
                out.put(currencyNumber(v.units));
            } else if constexpr (std::is_same_v<T, jet::DateTime>) {
                // A date that isoDateTime refuses is written as an empty field.
                if (auto text = isoDateTime(v.days))
                    writeQuoted(out, *text);
            } else if constexpr (std::is_same_v<T, jet::Guid>) {
                writeQuoted(out, guidText(v.bytes));
            } else if constexpr (std::is_same_v<T, jet::Bytes>) {
                // Binary values are written Base64-encoded inside quotes.
                out.put('"');
                writeBase64(out, v.data);
                out.put('"');
            } else if constexpr (std::is_same_v<T, jet::Decimal>) {
                out.put(v.toString());
            }
        },
        value);
}

}  // namespace tool
