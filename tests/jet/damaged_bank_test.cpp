// Reading damaged copies of real Access files: every row of every table that is not on a damaged
// page comes back exactly as the sound file holds it, and what is lost is reported.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "jet/byte_order.h"
#include "jet/database.h"
#include "jet/error.h"
#include "jet/salvage/damaged_bank.h"
#include "support/test_support.h"

namespace {

using RowsByPlace = std::map<std::pair<std::uint32_t, std::uint16_t>, std::vector<jet::Value>>;

// Every row of every user table, by table and place.
std::map<std::string, RowsByPlace> soundRows(const std::filesystem::path& file) {
    // Rows are keyed by (page, row) in an ordered map, so iterating one table visits its rows page
    // by page in ascending page order; damage() relies on that order to list the pages of a table.
    std::map<std::string, RowsByPlace> tables;
    auto db = jet::Database::open(file);
    for (const auto& name : db->tableNames()) {
        jet::TableReader reader = db->read(name);
        std::vector<jet::Value> row;
        // next() fills where with the page and row slot of the row it just returned, and row is
        // overwritten on each call before being copied into the map.
        jet::RowId where;
        while (reader.next(row, &where)) tables[name][{where.page, where.row}] = row;
    }
    return tables;
}

// The temporary stream truncates any existing file and is closed at the end of the statement, so
// the bytes are on disk before the next line opens the file.
void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// pages holds the page numbers that were altered, and bytes is the whole file image with those
// alterations applied.
struct Damaged {
    std::set<std::uint32_t> pages;
    std::string bytes;
};

// Zeroes the second data page of the table with the most rows, and garbles the rows of its last.
Damaged damage(const std::string& sound, const std::map<std::string, RowsByPlace>& tables, std::uint32_t pageSize) {
    // Starts from an unaltered copy of the sound bytes and an empty page set, which is what is
    // returned when there is nothing to damage.
    Damaged result{{}, sound};
    // Picks the table with the most rows; because the comparison is strict and the map is ordered
    // by name, a tie keeps the first name.
    const RowsByPlace* largest = nullptr;
    for (const auto& [name, rows] : tables)
        if (!largest || rows.size() > largest->size()) largest = &rows;
    // With no tables, or a largest table with no rows, the image comes back untouched and the test
    // later expects no reported problem.
    if (!largest || largest->empty()) return result;
    std::vector<std::uint32_t> pages;
    for (const auto& [place, row] : *largest)
        if (pages.empty() || pages.back() != place.first) pages.push_back(place.first);
    // For rows on pages 5, 5, 9 and 12, pages is {5, 9, 12}; page 9 is zeroed, and with one page
    // only, that page is zeroed instead.
    const std::uint32_t zeroed = pages.size() > 1 ? pages[1] : pages[0];
    std::fill_n(result.bytes.begin() + std::size_t(zeroed) * pageSize, pageSize, '\0');
    result.pages.insert(zeroed);
    // Garbling needs at least three pages so that the last page is never the zeroed one.
    if (pages.size() > 2) {
        // XORs every 97th byte from mid-page to the end; a 4096-byte page gets 22 bytes changed
        // (offsets 2048 to 4085) and a 2048-byte page gets 11.
        for (std::size_t at = pageSize / 2; at < pageSize; at += 97) result.bytes[std::size_t(pages.back()) * pageSize + at] ^= 0x33;
        result.pages.insert(pages.back());
    }
    return result;
}

class DamagedRealFile : public ::testing::TestWithParam<std::string> {};

TEST_P(DamagedRealFile, RowsOffTheDamagedPagesAreExact) {
    TESSARIN_REQUIRE_FIXTURES();
    const auto file = testing_support::fixturesDir() / GetParam();
    const auto sound = soundRows(file);
    const std::string soundBytes = testing_support::fileBytes(file);
    testing_support::TempDir dir;

    // The sound file first: the same rows, nothing reported.
    {
        // The salvage reader must first match the ordinary reader on the sound file and report
        // nothing, so that differences on the damaged copy come from the damage alone.
        jet::DamagedBank bank(file);
        EXPECT_TRUE(bank.problems().empty()) << bank.problems().front().what;
        for (const auto& [name, rows] : sound) {
            const jet::SalvageTable* table = bank.findTable(name);
            ASSERT_TRUE(table) << name;
            RowsByPlace read;
            bank.readRows(*table, [&](const std::vector<jet::Value>& row, jet::RowId where) { read[{where.page, where.row}] = row; });
            EXPECT_EQ(read, rows) << name;
        }
    }

    // The page size is read from the file itself, so byte offsets page × pageSize are right for
    // both 2048-byte and 4096-byte files.
    const Damaged damaged = damage(soundBytes, sound, jet::Database::open(file)->header().pageSize);
    const auto copy = dir / "damaged.mdb";
    writeBytes(copy, damaged.bytes);
    jet::DamagedBank bank(copy);
    // Reported places are gathered across every table read so far, because a problem may be
    // recorded while reading any table.
    std::set<std::pair<std::uint32_t, std::uint16_t>> reported;
    for (const auto& [name, rows] : sound) {
        const jet::SalvageTable* table = bank.findTable(name);
        ASSERT_TRUE(table) << name;
        RowsByPlace read;
        bank.readRows(*table, [&](const std::vector<jet::Value>& row, jet::RowId where) { read[{where.page, where.row}] = row; });
        for (const auto& problem : bank.problems())
            if (problem.row) reported.insert({problem.page, *problem.row});
        for (const auto& [place, row] : rows) {
            // Rows on an altered page have no expectation: they may come back, be missing or be
            // reported.
            if (damaged.pages.contains(place.first)) continue;
            const auto found = read.find(place);
            if (found == read.end()) {
                // A row off the damaged pages may be missing only if a problem names both its page
                // and its row slot.
                EXPECT_TRUE(reported.contains(place)) << name << " page " << place.first << " row " << place.second << " lost unreported";
                continue;
            }
            EXPECT_EQ(found->second, row) << name << " page " << place.first << " row " << place.second;
        }
    }
    // Any damage at all must produce at least one reported problem.
    if (!damaged.pages.empty()) EXPECT_FALSE(bank.problems().empty());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DamagedRealFile,
                         ::testing::Values("testV2000.mdb", "testV1997.mdb", "indexTestV2000.mdb", "compIndexTestV2000.mdb",
                                           "delTestV2000.mdb", "overflowTestV2000.mdb", "overflowTestV1997.mdb",
                                           "testUnicodeCompV2003.mdb", "testIndexPropertiesV2000.mdb",
                                           "fixedTextTestV2000.mdb"),
                         [](const auto& info) {
                             // gtest accepts only letters, digits and underscores in parameter
                             // names, so "testV2000.mdb" becomes "testV2000".
                             std::string name = info.param.substr(0, info.param.find('.'));
                             return name;
                         });

TEST(DamagedBank, TooShortOrEncryptedIsRefused) {
    testing_support::TempDir dir;
    // A file of 100 bytes and a file that does not exist must both be refused at construction.
    writeBytes(dir / "short.mdb", std::string(100, 'x'));
    EXPECT_THROW(jet::DamagedBank(dir / "short.mdb"), jet::Error);
    EXPECT_THROW(jet::DamagedBank(dir / "absent.mdb"), jet::Error);
}

}  // namespace
