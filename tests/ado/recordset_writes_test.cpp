// Changing rows through a result: written to the file at once, shown by the result, taken over by the
// connection's snapshot without reading the table again, and refused when someone else changed the row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <chrono>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/engine_error.h"
#include "ado/table_snapshot.h"
#include "bank_files.h"
#include "jet/database.h"
#include "jet/error.h"
#include "jet/pager/journal.h"
#include "jet/pager/pager.h"
#include "jet/write/bank_check.h"
#include "jet/write/table_writer.h"
#include "support/test_support.h"

namespace {

using engine_test::Questions;
using testing_support::TempDir;
namespace fs = std::filesystem;

// Maps a missing text to a Null value, so one test case can set the column to text or to Null
// through the same update call.
jet::Value cell(const std::optional<std::string>& text) { return text ? jet::Value(*text) : jet::Value(jet::Null{}); }

// Both columns of a tiku row. The defaulted == lets EXPECT_EQ compare whole vectors of rows, and
// operator<< prints a failing row with Null shown as <Null>.
struct StoredRow {
    std::int64_t id;
    std::optional<std::string> question;
    friend bool operator==(const StoredRow&, const StoredRow&) = default;
};
std::ostream& operator<<(std::ostream& out, const StoredRow& row) {
    return out << row.id << ":" << row.question.value_or("<Null>");
}

// The rows of tiku as a fresh reader finds them in the file.
std::vector<StoredRow> rowsInFile(const fs::path& file) {
    // Opens a new Database on the file instead of going through the connection, so the rows come
    // from the file itself and do not depend on the connection's kept snapshot. Column 0 must hold
    // an int64, or std::get throws.
    auto database = jet::Database::open(file);
    auto reader = database->read("tiku");
    std::vector<StoredRow> rows;
    std::vector<jet::Value> row;
    while (reader.next(row)) {
        StoredRow stored{std::get<std::int64_t>(row[0]), std::nullopt};
        // Anything in 题目 that is not a string is recorded as Null.
        if (const auto* text = std::get_if<std::string>(&row[1])) stored.question = *text;
        rows.push_back(stored);
    }
    return rows;
}

// The rows of a result whose fields are ID and 题目.
std::vector<StoredRow> rowsOf(const ado::Recordset& result) {
    std::vector<StoredRow> rows;
    // Walks the result by index. A text() with no value becomes Null, and an empty string stays an
    // empty string.
    for (std::size_t r = 0; r < result.recordCount(); ++r) {
        StoredRow stored{std::get<std::int64_t>(result.value(r, 0)), std::nullopt};
        if (const auto text = result.text(r, 1)) stored.question = std::string(*text);
        rows.push_back(stored);
    }
    return rows;
}

// Gives question i the ID i+1. For kQuestions this is IDs 1 to 4, with ID 3 Null. The tests
// compare against this as the table's content right after writeBank.
std::vector<StoredRow> numbered(const Questions& questions) {
    std::vector<StoredRow> rows;
    for (std::size_t i = 0; i < questions.size(); ++i) rows.push_back({static_cast<std::int64_t>(i + 1), questions[i]});
    return rows;
}

// The text is spliced between double quotes with no doubling, so needles passed here must not
// contain a double quote. The condition is true when the lower-cased needle occurs anywhere in the
// lower-cased 题目.
std::string searchStatement(const std::string& text) {
    return "select ID, 题目 from tiku where InStr(1,LCase(题目),LCase(\"" + text + "\"),0)<>0";
}

// Each Bank writes its own data.mdb in a fresh temporary directory and opens one connection on it.
// run goes through execute and yields a result set. change goes through executeChange and yields
// the number of rows changed.
struct Bank {
    explicit Bank(const Questions& questions) : file(dir / "data.mdb") {
        engine_test::writeBank(file, questions);
        connection = ado::Connection::open(engine_test::jetConnection(file.string()));
    }
    std::unique_ptr<ado::Recordset> run(const std::string& statement) {
        ado::Command command;
        command.setConnection(connection);
        command.setText(statement);
        return command.execute();
    }
    std::size_t change(const std::string& statement) {
        ado::Command command;
        command.setConnection(connection);
        command.setText(statement);
        return command.executeChange();
    }
    // The connection's kept snapshot holds exactly what reading the file afresh gives, places included.
    void expectSnapshotAsFile() {
        // The kept snapshot is compared with one read afresh from the file. Row counts, row ids
        // and every cell must agree.
        const auto kept = connection->snapshot("tiku");
        const auto fresh = ado::TableSnapshot::read(*jet::Database::open(file), "tiku");
        // A fatal assertion here returns from this helper only. It keeps the cell loop from
        // indexing past the shorter snapshot, and the calling test goes on.
        ASSERT_EQ(kept->rowCount(), fresh->rowCount());
        EXPECT_EQ(kept->rowIds(), fresh->rowIds());
        for (std::size_t r = 0; r < fresh->rowCount(); ++r)
            for (std::size_t c = 0; c < fresh->columns().size(); ++c)
                EXPECT_EQ(kept->value(r, c), fresh->value(r, c)) << "row " << r << " column " << c;
        // An empty list from checkTable is taken to mean the table's file structure is consistent
        // after the writes.
        EXPECT_TRUE(jet::checkTable(file, "tiku").empty());
    }

