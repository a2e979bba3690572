// UPDATE and DELETE whose WHERE fixes the primary key find their rows by a seek down the index, without
// reading the table, and change exactly the rows the whole-table evaluation would.
#include <gtest/gtest.h>

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/engine_error.h"
#include "bank_files.h"
#include "jet/database.h"
#include "jet/write/bank_check.h"
#include "support/test_support.h"

namespace {

using engine_test::jetConnection;

struct Case {
    const char* statement;
    std::vector<std::optional<jet::Value>> parameters;
    std::size_t changed;       // rows the statement changes
    bool seeks;                // whether it is answered without reading the table
    std::vector<std::int64_t> idsLeft;  // DELETE: the IDs left; UPDATE: the IDs whose question is "改"
};

class KeyedChange : public testing::TestWithParam<Case> {};

std::vector<std::int64_t> idsOf(const std::filesystem::path& bank, bool changedOnly)
{
    std::vector<std::int64_t> ids;
    auto db = jet::Database::open(bank);
    auto reader = db->read("tiku");
    std::vector<jet::Value> row;
    while (reader.next(row))
        if (!changedOnly || row[1] == jet::Value(std::string("改")))
            ids.push_back(std::get<std::int64_t>(row[0]));
    return ids;
}

TEST_P(KeyedChange, ChangesTheRowsTheConditionSelects)
{
    const Case& c = GetParam();
    testing_support::TempDir dir;
    const auto bank = dir / "data.mdb";
    engine_test::Questions questions;
    for (int i = 1; i <= 600; ++i)  // enough rows for an index of several pages
        questions.push_back("第 " + std::to_string(i) + " 题");
    engine_test::writeBank(bank, questions);

    ado::Command command;
    command.setConnection(ado::Connection::open(jetConnection(bank.string())));
    command.setText(c.statement);
    for (const auto& value : c.parameters)
        command.parameters().push_back({"", value});
    EXPECT_EQ(command.executeChange(), c.changed);
    EXPECT_EQ(command.connection()->tableReadCount(), c.seeks ? 0u : 1u) << "whether the table was read";
    const bool isUpdate = std::string_view(c.statement).starts_with("UPDATE");
    EXPECT_EQ(idsOf(bank, isUpdate), c.idsLeft);
    EXPECT_EQ(jet::checkTable(bank, "tiku"), std::vector<std::string>{});
}

std::vector<std::int64_t> allBut(std::vector<std::int64_t> gone)
{
    std::vector<std::int64_t> ids;
    for (std::int64_t i = 1; i <= 600; ++i)
        if (std::find(gone.begin(), gone.end(), i) == gone.end())
            ids.push_back(i);
    return ids;
}

INSTANTIATE_TEST_SUITE_P(
    Statements, KeyedChange,
    testing::Values(
        Case{"DELETE FROM tiku WHERE ID = 5", {}, 1, true, allBut({5})},
        Case{"DELETE FROM tiku WHERE 417 = tiku.ID", {}, 1, true, allBut({417})},
        Case{"DELETE FROM tiku WHERE ID = ?", {jet::Value(std::int64_t(600))}, 1, true, allBut({600})},
        Case{"DELETE FROM tiku WHERE ID = -(-3) AND 题目 = '第 3 题'", {}, 1, true, allBut({3})},
        Case{"DELETE FROM tiku WHERE ID = 3 AND 题目 = '第 4 题'", {}, 0, true, allBut({})},
        Case{"DELETE FROM tiku WHERE ID = 3 AND ID = 4", {}, 0, true, allBut({})},
        Case{"DELETE FROM tiku WHERE ID = 9999", {}, 0, true, allBut({})},
        Case{"DELETE FROM tiku WHERE ID = 7.0", {}, 1, true, allBut({7})},
        // Not a whole number, not an equality alone, not the key: the whole table is read.
        Case{"DELETE FROM tiku WHERE ID = 7.5", {}, 0, false, allBut({})},
        Case{"DELETE FROM tiku WHERE ID = Null", {}, 0, false, allBut({})},
        Case{"DELETE FROM tiku WHERE ID = 5 OR ID = 6", {}, 2, false, allBut({5, 6})},
        Case{"DELETE FROM tiku WHERE ID + 0 = 5", {}, 1, false, allBut({5})},
        Case{"UPDATE tiku SET 题目 = '改' WHERE ID = 1", {}, 1, true, {1}},
        Case{"UPDATE tiku SET 题目 = '改', ID = 1000 WHERE ID = 2", {}, 1, true, {1000}},
        Case{"UPDATE tiku SET 题目 = '改' WHERE 题目 = '第 9 题'", {}, 1, false, {9}}));

}  // namespace
