#pragma once
// Rows as CSV in the form mdb-export prints: a header row of the column names, commas between
// values, text-like values (text, dates, GUIDs, binary) in double quotes with a quote doubled and line
// breaks kept inside; numbers bare, Yes/No as 1 or 0, Null as nothing at all.
#include <string>
#include <vector>

#include "jet/schema.h"
#include "jet/value.h"
#include "output/json_row_writer.h"
#include "output/output_buffer.h"

namespace tool {

class CsvRowWriter {
public:
    explicit CsvRowWriter(const std::vector<OutputColumn>& columns);

    void writeHeader(OutputBuffer& out) const;
    void write(OutputBuffer& out, const std::vector<jet::Value>& row) const;
    // The same from a value source: valueAt(i) gives the value of column i.
    template <typename ValueAt>
    void writeEach(OutputBuffer& out, ValueAt&& valueAt) const
    {
        for (std::size_t i = 0; i < types_.size(); ++i) {
            if (i > 0)
                out.put(',');
            writeValue(out, valueAt(i), types_[i]);
        }
        out.put('\n');
    }

    static void writeValue(OutputBuffer& out, const jet::Value& value, jet::ColumnType type);
    // text in double quotes, a quote inside doubled.
    static void writeQuoted(OutputBuffer& out, std::string_view text);

private:
    std::vector<std::string> names_;
    std::vector<jet::ColumnType> types_;
};

}  // namespace tool
