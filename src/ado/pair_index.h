#pragma once
// For every pair of adjacent characters of a lower-cased text column, the rows holding it: a bitmap for
// the common pairs, the gaps between the rows for the rest. A two-character needle is answered by its
// pair's rows alone, a longer one from the rows that hold all its pairs.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ado/lowered_text.h"
#include "ado/pair_table.h"
#include "ado/parallel.h"
#include "ado/text_column.h"

namespace ado {

// The rows of one pair.
class PairRows {
public:
    std::uint32_t count() const { return count_; }
    bool isBitmap() const { return bits_ != nullptr; }
    // Appends the rows, ascending.
    void appendRows(std::vector<std::uint32_t>& out) const;
    // Keeps only the rows (ascending) that this pair's rows hold, and their positions alongside when
    // positions is as long as rows.
    void keepCommon(std::vector<std::uint32_t>& rows, std::vector<std::uint32_t>& positions) const;

private:
    friend class PairIndex;
    std::uint32_t count_ = 0;
    const std::uint64_t* bits_ = nullptr;  // the bitmap, or
    const std::uint8_t* gaps_ = nullptr;   // the gaps
};

class PairIndex {
public:
    // Builds the index of rows rows of lowered (original says which cells are Null), in parts on the
    // pool. keepGoing is asked now and then; when it says no, the build stops and the index is empty.
    PairIndex(const LoweredText& lowered, const TextColumn& original, WorkerPool& pool,
              const std::function<bool()>& keepGoing);

    // The rows holding first followed by second; nullopt when no row does.
    std::optional<PairRows> rowsOf(char32_t first, char32_t second) const;
    bool complete() const { return complete_; }
    std::size_t pairCount() const { return counts_.size(); }
    std::size_t bitmapCount() const;
    std::size_t memoryUsed() const;

private:
    static constexpr std::uint64_t kBitmap = std::uint64_t{1} << 63;  // where_: the list is a bitmap

    std::size_t words_ = 0;                 // 64-bit words of one bitmap
    PairTable<std::uint32_t> listOf_;       // pair -> list
    std::vector<std::uint32_t> counts_;     // per list: rows
    std::vector<std::uint64_t> where_;      // per list: offset into gaps_, or kBitmap | first word in bits_
    std::unique_ptr<std::uint8_t[]> gaps_;  // every gap list, one after another
    std::size_t gapBytes_ = 0;
    std::vector<std::uint64_t> bits_;       // every bitmap, one after another
    bool complete_ = false;
};

}  // namespace ado
