// The index keys the writer makes are the bytes Access itself stores: recomputed from the rows of the
// real Access files and compared entry by entry, and a table of cases at the edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "jet/error.h"
#include "jet/index_reader.h"
#include "jet/write/index_key.h"
#include "support/test_support.h"

namespace {

using namespace testing_support;
using Bytes = std::vector<std::uint8_t>;

// Index entries hold their key as a std::string of raw bytes; converting it to Bytes lets both
// sides go through hex().
Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Keys are compared as hex text so that a failing expectation prints both byte sequences readably.
std::string hex(const Bytes& b)
{
    std::string out;
    // Each byte needs two hex digits, a blank and the terminating NUL, which is four characters.
    char buf[4];
    for (auto x : b) {
        std::snprintf(buf, sizeof buf, "%02x ", x);
        out += buf;
    }
    return out;
}

struct Tally {
    // Counts prove that each file's expected kinds of key were actually compared, not merely that
    // nothing failed.
    std::map<jet::ColumnType, std::size_t> keysByType;  // entries compared, by the type of their first column
};

class FixtureKeys : public ::testing::TestWithParam<const char*> {};

TEST_P(FixtureKeys, EveryEntryAccessStoredIsTheKeyOfItsRow)
{
    TESSARIN_REQUIRE_FIXTURES();
    auto db = jet::Database::open(fixturesDir() / GetParam());
    Tally tally;
    for (const auto& name : db->tableNames()) {
        const jet::TableDef& table = db->table(name);
        for (const auto& index : table.indexes) {
            SCOPED_TRACE(name + "." + index.name);
            // An index the writer cannot maintain is skipped, but each of its columns must be a
            // GUID, so any other type becoming unmaintainable fails here.
            if (!jet::write::canMaintainIndex(table, index)) {
                // Only GUID keys remain beyond the writer in these files.
                for (const auto& ic : index.columns)
                    for (const auto& c : table.columns) {
                        if (c.number == ic.columnNumber) {
                            EXPECT_EQ(c.type, jet::ColumnType::Guid) << c.name;
                        }
                    }
                continue;
            }
            std::vector<jet::Value> row;
            // Each stored entry names its row; that row is read back and its key recomputed, so
            // every key Access wrote is checked against the writer's bytes.
            for (const auto& entry : jet::readIndexEntries(*db, index)) {
                ASSERT_TRUE(db->readRow(table, entry.row, row));
                const auto key = jet::write::indexKey(table, index, row);
                ASSERT_TRUE(key.has_value()) << "no key for the row at " << entry.row.page << ":" << entry.row.row;
                EXPECT_EQ(hex(*key), hex(bytesOf(entry.key))) << "row at " << entry.row.page << ":" << entry.row.row;
                // Only the type of the index's first column is tallied, so a compound index counts
                // once, under its leading column.
                for (const auto& c : table.columns)
                    if (c.number == index.columns.front().columnNumber)
                        ++tally.keysByType[c.type];
            }
        }
    }
    const std::string file = GetParam();
    if (file == "testV2000.mdb") {
        EXPECT_EQ(tally.keysByType[jet::ColumnType::Text], 4u);
    } else if (file == "fixedTextTestV2000.mdb") {
        EXPECT_EQ(tally.keysByType[jet::ColumnType::Text], 8u);  // a fixed-length one among them
        EXPECT_EQ(tally.keysByType[jet::ColumnType::DateTime], 2u);
    } else if (file == "testUnicodeCompV2003.mdb") {
        // Latin-1 with accents, control characters, '-' and the apostrophe; Cyrillic, Greek, and Japanese
        // (漢字仮名交じり文: ideographs and kana).
        EXPECT_EQ(tally.keysByType[jet::ColumnType::Text], 8u);
    } else {
        // The remaining files must have compared at least one entry keyed by a Long column.
        EXPECT_GT(tally.keysByType[jet::ColumnType::Long], 0u);
    }
}

// The Jet 4 files with indexes. Row 1 of testUnicodeCompV2003 holds U+0001..U+00FF; its other rows hold
// Greek, Cyrillic and Japanese; the other files check the weights anew.
INSTANTIATE_TEST_SUITE_P(Jet4Files, FixtureKeys,
                         ::testing::Values("indexTestV2000.mdb", "compIndexTestV2000.mdb", "testV2000.mdb",
                                           "testUnicodeCompV2003.mdb", "fixedTextTestV2000.mdb"),
                         [](const auto& info) {
                             // Strips the extension so the parameter name has only characters
                             // gtest accepts.
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

// A table with one column of each keyed kind, and single-column indexes over it.
jet::TableDef handTable()
{
    jet::TableDef t;
    t.name = "hand";
    auto add = [&](const char* name, jet::ColumnType type, std::uint16_t sortOrder = 0) {
        jet::ColumnDef c;
        c.name = name;
        c.type = type;
        // Each column's number equals its position, so rowWith() can place a value by column
        // number.
        c.number = std::uint16_t(t.columns.size());
        c.sortOrder = sortOrder;
        // Text columns get an explicit size of 510; every other type takes its fixed size from
        // fixedSizeOf.
        c.size = type == jet::ColumnType::Text ? 510 : jet::fixedSizeOf(type);
        t.columns.push_back(c);
    };
    add("long", jet::ColumnType::Long);
    add("yes", jet::ColumnType::Boolean);
    add("date", jet::ColumnType::DateTime);
    add("text", jet::ColumnType::Text, 0x409);
    add("byte", jet::ColumnType::Byte);
    add("int", jet::ColumnType::Integer);
    add("money", jet::ColumnType::Currency);
    add("double", jet::ColumnType::Double);
    add("single", jet::ColumnType::Single);
    add("memo", jet::ColumnType::Memo, 0x409);
    add("guid", jet::ColumnType::Guid);
    add("stroke", jet::ColumnType::Text, 0x804);  // Chinese (PRC) order: not General
    return t;
}

// Each pair gives a column number and whether that column is ascending; an empty list yields an
// index with no columns.
jet::IndexDef indexOn(std::initializer_list<std::pair<std::uint16_t, bool>> columns)
{
    jet::IndexDef ix;
    ix.name = "ix";
    for (auto [number, ascending] : columns)
        ix.columns.push_back({number, ascending});
    return ix;
}

std::vector<jet::Value> rowWith(std::uint16_t column, jet::Value v)
{
    // Every other column holds a default-constructed Value, the same that allNull below is built
    // from, so only the named column has a value.
    std::vector<jet::Value> row(handTable().columns.size());
    row[column] = std::move(v);
    return row;
}

struct Case {
    const char* what;
    std::uint16_t column;
    bool ascending;
    jet::Value value;
    // An empty key marks a value that must get no key: indexKey returns nothing and
    // requireIndexKey throws.
    Bytes key;  // empty: no key
};

TEST(IndexKey, HandCases)
{
    using jet::DateTime;
    const auto t = handTable();
    const Case cases[] = {
        {"Null long", 0, true, jet::Null{}, {0x00}},
        {"Null long, descending", 0, false, jet::Null{}, {0xff}},
        {"long 1", 0, true, std::int64_t(1), {0x7f, 0x80, 0x00, 0x00, 0x01}},
        {"long -1", 0, true, std::int64_t(-1), {0x7f, 0x7f, 0xff, 0xff, 0xff}},
        {"long 1, descending", 0, false, std::int64_t(1), {0x80, 0x7f, 0xff, 0xff, 0xfe}},
        {"Yes", 1, true, true, {0x7f, 0x00}},
        {"No", 1, true, false, {0x7f, 0xff}},
        {"Yes, descending", 1, false, true, {0x80, 0xff}},
        {"No, descending", 1, false, false, {0x80, 0x00}},
        {"Yes/No Null is stored as No", 1, true, jet::Null{}, {0x7f, 0xff}},
        {"a date as Access stored it", 2, true, DateTime{40108.164733796293}, {0x7f, 0xc0, 0xe3, 0x95, 0x85, 0x45, 0x7f, 0xcf, 0x74}},
        {"day zero", 2, true, DateTime{0}, {0x7f, 0x80, 0, 0, 0, 0, 0, 0, 0}},
        {"a date before 1899-12-30", 2, true, DateTime{-1.5}, {0x7f, 0x40, 0x07, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
        {"a negative date, descending", 2, false, DateTime{-1.5}, {0x80, 0xbf, 0xf8, 0, 0, 0, 0, 0, 0}},
        {"a positive date, descending", 2, false, DateTime{1.0}, {0x80, 0x40, 0x0f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
        {"Null date", 2, true, jet::Null{}, {0x00}},
        {"lower-case text", 3, true, std::string("ab"), {0x7f, 0x4a, 0x4c, 0x01, 0x00}},
        {"upper-case text keys as lower-case", 3, true, std::string("AB"), {0x7f, 0x4a, 0x4c, 0x01, 0x00}},
        {"mixed case with a blank", 3, true, std::string("Core User"),
         {0x7f, 0x4d, 0x64, 0x69, 0x51, 0x07, 0x6f, 0x6b, 0x51, 0x69, 0x01, 0x00}},
        {"empty text", 3, true, std::string(), {0x7f, 0x01, 0x00}},
        {"Null text", 3, true, jet::Null{}, {0x00}},
        {"Null text, descending", 3, false, jet::Null{}, {0xff}},
        {"text, descending", 3, false, std::string("ab"), {0x80, 0xb5, 0xb3, 0xfe, 0xff, 0x00}},
        {"digits", 3, true, std::string("0129"), {0x7f, 0x36, 0x38, 0x3a, 0x48, 0x01, 0x00}},
        {"an accent only on the first letter", 3, true, std::string("\xc3\xa9t\xc3\xa9"), {0x7f, 0x51, 0x6d, 0x51, 0x01, 0x0e, 0x02, 0x0e, 0x00}},
        {"a hyphen goes to the last section", 3, true, std::string("-1"),
         {0x7f, 0x38, 0x01, 0x01, 0x01, 0x01, 0x80, 0x07, 0x06, 0x82, 0x00}},
        {"an apostrophe after two letters", 3, true, std::string("a'b"),
         {0x7f, 0x4a, 0x4c, 0x01, 0x01, 0x01, 0x01, 0x80, 0x0b, 0x06, 0x80, 0x00}},
        {"a CJK character", 3, true, std::string("漢"), {0x7f, 0xc0, 0xb6, 0x01, 0x00}},
        {"题目", 3, true, std::string("题目"), {0x7f, 0xea, 0x99, 0xc8, 0x9a, 0x01, 0x00}},
        {"full-width letters key as the plain ones", 3, true, std::string("Ａｂ，"), {0x7f, 0x4a, 0x4c, 0x1a, 0x01, 0x00}},
        {"Cyrillic", 3, true, std::string("\xd0\x9c"), {0x7f, 0x79, 0x43, 0x01, 0x00}},
        {"a kana's voicing mark is an extra code", 3, true, std::string("じ"),
         {0x7f, 0x7f, 0x13, 0x01, 0x03, 0x01, 0x01, 0xff, 0x02, 0x80, 0xff, 0x80, 0x00}},
        {"a small kana's flag, packed after the extra codes", 3, true, std::string("ぁじ"),
         {0x7f, 0x7f, 0x02, 0x7f, 0x13, 0x01, 0x02, 0x03, 0x01, 0x01, 0x90, 0xff, 0x02, 0x80, 0xff, 0x80, 0x00}},
        {"trailing blanks are left out", 3, true, std::string("ab  "), {0x7f, 0x4a, 0x4c, 0x01, 0x00}},
        {"leading blanks are not", 3, true, std::string(" a"), {0x7f, 0x07, 0x4a, 0x01, 0x00}},
        {"a text of blanks keys as the empty text", 3, true, std::string("   "), {0x7f, 0x01, 0x00}},
        {"text that is not UTF-8", 3, true, std::string("\xff"), {}},
        {"a NUL character leaves no trace", 3, true, std::string(1, '\0'), {0x7f, 0x01, 0x00}},
        {"byte 200 is unsigned", 4, true, std::int64_t(200), {0x7f, 0xc8}},
        {"integer -2", 5, true, std::int64_t(-2), {0x7f, 0x7f, 0xfe}},
        {"currency 1.0000", 6, true, jet::Currency{10000}, {0x7f, 0x80, 0, 0, 0, 0, 0, 0x27, 0x10}},
        {"double -0.5", 7, true, -0.5, {0x7f, 0x40, 0x1f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
        {"single 1.5", 8, true, 1.5, {0x7f, 0xbf, 0xc0, 0x00, 0x00}},
        {"single -1.5", 8, true, -1.5, {0x7f, 0x40, 0x3f, 0xff, 0xff}},
        {"memo", 9, true, std::string("b"), {0x7f, 0x4c, 0x01, 0x00}},
        {"a text where a number is wanted", 0, true, std::string("1"), {}},
        {"a number where text is wanted", 3, true, std::int64_t(1), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto ix = indexOn({{c.column, c.ascending}});
        // Every column used in these cases must be one the writer can key, so a case fails here
        // rather than being skipped.
        ASSERT_TRUE(jet::write::canMaintainIndex(t, ix));
        const auto key = jet::write::indexKey(t, ix, rowWith(c.column, c.value));
        if (c.key.empty()) {
            // hex(*key) is only evaluated when the expectation fails, which prints the key that
            // should not have been made.
            EXPECT_FALSE(key.has_value()) << hex(*key);
            // requireIndexKey turns the missing key into a jet::Error, which the writer needs to
            // refuse a row it cannot index.
            EXPECT_THROW(jet::write::requireIndexKey(t, ix, rowWith(c.column, c.value)), jet::Error);
        } else {
            ASSERT_TRUE(key.has_value());
            EXPECT_EQ(hex(*key), hex(c.key));
        }
    }
}

TEST(IndexKey, TheBytesSortAsAccessSortsTheValues)
{
    const auto t = handTable();
    // Each list is in Access's order, so every adjacent pair is checked in both directions.
    struct Order {
        std::uint16_t column;
        std::vector<jet::Value> ascending;  // in Access's order
    };
    const Order orders[] = {
        {2, {jet::Null{}, jet::DateTime{-1e6}, jet::DateTime{-2.5}, jet::DateTime{-0.25}, jet::DateTime{0}, jet::DateTime{0.5}, jet::DateTime{45000.75}}},
        {7, {jet::Null{}, -1e300, -3.0, -1e-300, 0.0, 1e-300, 2.0, 1e300}},
        {6, {jet::Null{}, jet::Currency{-20000}, jet::Currency{-1}, jet::Currency{0}, jet::Currency{99999}}},
        {1, {true, false}},
        {3, {jet::Null{}, std::string(), std::string(" !"), std::string("!"), std::string("0"), std::string("9"),
             std::string("a"), std::string("\xc3\xa1"), std::string("A b"), std::string("ab"), std::string("b"),
             std::string("z"), std::string("zz"), std::string("Ω"), std::string("Я"), std::string("一"), std::string("题")}},
    };
    for (const auto& o : orders) {
        for (bool ascending : {true, false}) {
            const auto ix = indexOn({{o.column, ascending}});
            for (std::size_t i = 1; i < o.ascending.size(); ++i) {
                // Dereferencing without a check requires every value in these lists, Null
                // included, to have a key.
                const auto lower = *jet::write::indexKey(t, ix, rowWith(o.column, o.ascending[i - 1]));
                const auto higher = *jet::write::indexKey(t, ix, rowWith(o.column, o.ascending[i]));
                // Keys compare as byte vectors lexicographically; ascending must put the earlier
                // value strictly lower, and descending must not.
                EXPECT_EQ(lower < higher, ascending) << "column " << o.column << ", value " << i;
            }
        }
    }
}

TEST(IndexKey, SeveralColumnsFollowEachOtherEachInItsOwnDirection)
{
    const auto t = handTable();
    // Column 0 ascending followed by column 3 descending; the expected key is the two columns'
    // keys concatenated in index order.
    const auto ix = indexOn({{0, true}, {3, false}});
    auto row = rowWith(0, std::int64_t(2));
    row[3] = std::string("a");
    const auto key = jet::write::indexKey(t, ix, row);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(hex(*key), hex({0x7f, 0x80, 0x00, 0x00, 0x02, 0x80, 0xb5, 0xfe, 0xff, 0x00}));
    row[11] = std::string("漢");  // one column without a key (an unknown sort order): no key at all
    EXPECT_FALSE(jet::write::indexKey(t, indexOn({{0, true}, {11, true}}), row).has_value());
}

// Access leaves a row whose key columns are all Null out of an index that ignores Nulls
// (testIndexPropertiesV2000.mdb): a row with a value in any key column has its entry, and an index that
// keeps Nulls keeps every row.
TEST(IndexKey, AnIndexIgnoringNullsLeavesOutARowWhoseKeyColumnsAreAllNull)
{
    const auto t = handTable();
    // Both key columns start Null in allNull; ignoreNulls is what decides whether such a row is
    // left out.
    auto ignoring = indexOn({{0, true}, {2, true}});
    ignoring.ignoreNulls = true;
    const std::vector<jet::Value> allNull(t.columns.size());
    EXPECT_TRUE(jet::write::leftOutOfIndex(t, ignoring, allNull));
    // A value in either key column is enough to keep the row in the index.
    EXPECT_FALSE(jet::write::leftOutOfIndex(t, ignoring, rowWith(0, std::int64_t(7))));
    EXPECT_FALSE(jet::write::leftOutOfIndex(t, ignoring, rowWith(2, std::int64_t(7))));
    // Without ignoreNulls the all-Null row is kept, and 687 shows that it still has a key to be
    // stored under.
    EXPECT_FALSE(jet::write::leftOutOfIndex(t, indexOn({{0, true}, {2, true}}), allNull));
    EXPECT_TRUE(jet::write::indexKey(t, indexOn({{0, true}, {2, true}}), allNull).has_value());
}

TEST(IndexKey, OnlyTheFirst255CharactersOfAMemoAreKeyed)
{
    const auto t = handTable();
    const auto ix = indexOn({{9, true}});
    const std::string first(255, 'x');
    const auto key = jet::write::indexKey(t, ix, rowWith(9, first));
    ASSERT_TRUE(key.has_value());
    // Anything past the first 255 characters, ASCII or a 3-byte UTF-8 character, leaves the key
    // unchanged.
    EXPECT_EQ(jet::write::indexKey(t, ix, rowWith(9, first + "yyy")), key);
    EXPECT_EQ(jet::write::indexKey(t, ix, rowWith(9, first + "\xe6\xbc\xa2")), key);  // beyond the keyed part
    // 255 UTF-16 code units: a character beyond the Basic Multilingual Plane counts two.
    const std::string wide = std::string(253, 'x') + "\xf0\x9f\x98\x80";  // U+1F600
    EXPECT_EQ(jet::write::indexKey(t, ix, rowWith(9, wide + "y")), jet::write::indexKey(t, ix, rowWith(9, wide)));
    // Blanks that end the keyed part are left out too.
    const std::string blank = std::string(254, 'x') + " ";
    // 254 'x' plus a blank fills the 255 units; the blank is trailing within the keyed part, so
    // the key equals that of 254 'x' alone.
    EXPECT_EQ(jet::write::indexKey(t, ix, rowWith(9, blank + "y")), jet::write::indexKey(t, ix, rowWith(9, std::string(254, 'x'))));
}

// A fixed-length text is stored padded with blanks, which its key leaves out.
TEST(IndexKey, AFixedLengthTextIsKeyedWithoutItsPadding)
{
    auto t = handTable();
    // Making column 3 fixed with size 4 lets the test show that blank padding, as in "A ", keys
    // the same as the bare text.
    t.columns[3].fixed = true;
    t.columns[3].size = 4;  // two characters
    const auto ix = indexOn({{3, true}});
    EXPECT_EQ(hex(*jet::write::indexKey(t, ix, rowWith(3, std::string("Ab")))), hex({0x7f, 0x4a, 0x4c, 0x01, 0x00}));
    EXPECT_EQ(hex(*jet::write::indexKey(t, ix, rowWith(3, std::string("A")))), hex({0x7f, 0x4a, 0x01, 0x00}));
    EXPECT_EQ(jet::write::indexKey(t, ix, rowWith(3, std::string("A "))), jet::write::indexKey(t, ix, rowWith(3, std::string("A"))));
}

TEST(IndexKey, IndexesTheWriterCannotKeep)
{
    const auto t = handTable();
    // A GUID column, a GUID among other columns, a column number the table lacks and an index
    // without columns are all refused.
    EXPECT_FALSE(jet::write::canMaintainIndex(t, indexOn({{10, true}})));            // GUID
    EXPECT_FALSE(jet::write::canMaintainIndex(t, indexOn({{0, true}, {10, true}})));  // one such column is enough
    EXPECT_FALSE(jet::write::canMaintainIndex(t, indexOn({{99, true}})));            // no such column
    EXPECT_FALSE(jet::write::canMaintainIndex(t, indexOn({})));
    // Even a Null in a GUID column gets no key, unlike the other kinds, where Null has a key.
    EXPECT_FALSE(jet::write::indexKey(t, indexOn({{10, true}}), rowWith(10, jet::Null{})).has_value());
}

// Text in a sort order whose keys are not known (Chinese PRC, the 2010 version of General): the index is
// kept without keys (its entries are found by their row), only Null has a key, and a new text is
// refused with a message that names the index and the order.
TEST(IndexKey, TextInAnUnknownSortOrderHasNoKey)
{
    auto t = handTable();
    // A copy of column 3 with sortVersion 1 is appended as column 12, so its number still matches
    // its position.
    auto general2010 = t.columns[3];
    general2010.name = "general2010";
    general2010.number = std::uint16_t(t.columns.size());
    general2010.sortVersion = 1;
    t.columns.push_back(general2010);
    // Column 11 has a different sort order and general2010 a different sort version; both must
    // behave the same way.
    for (const std::uint16_t column : {std::uint16_t(11), general2010.number}) {
        SCOPED_TRACE(t.columns[column].name);
        auto ix = indexOn({{column, true}});
        ix.name = "题目索引";
        EXPECT_TRUE(jet::write::canMaintainIndex(t, ix));
        std::vector<jet::Value> row(t.columns.size());
        // The all-Null row still gets a one-byte key, so an index on such a column stays
        // maintainable for Null.
        EXPECT_EQ(hex(*jet::write::indexKey(t, ix, row)), hex({0x00}));
        row[column] = std::string("abc");
        EXPECT_FALSE(jet::write::indexKey(t, ix, row).has_value());
        try {
            jet::write::requireIndexKey(t, ix, row);
            ADD_FAILURE() << "no error";
        } catch (const jet::Error& e) {
            // The error must name the index ("题目索引") and contain the phrase "排序次序", so a user can
            // tell which index and which order refused the row.
            EXPECT_NE(std::string(e.what()).find("题目索引"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("排序次序"), std::string::npos) << e.what();
        }
    }
}

TEST(IndexKey, SameIndexedValuesLooksOnlyAtTheIndexColumns)
{
    const auto t = handTable();
    const auto ix = indexOn({{3, true}});
    auto a = rowWith(3, std::string("漢"));
    auto b = a;
    // Changing column 0, which the index does not cover, leaves the indexed values the same.
    b[0] = std::int64_t(7);
    EXPECT_TRUE(jet::write::sameIndexedValues(t, ix, a, b));
    // Replacing the text in column 3 with a different character makes the indexed values differ.
    b[3] = std::string("\xe5\xad\x97");
    EXPECT_FALSE(jet::write::sameIndexedValues(t, ix, a, b));
}

}  // namespace
