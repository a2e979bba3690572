#include "ado/pair_index.h"

#include <bit>
#include <cstring>

#include "ado/memory_hints.h"
#include "ado/row_gaps.h"

namespace ado {
namespace {

// One pair in one part of the rows, through the build's two passes.
//  - first pass: `place` the bytes its gaps take, `seen` its rows, `last` the last of them;
//  - second pass: `place` where its next gap goes (or kBitmap | its bitmap's first word), `seen` the rows
//    written, `last` the last row written (before the part: the last row earlier parts hold, or 0).
// The first row of a part is written in the fixed form, as its gap from earlier parts is not known
// while the parts are counted at once.
struct PartPair {
    std::uint64_t place;
    std::uint32_t seen;
    std::uint32_t last;
};

struct Stopped {};

// Calls f(key) for every pair of adjacent characters in the row's lower-cased cell. The pairs are spread
// over a table far larger than the cache: each one's place is asked for a few pairs ahead, so that
// several loads are under way at once.
template <typename F>
void forEachPair(const LoweredText& lowered, std::size_t row, const PairTable<PartPair>& table,
                 std::vector<std::uint64_t>& keys, F&& f) {
    const LoweredCell cell = lowered.at(row);
    keys.clear();
    bool malformed = false;
    std::size_t at = 0;
    char32_t previous = cell.text.empty() ? 0 : nextLowered(cell, at, malformed);
    while (at < cell.text.size()) {
        const char32_t next = nextLowered(cell, at, malformed);
        keys.push_back(pairKey(previous, next));
        previous = next;
    }
    constexpr std::size_t kAhead = 6;
    for (std::size_t i = 0; i < std::min(kAhead, keys.size()); ++i) table.prefetch(keys[i]);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i + kAhead < keys.size()) table.prefetch(keys[i + kAhead]);
        f(keys[i]);
    }
}

}  // namespace

void PairRows::appendRows(std::vector<std::uint32_t>& out) const {
    out.reserve(out.size() + count_);
    if (bits_) {
        std::uint32_t left = count_;
        for (std::size_t word = 0; left != 0; ++word) {
            for (std::uint64_t bits = bits_[word]; bits != 0; bits &= bits - 1, --left)
                out.push_back(static_cast<std::uint32_t>(word * 64 + static_cast<unsigned>(std::countr_zero(bits))));
        }
        return;
    }
    const std::uint8_t* in = gaps_;
    std::uint32_t row = 0;
    for (std::uint32_t i = 0; i < count_; ++i) out.push_back(row += readGap(in));
}

void PairRows::keepCommon(std::vector<std::uint32_t>& rows, std::vector<std::uint32_t>& positions) const {
    const bool positioned = positions.size() == rows.size();
    std::size_t kept = 0;
    const auto keep = [&](std::size_t i) {
        rows[kept] = rows[i];
        if (positioned) positions[kept] = positions[i];
        ++kept;
    };
    if (bits_) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if ((bits_[rows[i] / 64] >> (rows[i] % 64)) & 1u) keep(i);
    } else {
        // Both ascending: one walk through the gaps.
        const std::uint8_t* in = gaps_;
        std::uint32_t left = count_;
        std::uint32_t row = left ? readGap(in) : 0;
        for (std::size_t i = 0; i < rows.size() && left != 0; ++i) {
            while (row < rows[i] && --left != 0) row += readGap(in);
            if (left != 0 && row == rows[i]) keep(i);
        }
    }
    rows.resize(kept);
    if (positioned) positions.resize(kept);
}