    // dir must stay declared before file, because the constructor builds file from dir and members
    // are initialised in declaration order.
    TempDir dir;
    fs::path file;
    // Tests replace this pointer to get a connection that has no kept rows. The old connection
    // goes when its last owner lets go.
    std::shared_ptr<ado::Connection> connection;
};

// Index 2 is Null, and the texts mix CPU and gpu. A search for 题 therefore matches indices 0, 1
// and 3 but never the Null row.
const Questions kQuestions = {"第一题：光合作用", "第二题 较长的一段文字，讲的是 CPU", std::nullopt, "第四题 gpu"};

// Records a non-fatal failure if the message ends with a full stop. It still returns the message,
// so a caller can search it in the same expression.
std::string endingWithoutFullStop(const std::string& message) {
    EXPECT_FALSE(engine_test::endsWithFullStop(message)) << message;
    return message;
}

// --- update -------------------------------------------------------------------------------------------

struct UpdateCase {
    // Names the case; the instantiation turns it into the test name.
    const char* what;
    // Index of the row within the result, counted from 0.
    std::size_t row;
    // The new 题目; nullopt writes Null.
    std::optional<std::string> text;
};

class UpdateThroughResult : public ::testing::TestWithParam<UpdateCase> {};

// The read and open counts are taken after the select has filled the snapshot. Unchanged counts
// afterwards show that neither the update nor the following select read tiku again or reopened the
// file.
TEST_P(UpdateThroughResult, WritesTheRowAndShowsItWithoutRereading) {
    const UpdateCase& c = GetParam();
    Bank bank(kQuestions);
    auto result = bank.run("select * from tiku");
    ASSERT_TRUE(result->canUpdate());
    const auto reads = bank.connection->tableReadCount();
    const auto opens = bank.connection->fileOpenCount();

    // Field 1 of "select *" is 题目.
    result->update(c.row, {{1, cell(c.text)}});

    auto expected = numbered(kQuestions);
    // Only the question changes; the row keeps its ID and its place.
    expected[c.row].question = c.text;
    EXPECT_EQ(rowsOf(*result), expected);
    EXPECT_EQ(rowsInFile(bank.file), expected);
    // The next statement takes the kept rows, which took the change over.
    EXPECT_EQ(rowsOf(*bank.run("select * from tiku")), expected);
    EXPECT_EQ(bank.connection->tableReadCount(), reads);
    EXPECT_EQ(bank.connection->fileOpenCount(), opens);
    bank.expectSnapshotAsFile();
    // A connection of its own reads the same from the file.
    bank.connection = ado::Connection::open(engine_test::jetConnection(bank.file.string()));
    EXPECT_EQ(rowsOf(*bank.run("select * from tiku")), expected);
}

// The cases cover a text that shrinks, one that grows past 5000 bytes, Null in both directions,
// and the empty string.
INSTANTIATE_TEST_SUITE_P(
    Texts, UpdateThroughResult,
    ::testing::Values(UpdateCase{"shorter", 1, "短"}, UpdateCase{"longer, on long-value pages", 0, std::string(5000, 'x') + "尾"},
                      UpdateCase{"to Null", 3, std::nullopt}, UpdateCase{"from Null", 2, "原来是空的"},
                      UpdateCase{"to empty", 0, ""}),
    [](const auto& info) {
        // gtest accepts only letters, digits and underscores in names. For example, "longer, on
        // long-value pages" becomes "longer__on_long_value_pages".
        std::string name = info.param.what;
        std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return name;
    });

// The middle text is much longer than the first and last, so the row grows and then shrinks again.
// Each update starts from the row the previous one left, and the file must end with "三".
TEST(RecordsetWrites, SuccessiveChangesOfOneRowEachExpectTheLastOne) {
    Bank bank(kQuestions);
    auto result = bank.run("select * from tiku");
    for (const char* text : {"一", "二二二二二二二二二二二二二二二二二二二二", "三"}) result->update(1, {{1, jet::Value(std::string(text))}});
    EXPECT_EQ(rowsInFile(bank.file)[1].question, "三");
    bank.expectSnapshotAsFile();
}

// --- remove --------------------------------------------------------------------------------------------

class RemoveThroughResult : public ::testing::TestWithParam<std::size_t> {};

// The parameter is the result index to remove: first, the Null row in the middle, and last.
TEST_P(RemoveThroughResult, TheRowGoesAndTheRowsAfterItMoveUp) {
    const std::size_t row = GetParam();
    Bank bank(kQuestions);
    auto result = bank.run("select * from tiku");
    const auto reads = bank.connection->tableReadCount();
    result->remove(row);

    auto expected = numbered(kQuestions);
    // The remaining rows keep their IDs. Removing index 2, for example, leaves IDs 1, 2 and 4.
    expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(row));
    EXPECT_EQ(rowsOf(*result), expected);
    EXPECT_EQ(rowsInFile(bank.file), expected);
    EXPECT_EQ(rowsOf(*bank.run("select * from tiku")), expected);
    EXPECT_EQ(bank.connection->tableReadCount(), reads);
    bank.expectSnapshotAsFile();
}

