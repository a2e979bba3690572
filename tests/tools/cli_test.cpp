// The command line: help, usage errors (exit 2) and failures (exit 1) with a message naming the file.
#include <gtest/gtest.h>

#include "support/test_support.h"
#include "tool_run.h"

using tool_test::runTool;

namespace {

// The commands that the help listing and each command's own help must cover.
const std::vector<std::string> commandNames = {"new", "import", "tables", "schema", "count", "export", "sql"};

TEST(ToolHelp, ListsEveryCommand)
{
    auto result = runTool({"--help"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.err.empty());
    // Each command must appear as an entry indented by two spaces and followed by a space, not
    // just anywhere in the text.
    for (const auto& name : commandNames)
        EXPECT_NE(result.out.find("  " + name + " "), std::string::npos) << name;
}

class CommandHelp : public testing::TestWithParam<std::string> {};

TEST_P(CommandHelp, PrintsUsageAndSucceeds)
{
    for (const char* flag : {"--help", "-h"}) {
        auto result = runTool({GetParam(), flag});
        EXPECT_EQ(result.exitCode, 0) << flag;
        // rfind with position 0 matches only at the very start, so the output must begin with that
        // usage line.
        EXPECT_EQ(result.out.rfind("usage: tessarin-bank " + GetParam() + " FILE", 0), 0u) << result.out;
        EXPECT_TRUE(result.err.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandHelp, testing::ValuesIn(commandNames));

struct UsageCase {
    std::vector<std::string> arguments;
    std::string message;
};
class UsageErrors : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrors, ExitTwoWithHintOnStandardError)
{
    auto result = runTool(GetParam().arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.out.empty()) << result.out;
    // The expected message only has to occur somewhere on standard error.
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
}

// These cover no arguments, an unknown command, too few and too many arguments, import without its
// text file (which prints import's own usage), and an unknown option in front of the file.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, UsageErrors,
    testing::Values(UsageCase{{}, "usage: tessarin-bank COMMAND"}, UsageCase{{"frobnicate", "x"}, "没有命令“frobnicate”"},
                    UsageCase{{"new"}, "缺少参数"}, UsageCase{{"new", "a.mdb", "b.mdb"}, "参数太多"},
                    UsageCase{{"import", "a.mdb"}, "usage: tessarin-bank import FILE TEXTFILE"},
                    UsageCase{{"tables"}, "缺少参数"}, UsageCase{{"schema", "a", "b", "c"}, "参数太多"},
                    UsageCase{{"count", "a.mdb"}, "缺少参数"}, UsageCase{{"export", "a.mdb"}, "缺少参数"},
                    UsageCase{{"sql", "a.mdb"}, "缺少参数"}, UsageCase{{"export", "--fast", "a.mdb", "t"}, "未知选项“--fast”"},
                    UsageCase{{"sql", "--fast", "select 1"}, "未知选项“--fast”"}));

// A failure: exit 1, nothing on standard output, one line on standard error that names the file.
void expectFailureNaming(const tool_test::ToolResult& result, const std::string& file, const std::string& what = "")
{
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_NE(result.err.find(file), std::string::npos) << result.err;
    // With the default empty `what`, find returns 0, so only the file name is checked.
    EXPECT_NE(result.err.find(what), std::string::npos) << result.err;
    // The first newline must be the last character, which means one line that ends in a newline.
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
}

class MissingFile : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(MissingFile, FailsNamingTheFile)
{
    testing_support::TempDir dir;
    std::string missing = (dir / "nowhere.mdb").string();
    // The command comes first, then the missing file, then the rest of the parameter's arguments.
    std::vector<std::string> arguments = {GetParam()[0], missing};
    arguments.insert(arguments.end(), GetParam().begin() + 1, GetParam().end());
    expectFailureNaming(runTool(arguments), missing);
}

INSTANTIATE_TEST_SUITE_P(Commands, MissingFile,
                         testing::Values(std::vector<std::string>{"tables"}, std::vector<std::string>{"schema"},
                                         std::vector<std::string>{"count", "tiku"}, std::vector<std::string>{"export", "tiku"},
                                         std::vector<std::string>{"sql", "select * from tiku"},
                                         std::vector<std::string>{"import", "questions.txt"}));

class NotAnAccessFile : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(NotAnAccessFile, FailsNamingTheFile)
{
    testing_support::TempDir dir;
    auto file = dir / "notes.mdb";
    // 5000 letters and a sentence of text make a file that is not a bank; the last check shows
    // that the failed command left it unchanged.
    tool_test::writeFile(file, std::string(5000, 'x') + "this is a text file, not a bank\n");
    std::vector<std::string> arguments = {GetParam()[0], file.string()};
    arguments.insert(arguments.end(), GetParam().begin() + 1, GetParam().end());
    expectFailureNaming(runTool(arguments), file.string());
    EXPECT_EQ(tool_test::readFile(file), std::string(5000, 'x') + "this is a text file, not a bank\n");
}

INSTANTIATE_TEST_SUITE_P(Commands, NotAnAccessFile,
                         testing::Values(std::vector<std::string>{"tables"}, std::vector<std::string>{"schema"},
                                         std::vector<std::string>{"count", "tiku"}, std::vector<std::string>{"export", "tiku"},
                                         std::vector<std::string>{"sql", "select * from tiku"}));

TEST(Failures, EmptyFileIsNoBank)
{
    testing_support::TempDir dir;
    auto file = dir / "empty.mdb";
    tool_test::writeFile(file, "");
    expectFailureNaming(runTool({"tables", file.string()}), file.string());
}

TEST(Failures, FolderIsNoBank)
{
    testing_support::TempDir dir;
    // A folder given where the bank should be.
    expectFailureNaming(runTool({"export", dir.path().string(), "tiku"}), dir.path().string());
}

class UnknownTable : public testing::TestWithParam<std::string> {};

TEST_P(UnknownTable, FailsNamingFileAndTable)
{
    testing_support::TempDir dir;
    auto bank = dir / "bank.mdb";
    // A freshly made bank has no table "questions", so the message must name both the file and the
    // table.
    ASSERT_EQ(runTool({"new", bank.string()}).exitCode, 0);
    auto result = runTool({GetParam(), bank.string(), "questions"});
    expectFailureNaming(result, bank.string(), "questions");
}

INSTANTIATE_TEST_SUITE_P(Commands, UnknownTable, testing::Values("schema", "count", "export"));

TEST(Failures, SqlOnUnknownTableGivesEngineMessage)
{
    testing_support::TempDir dir;
    auto bank = dir / "bank.mdb";
    ASSERT_EQ(runTool({"new", bank.string()}).exitCode, 0);
    auto result = runTool({"sql", bank.string(), "select * from questions"});
    expectFailureNaming(result, bank.string());
    // Besides the file, the engine's message must name the table it could not find.
    EXPECT_NE(result.err.find("questions"), std::string::npos) << result.err;
}

TEST(Failures, SqlRejectedStatement)
{
    testing_support::TempDir dir;
    auto bank = dir / "bank.mdb";
    ASSERT_EQ(runTool({"new", bank.string()}).exitCode, 0);
    // A misspelled statement is rejected as a failure that names the file.
    expectFailureNaming(runTool({"sql", bank.string(), "selec * frm tiku"}), bank.string());
}

TEST(Failures, FullOutputIsAFailure)
{
    testing_support::TempDir dir;
    auto bank = dir / "bank.mdb";
    ASSERT_EQ(runTool({"new", bank.string()}).exitCode, 0);
    tool_test::writeFile(dir / "q.txt", "一\n二\n");
    ASSERT_EQ(runTool({"import", bank.string(), (dir / "q.txt").string()}).exitCode, 0);
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full on this system";
    // "2>&1 >/dev/full" first sends standard error to the captured pipe and then standard output
    // to /dev/full, so every write of the export fails and its message lands in result.out.
    auto result = testing_support::runCommand(testing_support::shellQuote(TESSARIN_BANK_TOOL) + " export " +
                                              testing_support::shellQuote(bank.string()) + " tiku 2>&1 >/dev/full");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.out.find("无法写出输出"), std::string::npos) << result.out;
}

TEST(Failures, NewNeverOverwrites)
{
    testing_support::TempDir dir;
    auto file = dir / "precious.mdb";
    tool_test::writeFile(file, "keep me");
    // An existing file is never replaced, not even one that is not a bank.
    expectFailureNaming(runTool({"new", file.string()}), file.string(), "已存在");
    EXPECT_EQ(tool_test::readFile(file), "keep me");
}

TEST(Failures, NewNeverFollowsALinkToNowhere)
{
    testing_support::TempDir dir;
    auto link = dir / "bank.mdb";
    // A link to a file that does not exist already counts as an existing name, and new must not
    // create the file it points to.
    std::filesystem::create_symlink(dir / "elsewhere.mdb", link);
    expectFailureNaming(runTool({"new", link.string()}), link.string(), "已存在");
    EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere.mdb"));
}

TEST(Failures, NewInMissingFolder)
{
    testing_support::TempDir dir;
    auto file = dir / "no" / "such" / "bank.mdb";
    // new does not create missing parent folders.
    expectFailureNaming(runTool({"new", file.string()}), file.string());
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace

namespace {

// Command lines with options, "--" and standard input, run on a bank of two questions; BANK in the
// arguments stands for its path.
struct LineCase {
    std::vector<std::string> arguments;
    std::string input;
    int exitCode;
    std::string out;
    std::string err;  // a part of standard error ("" when it must be empty)
};
class CommandLines : public testing::TestWithParam<LineCase> {};

TEST_P(CommandLines, ExitOutputAndMessage)
{
    testing_support::TempDir dir;
    // A name that begins with "-" can only be given after "--".
    auto bank = dir / "-bank.mdb";  // a name that looks like an option
    ASSERT_EQ(runTool({"new", "--", bank.string()}).exitCode, 0);
    // "-" as the text file makes import read the questions from standard input.
    ASSERT_EQ(tool_test::runToolWithInput({"import", "--", bank.string(), "-"}, "一\n二\n").exitCode, 0);
    std::vector<std::string> arguments;
    for (const auto& argument : GetParam().arguments)
        arguments.push_back(argument == "BANK" ? bank.string() : argument);
    auto ran = tool_test::runToolWithInput(arguments, GetParam().input);
    EXPECT_EQ(ran.exitCode, GetParam().exitCode) << ran.err;
    EXPECT_EQ(ran.out, GetParam().out);
    // An empty expected message means standard error must be empty.
    if (GetParam().err.empty())
        EXPECT_EQ(ran.err, "");
    else
        EXPECT_NE(ran.err.find(GetParam().err), std::string::npos) << ran.err;
}

// The cases are: a statement read over several lines of standard input, CSV output, "--" before
// the bank, empty input failing with exit 1, and options placed wrongly, after the file or with a
// command that has no such option.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLines,
    testing::Values(
        LineCase{{"sql", "BANK", "-"}, "select 题目 from tiku\nwhere ID = 2\n", 0, "{\"题目\":\"二\"}\n", ""},
        LineCase{{"sql", "--csv", "BANK", "-"}, "select Count(*) as n from tiku", 0, "n\n2\n", ""},
        LineCase{{"sql", "--", "BANK", "select ID from tiku where ID = 1"}, "", 0, "{\"ID\":1}\n", ""},
        LineCase{{"sql", "BANK", "-"}, "", 1, "", "tessarin-bank sql: "},
        LineCase{{"count", "--", "BANK", "tiku"}, "", 0, "2\n", ""},
        LineCase{{"export", "--csv", "--", "BANK", "tiku"}, "", 0, "ID,题目\n1,\"一\"\n2,\"二\"\n", ""},
        // after "--" an option is a file name like any other
        LineCase{{"export", "--", "--csv", "tiku"}, "", 1, "", "文件“--csv”不存在"},
        LineCase{{"export", "BANK", "tiku", "--json"}, "", 2, "", "未知选项“--json”"},
        LineCase{{"count", "--csv", "BANK", "tiku"}, "", 2, "", "未知选项“--csv”"},
        LineCase{{"count", "BANK"}, "", 2, "", "缺少参数"},
        // a name beginning with "-" needs "--" in front
        LineCase{{"count", "-bank.mdb", "tiku"}, "", 2, "", "未知选项“-bank.mdb”"}));

}  // namespace
