// check FILE [TABLE]: whether rows and indexes agree, as the writer keeps them; the file is only read.
#include "cli/failure.h"
#include "commands/bank_file.h"
#include "commands/commands.h"
#include "jet/write/bank_check.h"

namespace tool {

void runCheck(const Arguments& arguments, OutputBuffer& out)
{
    const std::filesystem::path file = arguments[0];
    auto database = openForReading(file);
    std::vector<std::string> tables;
    if (arguments.size() > 1)
        tables.push_back(requireTable(*database, arguments[1]).name);
    else
        tables = database->tableNames();

    for (const std::string& table : tables) {
        std::vector<std::string> skipped;
        const std::vector<std::string> problems = jet::checkTable(file, table, &skipped);
        if (!problems.empty())
            throw Failure(file, "的表“" + table + "”：" + problems.front());
        for (const std::string& index : skipped) {
            out.put("not checked: index " + index + " of table " + table + " (its keys are of a kind the writer does not keep)\n");
        }
    }
    out.put("consistent\n");
}

}  // namespace tool
