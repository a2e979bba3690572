// compact: a bank that repeated changes left with unused room is rewritten to the size of a fresh one,
// every question kept with its ID, the numbering going on where it was, and readable by other readers.
#include <gtest/gtest.h>

#include <filesystem>

#include "jet/create/bank_builder.h"
#include "jet/database.h"
#include "jet/write/table_writer.h"
#include "support/test_support.h"
#include "tool_run.h"

namespace {

using tool_test::runTool;
namespace ts = testing_support;
using Rows = std::vector<std::pair<jet::RowId, std::vector<jet::Value>>>;

// Each call opens the bank anew, so it sees every batch the writer has applied so far. next()
// fills the row and the row's location on disk, and returns false once the table is exhausted.
Rows rowsOf(const std::filesystem::path& bank)
{
    Rows rows;
    auto db = jet::Database::open(bank);
    auto reader = db->read("tiku");
    std::vector<jet::Value> row;
    jet::RowId where;
    while (reader.next(row, &where))
        rows.emplace_back(where, row);
    return rows;
}

// The rows by ID, as any reader should see them whatever their order on disk.
std::map<std::int64_t, jet::Value> byId(const Rows& rows)
{
    std::map<std::int64_t, jet::Value> result;
    for (const auto& [where, values] : rows)
        result[std::get<std::int64_t>(values[0])] = values[1];
    return result;
}

std::string text(std::size_t row, int round)
{
    std::string t = "第 " + std::to_string(row) + " 题，第 " + std::to_string(round) + " 次修改";
    // The parity of row plus round decides between a short text and one padded past 2500 bytes, so
    // each round flips half the rows between the two sizes. For example, row 3 is long in round 1
    // (3+1=4) and short in round 2 (3+2=5), which makes repeated updates keep changing each row's
    // size.
    if ((row + std::size_t(round)) % 2 == 0)
        while (t.size() < 2500)
            t += "，题目很长的部分";
    return t;
}

TEST(Compact, ABankGrownByRepeatedUpdatesShrinksToAFreshBanksSizeKeepingEveryQuestion)
{
    ts::TempDir dir;
    const auto bank = dir / "data.mdb";
    // 600 questions rewritten over 40 rounds give the bank many cycles of freed and reused room
    // before compact runs.
    constexpr std::size_t kQuestions = 600;
    constexpr int kRounds = 40;
    {
        std::vector<std::optional<std::string>> questions;
        for (std::size_t i = 0; i < kQuestions; ++i)
            questions.push_back(text(i, 0));
        jet::writeBank(bank, questions);
    }
    jet::TableWriter writer(bank);
    for (int round = 1; round <= kRounds; ++round) {
        std::vector<jet::RowChange> batch;
        std::size_t i = 0;
        // The rows are read afresh every round because updates can move a row, and each change
        // must carry the row's current location and its old values. The index i follows read order
        // rather than ID, which is harmless because the expected contents are taken from the bank
        // afterwards.
        for (auto& [where, values] : rowsOf(bank)) {
            auto changed = values;
            changed[1] = text(i++, round);
            batch.push_back({jet::RowChange::Kind::Update, where, values, changed});
        }
        writer.apply("tiku", batch);
    }
    // Some questions deleted, the last one among them, so that compact must keep the numbering's place.
    {
        std::vector<jet::RowChange> batch;
        for (auto& [where, values] : rowsOf(bank))
            if (std::get<std::int64_t>(values[0]) % 50 == 0)
                batch.push_back({jet::RowChange::Kind::Remove, where, values, {}});
        writer.apply("tiku", batch);
    }
    // A fresh bank holding exactly the surviving questions, built in ID order, sets the size that
    // compaction is measured against.
    const auto expected = byId(rowsOf(bank));
    const auto fresh = dir / "fresh.mdb";
    {
        auto builder = jet::BankBuilder::create(fresh);
        for (const auto& [id, value] : expected)
            builder.append(std::get<std::string>(value));
        builder.finish();
    }
    const double freshSize = double(std::filesystem::file_size(fresh));
    const double grown = double(std::filesystem::file_size(bank));
    // The grown bank must stay within three times the fresh size. The ratio is reported either
    // way.
    EXPECT_LE(grown, 3 * freshSize) << "repeated updates took the bank to " << grown / freshSize << " times a fresh one";

    const auto result = runTool({"compact", bank.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("bytes after"), std::string::npos) << result.out;
    const double compacted = double(std::filesystem::file_size(bank));
    // After compaction the bank may be at most a quarter larger than the fresh one.
    EXPECT_LE(compacted, 1.25 * freshSize) << "compacted to " << compacted / freshSize << " times a fresh bank";
    RecordProperty("grown_over_fresh", std::to_string(grown / freshSize));
    RecordProperty("compacted_over_fresh", std::to_string(compacted / freshSize));

    EXPECT_EQ(byId(rowsOf(bank)), expected);
    EXPECT_EQ(runTool({"check", bank.string()}).exitCode, 0);
    // The ID slot starts empty, and insert writes the assigned number back into it.
    std::vector<jet::Value> next{jet::Value{}, std::string("新题")};
    writer.insert("tiku", next);
    // IDs ran from 1 to 600, and 600 was deleted as a multiple of 50. The next ID must therefore
    // be 601, not 600 again, which shows compact carried the counter over rather than deriving it
    // from the highest ID left.
    EXPECT_EQ(std::get<std::int64_t>(next[0]), std::int64_t(kQuestions) + 1) << "the numbering goes on where it was";

    if (ts::haveCommand("mdb-export")) {
        const auto exported = ts::runCommand("mdb-export " + ts::shellQuote(bank.string()) + " tiku | wc -l");
        // wc -l counts the header line, one line per kept row, and the row inserted after
        // compaction.
        EXPECT_EQ(std::stoul(exported.out), expected.size() + 2) << "mdb-export: header, rows and the new one";
    }
    if (ts::haveMdbReader()) {
        const auto script = ts::sourceDir() / "tests/interop/read_with_mdb_reader.mjs";
        const auto read = ts::runCommand("node " + ts::shellQuote(script.string()) + " " + ts::shellQuote(bank.string()) +
                                         " tiku | wc -l");
        // One line per row, the inserted one included.
        EXPECT_EQ(std::stoul(read.out), expected.size() + 1) << "mdb-reader";
    }
}

// testV2000.mdb holds content beyond what the builder writes. Compact must refuse with exit code
// 1, name the tiku table in its message, and leave every byte of the copy unchanged.
TEST(Compact, AFileThatHoldsMoreThanTheBuilderWritesIsLeftAsItWas)
{
    TESSARIN_REQUIRE_FIXTURES();
    ts::TempDir dir;
    const auto copy = ts::copyFixture("testV2000.mdb", dir.path());
    const std::string before = ts::fileBytes(copy);
    const auto result = runTool({"compact", copy.string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("tiku"), std::string::npos) << result.err;
    EXPECT_EQ(ts::fileBytes(copy), before);
}

}  // namespace
