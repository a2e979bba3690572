/*
 * Opens a bank for reading and looks up a table, turning missing files and missing tables into
 * `Failure` messages that name the file.
 */
#include "commands/bank_file.h"

#include <system_error>

#include "cli/failure.h"

namespace tool {

std::unique_ptr<jet::Database> openForReading(const std::filesystem::path& file)
{
    std::error_code ec;
    // The non-throwing overload is used on purpose: a path whose status cannot be read counts as
    // missing rather than raising a filesystem error.
    auto status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status))
        throw Failure(file, "不存在");
    if (std::filesystem::is_directory(status))
        throw Failure(file, "是文件夹，不是 Access 文件");
    return jet::Database::open(file);
}

const jet::TableDef& requireTable(const jet::Database& database, std::string_view name)
{
    if (!database.hasTable(name)) {
        std::string known;
        // Lists the known tables joined with 、, or 无 when there are none.
        for (const auto& table : database.tableNames())
            known += (known.empty() ? "" : "、") + table;
        throw Failure(database.path(), "中没有表“" + std::string(name) + "”（它的表：" +
                                           (known.empty() ? "无" : known) + "）");
    }
    return database.table(name);
}

}  // namespace tool
