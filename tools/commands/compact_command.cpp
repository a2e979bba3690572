// compact FILE: rewrites a bank without the room its changes left unused, as Access's Compact does.
//
// The rows are written anew by the bank builder in the order of their IDs, each keeping its ID, and
// the AutoNumber goes on where it was. The new file replaces FILE only once it is complete, under
// FILE's write lock, and only when nobody changed FILE meanwhile.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cli/failure.h"
#include "commands/bank_file.h"
#include "commands/commands.h"
#include "jet/create/bank_builder.h"
#include "jet/pager/pager.h"

namespace tool {
namespace {

// The builder makes banks of one shape: the table tiku alone, ID (AutoNumber key) and 题目 (Memo).
// Any other file would lose what the builder cannot write again.
const jet::TableDef& requireBuilderShape(const std::filesystem::path& file, const jet::Database& database)
{
    const auto tables = database.tableNames();
    const bool oneTable = tables.size() == 1 && database.hasTable("tiku");
    if (oneTable) {
        const jet::TableDef& tiku = database.table("tiku");
        const auto& c = tiku.columns;
        if (c.size() == 2 && c[0].name == "ID" && c[0].type == jet::ColumnType::Long && c[0].autoNumber &&
            c[1].name == "题目" && c[1].type == jet::ColumnType::Memo && tiku.indexes.size() == 1 && tiku.indexes[0].primary)
            return tiku;
    }
    throw Failure(file, "不是 tessarin-bank new 建立的那种题库（只有表 tiku，列 ID 和 题目 及其主键）；"
                        "compact 重写时保留不了其余的内容，没有改动它");
}

struct Row {
    std::uint32_t id;
    jet::RowId where;
};

}  // namespace

void runCompact(const Arguments& arguments, OutputBuffer& out)
{
    const std::filesystem::path file = arguments[0];
    std::uintmax_t before = 0;
    jet::os::FileStatus readAs;
    std::uint32_t rows = 0;
    std::unique_ptr<jet::BankBuilder> builder;
    {
        auto database = openForReading(file);
        const jet::TableDef& tiku = requireBuilderShape(file, *database);
        readAs = *jet::os::systemFileSystem().status(database->path());
        before = readAs.size;
        std::vector<Row> order;
        {
            auto reader = database->read(tiku);
            std::vector<jet::Value> row;
            jet::RowId where;
            while (reader.next(row, &where))
                if (const auto* id = std::get_if<std::int64_t>(&row[0]))
                    order.push_back({std::uint32_t(*id), where});
        }
        std::sort(order.begin(), order.end(), [](const Row& a, const Row& b) { return a.id < b.id; });
        builder = std::make_unique<jet::BankBuilder>(jet::BankBuilder::create(file));
        builder->keepAutoNumberFrom(tiku.nextAutoNumber);
        std::vector<jet::Value> row;
        for (const Row& r : order) {
            if (!database->readRow(tiku, r.where, row))
                throw Failure(file, "的一行在读取时不见了");
            const auto* text = std::get_if<std::string>(&row[1]);
            builder->append(text ? std::optional<std::string_view>(*text) : std::nullopt, r.id);
        }
        rows = std::uint32_t(order.size());
    }
    std::shared_ptr<jet::Pager> lock;
    builder->finish([&] {
        lock = jet::Pager::open(file, jet::Pager::Access::Write);
        const auto& now = lock->openedAs();
        if (!(now.identity == readAs.identity) || now.size != readAs.size || now.modifiedNs != readAs.modifiedNs)
            throw Failure(file, "在压缩期间被其他程序改动了，没有替换它；请再运行一次 compact");
    });
    lock.reset();
    const auto after = std::filesystem::file_size(jet::os::systemFileSystem().realPath(file));
    out.put(file.string() + ": " + std::to_string(rows) + " questions, " + std::to_string(before) + " bytes before, " +
            std::to_string(after) + " bytes after\n");
}

}  // namespace tool
