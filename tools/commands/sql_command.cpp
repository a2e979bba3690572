// sql FILE STATEMENT: one statement through the engine, its result as JSON Lines (or CSV), or for a
// statement that changes rows, how many it changed. A STATEMENT of "-" is read from standard input.
#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>
#include <variant>

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/sql/parser.h"
#include "cli/failure.h"
#include "commands/commands.h"
#include "output/csv_row_writer.h"
#include "output/json_row_writer.h"

namespace tool {
namespace {

// The program's own connection string with the file as Data Source, quoted so that blanks and
// semicolons in the path stay part of it.
std::string connectionStringFor(const std::string& file)
{
    std::string quoted = "\"";
    for (char c : file) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    quoted += '"';
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + quoted + ";Persist Security Info=False";
}

std::string readStandardInput()
{
    std::string text;
    char block[1 << 16];
    for (;;) {
        ssize_t n = ::read(STDIN_FILENO, block, sizeof block);
        if (n > 0)
            text.append(block, static_cast<std::size_t>(n));
        else if (n == 0)
            return text;
        else if (errno != EINTR)
            throw std::runtime_error(std::string("无法读取标准输入：") + std::strerror(errno));
    }
}

template <typename Writer>
void writeResult(const Writer& writer, const ado::Recordset& result, OutputBuffer& out)
{
    for (std::size_t row = 0; row < result.recordCount(); ++row)
        writer.writeEach(out, [&](std::size_t f) { return result.value(row, f); });
}

}  // namespace

void runSql(const Arguments& arguments, OutputBuffer& out)
{
    const std::string& file = arguments[0];
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        throw Failure(file, "不存在");
    const std::string statement = arguments[1] == "-" ? readStandardInput() : arguments[1];
    ado::Command command;
    command.setConnection(ado::Connection::open(connectionStringFor(file)));
    command.setText(statement);
    if (!std::holds_alternative<ado::sql::SelectStatement>(ado::sql::parseStatement(statement))) {
        out.number(command.executeChange());
        out.put('\n');
        return;
    }
    std::unique_ptr<ado::Recordset> result = command.execute();

    std::vector<OutputColumn> columns;
    for (std::size_t f = 0; f < result->fieldCount(); ++f)
        columns.push_back({result->fieldName(f), result->fieldType(f)});
    if (arguments.hasOption("--csv")) {
        CsvRowWriter writer(columns);
        writer.writeHeader(out);
        writeResult(writer, *result, out);
    } else if (columns.empty()) {
        for (std::size_t row = 0; row < result->recordCount(); ++row)
            out.put("{}\n");
    } else {
        writeResult(JsonRowWriter(columns), *result, out);
    }
}

}  // namespace tool
