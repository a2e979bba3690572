// Aggregate functions, GROUP BY and HAVING: the values and the result columns' names and types.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ado/engine_error.h"
#include "ado/sql/executor.h"
#include "ado/sql/parser.h"
#include "ado/sql/search_shape.h"
#include "sql_test_table.h"

namespace {

using ado::sql::execute;
using ado::sql::parseSelect;
using jet::ColumnType;
using jet::Value;

// people: name (Text), age (Long), city (Text), fee (Currency), score (Double)
std::shared_ptr<sql_test::MemoryTable> people() {
    // Builds one row in the column order given below; an absent age or city becomes a default
    // Value, which the aggregates treat as Null (Count(age) counts 5 of the 6 rows because Dora's
    // age is missing).
    auto row = [](std::string name, std::optional<std::int64_t> age, std::optional<std::string> city, std::int64_t fee,
                  double score) {
        // The fee is passed as whole Currency units, so 12500 shows as 12500c and the six fees sum
        // to 122505c.
        return std::vector<Value>{name, age ? Value(*age) : Value(), city ? Value(*city) : Value(), jet::Currency{fee}, score};
    };
    return std::make_shared<sql_test::MemoryTable>(
        "people",
        std::vector<ado::sql::ColumnInfo>{{"name", ColumnType::Text}, {"age", ColumnType::Long}, {"city", ColumnType::Text},
                                          {"fee", ColumnType::Currency}, {"score", ColumnType::Double}},
        std::vector<std::vector<Value>>{
            row("ann", 30, "Paris", 12500, 1.5),
            row("Bob", 25, "paris", 10000, 2.0),
            row("carl", 30, "Rome", 5, 0.25),
            row("Dora", std::nullopt, "rome", 0, 4.0),
            row("eve", 41, std::nullopt, 99999, -1.0),
            row("Ann", 19, "Oslo", 1, 0.5),
        });
}

// Renders a Value so that its type shows: texts are quoted, Currency gets a trailing c, Null is
// the word Null, and doubles use the stream's default six significant digits, so 7.25 / 6 prints
// as 1.20833.
std::string text(const Value& v) {
    std::ostringstream out;
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, jet::Null>) out << "Null";
            else if constexpr (std::is_same_v<T, std::string>) out << '\'' << x << '\'';
            else if constexpr (std::is_same_v<T, jet::Currency>) out << x.units << "c";
            else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t> || std::is_same_v<T, double>) out << x;
            else out << "?";
        },
        v);
    return out.str();
}

// The result as "name=value, ..." lines, one a row.
std::string shown(const ado::sql::Result& result) {
    std::string lines;
    // A result with no rows gives an empty string, which is what the HAVING-without-GROUP-BY case
    // expects.
    for (std::size_t r = 0; r < result.rowCount(); ++r) {
        for (std::size_t c = 0; c < result.columns.size(); ++c)
            lines += (c ? ", " : "") + result.columns[c].name + "=" + text(result.value(r, c));
        lines += "\n";
    }
    return lines;
}

struct AggregateCase {
    std::string statement;
    std::string result;
};
class Aggregates : public ::testing::TestWithParam<AggregateCase> {};

// The text after << names the statement when a case fails, since all cases share one test name.
TEST_P(Aggregates, GiveJetsValues) {
    sql_test::MemoryCatalog catalog;
    catalog.add(people());
    // The catalog starts fresh for each case, so no case sees another's state.
    EXPECT_EQ(shown(execute(parseSelect(GetParam().statement), catalog, {})), GetParam().result) << GetParam().statement;
}

INSTANTIATE_TEST_SUITE_P(
    People, Aggregates,
    ::testing::Values(
        AggregateCase{"select Count(*) from people", "Expr1000=6\n"},
        AggregateCase{"SELECT COUNT(*) AS n FROM people WHERE age > 26", "n=3\n"},
        // Count(x) leaves Nulls out; Min, Max, Sum and Avg of the rest
        AggregateCase{"select count(age), count(city), min(age), max(age), sum(age), avg(age) from people",
                      "Expr1000=5, Expr1001=5, Expr1002=19, Expr1003=41, Expr1004=145, Expr1005=29\n"},
        // no rows: one row all the same, Count 0 and the others Null
        AggregateCase{"select count(*), count(age), min(age), sum(age), avg(age) from people where 1 = 0",
                      "Expr1000=0, Expr1001=0, Expr1002=Null, Expr1003=Null, Expr1004=Null\n"},
        // text: letter case ignored as in comparisons
        AggregateCase{"select min(name) as first, max(name) as last from people", "first='ann', last='eve'\n"},
        // Currency sums in its own units; Double as double
        AggregateCase{"select sum(fee), sum(score), avg(score) from people", "Expr1000=122505c, Expr1001=7.25, Expr1002=1.20833\n"},
        AggregateCase{"select sum(age * 2) + 1 as x, count(*) * 10 as y from people", "x=291, y=60\n"},
        // groups come in key order, Null first; texts that differ in letter case only are one group
        AggregateCase{"select city, count(*) as n from people group by city",
                      "city=Null, n=1\ncity='Oslo', n=1\ncity='Paris', n=2\ncity='Rome', n=2\n"},
        AggregateCase{"select age, count(*) from people group by age having count(*) > 1", "age=30, Expr1000=2\n"},
        AggregateCase{"select city, max(age) as oldest from people group by city having max(age) >= 30 order by max(age) desc",
                      "city=Null, oldest=41\ncity='Paris', oldest=30\ncity='Rome', oldest=30\n"},
        AggregateCase{"select city, count(*) as n from people group by city order by n desc, city desc",
                      "city='Rome', n=2\ncity='Paris', n=2\ncity='Oslo', n=1\ncity=Null, n=1\n"},
        // an expression as the key, and the same expression among the columns; a group shows the key
        // as its first row holds it
        AggregateCase{"select Len(name), count(*) from people group by Len(name)", "Expr1000=3, Expr1001=4\nExpr1000=4, Expr1001=2\n"},
        AggregateCase{"select age mod 2 as odd, sum(age) from people where age is not null group by age mod 2",
                      "odd=0, Expr1000=60\nodd=1, Expr1000=85\n"},
        AggregateCase{"select city, age, count(*) from people group by city, age having city like 'r*'",
                      "city='rome', age=Null, Expr1000=1\ncity='Rome', age=30, Expr1000=1\n"},
        AggregateCase{"select p.city from people as p group by p.city having p.city = 'PARIS'", "city='Paris'\n"},
        AggregateCase{"select top 1 city, count(*) as n from people group by city order by count(*) desc",
                      "city='Paris', n=2\ncity='Rome', n=2\n"},
        AggregateCase{"select distinct count(*) as n from people group by city", "n=1\nn=2\n"},
        // HAVING without GROUP BY: the one group of all rows
        AggregateCase{"select count(*) from people having count(*) > 10", ""}));