// The unsigned literals convert to std::size_t for the parameter type.
INSTANTIATE_TEST_SUITE_P(FirstMiddleLast, RemoveThroughResult, ::testing::Values(0u, 2u, 3u));

TEST(RecordsetWrites, RemovingFromASearchResultRemovesThatRowOfTheTable) {
    Bank bank(kQuestions);
    // The Null row (ID 3) never matches. So result indices 0, 1 and 2 stand for table IDs 1, 2 and
    // 4.
    auto result = bank.run(searchStatement("题"));  // rows 1, 2 and 4 of the table
    ASSERT_EQ(result->recordCount(), 3u);
    result->remove(1);
    auto expected = numbered(kQuestions);
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(rowsInFile(bank.file), expected);
    EXPECT_EQ(rowsOf(*result), (std::vector<StoredRow>{expected[0], expected[2]}));
    result->update(1, {{1, jet::Value(std::string("改过的第四题"))}});
    EXPECT_EQ(rowsInFile(bank.file).back().question, "改过的第四题");
}

// --- insert --------------------------------------------------------------------------------------------

struct InsertCase {
    const char* what;
    Questions bank;
    std::string statement;
};

class InsertThroughResult : public ::testing::TestWithParam<InsertCase> {};

// insert returns the new row's index in the result, and it must be the old count, so the row is
// appended. Its ID is the bank size plus one, for example 1 for the empty bank and 5 for the
// others.
TEST_P(InsertThroughResult, TheNewRowComesLastWithTheNextNumber) {
    const InsertCase& c = GetParam();
    Bank bank(c.bank);
    auto result = bank.run(c.statement);
    const std::size_t before = result->recordCount();
    const std::size_t at = result->insert({{1, jet::Value(std::string("新的题目"))}});
    EXPECT_EQ(at, before);
    ASSERT_EQ(result->recordCount(), before + 1);
    // In EmptySearch the new row shows in the result even though it does not match the search that
    // made the result.
    const StoredRow added{static_cast<std::int64_t>(c.bank.size() + 1), "新的题目"};
    EXPECT_EQ(rowsOf(*result).back(), added);
    auto expected = numbered(c.bank);
    expected.push_back(added);
    EXPECT_EQ(rowsInFile(bank.file), expected);
    EXPECT_EQ(rowsOf(*bank.run("select * from tiku")), expected);
    bank.expectSnapshotAsFile();
}

