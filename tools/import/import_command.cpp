// import FILE TEXTFILE: fills the empty bank FILE with one question per line of TEXTFILE.
//
// The bank is rewritten as a whole (the builder makes complete files), so import only accepts a bank
// that 'new' made and that holds no rows yet: there is nothing in it to lose. The complete new file
// replaces FILE only at the end, under FILE's write lock and once FILE is found still empty, so a bad
// line leaves FILE as it was and rows another program added meanwhile are never dropped.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

#include "cli/failure.h"
#include "cli/interrupted.h"
#include "commands/bank_file.h"
#include "commands/commands.h"
#include "import/interrupt_watch.h"
#include "import/line_reader.h"
#include "import/progress_bar.h"
#include "import/question_line.h"
#include "jet/create/bank_builder.h"
#include "jet/pager/pager.h"

namespace tool {
namespace {

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Refuses anything but an empty bank of the shape 'new' makes: rebuilding any other file would drop data.
void requireEmptyBank(const std::filesystem::path& file, const jet::Database& database)
{
    auto tables = database.tableNames();
    if (tables.size() != 1 || !sameName(tables[0], "tiku"))
        throw Failure(file, "不是 tessarin-bank new 建立的题库（它必须只有表 tiku）");
    const jet::TableDef& tiku = database.table("tiku");
    if (tiku.columns.size() != 2 || tiku.columns[0].name != "ID" || tiku.columns[1].name != "题目")
        throw Failure(file, "的表 tiku 的列不恰好是 ID 和 题目");
    jet::TableReader reader = database.read(tiku);
    std::vector<jet::Value> row;
    if (reader.next(row))
        throw Failure(file, "的 tiku 已有题目；import 只填充 new 建立的空题库");
}

// The text file to read, or standard input for "-".
int openInput(const std::filesystem::path& textFile)
{
    if (textFile == "-")
        return STDIN_FILENO;
    int fd = ::open(textFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw Failure(textFile, std::string("无法打开：") + std::strerror(errno));
    return fd;
}

}  // namespace

void runImport(const Arguments& arguments, OutputBuffer& out)
{
    const std::filesystem::path bank = arguments[0];
    const std::filesystem::path textFile = arguments[1];
    requireEmptyBank(bank, *openForReading(bank));

    // Signals are held back from here on, so that an interrupted import still removes its unfinished
    // file (the builder's destructor does) before the tool ends by the signal.
    InterruptWatch interrupts;
    LineReader input(openInput(textFile), interrupts);
    const std::filesystem::path shownName = textFile == "-" ? "标准输入" : textFile;

    jet::BankBuilder builder = jet::BankBuilder::create(bank);
    ProgressBar progress(input.size());
    std::uintmax_t bytesRead = 0;
    std::uint64_t lineNumber = 0;
    std::string_view line;
    for (;;) {
        try {
            if (!input.next(line))
                break;
        } catch (const Interrupted&) {
            throw;
        } catch (const std::runtime_error& e) {
            throw Failure(shownName, "第 " + std::to_string(lineNumber) + " 行之后" + e.what());
        }
        ++lineNumber;
        bytesRead += line.size();
        if (!line.empty() && line.back() == '\n')
            line.remove_suffix(1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (lineNumber == 1 && line.starts_with("\xEF\xBB\xBF"))
            line.remove_prefix(3);
        if (line.empty())
            continue;
        try {
            builder.append(decodeQuestionLine(line));
        } catch (const LineError& e) {
            progress.finish();
            std::string message = "第 " + std::to_string(lineNumber) + " 行：" + e.what();
            if (e.notUtf8)
                message += "。" + conversionHint(line);
            throw Failure(shownName, message);
        }
        progress.update(bytesRead, builder.rowCount());
    }
    interrupts.check();
    progress.note("正在写入索引和目录……");
    // The new file replaces the bank under the bank's write lock, and only if nobody added rows to it
    // meanwhile; the lock is held until the new file has taken its place.
    std::shared_ptr<jet::Pager> lock;
    builder.finish([&] {
        lock = jet::Pager::open(bank, jet::Pager::Access::Write);
        requireEmptyBank(bank, *jet::Database::open(lock));
    });
    lock.reset();
    progress.finish();
    out.put(bank.string() + ": " + std::to_string(builder.rowCount()) + " questions imported\n");
}

}  // namespace tool
