// export --csv and sql --csv: the CSV that scripts written for mdb-export read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "output/csv_row_writer.h"
#include "support/test_support.h"
#include "tool_run.h"

using tool_test::runTool;
using tool_test::runToolWithInput;

namespace {

template <typename Write>
std::string captured(Write&& write)
{
    std::FILE* file = std::tmpfile();
    {
        // The 16-byte buffer forces many flushes while a single value is written. The inner scope
        // ends the buffer's life before the file is rewound and read.
        tool::OutputBuffer out(fileno(file), 16);
        write(out);
        out.flush();
    }
    std::rewind(file);
    std::string text;
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, n);
    std::fclose(file);
    return text;
}

// One value, the column type it is written as, and the exact CSV field expected.
struct CsvCase {
    jet::Value value;
    jet::ColumnType type;
    std::string csv;
};
class CsvValue : public testing::TestWithParam<CsvCase> {};

TEST_P(CsvValue, WrittenAsMdbExportWritesIt)
{
    EXPECT_EQ(captured([&](tool::OutputBuffer& out) { tool::CsvRowWriter::writeValue(out, GetParam().value, GetParam().type); }),
              GetParam().csv);
}

using jet::ColumnType;
// Text is always quoted with inner quotes doubled, and line breaks stay inside the quotes. A NaN
// Double is written as an empty field, like Null. Currency counts ten-thousandths, so 35000
// becomes 3.5. In the second date, 80732.765 seconds is 22·3600 + 25·60 + 32.765, giving
// 22:25:32.765. The two expected texts for the GUID case show its first three groups printed with
// their bytes reversed and the last two in stored order. Binary is written as Base64 in quotes.
INSTANTIATE_TEST_SUITE_P(
    Values, CsvValue,
    testing::Values(CsvCase{jet::Null{}, ColumnType::Memo, ""},
                    // an empty text keeps its quotes, so that it differs from Null
                    CsvCase{std::string(), ColumnType::Memo, "\"\""},
                    CsvCase{std::string("水的化学式"), ColumnType::Memo, "\"水的化学式\""},
                    CsvCase{std::string("say \"hi\", twice \"\""), ColumnType::Text, "\"say \"\"hi\"\", twice \"\"\"\"\""},
                    CsvCase{std::string("A. H2O\r\nB. CO2\n"), ColumnType::Memo, "\"A. H2O\r\nB. CO2\n\""},
                    CsvCase{true, ColumnType::Boolean, "1"}, CsvCase{false, ColumnType::Boolean, "0"},
                    CsvCase{std::int64_t{-2147483648LL}, ColumnType::Long, "-2147483648"},
                    CsvCase{1.1, ColumnType::Single, "1.1"}, CsvCase{444.555, ColumnType::Double, "444.555"},
                    CsvCase{std::nan(""), ColumnType::Double, ""},
                    CsvCase{jet::Currency{35000}, ColumnType::Currency, "3.5"},
                    CsvCase{jet::DateTime{27293}, ColumnType::DateTime, "\"1974-09-21T00:00:00\""},
                    CsvCase{jet::DateTime{46367 + 80732.765 / 86400}, ColumnType::DateTime, "\"2026-12-11T22:25:32.765\""},
                    CsvCase{jet::Guid{{0x78, 0x56, 0x34, 0x12, 0x34, 0x12, 0x78, 0x56, 1, 2, 3, 4, 5, 6, 7, 8}}, ColumnType::Guid,
                            "\"{12345678-1234-5678-0102-030405060708}\""},
                    CsvCase{jet::Bytes{std::string("\x00\xFF", 2)}, ColumnType::Binary, "\"AP8=\""}));

TEST(CsvHeader, NamesBareUnlessTheyWouldBreakTheRow)
{
    // Only names holding a comma or a quote are quoted, so "题目" stays bare even though it is not
    // ASCII.
    tool::CsvRowWriter writer({{"ID", ColumnType::Long}, {"题目", ColumnType::Memo}, {"a,b", ColumnType::Text},
                               {"say \"x\"", ColumnType::Text}});
    EXPECT_EQ(captured([&](tool::OutputBuffer& out) { writer.writeHeader(out); }), "ID,题目,\"a,b\",\"say \"\"x\"\"\"\n");
}

