// Index entries read from the index pages agree with the table they index.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "jet/index_reader.h"
#include "jet/write/index_key.h"
#include "support/test_support.h"

namespace {

using namespace testing_support;

// Lexicographic order of the key bytes taken as unsigned, which is how Jet sorts its entries.
bool keyLess(const std::string& a, const std::string& b) {
    // The comparator casts each char to uint8_t, so bytes from 0x80 up sort after 0x7F. With plain
    // char, which is signed on many platforms, "\x80" would come before "\x7F". As unsigned it is
    // 128 against 127, so it is not less.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::uint8_t(x) < std::uint8_t(y);
    });
}

// The parameter is a fixture file name taken relative to fixturesDir(). Each instance checks every
// index of every table in that one file.
class IndexContents : public ::testing::TestWithParam<const char*> {};

// For each index, three things are checked. The number of entries equals the number of rows minus
// the rows the index leaves out. Entries come in non-decreasing unsigned key order. Each entry's
// row id reads back a row, and that row's values match the key whenever the key decodes to
// integers.
TEST_P(IndexContents, AgreeWithTheRows) {
    TESSARIN_REQUIRE_FIXTURES();
    auto db = jet::Database::open(fixturesDir() / GetParam());
    std::size_t checkedIntegerKeys = 0, rowsLeftOut = 0;
    for (const auto& name : db->tableNames()) {
        const jet::TableDef& table = db->table(name);
        // The braces end the reader's lifetime before any index of the table is read. The count is
        // a plain full scan.
        std::size_t rows = 0;
        {
            auto reader = db->read(name);
            std::vector<jet::Value> row;
            while (reader.next(row)) ++rows;
        }
        for (const auto& index : table.indexes) {
            SCOPED_TRACE(name + "." + index.name);
            // Each entry carries the raw key bytes and a row id made of a page and a row number.
            const auto entries = jet::readIndexEntries(*db, index);
            // An index that ignores Nulls has no entry for a row whose key columns are all Null.
            std::size_t leftOut = 0;
            {
                // This second scan is done per index because whether a row is left out depends on
                // that index. leftOutOfIndex's result is added to the count for every row.
                auto reader = db->read(name);
                std::vector<jet::Value> row;
                while (reader.next(row)) leftOut += jet::write::leftOutOfIndex(table, index, row);
            }
            // For example, with 10 rows of which 2 have all key columns Null in an ignore-nulls
            // index, 8 entries are expected.
            EXPECT_EQ(entries.size(), rows - leftOut);
            rowsLeftOut += leftOut;
            // Only a strictly smaller key fails the check, so equal neighbouring keys pass and
            // duplicates in a non-unique index are allowed.
            for (std::size_t i = 1; i < entries.size(); ++i)
                EXPECT_FALSE(keyLess(entries[i].key, entries[i - 1].key)) << "entry " << i << " out of order";
            std::vector<jet::Value> row;
            for (const auto& entry : entries) {
                // ASSERT stops the whole test at the first row id that does not read back. The
                // message shows it as page:row.
                ASSERT_TRUE(db->readRow(table, entry.row, row)) << entry.row.page << ":" << entry.row.row;
                // An empty result means this key cannot be decoded as integers. Such an entry is
                // skipped after its row has already been found.
                const auto key = jet::decodeIntegerKey(table, index, entry.key);
                if (!key) continue;
                ASSERT_EQ(key->size(), index.columns.size());
                for (std::size_t c = 0; c < index.columns.size(); ++c) {
                    // An index column names its table column by number, not by position. The
                    // position found in table.columns is the index into the row.
                    const auto it = std::find_if(table.columns.begin(), table.columns.end(), [&](const auto& col) {
                        return col.number == index.columns[c].columnNumber;
                    });
                    EXPECT_EQ((*key)[c], row[std::size_t(it - table.columns.begin())]);
                }
                ++checkedIntegerKeys;
            }
        }
    }
    // Every fixture must contribute a decoded integer key or a left-out row. A file with neither
    // fails instead of passing with nothing checked.
    EXPECT_GT(checkedIntegerKeys + rowsLeftOut, 0u);  // every file shows one or the other
}