// The cases cover inserting into an empty table, into a result with no rows from a full table, and
// into a result holding the whole table.
INSTANTIATE_TEST_SUITE_P(Results, InsertThroughResult,
                         ::testing::Values(InsertCase{"EmptyBank", {}, "select * from tiku"},
                                           InsertCase{"EmptySearch", kQuestions, searchStatement("没有这样的题")},
                                           InsertCase{"WholeBank", kQuestions, "select * from tiku"}),
                         [](const auto& info) { return std::string(info.param.what); });

// --- the instant search after changes ------------------------------------------------------------------

TEST(RecordsetWrites, TheInstantSearchSeesEveryChange) {
    // Trace of the changes. Update 0 rewrites ID 1. Removing index 1 drops ID 2, so index 1
    // becomes the Null row (ID 3). Insert appends ID 5, and update 1 fills ID 3. The result then
    // holds IDs 1, 3, 4 and 5, none of them Null.
    Bank bank(kQuestions);
    auto result = bank.run("select * from tiku");
    result->update(0, {{1, jet::Value(std::string("改成讲 GPU 的题"))}});
    result->remove(1);                                    // the CPU question goes
    result->insert({{1, jet::Value(std::string("新加的 cpu 题"))}});
    result->update(1, {{1, jet::Value(std::string("空的那题现在讲光合作用"))}});
    // The changed result stands for the table that later searches must find.
    const auto expected = rowsOf(*result);
    const auto reads = bank.connection->tableReadCount();
    // The expected matches are worked out by hand. std::tolower changes only ASCII bytes here, and
    // Null rows never match. For example, "CPU" must find only ID 5's "新加的 cpu 题", and "gpu" must
    // find IDs 1 and 4. "不存在" must find nothing.
    for (const std::string needle : {"gpu", "CPU", "光合作用", "题", "第", "不存在"}) {
        std::vector<StoredRow> matching;
        std::string lowered = needle;
        std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char ch) { return std::tolower(ch); });
        for (const StoredRow& row : expected) {
            std::string text = row.question.value_or("");
            std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return std::tolower(ch); });
            if (row.question && text.find(lowered) != std::string::npos) matching.push_back(row);
        }
        EXPECT_EQ(rowsOf(*bank.run(searchStatement(needle))), matching) << needle;
    }
    // All six searches must be answered from the kept rows, with no table read.
    EXPECT_EQ(bank.connection->tableReadCount(), reads);
}

// --- someone else's changes ----------------------------------------------------------------------------

std::vector<jet::Value> rowInFile(const fs::path& file, jet::RowId where) {
    std::vector<jet::Value> row;
    auto database = jet::Database::open(file);
    EXPECT_TRUE(database->readRow(database->table("tiku"), where, row));
    return row;
}

// A TableWriter working on the file directly plays the other program. It is given the row's old
// values along with the new ones. Our update of the same row must then be refused with a message
// naming 其他程序, and neither the result nor the file may take our text.
TEST(RecordsetWrites, ARowChangedByAnotherProgramIsNotOverwritten) {
    Bank bank(kQuestions);
    auto result = bank.run("select * from tiku");
    // Taken as the place of the row shown at result index 1, since "select *" lists rows in
    // snapshot order.
    const jet::RowId where = bank.connection->snapshot("tiku")->rowIds()[1];
    std::vector<jet::Value> theirs = rowInFile(bank.file, where);
    const std::vector<jet::Value> before = theirs;
    theirs[1] = std::string("另一个程序写的");
    jet::TableWriter(bank.file).update("tiku", where, before, theirs);

    try {
        result->update(1, {{1, jet::Value(std::string("我们的"))}});
        FAIL() << "overwrote another program's change";
    } catch (const ado::EngineError& e) {
        EXPECT_NE(endingWithoutFullStop(e.what()).find("其他程序"), std::string::npos) << e.what();
    }
    EXPECT_EQ(rowsOf(*result)[1].question, kQuestions[1]);  // the result is as it was
    EXPECT_EQ(rowsInFile(bank.file)[1].question, "另一个程序写的");

    // The next statement reads the file again and shows their change.
    const auto reads = bank.connection->tableReadCount();
    // The file changed behind the connection, so the kept rows are dropped and tiku is read
    // exactly once more.
    EXPECT_EQ(rowsOf(*bank.run("select * from tiku"))[1].question, "另一个程序写的");
    EXPECT_EQ(bank.connection->tableReadCount(), reads + 1);
    bank.expectSnapshotAsFile();
}

