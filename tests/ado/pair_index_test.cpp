// The index of character pairs: the rows each pair of adjacent lower-cased characters occurs in, kept as
// a bitmap or as gaps between rows, and the gaps' own encoding.
#include "ado/pair_index.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ado/row_gaps.h"

namespace {

using Rows = std::vector<std::uint32_t>;

ado::TextColumn columnOf(const std::vector<std::optional<std::string>>& cells) {
    ado::TextColumn column;
    for (const auto& cell : cells) {
        if (cell)
            column.append(*cell);
        else
            column.appendNull();
    }
    return column;
}

// What LCase leaves of the column, as the search index's first pass marks it.
struct Indexed {
    explicit Indexed(const std::vector<std::optional<std::string>>& cells, bool keepGoing = true)
        : column(columnOf(cells)), lowered(column, {0}) {
        for (std::size_t row = 0; row < column.size(); ++row) {
            const std::string_view text = column.at(row);
            const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
            if (!ascii)
                lowered.storeLowered(0, row);
            else if (std::any_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
                lowered.markFoldAscii(row);
        }
        index = std::make_unique<ado::PairIndex>(lowered, column, pool, [keepGoing] { return keepGoing; });
    }
    Rows rowsOf(const std::u32string& pair) const {
        Rows rows;
        if (const auto found = index->rowsOf(pair[0], pair[1])) found->appendRows(rows);
        return rows;
    }
    ado::TextColumn column;
    ado::LoweredText lowered;
    ado::WorkerPool pool;
    std::unique_ptr<ado::PairIndex> index;
};

TEST(RowGaps, ShortAndFixedFormsReadBackAlike) {
    for (const std::uint32_t gap : {0u, 1u, 127u, 128u, 16383u, 16384u, (1u << 21) - 1, 1u << 21, (1u << 28) - 1,
                                    1u << 28, 0xFFFFFFFFu}) {
        for (const bool fixed : {false, true}) {
            std::uint8_t bytes[8] = {};
            const std::size_t length = ado::writeGap(bytes, gap, fixed);
            EXPECT_EQ(length, fixed ? ado::kFixedGapLength : ado::gapLength(gap)) << gap;
            const std::uint8_t* in = bytes;
            EXPECT_EQ(ado::readGap(in), gap) << gap << (fixed ? " fixed" : "");
            EXPECT_EQ(in, bytes + length) << gap;
        }
    }
}

TEST(PairIndex, EachPairListsTheRowsHoldingItOnce) {
    const Indexed indexed({"的是的是", std::nullopt, "是的", "", "的", "ABab", "ΣΑ σα", "a\nb", "🀄的"});
    EXPECT_TRUE(indexed.index->complete());
    EXPECT_EQ(indexed.rowsOf(U"的是"), (Rows{0}));
    EXPECT_EQ(indexed.rowsOf(U"是的"), (Rows{0, 2}));
    EXPECT_EQ(indexed.rowsOf(U"ab"), (Rows{5}));   // capitals folded as LCase does
    EXPECT_EQ(indexed.rowsOf(U"ba"), (Rows{5}));
    EXPECT_EQ(indexed.rowsOf(U"σα"), (Rows{6}));   // stored lower-cased
    EXPECT_EQ(indexed.rowsOf(U"a\n"), (Rows{7}));
    EXPECT_EQ(indexed.rowsOf(U"🀄的"), (Rows{8}));
    EXPECT_FALSE(indexed.index->rowsOf(U'A', U'B'));
    EXPECT_FALSE(indexed.index->rowsOf(U'的', U'的'));
}

TEST(PairIndex, CommonPairsAreBitmapsRarePairsGapsAcrossEveryPart) {
    // Enough rows for the build to be split over the cores: "ab" in every other row (a bitmap), "xy" in
    // one row in a thousand and in the first and last rows (gaps, across the parts' borders), "q1" only in
    // the last row of a part's 64-row word.
    std::vector<std::optional<std::string>> cells;
    Rows ab, xy;
    const std::uint32_t rows = 100000;
    for (std::uint32_t row = 0; row < rows; ++row) {
        std::string text = "第" + std::to_string(row) + "题";
        if (row % 5 == 1) {  // Null: in no list
            cells.push_back(std::nullopt);
            continue;
        }
        if (row % 2 == 0) {
            text += "AB";
            ab.push_back(row);
        }
        if (row % 1000 == 0 || row == rows - 1) {
            text += "xy";
            xy.push_back(row);
        }
        if (row == 50047) text += "q1";
        cells.push_back(text);
    }
    const Indexed indexed(cells);
    ASSERT_TRUE(indexed.index->complete());
    EXPECT_TRUE(indexed.index->rowsOf(U'a', U'b')->isBitmap());
    EXPECT_FALSE(indexed.index->rowsOf(U'x', U'y')->isBitmap());
    EXPECT_EQ(indexed.rowsOf(U"ab"), ab);
    EXPECT_EQ(indexed.rowsOf(U"xy"), xy);
    EXPECT_EQ(indexed.rowsOf(U"q1"), (Rows{50047}));
    EXPECT_EQ(indexed.index->rowsOf(U'x', U'y')->count(), xy.size());

    // Keeping the rows that a pair holds, from either form, with the positions alongside.
    Rows candidates = {0, 1, 2, 999, 1000, 1001, 2000, 50047, rows - 2, rows - 1};
    Rows positions = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    indexed.index->rowsOf(U'x', U'y')->keepCommon(candidates, positions);
    EXPECT_EQ(candidates, (Rows{0, 1000, 2000, rows - 1}));
    EXPECT_EQ(positions, (Rows{10, 14, 16, 19}));
    Rows unpositioned;
    indexed.index->rowsOf(U'a', U'b')->keepCommon(candidates, unpositioned);
    EXPECT_EQ(candidates, (Rows{0, 1000, 2000}));
}

TEST(PairIndex, AStoppedBuildLeavesNothing) {
    const Indexed indexed({"的是", "是的"}, false);
    EXPECT_FALSE(indexed.index->complete());
    EXPECT_FALSE(indexed.index->rowsOf(U'的', U'是'));
    EXPECT_EQ(indexed.index->pairCount(), 0u);
}

}  // namespace
