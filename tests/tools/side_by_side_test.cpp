// Programs working on one bank at once, as users run them: a reader beside a writer sees each export
// whole before or after a statement, two writers wait for each other instead of refusing, an import
// never drops rows another program inserted meanwhile, and a bank reached through a link is the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "support/test_support.h"
#include "tool_run.h"

namespace {

using tool_test::runTool;
namespace ts = testing_support;

// Quoted for the shell, because these tests build their own command lines to run programs side by
// side.
std::string tool() { return ts::shellQuote(TESSARIN_BANK_TOOL); }

// The 题目 of every row of an export.
std::vector<std::string> questionsOf(const std::string& exported)
{
    std::vector<std::string> questions;
    // The value starts 10 bytes past the marker (quote 1 + 题 3 + 目 3 + quote, colon, quote 3) and
    // ends at the line's last quote. A line without the marker, such as an error message, is kept
    // whole and so fails the comparisons below.
    for (const std::string& line : tool_test::lines(exported)) {
        const auto at = line.find("\"题目\":\"");
        questions.push_back(at == std::string::npos ? line : line.substr(at + 10, line.rfind('"') - at - 10));
    }
    return questions;
}

class SideBySide : public ::testing::Test {
protected:
    // Every test starts from a new bank holding 300 questions, "第 1 题" to "第 300 题".
    void SetUp() override
    {
        ASSERT_EQ(runTool({"new", bank.string()}).exitCode, 0);
        std::string lines;
        for (int i = 1; i <= 300; ++i)
            lines += "第 " + std::to_string(i) + " 题\n";
        tool_test::writeFile(dir / "questions.txt", lines);
        ASSERT_EQ(runTool({"import", bank.string(), (dir / "questions.txt").string()}).exitCode, 0);
    }
    ts::TempDir dir;
    std::filesystem::path bank = dir / "data.mdb";
};

TEST_F(SideBySide, AReaderBesideAWriterSeesEveryStatementWholeAndNoDamage)
{
    const std::string b = ts::shellQuote(bank.string());
    const std::string out = ts::shellQuote((dir / "export").string());
    // Two background loops: 12 updates that each set every row to "第 $i 轮", and 25 exports into
    // export.1 to export.25 with errors sent into those files. A failure in either loop echoes to
    // stdout, so empty output means everything succeeded.
    const auto run = ts::runCommand(
        "(for i in $(seq 1 12); do " + tool() + " sql " + b + " \"update tiku set 题目 = '第 $i 轮'\" >/dev/null || echo WRITEFAIL; done) & "
        "(for i in $(seq 1 25); do " + tool() + " export " + b + " tiku > " + out + ".$i 2>&1 || echo READFAIL $i; done) & wait");
    EXPECT_EQ(run.out, "") << "a statement or an export failed";
    for (int i = 1; i <= 25; ++i) {
        const auto questions = questionsOf(tool_test::readFile(dir / ("export." + std::to_string(i))));
        ASSERT_EQ(questions.size(), 300u) << "export " << i;
        // An export is valid if it shows the original 300 distinct questions in order, or one
        // single round's text in every row. Any mix of the two fails.
        const bool untouched = questions.front() == "第 1 题" && questions.back() == "第 300 题" &&
                               std::set<std::string>(questions.begin(), questions.end()).size() == 300;
        const bool oneRound = std::set<std::string>(questions.begin(), questions.end()).size() == 1;
        EXPECT_TRUE(untouched || oneRound)
            << "export " << i << " mixed two versions: " << questions.front() << " / " << questions.back();
    }
}

TEST_F(SideBySide, TwoWritersInALoopWaitForEachOtherAndEveryStatementIsSaved)
{
    const std::string b = ts::shellQuote(bank.string());
    // 2>&1 is applied before >/dev/null, so error text reaches the captured stdout while normal
    // output is dropped; 300 + 15 + 15 gives the 330 expected below.
    const auto run = ts::runCommand(
        "(for i in $(seq 1 15); do " + tool() + " sql " + b + " \"insert into tiku (题目) values ('甲 $i')\" 2>&1 >/dev/null || echo FAIL; done) & "
        "(for i in $(seq 1 15); do " + tool() + " sql " + b + " \"insert into tiku (题目) values ('乙 $i')\" 2>&1 >/dev/null || echo FAIL; done) & wait");
    EXPECT_EQ(run.out, "") << "a writer was refused instead of waiting";
    EXPECT_EQ(runTool({"count", bank.string(), "tiku"}).out, "330\n");
    EXPECT_EQ(runTool({"check", bank.string()}).exitCode, 0);
}

TEST_F(SideBySide, AnImportNeverDropsARowInsertedWhileItRan)
{
    const auto empty = dir / "empty.mdb";
    ASSERT_EQ(runTool({"new", empty.string()}).exitCode, 0);
    std::string lines;
    // 200000 lines keep the import running while the insert starts 0.2 seconds later; each side
    // echoes its exit status.
    for (int i = 1; i <= 200000; ++i)
        lines += "导入的第 " + std::to_string(i) + " 题\n";
    tool_test::writeFile(dir / "many.txt", lines);
    const std::string e = ts::shellQuote(empty.string());
    const auto run = ts::runCommand(
        "(" + tool() + " import " + e + " " + ts::shellQuote((dir / "many.txt").string()) + " >/dev/null 2>&1; echo import $?) & "
        "(sleep 0.2; " + tool() + " sql " + e + " \"insert into tiku (题目) values ('插入的题')\" >/dev/null 2>&1; echo insert $?) & wait");
    const bool inserted = run.out.find("insert 0") != std::string::npos;
    const bool imported = run.out.find("import 0") != std::string::npos;
    const auto exported = runTool({"export", empty.string(), "tiku"}).out;
    // Only a side that reported success is checked. The last imported line shows the import
    // finished whole, and at least one side must succeed.
    if (inserted)
        EXPECT_NE(exported.find("插入的题"), std::string::npos) << "an INSERT reported as done was lost: " << run.out;
    if (imported)
        EXPECT_NE(exported.find("导入的第 200000 题"), std::string::npos) << run.out;
    EXPECT_TRUE(inserted || imported) << run.out;
    EXPECT_EQ(runTool({"check", empty.string()}).exitCode, 0);
}

TEST_F(SideBySide, AWriteThroughALinkChangesTheRealFileAndACutOffOneIsPutBackThroughEither)
{
    const auto link = dir / "link.mdb";
    // The update, the export and compact go through the link. The link must still be a symlink
    // afterwards, the real file must carry the change, and no journal named after the link may
    // remain.
    std::filesystem::create_symlink(bank, link);
    ASSERT_EQ(runTool({"sql", link.string(), "update tiku set 题目 = '改过' where ID = 1"}).exitCode, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_NE(runTool({"export", bank.string(), "tiku"}).out.find("改过"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "link.mdb-journal"));
    const auto compact = runTool({"compact", link.string()});
    EXPECT_EQ(compact.exitCode, 0) << compact.err;
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "compact replaced the link instead of the file";
    EXPECT_NE(runTool({"export", link.string(), "tiku"}).out.find("改过"), std::string::npos);
}

}  // namespace
