// Statements against a bank held in a file system that can lose power at any write or flush: after
// every such point, and again during the recovery that follows, the next open reads the bank wholly as
// it was before the statement or wholly as after it. A disk error at any point fails the statement.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "jet/create/bank_builder.h"
#include "jet/database.h"
#include "jet/pager/journal.h"
#include "jet/write/table_writer.h"
#include "support/crash_file_system.h"
#include "support/test_support.h"

namespace {

using testing_support::CrashFileSystem;
using testing_support::PowerLoss;
using Rows = std::vector<std::vector<jet::Value>>;

// The path exists only inside each CrashFileSystem that putFile fills, never on the real disk.
const std::filesystem::path kBank = "/bank/data.mdb";

std::string question(int i, std::size_t length = 0)
{
    // Filler is added until the string's byte size reaches length. A length of 0 returns the bare
    // prefix.
    std::string text = "第 " + std::to_string(i) + " 题：";
    while (text.size() < length)
        text += "长题目的内容";
    return text;
}

// A bank of `count` questions made by the builder, as bytes.
std::string bankBytes(int count)
{
    // The bank is built on a real temporary folder and read back as bytes, so every
    // CrashFileSystem below starts from identical contents.
    testing_support::TempDir dir;
    std::vector<std::optional<std::string>> questions;
    for (int i = 1; i <= count; ++i)
        questions.push_back(question(i, i % 7 == 0 ? 3000 : 0));
    jet::writeBank(dir / "data.mdb", questions);
    return testing_support::fileBytes(dir / "data.mdb");
}

Rows rowsOf(CrashFileSystem& files)
{
    // Opening through files means any recovery the open performs happens on the CrashFileSystem
    // and is subject to its power loss.
    auto db = jet::Database::open(kBank, files);
    Rows rows;
    auto reader = db->read("tiku");
    std::vector<jet::Value> row;
    while (reader.next(row))
        rows.push_back(row);
    return rows;
}

// This pairs each row with its row id, so a statement can address the rows it changes or removes.
std::vector<std::pair<jet::RowId, std::vector<jet::Value>>> placedRows(CrashFileSystem& files)
{
    auto db = jet::Database::open(kBank, files);
    std::vector<std::pair<jet::RowId, std::vector<jet::Value>>> rows;
    auto reader = db->read("tiku");
    std::vector<jet::Value> row;
    jet::RowId where;
    while (reader.next(row, &where))
        rows.emplace_back(where, row);
    return rows;
}

struct Statement {
    const char* name;
    // This is the number of questions in the bank built for this statement.
    int bankSize;
    std::function<void(jet::TableWriter&, CrashFileSystem&)> run;
};

// Every statement kind: one row given a long memo, many rows updated, rows deleted, rows inserted.
const std::vector<Statement>& statements()
{
    static const std::vector<Statement> all{
        {"update of one row with a long memo", 20,
         [](jet::TableWriter& writer, CrashFileSystem& files) {
             auto rows = placedRows(files);
             // Row index 3 is question 4, and its column 1 becomes at least 6000 bytes. The old
             // values are passed alongside the new ones.
             auto values = rows[3].second;
             values[1] = question(4, 6000);
             writer.update("tiku", rows[3].first, rows[3].second, values);
         }},
        {"update of 200 rows", 210,
         [](jet::TableWriter& writer, CrashFileSystem& files) {
             std::vector<jet::RowChange> batch;
             for (auto& [where, values] : placedRows(files)) {
                 // The first 200 of the 210 rows are changed, leaving 10 as they were.
                 if (batch.size() == 200)
                     break;
                 auto changed = values;
                 changed[1] = std::get<std::string>(values[1]) + "（改）";
                 batch.push_back({jet::RowChange::Kind::Update, where, values, changed});
             }
             writer.apply("tiku", batch);
         }},
        {"delete of 10 rows", 30,
         [](jet::TableWriter& writer, CrashFileSystem& files) {
             std::vector<jet::RowChange> batch;
             auto rows = placedRows(files);
             // Indices 0, 3, …, 27 of the 30 rows give exactly 10 removals.
             for (std::size_t i = 0; i < rows.size(); i += 3)
                 batch.push_back({jet::RowChange::Kind::Remove, rows[i].first, rows[i].second, {}});
             writer.apply("tiku", batch);
         }},
        {"insert of 5 rows", 20,
         [](jet::TableWriter& writer, CrashFileSystem&) {
             std::vector<jet::RowChange> batch;
             for (int i = 0; i < 5; ++i)
                 batch.push_back({jet::RowChange::Kind::Insert, {}, {}, {jet::Value{}, question(100 + i, i * 1500)}});
             writer.apply("tiku", batch);
         }},
    };
    return all;
}

struct Outcome {
    Rows before, after;
};

Outcome outcomeOf(const Statement& statement, const std::string& bytes)
{
    CrashFileSystem files;
    files.putFile(kBank, bytes);
    Outcome outcome;
    outcome.before = rowsOf(files);
    jet::TableWriter writer(kBank, {}, files);
    statement.run(writer, files);
    outcome.after = rowsOf(files);
    // A statement that changed nothing would make before and after equal, and every crash check
    // would then pass trivially.
    EXPECT_NE(outcome.before, outcome.after);
    return outcome;
}

// How many changes the statement makes, the reads before it included.
std::size_t changesOf(const Statement& statement, const std::string& bytes)
{
    CrashFileSystem files;
    files.putFile(kBank, bytes);
    jet::TableWriter writer(kBank, {}, files);
    statement.run(writer, files);
    // The count numbers the points 1 through changes() at which losePowerAt and failAt can strike.
    return files.changes();
}

class PowerLossDuring : public ::testing::TestWithParam<std::size_t> {};

TEST_P(PowerLossDuring, EveryPointLeavesTheBankWholeBeforeOrAfterAlsoWhenRecoveryIsCutOff)
{
    const Statement& statement = statements()[GetParam()];
    SCOPED_TRACE(statement.name);
    const std::string bytes = bankBytes(statement.bankSize);
    const Outcome outcome = outcomeOf(statement, bytes);
    const std::size_t points = changesOf(statement, bytes);
    ASSERT_GT(points, 6u);
    // The seed depends only on the kind, so a failing run repeats with the same surviving writes.
    std::mt19937 random(GetParam() * 7919 + 1);
    int states = 0;
    for (std::size_t point = 1; point <= points; ++point) {
        CrashFileSystem files;
        files.putFile(kBank, bytes);
        jet::TableWriter writer(kBank, {}, files);
        // The point-th change throws PowerLoss, ending the statement there.
        files.losePowerAt(point);
        EXPECT_THROW(statement.run(writer, files), PowerLoss) << "point " << point;
        for (int trial = 0; trial < 3; ++trial) {
            // Three trials per point each draw a different set of surviving unflushed writes.
            auto left = files.afterPowerLoss(random);
            // The recovery itself loses power at each of its own points, then the next open finishes it.
            for (std::size_t recoveryPoint = 1;; ++recoveryPoint) {
                auto again = left->afterPowerLoss(random);  // nothing pending: the same files
                again->losePowerAt(recoveryPoint);
                bool cutOff = false;
                try {
                    rowsOf(*again);
                } catch (const PowerLoss&) {
                    cutOff = true;
                }
                if (!cutOff)
                    break;
                auto afterRecoveryLoss = again->afterPowerLoss(random);
                const Rows seen = rowsOf(*afterRecoveryLoss);
                ++states;
                ASSERT_TRUE(seen == outcome.before || seen == outcome.after)
                    << "power lost at point " << point << " of " << points << ", recovery cut off at " << recoveryPoint;
            }
            const Rows seen = rowsOf(*left);
            ++states;
            ASSERT_TRUE(seen == outcome.before || seen == outcome.after)
                << "power lost at point " << point << " of " << points;
            // fileBytes yields nothing for an absent file, so the journal must be gone after a
            // completed open.
            EXPECT_FALSE(left->fileBytes(jet::journalPathFor(kBank))) << "the open put the journal away";
        }
    }
    // The number of crash states checked is recorded as a test property in the result output.
    RecordProperty("crash_states", states);
}

TEST_P(PowerLossDuring, ADiskErrorAtAnyPointFailsTheStatementAndLeavesTheBankAsBefore)
{
    const Statement& statement = statements()[GetParam()];
    SCOPED_TRACE(statement.name);
    const std::string bytes = bankBytes(statement.bankSize);
    const Outcome outcome = outcomeOf(statement, bytes);
    const std::size_t points = changesOf(statement, bytes);
    std::mt19937 random(GetParam() + 17);
    for (std::size_t point = 1; point <= points; ++point) {
        CrashFileSystem files;
        files.putFile(kBank, bytes);
        jet::TableWriter writer(kBank, {}, files);
        // The point-th change fails, and the failure must surface as a jet::Error out of the
        // statement.
        files.failAt(point);
        bool failed = false;
        try {
            statement.run(writer, files);
        } catch (const jet::Error&) {
            failed = true;
        }
        EXPECT_TRUE(failed) << "the disk error at point " << point << " of " << points << " was reported as success";
        const Rows now = rowsOf(files);
        // Power is lost on top of the failure as well, so any unflushed writes left behind are
        // also tested.
        const Rows afterPowerLoss = rowsOf(*files.afterPowerLoss(random));
        // Only the last folder flush (the journal's removal made durable) may leave the change in place.
        if (point < points) {
            EXPECT_EQ(now, outcome.before) << "point " << point;
            EXPECT_EQ(afterPowerLoss, outcome.before) << "point " << point;
        } else {
            EXPECT_TRUE(afterPowerLoss == outcome.before || afterPowerLoss == outcome.after);
        }
    }
}

// The range 0 to 3 covers the four statements, named kind0 to kind3.
INSTANTIATE_TEST_SUITE_P(EveryStatementKind, PowerLossDuring, ::testing::Range<std::size_t>(0, 4),
                         [](const auto& info) { return "kind" + std::to_string(info.param); });

TEST(PowerLoss, AReaderThatMayNotWriteRefusesAHalfWrittenBankInsteadOfReadingIt)
{
    const Statement& statement = statements()[0];
    const std::string bytes = bankBytes(statement.bankSize);
    CrashFileSystem files;
    files.putFile(kBank, bytes);
    jet::TableWriter writer(kBank, {}, files);
    // The count comes from a separate run of the same statement on the same bytes, so it matches
    // this run's points.
    files.losePowerAt(changesOf(statement, bytes) - 2);  // bank written, journal still there
    EXPECT_THROW(statement.run(writer, files), PowerLoss);
    // The generator is a temporary that lives until the end of the statement, which is long enough
    // for afterPowerLoss.
    auto left = files.afterPowerLoss(*std::make_unique<std::mt19937>(5));
    ASSERT_TRUE(left->fileBytes(jet::journalPathFor(kBank)));
    // Being read-only, the bank cannot be rolled back by the reading open, which must refuse it
    // instead.
    left->makeReadOnly(kBank);
    try {
        rowsOf(*left);
        FAIL() << "a half-written bank was read";
    } catch (const jet::Error& e) {
        EXPECT_NE(std::string(e.what()).find("中途被打断"), std::string::npos) << e.what();
    }
}

}  // namespace
