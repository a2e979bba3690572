// new, import and reading the bank back: escapes, bad lines, refusing banks with data.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/test_support.h"
#include "tool_run.h"

using tool_test::readFile;
using tool_test::runTool;
using tool_test::writeFile;

namespace {

class ImportTest : public testing::Test {
protected:
    // Every test starts from a bank made by new. import writes the given content to questions.txt
    // and passes that path to the tool, and exported returns the table as one JSON object per
    // line.
    void SetUp() override { ASSERT_EQ(runTool({"new", bank.string()}).exitCode, 0); }

    tool_test::ToolResult import(const std::string& content)
    {
        writeFile(text, content);
        return runTool({"import", bank.string(), text.string()});
    }
    std::string exported() { return runTool({"export", bank.string(), "tiku"}).out; }

    testing_support::TempDir dir;
    std::filesystem::path bank = dir / "bank.mdb";
    std::filesystem::path text = dir / "questions.txt";
};

TEST_F(ImportTest, NewBankIsEmptyTiku)
{
    EXPECT_EQ(runTool({"tables", bank.string()}).out, "tiku\n");
    EXPECT_EQ(runTool({"count", bank.string(), "tiku"}).out, "0\n");
    EXPECT_EQ(exported(), "");
    auto schema = runTool({"schema", bank.string()});
    EXPECT_EQ(schema.exitCode, 0);
    EXPECT_NE(schema.out.find("CREATE TABLE [tiku]"), std::string::npos) << schema.out;
    EXPECT_NE(schema.out.find("[ID] Long Integer AutoNumber"), std::string::npos) << schema.out;
    EXPECT_NE(schema.out.find("[题目] Memo"), std::string::npos) << schema.out;
    EXPECT_NE(schema.out.find("PRIMARY KEY ([ID])"), std::string::npos) << schema.out;
    // The table is found even though its name is given in upper case.
    EXPECT_EQ(runTool({"schema", bank.string(), "TIKU"}).out, schema.out);  // names ignore letter case
}

struct EscapeCase {
    std::string line;
    std::string json;  // the 题目 value as export prints it
};
class ImportEscapes : public ImportTest, public testing::WithParamInterface<EscapeCase> {};

TEST_P(ImportEscapes, DecodedIntoTheQuestion)
{
    auto result = import(GetParam().line + "\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(exported(), "{\"ID\":1,\"题目\":" + GetParam().json + "}\n");
}

// "\\n" in the text file becomes CR LF in the stored question. A doubled backslash becomes one,
// and JSON escapes it back to two. A real tab character passes through and is shown as \t. Quotes
// need no escape in the text file.
INSTANTIATE_TEST_SUITE_P(
    Lines, ImportEscapes,
    testing::Values(EscapeCase{"水的化学式是什么？", "\"水的化学式是什么？\""},
                    EscapeCase{"第一行\\n第二行", "\"第一行\\r\\n第二行\""},
                    EscapeCase{"路径 C:\\\\Windows", "\"路径 C:\\\\Windows\""},
                    // "\\n" is a backslash followed by the letter n, not a line break
                    EscapeCase{"a\\\\nb", "\"a\\\\nb\""},
                    EscapeCase{"A. H2O\\nB. CO2\\nC. \"O2\"", "\"A. H2O\\r\\nB. CO2\\r\\nC. \\\"O2\\\"\""},
                    EscapeCase{"tab\there", "\"tab\\there\""}));

TEST_F(ImportTest, LinesBecomeRowsInOrder)
{
    // CRLF line ends, a byte-order mark, empty lines and a last line without a line break
    auto result = import("\xEF\xBB\xBF第一题\r\n\r\n第二题\n\n第三题");
    // The byte-order mark is dropped, both line-end styles are accepted, and empty lines produce
    // no rows, so three questions get IDs 1 to 3.
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(exported(), "{\"ID\":1,\"题目\":\"第一题\"}\n{\"ID\":2,\"题目\":\"第二题\"}\n{\"ID\":3,\"题目\":\"第三题\"}\n");
    EXPECT_NE(result.out.find("3 questions"), std::string::npos) << result.out;
}

struct BadLineCase {
    std::string content;
    std::string message;
};
class ImportBadLine : public ImportTest, public testing::WithParamInterface<BadLineCase> {};

// A rejected file must name itself in the error, leave the bank's bytes and row count as they
// were, and leave no extra file in the directory.
TEST_P(ImportBadLine, RejectedWithLineNumberAndBankUnchanged)
{
    std::string before = readFile(bank);
    auto result = import(GetParam().content);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find(text.string()), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
    EXPECT_EQ(readFile(bank), before);
    EXPECT_EQ(runTool({"count", bank.string(), "tiku"}).out, "0\n");
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path(), ec))
        EXPECT_TRUE(entry.path() == bank || entry.path() == text) << "left behind: " << entry.path();
}

