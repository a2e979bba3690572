// The column rules of a real Access file (testV2000.mdb, Table1: A and B do not allow zero-length
// text, the number columns C, D, E, F and H default to 0): a statement that breaks one is refused with
// the file untouched, and a new row takes the defaults of the columns it is not given.
#include "interop/rule_writes.h"

namespace {

using namespace rule_writes;

const std::vector<std::string> kCompared = {"A", "B", "C", "D", "E", "F"};
const Rows kBefore = {"abcdefg|hijklmnop|2|222|333333333|444.555|", "a|b|0|0|0|0|"};

struct Case {
    const char* statement;
    const char* refusal;  // a part of the engine's message, or nullptr when the statement is accepted
    Rows after;
};

Case accepted(const char* statement, Rows after) { return Case{statement, nullptr, std::move(after)}; }
Case refused(const char* statement, const char* message) { return Case{statement, message, {}}; }

class ColumnRules : public testing::TestWithParam<Case> {};

TEST_P(ColumnRules, AreKeptAsAccessKeepsThem)
{
    TESSARIN_REQUIRE_FIXTURES();
    const Case& c = GetParam();
    ts::TempDir dir;
    const auto bank = ts::copyFixture("testV2000.mdb", dir.path());
    const std::string before = ts::fileBytes(bank);

    const std::string message = run(bank, c.statement);
    if (c.refusal) {
        EXPECT_NE(message.find(c.refusal), std::string::npos) << c.statement << "\n" << message;
        EXPECT_TRUE(ts::fileBytes(bank) == before) << "a refused statement changed the file: " << c.statement;
        return;
    }
    ASSERT_EQ(message, "") << c.statement;
    expectReadersSee(bank, "Table1", kCompared, c.after);
    expectConsistent(bank, {"Table1"});
}

INSTANTIATE_TEST_SUITE_P(
    TestV2000, ColumnRules,
    testing::Values(
        refused("UPDATE Table1 SET B = ''", "字段“Table1.B”不能是零长度字符串"),
        refused("UPDATE Table1 SET A = '' WHERE A = 'a'", "字段“Table1.A”不能是零长度字符串"),
        refused("INSERT INTO Table1 (A, B) VALUES ('q', '')", "字段“Table1.B”不能是零长度字符串"),
        // Columns left out take their defaults; a Null given stays Null.
        accepted("INSERT INTO Table1 (A) VALUES ('q')",
                 {"abcdefg|hijklmnop|2|222|333333333|444.555|", "a|b|0|0|0|0|", "q|null|0|0|0|0|"}),
        accepted("INSERT INTO Table1 (A, C, D) VALUES ('r', 7, Null)",
                 {"abcdefg|hijklmnop|2|222|333333333|444.555|", "a|b|0|0|0|0|", "r|null|7|null|0|0|"}),
        accepted("UPDATE Table1 SET B = Null WHERE A = 'a'", {"abcdefg|hijklmnop|2|222|333333333|444.555|", "a|null|0|0|0|0|"})));

// The defaults reach the Currency and Yes/No columns too, as the engine reads the row back.
TEST(ColumnRulesDefaults, FillEveryColumnWithADefault)
{
    TESSARIN_REQUIRE_FIXTURES();
    ts::TempDir dir;
    const auto bank = ts::copyFixture("testV2000.mdb", dir.path());
    ASSERT_EQ(run(bank, "INSERT INTO Table1 (A) VALUES ('q')"), "");
    ado::Command command;
    command.setConnection(ado::Connection::open(connectionString(bank)));
    command.setText("SELECT * FROM Table1 WHERE A = 'q'");
    const auto result = command.execute();
    ASSERT_EQ(result->recordCount(), 1u);
    EXPECT_EQ(result->value(0, 7), jet::Value(jet::Currency{0}));  // H
    EXPECT_EQ(result->value(0, 8), jet::Value(false));             // I
    EXPECT_TRUE(jet::isNull(result->value(0, 6)));                 // G has no default
}

}  // namespace
