// export FILE TABLE: every row as JSON Lines, or with --csv as mdb-export's CSV, streamed from the file.
#include "commands/bank_file.h"
#include "commands/commands.h"
#include "output/csv_row_writer.h"
#include "output/json_row_writer.h"

namespace tool {
namespace {

template <typename Writer>
void writeRows(const Writer& writer, jet::TableReader& reader, OutputBuffer& out)
{
    std::vector<jet::Value> row;
    while (reader.next(row))
        writer.write(out, row);
}

}  // namespace

void runExport(const Arguments& arguments, OutputBuffer& out)
{
    auto database = openForReading(arguments[0]);
    const jet::TableDef& table = requireTable(*database, arguments[1]);
    std::vector<OutputColumn> columns;
    for (const auto& column : table.columns)
        columns.push_back({column.name, column.type});
    jet::TableReader reader = database->read(table);
    if (arguments.hasOption("--csv")) {
        CsvRowWriter writer(columns);
        writer.writeHeader(out);
        writeRows(writer, reader, out);
    } else {
        writeRows(JsonRowWriter(columns), reader, out);
    }
}

}  // namespace tool