// The other program deletes the row behind result index 0. Both update and remove of that row must
// then throw with a message naming 删除.
TEST(RecordsetWrites, ARowDeletedByAnotherProgramCannotBeChangedOrDeleted) {
    Bank bank(kQuestions);
    auto result = bank.run("select * from tiku");
    const jet::RowId where = bank.connection->snapshot("tiku")->rowIds()[0];
    jet::TableWriter(bank.file).remove("tiku", where, rowInFile(bank.file, where));
    // ADD_FAILURE does not end the test, so the second attempt runs even if the first wrongly
    // succeeds.
    for (const auto& attempt : std::vector<std::function<void()>>{
             [&] { result->update(0, {{1, jet::Value(std::string("x"))}}); }, [&] { result->remove(0); }}) {
        try {
            attempt();
            ADD_FAILURE() << "changed a deleted row";
        } catch (const ado::EngineError& e) {
            EXPECT_NE(endingWithoutFullStop(e.what()).find("删除"), std::string::npos) << e.what();
        }
    }
    // The refused attempts leave the result's rows as they were, while the file has one row fewer.
    EXPECT_EQ(result->recordCount(), kQuestions.size());
    EXPECT_EQ(rowsInFile(bank.file).size(), kQuestions.size() - 1);
}

// The other program changes only ID 4, so our update of ID 1 goes through. The file has still
// changed behind the connection, so the next select reads tiku again once and shows both changes.
TEST(RecordsetWrites, OurChangeAfterAnotherProgramsChangeOfAnotherRowRereadsTheTable) {
    Bank bank(kQuestions);
    auto result = bank.run("select * from tiku");
    const jet::RowId theirRow = bank.connection->snapshot("tiku")->rowIds()[3];
    std::vector<jet::Value> theirs = rowInFile(bank.file, theirRow);
    const std::vector<jet::Value> before = theirs;
    theirs[1] = std::string("他们的");
    jet::TableWriter(bank.file).update("tiku", theirRow, before, theirs);

    result->update(0, {{1, jet::Value(std::string("我们的"))}});
    const auto reads = bank.connection->tableReadCount();
    const auto rows = rowsOf(*bank.run("select * from tiku"));
    EXPECT_EQ(bank.connection->tableReadCount(), reads + 1);
    EXPECT_EQ(rows[0].question, "我们的");
    EXPECT_EQ(rows[3].question, "他们的");
    bank.expectSnapshotAsFile();
}

// --- results that cannot be changed --------------------------------------------------------------------

TEST(RecordsetWrites, OnlyPlainColumnsOfOneWritableTableCanBeChanged) {
    Bank bank(kQuestions);
    for (const std::string statement : {"select distinct 题目 from tiku", "select 题目 & \"!\" from tiku",
                                        "select ID, 题目, 1 as one from tiku"}) {
        auto result = bank.run(statement);
        EXPECT_FALSE(result->canUpdate()) << statement;
        EXPECT_THROW(result->remove(0), ado::EngineError) << statement;
        EXPECT_THROW(result->insert({}), ado::EngineError) << statement;
    }
    EXPECT_TRUE(bank.run("select 题目 from tiku order by 题目")->canUpdate());
    EXPECT_EQ(rowsInFile(bank.file), numbered(kQuestions));
}