INSTANTIATE_TEST_SUITE_P(Fixtures, IndexContents,
                         ::testing::Values("indexTestV2000.mdb", "compIndexTestV2000.mdb", "testUnicodeCompV2003.mdb",
                                           "testIndexPropertiesV2000.mdb"),
                         [](const auto& info) {
                             // Test names may not contain '.', so everything from the first dot is
                             // cut. "indexTestV2000.mdb" becomes "indexTestV2000".
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

// The rules each index declares, as Access wrote them (Jet 4 keeps them at offset 46 of the physical
// index's entry, Jet 3 at 38). A relationship's index that shares the primary key's entries keeps the
// primary key's rules, and the table names that physical index by its primary key.
struct DeclaredRules {
    const char* file;
    const char* table;
    const char* index;
    // These are the flags expected on the named index, compared field by field with the IndexDef
    // that was read.
    bool unique, ignoreNulls, required;
};

TEST(IndexReader, ReadsTheRulesEachIndexDeclares) {
    TESSARIN_REQUIRE_FIXTURES();
    const DeclaredRules cases[] = {
        {"testIndexPropertiesV2000.mdb", "TableIgnoreNulls1", "DataIndex", false, true, false},
        {"testIndexPropertiesV2000.mdb", "TableIgnoreNulls2", "DataIndex", false, true, false},
        {"testIndexPropertiesV2000.mdb", "TableUnique1_temp", "DataIndex", true, false, false},
        {"testIndexPropertiesV2000.mdb", "TableUnique2_temp", "DataIndex", true, false, false},
        {"testIndexPropertiesV2000.mdb", "TableUnique2_temp", "PrimaryKey", true, false, true},
        {"indexTestV2000.mdb", "Table2", ".rC", true, false, true},
        {"indexTestV2000.mdb", "Table2", "id", false, false, false},
        {"indexTestV2000.mdb", "Table1", "Table2Table1", false, false, false},
        {"testV2000.mdb", "Table1", "B", false, false, false},
        {"testV1997.mdb", "Table1", "PrimaryKey", true, false, true},
        {"testV1997.mdb", "Table1", "B", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.table + "." + c.index);
        auto db = jet::Database::open(fixturesDir() / c.file);
        const jet::TableDef& table = db->table(c.table);
        // Indexes are looked up by name. A name missing from the table stops this case at the
        // ASSERT.
        const auto it = std::find_if(table.indexes.begin(), table.indexes.end(),
                                     [&](const jet::IndexDef& i) { return i.name == c.index; });
        ASSERT_NE(it, table.indexes.end());
        EXPECT_EQ(it->unique, c.unique);
        EXPECT_EQ(it->ignoreNulls, c.ignoreNulls);
        EXPECT_EQ(it->required, c.required);
    }
    auto db = jet::Database::open(fixturesDir() / "indexTestV2000.mdb");
    std::vector<std::string> named;
    // Table2 has three named indexes in the cases above but is expected to list exactly two
    // physical indexes, in this order, so ".rC" does not appear under its own name.
    for (const jet::IndexDef* index : db->table("Table2").physicalIndexes()) named.push_back(index->name);
    EXPECT_EQ(named, (std::vector<std::string>{"PrimaryKey", "id"}));
}

TEST(IndexReader, ALargeIndexSpansSeveralLeafPagesInDescendingOrder) {
    TESSARIN_REQUIRE_FIXTURES();
    auto db = jet::Database::open(fixturesDir() / "compIndexTestV2000.mdb");
    const jet::TableDef& table = db->table("Table1");
    ASSERT_FALSE(table.indexes.empty());
    // The first index of Table1 must have a single descending column, otherwise the order check
    // below would mean nothing.
    const jet::IndexDef& index = table.indexes.front();
    ASSERT_EQ(index.columns.size(), 1u);
    EXPECT_FALSE(index.columns[0].ascending);
    // The cursor walks entries one at a time across leaf pages and counts the leaves it reads.
    jet::IndexCursor cursor(*db, index);
    jet::IndexEntry entry;
    std::vector<std::int64_t> values;
    std::size_t entries = 0;
    while (cursor.next(entry)) {
        ++entries;
        const jet::Value v = jet::decodeIntegerKey(table, index, entry.key)->at(0);
        // get_if yields null for a value that is not int64. Such entries are counted in entries
        // but not added to values, which gives 512 against 510.
        if (const auto* i = std::get_if<std::int64_t>(&v)) values.push_back(*i);
    }
    EXPECT_EQ(entries, 512u);
    EXPECT_EQ(values.size(), 510u);  // two rows have no value
    EXPECT_GT(cursor.leafPagesRead(), 1u);
    // Checking the reversed range for ascending order means the values are non-increasing in
    // cursor order, as a descending column requires.
    EXPECT_TRUE(std::is_sorted(values.rbegin(), values.rend()));
}

TEST(IndexReader, AnIndexRootThatIsNoIndexPageIsAnError) {
    TESSARIN_REQUIRE_FIXTURES();
    auto db = jet::Database::open(fixturesDir() / "indexTestV2000.mdb");
    // This is a copy, so pointing its root at a data page leaves the database's own definition
    // untouched.
    jet::IndexDef index = db->table("Table1").indexes.front();
    index.firstPage = db->table("Table1").dataPages.front();
    try {
        jet::readIndexEntries(*db, index);
        FAIL() << "no error";
    } catch (const jet::Error& e) {
        // The error must name the file and contain the expected page-type wording.
        EXPECT_NE(std::string(e.what()).find("indexTestV2000.mdb"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("索引页"), std::string::npos) << e.what();
    }
}

}  // namespace
