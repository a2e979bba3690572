#pragma once
// What the instant search keeps for one text column: its lower-cased text and, for every character
// and every pair of adjacent characters that occur in it, the rows holding them. A search takes the rows
// of the needle's rarest pairs (or characters) as candidates and confirms each by a substring search in
// the row's lower-cased text, unless the rows are already exactly the answer.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "ado/code_point_map.h"
#include "ado/lowered_text.h"
#include "ado/pair_index.h"
#include "ado/parallel.h"
#include "ado/posting_list.h"
#include "ado/text_column.h"

namespace ado {

// The rows a needle matched, ascending, with the byte offset of its first occurrence in each row's
// lower-cased text when that is known (positions is then as long as rows, else empty).
struct Matches {
    static constexpr std::uint32_t kUnknown = 0xFFFFFFFFu;
    std::vector<std::uint32_t> rows;
    std::vector<std::uint32_t> positions;
};

class SearchIndex {
public:
    // When the index of pairs is built: while the index is made, or afterwards on a thread of its own
    // while the characters answer (by size: in the background for large columns); or never, the
    // characters answering alone as they do while the pairs are built.
    enum class Pairs { Now, InBackground, BySize, Never };

    // Builds the index over original (which must outlive it), using every core.
    explicit SearchIndex(const TextColumn& original, Pairs pairs = Pairs::BySize);
    ~SearchIndex();
    SearchIndex(const SearchIndex&) = delete;
    SearchIndex& operator=(const SearchIndex&) = delete;

    // The rows, ascending, whose cell is not Null and whose lower-cased text contains loweredNeedle (not
    // empty). When earlier is given, only rows among them can match: they are the matches of
    // earlierNeedle, which loweredNeedle contains. When loweredNeedle even begins with it, the search
    // goes on from where earlierNeedle was found.
    Matches find(std::string_view loweredNeedle, const Matches* earlier = nullptr,
                 std::string_view earlierNeedle = {}) const;

    // Whether the index of pairs answers yet; waits until it does (or its build has given up).
    bool pairsReady() const { return readyPairs() != nullptr; }
    void waitForPairs() const;

    const LoweredText& lowered() const { return lowered_; }
    std::size_t characterCount() const { return lists_.size(); }
    std::size_t memoryUsed() const;

private:
    void build();
    void buildPairs();
    const PairIndex* readyPairs() const { return pairsDone_.load(std::memory_order_acquire) ? pairs_.get() : nullptr; }
    Matches findByPairs(std::string_view needle, const std::vector<char32_t>& characters, const PairIndex& pairs,
                        const Matches* earlier, std::string_view earlierNeedle) const;
    // The candidates (ascending) in whose lower-cased text the needle occurs; positions, when given, say
    // where each candidate's search may start. sieve are character lists a row must be in first.
    Matches confirm(std::string_view needle, const std::vector<std::uint32_t>& candidates,
                    const std::vector<std::uint32_t>* positions, const std::vector<const PostingList*>& sieve) const;

    const TextColumn* original_;
    mutable WorkerPool pool_;  // the threads that split a search, made once
    LoweredText lowered_;
    CodePointMap<std::int32_t> listOf_;  // code point -> index into lists_, or -1
    std::vector<PostingList> lists_;
    bool malformed_ = false;  // some cell is not valid UTF-8: a one-character hit must be confirmed too

    std::unique_ptr<PairIndex> pairs_;
    std::atomic<bool> pairsDone_{false};  // pairs_ is built and complete
    mutable std::mutex pairsMutex_;
    mutable std::condition_variable pairsSettled_;
    bool pairsSettledFlag_ = false;          // the build has ended, one way or the other (under pairsMutex_)
    std::atomic<bool> stopPairs_{false};
    mutable std::atomic<int> searching_{0};  // searches under way: the background build waits for them
    std::thread pairBuilder_;
};

}  // namespace ado