PairIndex::PairIndex(const LoweredText& lowered, const TextColumn& original, WorkerPool& pool,
                     const std::function<bool()>& keepGoing) {
    const std::size_t rows = original.size();
    words_ = rows / 64 + 1;
    const std::size_t parts = partsFor(rows, 8192);
    constexpr std::size_t kRowsBetweenChecks = 2048;
    try {
        // Pass 1: each part counts its pairs' rows and the bytes their gaps take.
        std::vector<PairTable<PartPair>> partPairs(parts);
        runParts(pool, parts, [&](std::size_t part) {
            const auto [first, last] = alignedPart(rows, part, parts);
            PairTable<PartPair>& table = partPairs[part];
            std::vector<std::uint64_t> keys;
            for (std::size_t row = first; row < last; ++row) {
                if ((row - first) % kRowsBetweenChecks == 0 && !keepGoing()) throw Stopped{};
                if (original.isNull(row)) continue;
                const auto r = static_cast<std::uint32_t>(row);
                forEachPair(lowered, row, table, keys, [&](std::uint64_t key) {
                    bool added = false;
                    PartPair& pair = table.insert(key, added);
                    if (added) {
                        pair = {kFixedGapLength, 1, r};
                    } else if (pair.last != r) {
                        pair.place += gapLength(r - pair.last);
                        ++pair.seen;
                        pair.last = r;
                    }
                });
            }
        });
        if (!keepGoing()) throw Stopped{};

        // The lists: their sizes, their shapes (a bitmap where the gaps would take more), their places.
        std::vector<std::uint64_t> bytes;
        for (auto& table : partPairs) {
            table.forEach([&](std::uint64_t key, PartPair& pair) {
                bool added = false;
                std::uint32_t& list = listOf_.insert(key, added);
                if (added) {
                    list = static_cast<std::uint32_t>(counts_.size());
                    counts_.push_back(0);
                    bytes.push_back(0);
                }
                counts_[list] += pair.seen;
                bytes[list] += pair.place;
            });
        }
        where_.resize(counts_.size());
        std::size_t bitmaps = 0;
        for (std::size_t list = 0; list < counts_.size(); ++list) {
            if (bytes[list] * 8 >= rows) {
                where_[list] = kBitmap | (bitmaps++ * words_);
            } else {
                where_[list] = gapBytes_;
                gapBytes_ += bytes[list];
            }
        }
        bits_.assign(bitmaps * words_, 0);
        // Reading a gap may look a few bytes past the last one.
        gaps_ = std::make_unique_for_overwrite<std::uint8_t[]>(gapBytes_ + 8);
        adviseHugePages(gaps_.get(), gapBytes_);
        // Where each part starts writing in each list, and the row its first gap counts from.
        std::vector<std::uint64_t> next = where_;
        std::vector<std::uint32_t> lastRow(counts_.size(), 0);
        for (auto& table : partPairs) {
            table.forEach([&](std::uint64_t key, PartPair& pair) {
                const std::uint32_t list = *listOf_.find(key);
                const std::uint64_t ownBytes = pair.place;
                const std::uint32_t ownLast = pair.last;
                pair.place = next[list];
                if (!(next[list] & kBitmap)) next[list] += ownBytes;
                pair.last = lastRow[list];
                lastRow[list] = ownLast;
                pair.seen = 0;
            });
        }
        bytes = {};
        next = {};
        lastRow = {};

        // Pass 2: each part writes its rows into every list at the places set aside for it.
        runParts(pool, parts, [&](std::size_t part) {
            const auto [first, last] = alignedPart(rows, part, parts);
            PairTable<PartPair>& table = partPairs[part];
            std::vector<std::uint64_t> keys;
            for (std::size_t row = first; row < last; ++row) {
                if ((row - first) % kRowsBetweenChecks == 0 && !keepGoing()) throw Stopped{};
                if (original.isNull(row)) continue;
                const auto r = static_cast<std::uint32_t>(row);
                forEachPair(lowered, row, table, keys, [&](std::uint64_t key) {
                    PartPair& pair = *table.find(key);
                    if (pair.seen != 0 && pair.last == r) return;
                    if (pair.place & kBitmap)
                        bits_[(pair.place & ~kBitmap) + r / 64] |= std::uint64_t{1} << (r % 64);
                    else
                        pair.place += writeGap(gaps_.get() + pair.place, r - pair.last, pair.seen == 0);
                    ++pair.seen;
                    pair.last = r;
                });
            }
        });
        complete_ = true;
    } catch (const Stopped&) {
        listOf_ = PairTable<std::uint32_t>();
        counts_ = {};
        where_ = {};
        gaps_.reset();
        gapBytes_ = 0;
        bits_ = {};
    }
}

std::optional<PairRows> PairIndex::rowsOf(char32_t first, char32_t second) const {
    const std::uint32_t* list = listOf_.find(pairKey(first, second));
    if (!list) return std::nullopt;
    PairRows rows;
    rows.count_ = counts_[*list];
    const std::uint64_t where = where_[*list];
    if (where & kBitmap)
        rows.bits_ = bits_.data() + (where & ~kBitmap);
    else
        rows.gaps_ = gaps_.get() + where;
    return rows;
}

std::size_t PairIndex::bitmapCount() const { return words_ ? bits_.size() / words_ : 0; }

std::size_t PairIndex::memoryUsed() const {
    return listOf_.memoryUsed() + counts_.capacity() * 4 + where_.capacity() * 8 + gapBytes_ + bits_.capacity() * 8;
}

}  // namespace ado