// Positions count bytes from 1 and point at the start of the bad sequence. For example, "overlong
// " is 9 bytes, so \xC0 is byte 10, and "surrogate " is 10 bytes, so \xED is byte 11. In "z \\t"
// the backslash is byte 3, and \t is not an accepted escape. In the NUL case the first NUL is byte
// 2.
INSTANTIATE_TEST_SUITE_P(
    Lines, ImportBadLine,
    testing::Values(BadLineCase{"好\n也好\n\xE4\xB8\n", "第 3 行：第 1 个字节不是有效的 UTF-8"},
                    BadLineCase{"ok\nab\xFF\n", "第 2 行：第 3 个字节不是有效的 UTF-8"},
                    BadLineCase{"overlong \xC0\xAF\n", "第 1 行：第 10 个字节不是有效的 UTF-8"},
                    BadLineCase{"surrogate \xED\xA0\x80\n", "第 1 行：第 11 个字节不是有效的 UTF-8"},
                    BadLineCase{"x\ny\nz \\t\n", "第 3 行：第 3 个字节处是未知的转义"},
                    BadLineCase{"ends in \\\n", "第 1 行：行尾有单独的反斜杠"},
                    BadLineCase{std::string("a\0b\0\n", 5), "第 1 行：第 2 个字节是 NUL 字符"}));

TEST_F(ImportTest, RefusesBankThatHoldsQuestions)
{
    // A second import into a bank that already holds questions is refused, and the error names the
    // bank.
    ASSERT_EQ(import("一\n二\n").exitCode, 0);
    std::string before = readFile(bank);
    auto again = import("三\n");
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find(bank.string()), std::string::npos) << again.err;
    EXPECT_EQ(readFile(bank), before);
}

