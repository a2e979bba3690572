// Table and column properties as Access keeps them (the LvProp blob of MSysObjects), and the rules the
// writer takes from them: Required, AllowZeroLength, constant default values, validation rules.
#include "jet/write/column_rules.h"

#include <gtest/gtest.h>

#include "jet/database.h"
#include "jet/error.h"
#include "jet/table_properties.h"
#include "support/test_support.h"

namespace {

namespace ts = testing_support;

// Writes v as two little-endian bytes, low byte first, so 0x1234 gives 0x34 then 0x12.
std::string le16(std::uint16_t v) { return {char(v & 0xff), char(v >> 8)}; }
// Builds four little-endian bytes from the low half, then the high half, so 0x00010002 becomes 02
// 00 01 00.
std::string le32(std::uint32_t v) { return le16(std::uint16_t(v)) + le16(std::uint16_t(v >> 16)); }
// Widens each char to a two-byte UTF-16LE unit by adding a zero high byte, which is correct only
// for ASCII input; "B" becomes 'B','\0'.
std::string ucs2(const std::string& ascii)
{
    std::string out;
    for (char c : ascii)
        out += std::string{c, '\0'};
    return out;
}

// A Jet 4 property blob: "MR2\0", a chunk of names, then one chunk of values per object.
class Blob {
public:
    // One property of an object: its name, the column type tag written into the entry, and the raw
    // bytes the parser should decode by that type.
    struct Entry {
        std::string name;
        jet::ColumnType type;
        std::string value;  // stored bytes
    };
    // An empty name stands for the table itself, and any other name is a column; objects are
    // written in the order they are added.
    void object(const std::string& name, std::vector<Entry> entries) { objects_.push_back({name, std::move(entries)}); }

