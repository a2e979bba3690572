// Enforced relationships of a real Access file (indexTestV2000.mdb: Table1.otherfk1 points at Table2.id,
// cascading deletes; Table1.otherfk2 at Table3.id, cascading updates): a statement is refused where
// Access refuses it, with the file untouched, and where the relationship cascades, the rows pointing at
// a deleted or re-keyed row are deleted or changed in the same change.
#include <fstream>

#include "interop/rule_writes.h"

namespace {

using namespace rule_writes;

const std::vector<std::string> kTable1 = {"id", "otherfk1", "otherfk2", "data"};
const std::vector<std::string> kKeyed = {"id", "data"};

// The rows as Access made them.
const Rows kTable1Before = {"0|0|10|baz0|", "1|1|11|baz11|", "2|1|11|baz11-2|", "3|2|13|baz13|"};
const Rows kTable2Before = {"0|foo0|", "1|foo1|", "2|foo2|"};
const Rows kTable3Before = {"10|bar10|", "11|bar11|", "12|bar12|", "13|bar13|"};

struct Case {
    const char* statement;
    const char* refusal;  // a part of the engine's message, or nullptr when the statement is accepted
    Rows table1, table2, table3;  // afterwards
};

Case accepted(const char* statement, Rows table1, Rows table2, Rows table3)
{
    return Case{statement, nullptr, std::move(table1), std::move(table2), std::move(table3)};
}
Case refused(const char* statement, const char* message) { return Case{statement, message, {}, {}, {}}; }

class Relationships : public testing::TestWithParam<Case> {};

TEST_P(Relationships, AreKeptAsAccessKeepsThem)
{
    TESSARIN_REQUIRE_FIXTURES();
    const Case& c = GetParam();
    ts::TempDir dir;
    const auto bank = ts::copyFixture("indexTestV2000.mdb", dir.path());
    const std::string before = ts::fileBytes(bank);

    const std::string message = run(bank, c.statement);
    if (c.refusal) {
        EXPECT_NE(message.find(c.refusal), std::string::npos) << c.statement << "\n" << message;
        EXPECT_TRUE(ts::fileBytes(bank) == before) << "a refused statement changed the file: " << c.statement;
        return;
    }
    ASSERT_EQ(message, "") << c.statement;
    expectReadersSee(bank, "Table1", kTable1, c.table1);
    expectReadersSee(bank, "Table2", kKeyed, c.table2);
    expectReadersSee(bank, "Table3", kKeyed, c.table3);
    expectConsistent(bank, {"Table1", "Table2", "Table3"});
}

INSTANTIATE_TEST_SUITE_P(
    IndexTestV2000, Relationships,
    testing::Values(
        // Deleting a Table2 row deletes the Table1 rows pointing at it.
        accepted("DELETE FROM Table2 WHERE id = 1", {"0|0|10|baz0|", "3|2|13|baz13|"}, {"0|foo0|", "2|foo2|"},
                 kTable3Before),
        // A new key of Table3 is carried into the Table1 rows pointing at the old one.
        accepted("UPDATE Table3 SET id = 77 WHERE id = 11",
                 {"0|0|10|baz0|", "1|1|77|baz11|", "2|1|77|baz11-2|", "3|2|13|baz13|"}, kTable2Before,
                 {"10|bar10|", "77|bar11|", "12|bar12|", "13|bar13|"}),
        // A row nobody points at changes freely; a row may point at an existing one, or at nothing with Null.
        accepted("DELETE FROM Table3 WHERE id = 12", kTable1Before, kTable2Before,
                 {"10|bar10|", "11|bar11|", "13|bar13|"}),
        accepted("INSERT INTO Table1 (id, otherfk1, otherfk2, data, otherfk3) VALUES (4, 2, 12, 'new', 0)",
                 {"0|0|10|baz0|", "1|1|11|baz11|", "2|1|11|baz11-2|", "3|2|13|baz13|", "4|2|12|new|"}, kTable2Before,
                 kTable3Before),
        accepted("INSERT INTO Table1 (id, otherfk1, otherfk2, data) VALUES (5, Null, Null, 'none')",
                 {"0|0|10|baz0|", "1|1|11|baz11|", "2|1|11|baz11-2|", "3|2|13|baz13|", "5|null|null|none|"}, kTable2Before,
                 kTable3Before),
        // A column left out takes its default, 0 here, which points at no row of Table3.
        refused("INSERT INTO Table1 (id, otherfk1, data) VALUES (5, Null, 'none')", "表“Table3”中需要有一个相关记录"),
        accepted("UPDATE Table1 SET otherfk2 = 12 WHERE id = 0",
                 {"0|0|12|baz0|", "1|1|11|baz11|", "2|1|11|baz11-2|", "3|2|13|baz13|"}, kTable2Before, kTable3Before),
        // Refused: a key pointing at nothing, and a change of a row others point at where nothing cascades.
        refused("INSERT INTO Table1 (id, otherfk1, otherfk2, data, otherfk3) VALUES (4, 999, 10, 'x', 0)", "表“Table2”中需要有一个相关记录"),
        refused("UPDATE Table1 SET otherfk1 = 5 WHERE id = 0", "表“Table2”中需要有一个相关记录"),
        refused("UPDATE Table1 SET otherfk2 = 99", "表“Table3”中需要有一个相关记录"),
        refused("DELETE FROM Table3 WHERE id = 11", "表“Table1”中包含相关记录"),
        refused("UPDATE Table2 SET id = 7 WHERE id = 2", "表“Table1”中包含相关记录")));

// A connection that keeps Table1's rows from an earlier statement sees the rows a cascade deleted gone.
TEST(CascadedRows, AreGoneFromTheConnectionsKeptRows)
{
    TESSARIN_REQUIRE_FIXTURES();
    ts::TempDir dir;
    const auto bank = ts::copyFixture("indexTestV2000.mdb", dir.path());
    ado::Command command;
    command.setConnection(ado::Connection::open(connectionString(bank)));
    command.setText("SELECT id FROM Table1");
    EXPECT_EQ(command.execute()->recordCount(), 4u);
    command.setText("DELETE FROM Table2 WHERE id = 1");
    EXPECT_EQ(command.executeChange(), 1u);
    command.setText("SELECT id FROM Table1");
    const auto after = command.execute();
    ASSERT_EQ(after->recordCount(), 2u);
    EXPECT_EQ(after->value(0, 0), jet::Value(std::int64_t(0)));
    EXPECT_EQ(after->value(1, 0), jet::Value(std::int64_t(3)));
}

// A relationship the engine cannot follow (here: MSysRelationships names a column without an index)
// makes both its tables read-only, and so every table whose changes would cascade into them, each with
// a message saying why; the file stays as it was.
TEST(UnfollowableRelationship, MakesTheTablesInvolvedReadOnly)
{
    TESSARIN_REQUIRE_FIXTURES();
    ts::TempDir dir;
    const auto bank = ts::copyFixture("indexTestV2000.mdb", dir.path());
    {
        // Page 37 holds the rows of MSysRelationships: Table2Table1 comes to name Table1.otherfk3.
        std::string bytes = ts::fileBytes(bank);
        const std::u16string from = u"otherfk1", to = u"otherfk3";
        const std::string fromBytes(reinterpret_cast<const char*>(from.data()), from.size() * 2);
        const std::string toBytes(reinterpret_cast<const char*>(to.data()), to.size() * 2);
        const std::size_t at = bytes.find(fromBytes, 37 * 4096);
        ASSERT_LT(at, 38u * 4096) << "the relationship's row is not where this copy of the file keeps it";
        bytes.replace(at, toBytes.size(), toBytes);
        std::ofstream(bank, std::ios::binary | std::ios::trunc) << bytes;
    }
    const std::string before = ts::fileBytes(bank);
    const std::string why = "关系“Table2Table1”在表“Table1”的列“otherfk3”上没有可用的索引";
    for (const char* statement : {"UPDATE Table1 SET data = 'x' WHERE id = 0", "DELETE FROM Table2 WHERE id = 1",
                                  "UPDATE Table3 SET data = 'x' WHERE id = 12"}) {
        const std::string message = run(bank, statement);
        EXPECT_NE(message.find(why), std::string::npos) << statement << "\n" << message;
    }
    EXPECT_NE(run(bank, "UPDATE Table3 SET data = 'x' WHERE id = 12").find("级联到表“Table1”"), std::string::npos);
    EXPECT_TRUE(ts::fileBytes(bank) == before);

    ado::Command command;
    command.setConnection(ado::Connection::open(connectionString(bank)));
    command.setText("SELECT * FROM Table1");
    EXPECT_FALSE(command.execute()->canUpdate());
}

}  // namespace