class CsvExport : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(runTool({"new", bank.string()}).exitCode, 0);
        auto imported = runToolWithInput({"import", bank.string(), "-"},
                                         "第一题\\n第二行\n含\"引号\",逗号\n  前后有空格  \n\\\\反斜杠\n");
        ASSERT_EQ(imported.exitCode, 0) << imported.err;
        ASSERT_EQ(runTool({"sql", bank.string(), "insert into tiku (题目) values (null)"}).exitCode, 0);
    }
    testing_support::TempDir dir;
    std::filesystem::path bank = dir / "bank.mdb";
};

TEST_F(CsvExport, SameBytesAsMdbExport)
{
    auto ours = runTool({"export", "--csv", bank.string(), "tiku"});
    ASSERT_EQ(ours.exitCode, 0) << ours.err;
    // Row 5 is "5," with an empty field, since its question is Null. Row 4 shows the doubled
    // backslash decoded to one.
    EXPECT_EQ(ours.out, "ID,题目\n1,\"第一题\r\n第二行\"\n2,\"含\"\"引号\"\",逗号\"\n3,\"  前后有空格  \"\n4,\"\\反斜杠\"\n5,\n");
    // The --csv option gives the same output whether it comes before or after the positional
    // arguments.
    EXPECT_EQ(runTool({"export", bank.string(), "tiku", "--csv"}).out, ours.out) << "the option may follow";
    if (!testing_support::haveCommand("mdb-export"))
        GTEST_SKIP() << "mdb-export (mdbtools) is not installed";
    // The comparison is byte for byte against mdb-export on the same bank.
    EXPECT_EQ(testing_support::runCommand("mdb-export " + testing_support::shellQuote(bank.string()) + " tiku").out, ours.out);
}

TEST_F(CsvExport, PythonsCsvReaderGetsTheTextsBack)
{
    if (!testing_support::haveCommand("python3"))
        GTEST_SKIP() << "python3 is not installed";
    auto csvFile = dir / "tiku.csv";
    tool_test::writeFile(csvFile, runTool({"export", "--csv", bank.string(), "tiku"}).out);
    // newline="" lets the csv module keep the CR LF inside the first quoted field, and
    // ensure_ascii=False keeps the Chinese text unescaped in the JSON.
    auto parsed = testing_support::runCommand(
        "python3 -c 'import csv,json,sys; print(json.dumps(list(csv.reader(open(sys.argv[1], newline=\"\"))), "
        "ensure_ascii=False))' " + testing_support::shellQuote(csvFile.string()));
    EXPECT_EQ(parsed.out, "[[\"ID\", \"题目\"], [\"1\", \"第一题\\r\\n第二行\"], [\"2\", \"含\\\"引号\\\",逗号\"], "
                          "[\"3\", \"  前后有空格  \"], [\"4\", \"\\\\反斜杠\"], [\"5\", \"\"]]\n");
}

TEST_F(CsvExport, SqlResultAsCsv)
{
    // The alias q becomes the header name, and the filter keeps only IDs 1 and 2.
    auto result = runTool({"sql", "--csv", bank.string(), "select ID, 题目 as q from tiku where ID <= 2"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "ID,q\n1,\"第一题\r\n第二行\"\n2,\"含\"\"引号\"\",逗号\"\n");
}

TEST(CsvExportFixture, HeaderAndTextsAsMdbExport)
{
    TESSARIN_REQUIRE_FIXTURES();
    if (!testing_support::haveCommand("mdb-export"))
        GTEST_SKIP() << "mdb-export (mdbtools) is not installed";
    auto file = testing_support::fixturesDir() / "testV2000.mdb";
    auto ours = tool_test::lines(runTool({"export", "--csv", file.string(), "Table1"}).out);
    auto theirs = tool_test::lines(
        testing_support::runCommand("mdb-export " + testing_support::shellQuote(file.string()) + " Table1").out);
    ASSERT_EQ(ours.size(), theirs.size());
    EXPECT_EQ(ours[0], theirs[0]);
    // the text columns A and B lead each row and are written alike
    for (std::size_t i = 1; i < ours.size(); ++i) {
        // find("\",") locates the end of the first quoted field. Skipping two characters passes
        // its quote and comma, and the next comma ends the second field, so the cut keeps exactly
        // columns A and B.
        auto textColumns = [](const std::string& row) { return row.substr(0, row.find(',', row.find("\",") + 2)); };
        EXPECT_EQ(textColumns(ours[i]), textColumns(theirs[i])) << i;
    }
}

}  // namespace