TEST(AggregateColumns, Types) {
    sql_test::MemoryCatalog catalog;
    catalog.add(people());
    // Each result column keeps its type even with grouping: Count gives Long, Min and Max keep the
    // argument's type, Sum keeps Currency, and Avg and a Double sum give Double.
    const auto result = execute(
        parseSelect("select count(*), min(name), max(age), sum(fee), avg(age), sum(score), city from people group by city"),
        catalog, {});
    const std::vector<ColumnType> types = {ColumnType::Long,     ColumnType::Text,   ColumnType::Long, ColumnType::Currency,
                                           ColumnType::Double,   ColumnType::Double, ColumnType::Text};
    ASSERT_EQ(result.columns.size(), types.size());
    for (std::size_t c = 0; c < types.size(); ++c)
        EXPECT_EQ(result.columns[c].type, types[c]) << c;
}

// INT64_MAX + 2 does not fit in 64 bits, so the sum has to carry on as a double.
TEST(AggregateColumns, LargeIntegerSumsGoOnInDouble) {
    sql_test::MemoryCatalog catalog;
    catalog.add(std::make_shared<sql_test::MemoryTable>(
        "big", std::vector<ado::sql::ColumnInfo>{{"n", ColumnType::Long}},
        std::vector<std::vector<Value>>{{Value(std::int64_t{INT64_MAX})}, {Value(std::int64_t{2})}}));
    const auto result = execute(parseSelect("select sum(n) from big"), catalog, {});
    // INT64_MAX converted to double rounds to 2^63, and adding 2.0 leaves that value unchanged, so
    // the expectation is that double value, not an exact integer.
    EXPECT_EQ(result.value(0, 0), Value(static_cast<double>(INT64_MAX) + 2.0));
}

struct RefusedCase {
    std::string statement;
    std::string message;
};
class AggregatesRefused : public ::testing::TestWithParam<RefusedCase> {};

// Each message only has to appear inside what() as a substring, so cases may quote just the start
// of a longer message.
TEST_P(AggregatesRefused, WithAMessageAtThePlace) {
    sql_test::MemoryCatalog catalog;
    catalog.add(people());
    try {
        execute(parseSelect(GetParam().statement), catalog, {});
        // FAIL() is reached only if execute returns normally; any error other than EngineError
        // propagates out and fails the test.
        FAIL() << "accepted: " << GetParam().statement;
    } catch (const ado::EngineError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    People, AggregatesRefused,
    ::testing::Values(
        RefusedCase{"select name, count(*) from people", "查询中的列“name”既不在 GROUP BY 中，也不在聚合函数中，位于第 8 个字符"},
        RefusedCase{"select city, age from people group by city", "列“age”既不在 GROUP BY 中"},
        RefusedCase{"select city from people group by city order by age", "列“age”既不在 GROUP BY 中"},
        RefusedCase{"select name from people where count(*) > 1", "此处不能使用聚合函数 count"},
        RefusedCase{"select count(*) from people group by count(*)", "GROUP BY 中不能有聚合函数"},
        RefusedCase{"select max(count(*)) from people", "聚合函数中不能再有聚合函数"},
        RefusedCase{"select * from people group by city", "分组查询中不能使用 *"},
        RefusedCase{"select sum(name) from people", "类型不匹配"},
        RefusedCase{"select count(age, city) from people", "函数 count 的参数个数不对"},
        RefusedCase{"select count() from people", "函数 count 的参数个数不对"},
        RefusedCase{"select max(*) from people", "应为表达式"},
        RefusedCase{"select count(*) from people group by nosuch", "没有列“nosuch”"}));

TEST(AggregateStatements, GroupAndHavingAreKeywords) {
    // parsed as clauses, not names; a column called Group needs brackets, as in Jet
    const auto s = parseSelect("select [group] from t group by [group] having Count(*) > 1");
    EXPECT_EQ(s.groupBy.size(), 1u);
    EXPECT_TRUE(s.having);
    // Without brackets, group is taken as the keyword where a column is expected, so the parse
    // throws.
    EXPECT_THROW(parseSelect("select group from t"), ado::EngineError);
}

}  // namespace