TEST_F(ImportTest, RefusesFileThatIsNoBank)
{
    TESSARIN_REQUIRE_FIXTURES();
    // A database not made by new is refused, and its bytes are left untouched.
    auto other = testing_support::copyFixture("testV2000.mdb", dir.path());
    std::string before = readFile(other);
    writeFile(text, "一\n");
    auto result = runTool({"import", other.string(), text.string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find(other.string()), std::string::npos) << result.err;
    EXPECT_EQ(readFile(other), before);
}

TEST_F(ImportTest, MissingTextFile)
{
    auto result = runTool({"import", bank.string(), (dir / "absent.txt").string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("absent.txt"), std::string::npos) << result.err;
}

// With standard error a pipe, the 3000-line import prints nothing there. script -qec then runs the
// same import under a pseudo-terminal, discarding its typescript to /dev/null, so that the bar's
// brackets, percentages, index stage and final count can be seen in its output.
TEST_F(ImportTest, ProgressBarOnlyOnTerminal)
{
    std::string content;
    for (int i = 0; i < 3000; ++i)
        content += "第 " + std::to_string(i) + " 题：这是一道用来观察进度条的题目。\n";
    auto quiet = import(content);
    ASSERT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.err, "") << "no progress bar when standard error is not a terminal";

    if (testing_support::runCommand("command -v script >/dev/null 2>&1").exitCode != 0)
        GTEST_SKIP() << "script (util-linux) is not installed: no terminal to draw on";
    auto fresh = dir / "fresh.mdb";
    ASSERT_EQ(runTool({"new", fresh.string()}).exitCode, 0);
    std::string command = std::string(TESSARIN_BANK_TOOL) + " import " + testing_support::shellQuote(fresh.string()) + " " +
                          testing_support::shellQuote(text.string());
    auto shown = testing_support::runCommand("script -qec " + testing_support::shellQuote(command) + " /dev/null");
    EXPECT_EQ(shown.exitCode, 0) << shown.out;
    EXPECT_NE(shown.out.find("] "), std::string::npos) << shown.out.substr(0, 300);
    EXPECT_NE(shown.out.find("% "), std::string::npos);
    EXPECT_NE(shown.out.find("正在写入索引"), std::string::npos);
    EXPECT_NE(shown.out.find("3000 questions imported"), std::string::npos);
    EXPECT_EQ(runTool({"count", fresh.string(), "tiku"}).out, "3000\n");
}

TEST_F(ImportTest, DemoQuestionsImportWhole)
{
    auto demo = testing_support::sourceDir() / "demo" / "questions.txt";
    // Every line of the demo file must become one row, so the file is expected to hold no empty
    // lines.
    std::size_t lines = tool_test::lines(readFile(demo)).size();
    ASSERT_GE(lines, 200u);
    auto result = runTool({"import", bank.string(), demo.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(runTool({"count", bank.string(), "tiku"}).out, std::to_string(lines) + "\n");
    auto rows = tool_test::lines(exported());
    ASSERT_EQ(rows.size(), lines);
    EXPECT_EQ(rows[0], "{\"ID\":1,\"题目\":\"中国历史上第一个统一的中央集权王朝是哪个朝代？\"}");
    // a question written with the \n escape comes back as one row holding a line break, CR LF as in Access
    bool sawLineBreak = false;
    for (const auto& row : rows)
        sawLineBreak |= row.find("\\r\\n") != std::string::npos;
    EXPECT_TRUE(sawLineBreak);
    // and an independent reader sees the same number of rows
    if (testing_support::runCommand("command -v mdb-count >/dev/null 2>&1").exitCode == 0) {
        EXPECT_EQ(testing_support::runCommand("mdb-count " + testing_support::shellQuote(bank.string()) + " tiku").out,
                  std::to_string(lines) + "\n");
    }
}

}  // namespace

namespace {

TEST_F(ImportTest, StandardInputAsTextFile)
{
    // The empty middle line is skipped, and "\\n" in the second question decodes to CR LF as it
    // does from a file.
    auto result = tool_test::runToolWithInput({"import", bank.string(), "-"}, "一\n\n二\\n行\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(exported(), "{\"ID\":1,\"题目\":\"一\"}\n{\"ID\":2,\"题目\":\"二\\r\\n行\"}\n");
}

struct EncodingCase {
    std::string content;
    std::string message;  // the line's problem
    std::string hint;     // how to convert the file
};
class ImportOtherEncoding : public ImportTest, public testing::WithParamInterface<EncodingCase> {};

TEST_P(ImportOtherEncoding, SaysSoWithTheConversion)
{
    std::string before = readFile(bank);
    // Each case runs once through a file and once through standard input. The error must name the
    // file path or the standard-input label, and give both the line's problem and a conversion
    // command.
    for (bool fromStandardInput : {false, true}) {
        auto result = fromStandardInput ? tool_test::runToolWithInput({"import", bank.string(), "-"}, GetParam().content)
                                        : import(GetParam().content);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find(fromStandardInput ? "标准输入" : text.string()), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(GetParam().hint), std::string::npos) << result.err;
        EXPECT_EQ(readFile(bank), before);
    }
}

// The UTF-16 byte-order mark FF FE is not UTF-8, so byte 1 fails. Without the mark, 'q' is
// followed by a NUL at byte 2.
INSTANTIATE_TEST_SUITE_P(
    Files, ImportOtherEncoding,
    testing::Values(
        // "水的化学式" and "第二题" in GBK, as Notepad on a Chinese Windows saves them (CB AE happens
        // to be a valid UTF-8 pair)
        EncodingCase{"\xCB\xAE\xB5\xC4\xBB\xAF\xD1\xA7\xCA\xBD\n", "第 1 行：第 3 个字节不是有效的 UTF-8", "iconv -f GBK -t UTF-8"},
        EncodingCase{"ok\n\xB5\xDA\xB6\xFE\xCC\xE2\n", "第 2 行：第 1 个字节不是有效的 UTF-8", "iconv -f GBK -t UTF-8"},
        // UTF-16 with its byte-order mark, and without it
        EncodingCase{std::string("\xFF\xFEq\0\n\0", 6), "第 1 行：第 1 个字节不是有效的 UTF-8", "iconv -f UTF-16 -t UTF-8"},
        EncodingCase{std::string("q\0\n\0", 4), "第 1 行：第 2 个字节是 NUL 字符", "iconv -f UTF-16 -t UTF-8"}));

// An import waiting for more questions on a pipe is stopped by a signal: the tool removes its
// unfinished file and ends by that signal, the bank as it was.
class ImportInterrupted : public ImportTest, public testing::WithParamInterface<int> {};

// The child reads questions from the pipe, with its output sent to /dev/null. SIGINT is reset to
// its default because an ignored disposition would survive exec and let the tool outlive the
// test's SIGINT. _exit(127) reports a failed exec.
TEST_P(ImportInterrupted, LeavesNothingBehind)
{
    std::string before = readFile(bank);
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(input[0], STDIN_FILENO);
        close(input[0]);
        close(input[1]);
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        dup2(quiet, STDOUT_FILENO);
        signal(SIGINT, SIG_DFL);
        execl(TESSARIN_BANK_TOOL, TESSARIN_BANK_TOOL, "import", bank.c_str(), "-", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input[0]);
    // The two questions take 3+1+3+1 = 8 bytes. The write end stays open, so the import keeps
    // waiting for more instead of finishing.
    ASSERT_EQ(write(input[1], "一\n二\n", 8), 8);
    auto partial = bank;
    partial += ".partial";
    // The test polls for the .partial file for up to 400 × 10 ms, four seconds in all.
    for (int i = 0; i < 400 && !std::filesystem::exists(partial); ++i)
        usleep(10000);
    EXPECT_TRUE(std::filesystem::exists(partial)) << "the import had begun its file";
    kill(child, GetParam());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The write end is closed only after the child has been reaped, so end of input can never let
    // the import finish before the signal arrives.
    close(input[1]);
    // The tool must end by the same signal it received, not by a normal exit.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam()) << "status " << status;
    EXPECT_FALSE(std::filesystem::exists(partial));
    EXPECT_EQ(readFile(bank), before);
}

INSTANTIATE_TEST_SUITE_P(Signals, ImportInterrupted, testing::Values(SIGINT, SIGTERM, SIGHUP));

}  // namespace
