// salvage DAMAGED NEW: the questions still readable in a damaged bank, written into a new one, and a
// report of what could not be read.
//
// The questions keep their IDs (the new bank's next AutoNumber follows the highest), so that a
// salvaged bank lines up with any list or note that names questions by ID.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <unistd.h>

#include "cli/failure.h"
#include "cli/interrupt_watch.h"
#include "commands/commands.h"
#include "jet/create/bank_builder.h"
#include "jet/salvage/damaged_bank.h"

namespace tool {
namespace {

struct Question {
    std::optional<std::string> text;  // nullopt: Null
};

std::string placeOf(std::uint32_t page, std::optional<std::uint16_t> row)
{
    std::string text = "第 " + std::to_string(page) + " 页";
    if (row)
        text += "第 " + std::to_string(*row) + " 行";
    return text;
}

std::optional<std::uint32_t> idOf(const jet::Value& value)
{
    const auto* id = std::get_if<std::int64_t>(&value);
    if (!id || *id < 1 || *id > 0x7fffffff)
        return std::nullopt;
    return static_cast<std::uint32_t>(*id);
}

// Claims NEW before any work, so that an existing file is never overwritten (as 'new' does).
void claim(const std::filesystem::path& file)
{
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
        if (errno == EEXIST)
            throw Failure(file, "已存在；salvage 从不覆盖文件");
        throw Failure(file, std::string("无法创建：") + std::strerror(errno));
    }
    ::close(fd);
}

// Reads what it can of damaged and writes the questions into target (claimed already).
void salvageInto(const std::filesystem::path& damaged, const std::filesystem::path& target, OutputBuffer& out,
                 const InterruptWatch& interrupts)
{
    jet::DamagedBank bank(damaged);
    const jet::SalvageTable* tiku = bank.findTable("tiku");
    if (!tiku) {
        std::string found;
        for (const auto& table : bank.tables())
            found += (found.empty() ? "" : "、") + table.name;
        throw Failure(damaged, "中找不到表 tiku（找到的表：" + (found.empty() ? std::string("无") : found) + "）");
    }
    const int idColumn = tiku->definition.columnIndex("ID");
    const int textColumn = tiku->definition.columnIndex("题目");
    if (textColumn < 0)
        throw Failure(damaged, "的表 tiku 没有列 题目");

    // IDs first, so that the new bank can be written in ID order; a row whose ID is lost or taken
    // twice still keeps its question, under a new ID after the highest.
    std::map<std::uint32_t, Question> byId;
    std::vector<Question> withoutId;
    std::vector<std::string> notes;
    std::uint64_t rowsRead = 0;
    bank.readRows(*tiku, [&](const std::vector<jet::Value>& row, jet::RowId where) {
        if (++rowsRead % 4096 == 0)
            interrupts.check();
        const auto* text = std::get_if<std::string>(&row[static_cast<std::size_t>(textColumn)]);
        Question question{text ? std::optional<std::string>(*text) : std::nullopt};
        const std::optional<std::uint32_t> id = idColumn >= 0 ? idOf(row[static_cast<std::size_t>(idColumn)]) : std::nullopt;
        if (id && byId.try_emplace(*id, std::move(question)).second)
            return;
        if (idColumn >= 0)
            notes.push_back(placeOf(where.page, where.row) + "：ID " + (id ? std::to_string(*id) + " 重复" : "无法使用") +
                            "，题目以新的 ID 保存");
        withoutId.push_back(std::move(question));
    });

    jet::BankBuilder builder = jet::BankBuilder::create(target);
    for (const auto& [id, question] : byId)
        builder.append(question.text ? std::optional<std::string_view>(*question.text) : std::nullopt, id);
    for (const Question& question : withoutId)
        builder.append(question.text ? std::optional<std::string_view>(*question.text) : std::nullopt);
    interrupts.check();
    builder.finish();

    out.put(target.string() + ": 从 " + damaged.string() + " 抢救出 tiku 的 " + std::to_string(builder.rowCount()) +
            " 道题\n");
    for (const auto& column : tiku->definition.columns)
        if (column.name != "ID" && column.name != "题目")
            out.put("未抢救：表 tiku 的列“" + column.name + "”（新题库只有 ID 和 题目）\n");
    for (const auto& table : bank.tables())
        if (&table != tiku)
            out.put("未抢救：表“" + table.name + "”（新题库只有 tiku）\n");
    std::uint64_t lostPages = 0, lostRows = 0;
    for (const jet::SalvageProblem& problem : bank.problems()) {
        (problem.row ? lostRows : lostPages) += 1;
        out.put("无法读取：" + placeOf(problem.page, problem.row) +
                (problem.table.empty() ? "" : "（表“" + problem.table + "”）") + "：" + problem.what + "\n");
    }
    for (const std::string& note : notes)
        out.put("注意：" + note + "\n");
    out.put(bank.problems().empty() ? "没有发现损坏\n"
                                    : "共有 " + std::to_string(lostPages) + " 处页面和 " + std::to_string(lostRows) +
                                          " 行无法读取\n");
}

}  // namespace

void runSalvage(const Arguments& arguments, OutputBuffer& out)
{
    const std::filesystem::path damaged = arguments[0];
    const std::filesystem::path target = arguments[1];
    std::error_code ec;
    if (!std::filesystem::exists(damaged, ec))
        throw Failure(damaged, "不存在");
    if (std::filesystem::equivalent(damaged, target, ec))
        throw Failure(target, "就是受损的题库本身；请另取一个新文件名");
    // Held back from here on, so that an interrupted salvage still removes NEW and its unfinished file.
    InterruptWatch interrupts;
    claim(target);
    try {
        salvageInto(damaged, target, out, interrupts);
    } catch (...) {
        std::filesystem::remove(target, ec);
        throw;
    }
}

}  // namespace tool