    std::vector<std::uint8_t> bytes() const
    {
        // Holds property names from all objects; an entry refers to a name by its position here,
        // so the name chunk can only be built after every value chunk.
        std::vector<std::string> names;
        // Returns the index of n, appending it if new, so a name used by two objects, such as
        // DefaultValue on B and on N, is stored once.
        auto numberOf = [&](const std::string& n) {
            for (std::size_t i = 0; i < names.size(); ++i)
                if (names[i] == n)
                    return i;
            names.push_back(n);
            return names.size() - 1;
        };
        std::string values;
        for (const auto& [object, entries] : objects_) {
            // Object header: a 32-bit length counting itself, the 16-bit name length and the name,
            // then the name in UTF-16LE; for "B" that is le32(8), le16(2), "B\0".
            std::string body = le32(6 + std::uint32_t(object.size() * 2)) + le16(std::uint16_t(object.size() * 2)) + ucs2(object);
            // Each entry length counts its own 8 header bytes (length, a zero byte, the type, name
            // index, value length) plus the value, so a one-byte Boolean gives 9.
            for (const Entry& e : entries)
                body += le16(std::uint16_t(8 + e.value.size())) + std::string{'\0', char(e.type)} +
                        le16(std::uint16_t(numberOf(e.name))) + le16(std::uint16_t(e.value.size())) + e.value;
            // The chunk length adds 6 for its own length and the 16-bit kind, which is 0 for the
            // table object and 1 for a column.
            values += le32(std::uint32_t(body.size() + 6)) + le16(object.empty() ? 0 : 1) + body;
        }
        std::string namesBody;
        for (const auto& n : names)
            namesBody += le16(std::uint16_t(n.size() * 2)) + ucs2(n);
        // The name chunk, of kind 0x80, follows the four-byte signature and comes before all value
        // chunks; its length likewise counts its 6 header bytes.
        const std::string all = std::string("MR2\0", 4) + le32(std::uint32_t(namesBody.size() + 6)) + le16(0x80) + namesBody + values;
        return {all.begin(), all.end()};
    }

private:
    std::vector<std::pair<std::string, std::vector<Entry>>> objects_;
};

// Column B (Text) is at index 0 and N (Long, number 1) at index 1; the row vectors in the tests
// follow this order.
jet::TableDef tableWithTextAndNumber()
{
    jet::TableDef t;
    t.name = "Questions";
    jet::ColumnDef text;
    text.name = "B";
    text.type = jet::ColumnType::Text;
    jet::ColumnDef number;
    number.name = "N";
    number.type = jet::ColumnType::Long;
    number.number = 1;
    t.columns = {text, number};
    return t;
}

TEST(TableProperties, AreReadFromABlobOfNamesAndValues)
{
    Blob blob;
    blob.object("", {{"ValidationRule", jet::ColumnType::Memo, ucs2("[N]>0")}});
    blob.object("B", {{"Required", jet::ColumnType::Boolean, "\1"},
                      {"AllowZeroLength", jet::ColumnType::Boolean, std::string(1, '\0')},
                      {"DefaultValue", jet::ColumnType::Memo, ucs2("\"x\"")}});
    blob.object("N", {{"DecimalPlaces", jet::ColumnType::Byte, "\xff"}, {"ColumnWidth", jet::ColumnType::Integer, le16(0xffff)}});
    const auto bytes = blob.bytes();
    // The second argument is the format version; 4 matches the Jet 4 layout that Blob writes.
    const jet::TableProperties p = jet::parseTableProperties(bytes, 4);

    // Property and column lookups ignore case, so "validationrule" and "b" still find what was
    // stored under other casing.
    ASSERT_NE(p.table.find("validationrule"), nullptr);
    EXPECT_EQ(*p.table.find("ValidationRule"), jet::Value(std::string("[N]>0")));
    ASSERT_NE(p.column("b"), nullptr);
    EXPECT_EQ(*p.column("B")->find("Required"), jet::Value(true));
    EXPECT_EQ(*p.column("B")->find("AllowZeroLength"), jet::Value(false));
    EXPECT_EQ(*p.column("B")->find("DefaultValue"), jet::Value(std::string("\"x\"")));
    // A Byte is read unsigned, so 0xff gives 255, while a 16-bit Integer is signed, so 0xffff
    // gives -1.
    EXPECT_EQ(*p.column("N")->find("DecimalPlaces"), jet::Value(std::int64_t(255)));
    EXPECT_EQ(*p.column("N")->find("ColumnWidth"), jet::Value(std::int64_t(-1)));
    // A property that was never stored gives nullptr rather than a default, and so does an unknown
    // column.
    EXPECT_EQ(p.column("N")->find("Required"), nullptr);
    EXPECT_EQ(p.column("Z"), nullptr);

    // A blob cut short, or of another kind, is damaged.
    EXPECT_THROW(jet::parseTableProperties(std::span(bytes).first(bytes.size() - 3), 4), jet::Error);
    EXPECT_THROW(jet::parseTableProperties(bytes, 3), jet::Error);
}

TEST(ColumnRules, RefuseNullInARequiredColumnAndEmptyTextWhereItIsNotAllowed)
{
    Blob blob;
    blob.object("B", {{"Required", jet::ColumnType::Boolean, "\1"},
                      {"AllowZeroLength", jet::ColumnType::Boolean, std::string(1, '\0')},
                      {"DefaultValue", jet::ColumnType::Text, ucs2("'x'")}});
    blob.object("N", {{"DefaultValue", jet::ColumnType::Text, ucs2("=Now()")}});
    const jet::TableDef table = tableWithTextAndNumber();
    // A default that is not a constant does not count as unsupported here; it fails only when
    // defaultFor is asked for that column.
    const jet::ColumnRules rules(table, jet::parseTableProperties(blob.bytes(), 4));
    EXPECT_EQ(rules.unsupported(), "");

    const std::vector<jet::Value> fine{std::string("text"), std::int64_t(1)};
    const std::vector<jet::Value> nullB{jet::Value{}, std::int64_t(1)};
    const std::vector<jet::Value> emptyB{std::string(), std::int64_t(1)};
    EXPECT_NO_THROW(rules.check(table, fine));
    try {
        rules.check(table, nullB);
        ADD_FAILURE() << "Null accepted in a required column";
    } catch (const jet::Error& e) {
        // The message names the field as table and column together, "Questions.B".
        EXPECT_NE(std::string(e.what()).find("字段“Questions.B”"), std::string::npos) << e.what();
    }
    EXPECT_THROW(rules.check(table, emptyB), jet::Error);
    // An update is judged by what it changes: a row kept with Null stays editable in other columns.
    const std::vector<jet::Value> nullBOtherN{jet::Value{}, std::int64_t(2)};
    // The third argument is the row before the update; B was already Null in nullB and stays so,
    // so Required does not fire even though N changes.
    EXPECT_NO_THROW(rules.check(table, nullBOtherN, &nullB));
    // Here B goes from "text" to Null, so the change itself breaks Required.
    EXPECT_THROW(rules.check(table, nullB, &fine), jet::Error);

    // The quotes of 'x' are stripped, leaving the text x.
    EXPECT_EQ(rules.defaultFor(table, 0), jet::Value(std::string("x")));
    EXPECT_THROW(rules.defaultFor(table, 1), jet::Error);  // =Now() is not a constant
}

TEST(ColumnRules, AValidationRuleOfAColumnOrTheTableIsNotSupported)
{
    const jet::TableDef table = tableWithTextAndNumber();
    Blob onColumn;
    onColumn.object("N", {{"ValidationRule", jet::ColumnType::Text, ucs2(">0")}});
    const jet::ColumnRules columnRule(table, jet::parseTableProperties(onColumn.bytes(), 4));
    // unsupported() gathers one message per rule, naming the table and column and quoting the rule
    // itself.
    EXPECT_NE(columnRule.unsupported().find("字段“Questions.N”有有效性规则“>0”"), std::string::npos) << columnRule.unsupported();

    Blob onTable;
    onTable.object("", {{"ValidationRule", jet::ColumnType::Memo, ucs2("[N]<>[B]")}});
    const jet::ColumnRules tableRule(table, jet::parseTableProperties(onTable.bytes(), 4));
    EXPECT_NE(tableRule.unsupported().find("表“Questions”有有效性规则"), std::string::npos) << tableRule.unsupported();

    Blob emptyRule;  // Access keeps an empty rule after one is removed
    emptyRule.object("N", {{"ValidationRule", jet::ColumnType::Text, ""}});
    EXPECT_EQ(jet::ColumnRules(table, jet::parseTableProperties(emptyRule.bytes(), 4)).unsupported(), "");
}

// value is what constantExpression must return; nullopt means the text is not accepted as a
// constant.
struct ConstantCase {
    const char* text;
    std::optional<jet::Value> value;
};

TEST(ConstantExpression, IsANumberATextYesNoNullOrADate)
{
    // A leading "=" and surrounding blanks are dropped, a doubled quote inside a string stands for
    // one, Yes gives -1 and false 0. Dates count in days, so the .5 in 45413.5 is 12:00 on the
    // same day as 45413. An impossible date such as February 30 is refused rather than rolled
    // over, and so are calls, operators and field references.
    const std::vector<ConstantCase> cases = {
        {"0", jet::Value(std::int64_t(0))},
        {"=5", jet::Value(std::int64_t(5))},
        {" -12 ", jet::Value(std::int64_t(-12))},
        {"1.5", jet::Value(1.5)},
        {"\"a\"\"b\"", jet::Value(std::string("a\"b"))},
        {"'第一题'", jet::Value(std::string("第一题"))},
        {"\"\"", jet::Value(std::string())},
        {"Yes", jet::Value(std::int64_t(-1))},
        {"false", jet::Value(std::int64_t(0))},
        {"Null", jet::Value()},
        {"#2024-05-01#", jet::Value(jet::DateTime{45413})},
        {"#5/1/2024 12:00:00#", jet::Value(jet::DateTime{45413.5})},
        {"Now()", std::nullopt},
        {"Date()", std::nullopt},
        {"1+1", std::nullopt},
        {"\"a\" & \"b\"", std::nullopt},
        {"[A]", std::nullopt},
        {"#2024-02-30#", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jet::constantExpression(c.text), c.value) << c.text;
}

TEST(ColumnRules, OfRealAccessFiles)
{
    TESSARIN_REQUIRE_FIXTURES();
    {
        const auto db = jet::Database::open(ts::fixturesDir() / "testV2000.mdb");
        const jet::TableDef& table = db->table("Table1");
        // read fetches the table's stored properties from the open database, unlike the
        // constructor, which takes properties already parsed.
        const jet::ColumnRules rules = jet::ColumnRules::read(*db, table);
        EXPECT_EQ(rules.unsupported(), "");
        const auto& c = rules.columns();
        // There is one rule per column of Table1, indexed like table.columns.
        ASSERT_EQ(c.size(), 9u);
        EXPECT_FALSE(c[0].allowZeroLength);  // A
        EXPECT_FALSE(c[1].allowZeroLength);  // B
        for (std::size_t i : {2, 3, 4, 5, 7})  // C, D, E, F, H
            EXPECT_EQ(rules.defaultFor(table, i), jet::Value(std::int64_t(0))) << table.columns[i].name;
        // Column G's default comes out as Null rather than 0.
        EXPECT_EQ(rules.defaultFor(table, 6), jet::Value());  // G
        for (const auto& rule : c)
            EXPECT_FALSE(rule.required);
    }
    {
        // Table1's properties there are long enough to live on a long-value page.
        const auto db = jet::Database::open(ts::fixturesDir() / "indexTestV2000.mdb");
        const jet::TableDef& table = db->table("Table1");
        // readTableProperties follows the properties onto that page; the lookup below also shows
        // that a lowercase column name resolves.
        const jet::TableProperties p = jet::readTableProperties(*db, table);
        ASSERT_NE(p.column("otherfk2"), nullptr);
        EXPECT_EQ(jet::ColumnRules(table, p).defaultFor(table, 2), jet::Value(std::int64_t(0)));
    }
}

}  // namespace
