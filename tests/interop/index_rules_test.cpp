// Statements on copies of real Access files whose indexes declare rules (primary keys shared with a
// relationship's index, unique indexes, indexes that ignore Nulls, text keys): what Access refuses is
// refused with the file byte-identical; what it accepts is written so that the check passes every table
// and both independent readers (mdb-json, mdb-reader) read the rows Access would hold.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/engine_error.h"
#include "interop/json_rows.h"
#include "jet/database.h"
#include "jet/write/bank_check.h"
#include "support/test_support.h"

namespace {

namespace ts = testing_support;
using Rows = std::multiset<std::string>;  // one line per row: the compared cells joined by '|'

Rows fromJson(const std::string& out, const std::vector<std::string>& columns)
{
    Rows rows;
    for (const auto& r : interop::parseJsonLines(out)) {
        std::string line;
        for (const auto& c : columns)
            line += (r.count(c) && r.at(c).kind != interop::JsonValue::Kind::Null ? r.at(c).text : std::string("-")) + "|";
        rows.insert(line);
    }
    return rows;
}

void expectReadersSee(const std::filesystem::path& bank, const std::string& table, const std::vector<std::string>& columns,
                      const Rows& expected)
{
    if (ts::haveCommand("mdb-json")) {
        const auto json = ts::runCommand("mdb-json " + ts::shellQuote(bank.string()) + " " + ts::shellQuote(table));
        EXPECT_EQ(json.exitCode, 0);
        EXPECT_EQ(fromJson(json.out, columns), expected) << "mdb-json";
    }
    if (ts::haveMdbReader()) {
        const auto script = ts::sourceDir() / "tests/interop/read_with_mdb_reader.mjs";
        const auto out = ts::runCommand("node " + ts::shellQuote(script.string()) + " " + ts::shellQuote(bank.string()) +
                                        " " + ts::shellQuote(table));
        EXPECT_EQ(out.exitCode, 0);
        EXPECT_EQ(fromJson(out.out, columns), expected) << "mdb-reader";
    }
}

void expectEveryTableChecks(const std::filesystem::path& bank)
{
    const auto db = jet::Database::open(bank);
    for (const auto& table : db->tableNames())
        EXPECT_EQ(jet::checkTable(bank, table), std::vector<std::string>{}) << table;
}

struct Case {
    const char* name;
    const char* fixture;
    std::vector<std::string> statements;  // run one after another; only the last may be refused
    const char* refusal;                  // nullptr: accepted; else a part of the message
    const char* table = nullptr;          // the table read back when accepted
    std::vector<std::string> columns = {};
    Rows rows = {};
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class IndexRules : public ::testing::TestWithParam<Case> {};

TEST_P(IndexRules, AsAccessDoes)
{
    TESSARIN_REQUIRE_FIXTURES();
    const Case& c = GetParam();
    ts::TempDir dir;
    const auto bank = ts::copyFixture(c.fixture, dir.path());
    ado::Command command;
    command.setConnection(ado::Connection::open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + bank.string()));
    for (std::size_t i = 0; i + 1 < c.statements.size(); ++i) {
        command.setText(c.statements[i]);
        command.executeChange();
    }
    const std::string before = ts::fileBytes(bank);
    command.setText(c.statements.back());
    if (c.refusal) {
        try {
            command.executeChange();
            ADD_FAILURE() << "accepted: " << c.statements.back();
        } catch (const ado::EngineError& e) {
            EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
        }
        EXPECT_EQ(ts::fileBytes(bank), before) << "a refused statement changed the file";
        expectEveryTableChecks(bank);
        return;
    }
    EXPECT_GT(command.executeChange(), 0u);
    expectEveryTableChecks(bank);
    expectReadersSee(bank, c.table, c.columns, c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, IndexRules,
    ::testing::Values(
        // The primary key of Table2 shares its physical index with a relationship's index.
        Case{"DuplicatePrimaryKey", "indexTestV2000.mdb", {"INSERT INTO Table2 (id, data) VALUES (0, 'dup')"}, "PrimaryKey"},
        Case{"NullPrimaryKey", "indexTestV2000.mdb", {"UPDATE Table2 SET id = Null WHERE id = 2"}, "PrimaryKey"},
        // (Rows Table1 points at cannot change their key at all: the relationship does not cascade.)
        Case{"TwoRowsGivenOneKey", "indexTestV2000.mdb",
             {"INSERT INTO Table2 (id, data) VALUES (10, 'x')", "INSERT INTO Table2 (id, data) VALUES (11, 'y')",
              "UPDATE Table2 SET data='changed', id=12 WHERE id>=10"},
             "PrimaryKey"},
        // (Every row of Table2 is pointed at through a relationship that does not cascade updates, so a new
        // id there is refused for that first; Table3's cascade to Table1, and its second row meets the key.)
        Case{"TwoCascadingRowsGivenOneKey", "indexTestV2000.mdb", {"UPDATE Table3 SET data='changed', id=5 WHERE id<=11"}, "PrimaryKey"},
        Case{"NewPrimaryKey", "indexTestV2000.mdb", {"INSERT INTO Table2 (id, data) VALUES (4, 'id4')"}, nullptr,
             "Table2", {"id", "data"}, Rows{"0|foo0|", "1|foo1|", "2|foo2|", "4|id4|"}},
        // DataIndex of TableUnique1_temp is unique; several Nulls may share it.
        Case{"DuplicateInAUniqueIndex", "testIndexPropertiesV2000.mdb",
             {"INSERT INTO TableUnique1_temp (row, data) VALUES ('row10', 'stuff')"}, "DataIndex"},
        Case{"NullsShareAUniqueIndex", "testIndexPropertiesV2000.mdb",
             {"INSERT INTO TableUnique1_temp (row, data) VALUES ('row10', Null)"}, nullptr, "TableUnique1_temp",
             {"row", "data"},
             Rows{"row0|stuff|", "row1|-|", "row2|more|", "row3|-|", "row4|some|", "row5|-|", "row6|lots of stuff|",
                  "row7|another row|", "row8|-|", "row9|still more rows|", "row10|-|"}},
        // DataIndex of TableIgnoreNulls1 is not unique and leaves out rows whose data is Null.
        Case{"AValueTwiceInAPlainIndex", "testIndexPropertiesV2000.mdb",
             {"INSERT INTO TableIgnoreNulls1 (row, data) VALUES ('row10', 'stuff')"}, nullptr, "TableIgnoreNulls1",
             {"row", "data"},
             Rows{"row0|stuff|", "row1|-|", "row2|more|", "row3|-|", "row4|some|", "row5|-|", "row6|lots of stuff|",
                  "row7|another row|", "row8|-|", "row9|still more rows|", "row10|stuff|"}},
        Case{"NullsComeAndGoFromAnIndexIgnoringThem", "testIndexPropertiesV2000.mdb",
             {"INSERT INTO TableIgnoreNulls1 (row, data) VALUES ('row10', Null)",
              "UPDATE TableIgnoreNulls1 SET data = Null WHERE row = 'row0'",
              "UPDATE TableIgnoreNulls1 SET data = 'now' WHERE row = 'row1'", "DELETE FROM TableIgnoreNulls1 WHERE row = 'row3'"},
             nullptr, "TableIgnoreNulls1", {"row", "data"},
             Rows{"row0|-|", "row1|now|", "row2|more|", "row4|some|", "row5|-|", "row6|lots of stuff|", "row7|another row|",
                  "row8|-|", "row9|still more rows|", "row10|-|"}},
        // Two key columns: a row is left out only when both are Null.
        Case{"AnIndexIgnoringNullsOfTwoColumns", "testIndexPropertiesV2000.mdb",
             {"INSERT INTO TableIgnoreNulls2 (row, data1, data2) VALUES ('row20', Null, Null)",
              "INSERT INTO TableIgnoreNulls2 (row, data1, data2) VALUES ('row21', Null, 7)",
              "UPDATE TableIgnoreNulls2 SET data1 = Null, data2 = Null WHERE row = 'row0'"},
             nullptr, "TableIgnoreNulls2", {"row", "data1", "data2"},
             Rows{"row0|-|-|", "row1|-|49|", "row2|more|-|", "row3|-|-45|", "row4|some|0|", "row5|-|-|",
                  "row6|lots of stuff|9087|", "row7|another row|-3462|", "row8|-|0|", "row9|still more rows|-12|",
                  "row10|-|-5453|", "row20|-|-|", "row21|-|7|"}},
        // Text keys leave out trailing blanks: 'abc ' is the primary key 'abc' again; leading blanks count.
        Case{"ATrailingBlankMakesNoNewKey", "testV2000.mdb",
             {"INSERT INTO Table1 (A, B) VALUES ('abc', 'x')", "INSERT INTO Table1 (A, B) VALUES ('abc ', 'y')"},
             "PrimaryKey"},
        Case{"ALeadingBlankDoes", "testV2000.mdb",
             {"INSERT INTO Table1 (A, B) VALUES ('abc', 'x')", "INSERT INTO Table1 (A, B) VALUES ('  abc', 'y')"}, nullptr,
             "Table1", {"A", "B"}, Rows{"abcdefg|hijklmnop|", "a|b|", "abc|x|", "  abc|y|"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
