// A unique General-order text index that Access made (TableUnique1_temp.data of
// testIndexPropertiesV2000.mdb) filled with thousands of Chinese questions through inserts, updates and
// deletes: every row is found through the index afterwards, the check passes, both independent readers
// read every question, and what the index holds already (the same text, with a trailing blank, in
// full-width letters) is refused with the file unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>

#include "interop/json_rows.h"
#include "jet/database.h"
#include "jet/error.h"
#include "jet/format.h"
#include "jet/write/bank_check.h"
#include "jet/write/index_key.h"
#include "jet/write/index_tree.h"
#include "jet/write/table_writer.h"
#include "support/page_view.h"
#include "support/test_support.h"

namespace {

namespace ts = testing_support;

// A question of 6 to 20 CJK ideographs and Chinese punctuation, from a seeded generator.
std::string chineseQuestion(std::mt19937& random)
{
    // All six punctuation marks and every ideograph drawn lie at or above U+0800, so each
    // character takes the three-byte path below.
    static const char32_t punctuation[] = {U'，', U'。', U'？', U'：', U'（', U'）'};
    std::u32string text;
    // random() % 15 lies in 0 to 14, so the length is 6 to 20; the character at each index i with
    // i % 7 == 6 (6, 13, 20) is punctuation.
    const int length = 6 + int(random() % 15);
    for (int i = 0; i < length; ++i)
        text += i % 7 == 6 ? punctuation[random() % 6] : char32_t(0x4e00 + random() % (0x9fa5 - 0x4e00));
    std::string utf8;
    for (const char32_t c : text) {
        if (c < 0x800) {
            // In the two-byte form the lead byte takes the top five bits; the final byte is added
            // after the branch for both forms.
            utf8 += char(0xc0 | c >> 6);
        } else {
            // In the three-byte form U+4E00 becomes E4 B8 80: 0x4E00 >> 12 is 4, (0x4E00 >> 6) &
            // 0x3F is 0x38, and the low six bits are 0.
            utf8 += char(0xe0 | c >> 12);
            utf8 += char(0x80 | ((c >> 6) & 0x3f));
        }
        utf8 += char(0x80 | (c & 0x3f));
    }
    return utf8;
}

std::multiset<std::string> readerValues(const std::string& out, const std::string& column)
{
    std::multiset<std::string> seen;
    for (const auto& r : interop::parseJsonLines(out))
        seen.insert(r.count(column) && r.at(column).kind != interop::JsonValue::Kind::Null ? r.at(column).text
                                                                                          : std::string("<none>"));
    return seen;
}

TEST(ChineseUniqueIndex, ThousandsOfChineseQuestionsComeAndGoAndEveryOneIsFoundThroughTheIndex)
{
    TESSARIN_REQUIRE_FIXTURES();
    ts::TempDir dir;
    // The test works on a copy in the temporary folder, so the fixture itself is never written.
    const auto bank = ts::copyFixture("testIndexPropertiesV2000.mdb", dir.path());
    const std::string tableName = "TableUnique1_temp";
    std::vector<jet::Value> template_;
    std::multiset<std::string> expected;
    std::set<std::vector<std::uint8_t>> keys;
    const jet::IndexDef* unique = nullptr;
    jet::TableDef table;
    {
        const auto db = jet::Database::open(bank);
        table = db->table(tableName);
        auto reader = db->read(tableName);
        std::vector<jet::Value> row;
        while (reader.next(row))
            expected.insert(jet::isNull(row[1]) ? "<none>" : std::get<std::string>(row[1]));
        // The row vector, as the read loop leaves it, becomes the template whose other column
        // values every new row copies.
        template_ = row;
    }
    for (const auto& index : table.indexes)
        if (index.name == "DataIndex")
            unique = &index;
    ASSERT_NE(unique, nullptr);
    ASSERT_TRUE(unique->unique);

    // Distinct keys, not only distinct texts: the writer would rightly refuse two texts of one key.
    std::mt19937 random(11);
    std::vector<std::string> questions;
    while (questions.size() < 3000) {
        auto q = chineseQuestion(random);
        auto row = template_;
        row[1] = q;
        // indexKey is dereferenced, so a key is assumed to exist for these rows; the seed of 11
        // makes the 3000 questions the same on every run.
        if (keys.insert(*jet::write::indexKey(table, *unique, row)).second)
            questions.push_back(q);
    }
    std::vector<jet::RowChange> inserts;
    for (std::size_t i = 0; i < questions.size(); ++i) {
        auto row = template_;
        row[0] = "q" + std::to_string(i);
        row[1] = questions[i];
        // The fields are the kind, the row's location, the old row and the new row; an insert has
        // only the new row.
        inserts.push_back({jet::RowChange::Kind::Insert, {}, {}, row});
    }
    jet::TableWriter writer(bank);
    writer.apply(tableName, inserts);

    // Every fifth new row gets another new question, every seventh goes.
    std::vector<jet::RowChange> changes;
    {
        const auto db = jet::Database::open(bank);
        auto reader = db->read(tableName);
        std::vector<jet::Value> row;
        jet::RowId where;
        while (reader.next(row, &where)) {
            const auto& name = std::get<std::string>(row[0]);
            if (name[0] != 'q')
                continue;
            const int n = std::stoi(name.substr(1));
            // The check for 7 comes before the check for 5, so a row such as q35 is removed, not
            // updated; 429 of the 3000 rows (q0, q7, and so on up to q2996) go.
            if (n % 7 == 0) {
                changes.push_back({jet::RowChange::Kind::Remove, where, row, {}});
                // An emptied slot marks a removed question, and the loop that fills expected skips
                // it.
                questions[std::size_t(n)].clear();
            } else if (n % 5 == 0) {
                auto changed = row;
                std::string q;
                do {
                    q = chineseQuestion(random);
                    changed[1] = q;
                } while (!keys.insert(*jet::write::indexKey(table, *unique, changed)).second);
                changes.push_back({jet::RowChange::Kind::Update, where, row, changed});
                questions[std::size_t(n)] = q;
            }
        }
    }
    writer.apply(tableName, changes);
    for (const auto& q : questions)
        if (!q.empty())
            expected.insert(q);

    // What the index holds already is refused, the file unchanged.
    const std::string written = ts::fileBytes(bank);
    // q1 is neither a multiple of 5 nor of 7, so its original question is still in the table and
    // its key is in the index.
    const std::string& kept = questions[1];
    // The same text with one or two trailing blanks has the same index key, so each insert must
    // throw.
    for (const std::string& again : {kept, kept + " ", kept + "  "}) {
        auto row = template_;
        row[0] = std::string("again");
        row[1] = again;
        EXPECT_THROW(writer.insert(tableName, row), jet::Error) << again;
    }
    auto latin = template_;
    latin[0] = std::string("w1");
    latin[1] = std::string("ABC题目");
    writer.insert(tableName, latin);
    expected.insert("ABC题目");
    const std::string withLatin = ts::fileBytes(bank);
    latin[0] = std::string("w2");
    latin[1] = std::string("ａｂｃ题目");  // full-width letters key as the plain ones, case ignored
    EXPECT_THROW(writer.insert(tableName, latin), jet::Error);
    // The refused insert leaves the file byte for byte as it was after the accepted Latin insert.
    EXPECT_EQ(ts::fileBytes(bank), withLatin);
    // The accepted insert did change the file, so the equality check above is not comparing two
    // identical copies by accident.
    EXPECT_NE(written, withLatin);

    // An empty list of findings from checkTable means the check passed.
    EXPECT_EQ(jet::checkTable(bank, tableName), std::vector<std::string>{});
    std::size_t found = 0;
    {
        ts::PageView view(bank);
        const jet::TableDef& now = view.db->table(tableName);
        std::vector<jet::Value> row;
        jet::RowId where;
        for (const jet::IndexDef* index : now.physicalIndexes()) {
            const jet::write::IndexTree tree(view.store, now, *index);
            auto rows = view.db->read(tableName);
            while (rows.next(row, &where)) {
                // Rows that this index leaves out are skipped, since they would have no entry to
                // find in the tree.
                if (jet::write::leftOutOfIndex(now, *index, row))
                    continue;
                const auto hits = tree.rowsWithKey(*jet::write::indexKey(now, *index, row));
                // Each row must be among the hits for its own key, compared as the page-and-row
                // pointer the index stores.
                EXPECT_NE(std::find(hits.begin(), hits.end(), jet::format::makePointer(where.page, where.row)), hits.end())
                    << index->name;
                // The bool counts each row once, and only while the first physical index is
                // walked, so found is a row count rather than a count of index entries.
                found += index == now.physicalIndexes().front();
            }
        }
    }
    EXPECT_EQ(found, expected.size());
    // About 2571 of the new questions survive, plus the Latin one and the original rows, so more
    // than 2500 shows that the inserts actually landed.
    EXPECT_GT(expected.size(), 2500u);

    // Each outside reader runs only if it is installed, and each must read exactly the multiset of
    // question texts that the test expects.
    if (ts::haveCommand("mdb-json")) {
        const auto json = ts::runCommand("mdb-json " + ts::shellQuote(bank.string()) + " " + tableName);
        EXPECT_EQ(json.exitCode, 0);
        EXPECT_EQ(readerValues(json.out, "data"), expected) << "mdb-json";
    }
    if (ts::haveMdbReader()) {
        const auto script = ts::sourceDir() / "tests/interop/read_with_mdb_reader.mjs";
        const auto out =
            ts::runCommand("node " + ts::shellQuote(script.string()) + " " + ts::shellQuote(bank.string()) + " " + tableName);
        EXPECT_EQ(out.exitCode, 0);
        EXPECT_EQ(readerValues(out.out, "data"), expected) << "mdb-reader";
    }
}

}  // namespace