TEST(RecordsetWrites, AReadOnlyFileGivesAResultThatCannotBeChanged) {
    // Root is not stopped by permission bits, so the read-only file could still be written and the
    // test would prove nothing.
    if (::geteuid() == 0) GTEST_SKIP() << "running as root: file permissions do not stop writing";
    Bank bank(kQuestions);
    fs::permissions(bank.file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The connection is opened again after the file became read-only, so the new one finds it
    // read-only.
    bank.connection = ado::Connection::open(engine_test::jetConnection(bank.file.string()));
    auto result = bank.run("select * from tiku");
    EXPECT_FALSE(result->canUpdate());
    EXPECT_THROW(result->update(0, {{1, jet::Value(std::string("x"))}}), ado::EngineError);
    EXPECT_EQ(rowsInFile(bank.file), numbered(kQuestions));
}

// The child process holds the bank open for writing for 400 ms. The statement must wait until that
// hold ends, which is measured as at least 300 ms. The 100 ms margin covers the time between the
// child's signal and the timer starting.
TEST(RecordsetWrites, AStatementWaitsForAnotherWriterInsteadOfReadingAHalfWrittenBank) {
    Bank bank(kQuestions);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The child leaves only through _exit, so it never returns into gtest to run the remaining
    // tests a second time.
    const pid_t theirs = fork();
    ASSERT_GE(theirs, 0);
    if (theirs == 0) {  // another program holds the bank for writing a while
        auto pager = jet::Pager::open(bank.file, jet::Pager::Access::Write);
        const char byte = 1;
        (void)!::write(ready[1], &byte, 1);
        ::usleep(400000);
        _exit(0);
    }
    char byte = 0;
    // Blocks until the child holds the pager, so the statement cannot start before the other
    // writer.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    const auto start = std::chrono::steady_clock::now();
    const auto result = bank.run("select * from tiku");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300))
        << "the statement read the bank while another program held it for writing";
    EXPECT_EQ(rowsOf(*result), numbered(kQuestions));
    EXPECT_TRUE(result->canUpdate());
    int status = 0;
    // Reaps the child so no zombie is left behind.
    waitpid(theirs, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

// --- a write cut off by a crash ------------------------------------------------------------------------

TEST(RecordsetWrites, AConnectionPutsBackAWriteCutOffByACrashBeforeReading) {
    // The row's place and old values are read before the crash, so the child can hand them to its
    // writer.
    Bank bank(kQuestions);
    const jet::RowId where = bank.connection->snapshot("tiku")->rowIds()[0];
    const std::vector<jet::Value> before = rowInFile(bank.file, where);
    std::vector<jet::Value> after = before;
    after[1] = std::string(3000, 'y');
    // No connection holds the bank while the child's write is cut off.
    bank.connection.reset();

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The step callback exits with 42 right after the first page is written, so the file is
        // left half-changed with a journal beside it.
        jet::TableWriter(bank.file, [](std::string_view step) {
            if (step == "first-page-written") _exit(42);  // as abrupt as a kill
        }).update("tiku", where, before, after);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Exit status 42 shows the child stopped at that step, not at the end (which exits 0) and not
    // on a signal.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 42);
    ASSERT_TRUE(fs::exists(jet::journalPathFor(bank.file)));

    // Opening a connection must restore the old rows from the journal before it reads. The select
    // then shows the original questions, the journal is gone and the table checks clean.
    bank.connection = ado::Connection::open(engine_test::jetConnection(bank.file.string()));
    EXPECT_EQ(rowsOf(*bank.run("select * from tiku")), numbered(kQuestions));
    EXPECT_FALSE(fs::exists(jet::journalPathFor(bank.file)));
    EXPECT_TRUE(jet::checkTable(bank.file, "tiku").empty());
}

// --- UPDATE, DELETE and INSERT statements --------------------------------------------------------------

TEST(ChangeStatements, UpdateDeleteAndInsertChangeTheRowsTheyName) {
    Bank bank(kQuestions);
    // Trace: IDs 3 and 4 get "！" appended, and Null & "！" gives "！", so 2 rows change. Next, ID 1
    // becomes Null. The LIKE removes ID 2. The first insert gets ID 5. A Null for the AutoNumber
    // gets ID 6, with 42 stored as the text "42". ID 99 does not exist, so 0 rows change.
    EXPECT_EQ(bank.change("update tiku set 题目 = 题目 & \"！\" where ID >= 3"), 2u);
    EXPECT_EQ(bank.change("UPDATE tiku SET 题目 = Null WHERE ID = 1"), 1u);
    EXPECT_EQ(bank.change("delete from tiku where 题目 like \"*CPU*\""), 1u);
    EXPECT_EQ(bank.change("insert into tiku (题目) values ('第五题')"), 1u);
    EXPECT_EQ(bank.change("INSERT INTO tiku VALUES (Null, 6 * 7)"), 1u);
    EXPECT_EQ(bank.change("update tiku set 题目 = 'x' where ID = 99"), 0u);
    const std::vector<StoredRow> expected = {{1, std::nullopt}, {3, "！"}, {4, "第四题 gpu！"}, {5, "第五题"}, {6, "42"}};
    EXPECT_EQ(rowsInFile(bank.file), expected);
    EXPECT_EQ(rowsOf(*bank.run("select * from tiku")), expected);
    bank.expectSnapshotAsFile();
    // IDs 1, 3, 4, 5 and 6 remain, so deleting all of them reports 5.
    EXPECT_EQ(bank.change("delete from tiku"), 5u);
    EXPECT_TRUE(rowsInFile(bank.file).empty());
}

TEST(ChangeStatements, ThePrimaryKeyStaysUniqueAndNeverNull) {
    Bank bank(kQuestions);
    // The statements cover a duplicate insert of ID 2, an update to the existing ID 1, and an
    // update to Null. Each must throw a message naming PrimaryKey and leave the table as written.
    for (const std::string statement : {"insert into tiku (ID, 题目) values (2, '重复的编号')", "update tiku set ID = 1 where ID = 2",
                                        "update tiku set ID = Null where ID = 2"}) {
        try {
            bank.change(statement);
            ADD_FAILURE() << "ran " << statement;
        } catch (const ado::EngineError& e) {
            EXPECT_NE(endingWithoutFullStop(e.what()).find("PrimaryKey"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(rowsInFile(bank.file), numbered(kQuestions));
    // A number given beyond the last one moves the AutoNumber on past it.
    EXPECT_EQ(bank.change("insert into tiku (ID, 题目) values (10, '第十题')"), 1u);
    // After an explicit ID 10, the next AutoNumber is 11 rather than 5.
    EXPECT_EQ(bank.change("insert into tiku (题目) values ('再下一题')"), 1u);
    EXPECT_EQ(rowsInFile(bank.file).back(), (StoredRow{11, "再下一题"}));
    bank.expectSnapshotAsFile();
}

TEST(ChangeStatements, MistakesAreReportedAndChangeNothing) {
    Bank bank(kQuestions);
    // The mistakes, in order: an unknown column in SET and then in WHERE, an unknown table, a
    // column named twice, one value for two columns, text for the number ID, a SELECT sent as a
    // change, and a WHERE with no condition.
    for (const std::string statement :
         {"update tiku set 答案 = 1", "update tiku set 题目 = 1 where 答案 = 2", "update questions set a = 1",
          "insert into tiku (题目, 题目) values (1, 2)", "insert into tiku values (1)", "insert into tiku (ID) values ('abc')",
          "select * from tiku", "delete from tiku where"}) {
        try {
            bank.change(statement);
            ADD_FAILURE() << "ran " << statement;
        } catch (const ado::EngineError& e) {
            // Each message must be non-empty and must not end with a full stop.
            EXPECT_FALSE(std::string(e.what()).empty()) << statement;
            endingWithoutFullStop(e.what());
        }
    }
    // A result set is opened only for a SELECT: a change statement never runs through execute.
    EXPECT_THROW(bank.run("delete from tiku"), ado::EngineError);
    // None of the failed statements may have left a change in the file.
    EXPECT_EQ(rowsInFile(bank.file), numbered(kQuestions));
}

}  // namespace
