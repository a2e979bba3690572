// The instant search must give exactly what the general evaluator gives for the search box's condition,
// in the same order: random banks, random texts, and texts typed one character at a time.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ado/search_cache.h"
#include "ado/search_filter.h"
#include "ado/sql/evaluator.h"
#include "ado/sql/parser.h"
#include "ado/sql/text.h"
#include "ado/table_snapshot.h"

namespace {

// Characters that stress the comparison: Chinese, Latin of both cases, full-width letters, Greek and
// Cyrillic with their case pairs (final sigma too), blanks of both widths, punctuation, the three quote
// characters, wildcards of other dialects, letters whose lower case is special, a character outside the
// BMP, line breaks.
const std::vector<std::string> kAlphabet = {
    "的", "是", "中", "国", "叶", "绿", "体", "题", "a", "b", "c", "A", "B", "C", "x", "X", "ａ", "Ａ", "ｂ", "Ｂ",
    "σ", "Σ", "ς", "д", "Д", "ё", "Ё", " ", "　", "，", ",", "。", ".", "\"", "'", "`", "?", "%", "_", "*", "[",
    "]", ":", "İ", "ß", "ǅ", "1", "2", "🀄", "\t", "\n", "\r"};

// A seeded std::mt19937 makes every bank and needle follow from its seed, so the seed printed with
// a failure reproduces it.
class RandomBank {
public:
    explicit RandomBank(std::uint32_t seed) : random_(seed) {}

    // The length is 0 to maxChars, so empty texts occur.
    std::string text(std::size_t maxChars) {
        std::string out;
        const std::size_t length = pick(maxChars + 1);
        for (std::size_t i = 0; i < length; ++i) out += kAlphabet[pick(kAlphabet.size())];
        return out;
    }

    std::vector<std::vector<jet::Value>> rows(std::size_t count) {
        std::vector<std::vector<jet::Value>> rows;
        for (std::size_t id = 1; id <= count; ++id) {
            // About one row in ten gets a Null 题目.
            jet::Value question = pick(10) == 0 ? jet::Value(jet::Null{}) : jet::Value(text(24));
            rows.push_back({jet::Value(static_cast<std::int64_t>(id)), std::move(question)});
        }
        return rows;
    }

    // A needle: mostly a piece of one to eight characters of some row with its case changed here and
    // there, else one character repeated or two alternating, else random text.
    std::string needle(const std::vector<std::vector<jet::Value>>& rows) {
        // One needle in six repeats one character or alternates two of them. Its length is 2 to 5,
        // and an odd position takes b one time in three. For length 4 this gives, for example, a b
        // a a.
        if (pick(6) == 0) {
            const std::string a = kAlphabet[pick(kAlphabet.size())], b = kAlphabet[pick(kAlphabet.size())];
            std::string out;
            const std::size_t length = 2 + pick(4);
            for (std::size_t i = 0; i < length; ++i) out += pick(3) == 0 && i % 2 ? b : a;
            return out;
        }
        // The needle is usually a piece of a stored text. For a row of 5 characters with from = 3,
        // the length is 1 + pick(2), so 1 or 2. A Null or empty row falls through to random text.
        if (!rows.empty() && pick(4) != 0) {
            const auto* source = std::get_if<std::string>(&rows[pick(rows.size())][1]);
            if (source && !source->empty()) {
                std::vector<std::string> chars = split(*source);
                const std::size_t from = pick(chars.size());
                const std::size_t length = 1 + pick(std::min<std::size_t>(8, chars.size() - from));
                std::string out;
                for (std::size_t i = from; i < from + length; ++i) out += pick(2) ? swapCase(chars[i]) : chars[i];
                return out;
            }
        }
        std::string out = text(4);
        // An empty text(4) is replaced by one character, so a needle is never empty. The search
        // filter declines an empty needle.
        return out.empty() ? kAlphabet[pick(kAlphabet.size())] : out;
    }

    // n must be at least 1. With 0, the upper bound n - 1 wraps around. Every caller passes a
    // positive count.
    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

    // Splits by UTF-8 lead byte: 0xF0 and above is 4 bytes, 0xE0 is 3, 0xC0 is 2, and anything
    // else is 1. "🀄" thus stays one piece of 4 bytes, and typing replays whole characters.
    static std::vector<std::string> split(const std::string& text) {
        std::vector<std::string> chars;
        for (std::size_t at = 0; at < text.size();) {
            std::size_t length = 1;
            const auto lead = static_cast<unsigned char>(text[at]);
            if (lead >= 0xF0) length = 4;
            else if (lead >= 0xE0) length = 3;
            else if (lead >= 0xC0) length = 2;
            chars.push_back(text.substr(at, length));
            at += length;
        }
        return chars;
    }

private:
    // Only the listed pairs swap. Characters such as ς, İ, ß and ǅ come back unchanged.
    static std::string swapCase(const std::string& c) {
        static const std::vector<std::pair<std::string, std::string>> pairs = {
            {"a", "A"}, {"b", "B"}, {"c", "C"}, {"x", "X"}, {"ａ", "Ａ"}, {"ｂ", "Ｂ"}, {"σ", "Σ"}, {"д", "Д"}, {"ё", "Ё"}};
        for (const auto& [lower, upper] : pairs) {
            if (c == lower) return upper;
            if (c == upper) return lower;
        }
        return c;
    }
    std::mt19937 random_;
};

// Doubles each double quote, so a"b becomes "a""b".
std::string literalOf(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

// A parsed search statement together with the values bound to its markers.
struct Search {
    ado::sql::SelectStatement statement;
    ado::sql::ParameterValues parameters;
};

// The statement the search box composes, with the text as a literal or bound to a marker.
Search searchFor(const std::string& text, bool asMarker) {
    // With a marker, the text is not written into the statement but bound as the only parameter.
    const std::string argument = asMarker ? "?" : literalOf(text);
    Search search{ado::sql::parseSelect("select 题目 from tiku where InStr(1,LCase(题目),LCase(" + argument + "),0)<>0"),
                  {}};
    if (asMarker) search.parameters.push_back(jet::Value(text));
    return search;
}

std::vector<std::size_t> evaluated(const ado::TableSnapshot& table, const Search& search) {
    // The general evaluator's answer, used as the reference.
    return ado::sql::selectRows(table, search.statement.where.get(), search.parameters);
}

// A condition the filter declines comes back as nullopt. The failure is recorded and an empty list
// is returned, so the comparison still runs.
std::vector<std::size_t> searched(ado::SearchCache& cache, const ado::TableSnapshot& table, const Search& search) {
    ado::SearchFilter filter(cache);
    auto rows = filter.filter(table, *search.statement.where, search.parameters);
    EXPECT_TRUE(rows.has_value()) << "the search's condition was not recognised";
    return rows.value_or(std::vector<std::size_t>{});
}

std::shared_ptr<const ado::TableSnapshot> bankOf(const std::vector<std::vector<jet::Value>>& rows) {
    // Two columns, ID as Long and 题目 as Memo, hold the given rows.
    return ado::TableSnapshot::fromValues("tiku", {{"ID", jet::ColumnType::Long}, {"题目", jet::ColumnType::Memo}}, rows);
}

// 60 seeds, each with a bank of 0 to 299 rows and 40 needles. Literal and marker forms are chosen
// at random. One cache serves all the needles of a bank.
TEST(SearchProperty, RandomTextsFindWhatTheEvaluatorFinds) {
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        RandomBank random(seed);
        const auto rows = random.rows(random.pick(300));
        const auto bank = bankOf(rows);
        ado::SearchCache cache;
        for (int i = 0; i < 40; ++i) {
            const std::string text = random.needle(rows);
            const Search search = searchFor(text, random.pick(2) == 0);
            ASSERT_EQ(searched(cache, *bank, search), evaluated(*bank, search)) << "seed " << seed << ", text " << text;
        }
    }
}

TEST(SearchProperty, TypingOneCharacterAtATimeAndBackFindsWhatTheEvaluatorFinds) {
    for (std::uint32_t seed = 100; seed < 140; ++seed) {
        RandomBank random(seed);
        const auto rows = random.rows(50 + random.pick(400));
        const auto bank = bankOf(rows);
        ado::SearchCache cache;  // one cache for the whole session, as a connection keeps it
        for (int word = 0; word < 8; ++word) {
            // Two needles joined make longer words.
            const auto chars = RandomBank::split(random.needle(rows) + random.needle(rows));
            std::vector<std::string> typed;
            std::string text;
            for (const auto& c : chars) typed.push_back(text += c);
            // Starting one step in from the end gives the Backspace steps down to one character.
            // For abc, the steps are a, ab, abc, ab, a. The word is never empty, so rbegin() + 1
            // is valid.
            const std::vector<std::string> erased(typed.rbegin() + 1, typed.rend());  // Backspace, down to one
            typed.insert(typed.end(), erased.begin(), erased.end());
            for (const auto& step : typed) {
                const Search search = searchFor(step, false);
                ASSERT_EQ(searched(cache, *bank, search), evaluated(*bank, search)) << "seed " << seed << ", text " << step;
            }
        }
    }
}

// Only the index of characters is used, and the rows go in the order the bank holds them. found is
// a list of 32-bit row numbers, so it is widened to std::size_t before comparing.
TEST(SearchProperty, TheCharactersAloneFindWhatTheEvaluatorFinds) {
    // What answers while the index of pairs is still being built.
    for (std::uint32_t seed = 200; seed < 230; ++seed) {
        RandomBank random(seed);
        const auto rows = random.rows(random.pick(300));
        const auto bank = bankOf(rows);
        ado::TextColumn column;
        for (const auto& row : rows) {
            if (const auto* text = std::get_if<std::string>(&row[1])) column.append(*text);
            else column.appendNull();
        }
        const ado::SearchIndex characters(column, ado::SearchIndex::Pairs::Never);
        for (int i = 0; i < 40; ++i) {
            const std::string text = random.needle(rows);
            const auto found = characters.find(ado::sql::lowerCase(text)).rows;
            ASSERT_EQ(std::vector<std::size_t>(found.begin(), found.end()), evaluated(*bank, searchFor(text, false)))
                << "seed " << seed << ", text " << text;
        }
    }
}

// 60000 rows, with needles of one to five characters, repeated characters, blanks, quotes, line
// breaks and a character outside the BMP.
TEST(SearchProperty, LargeBankSplitOverCoresFindsWhatTheEvaluatorFinds) {
    RandomBank random(7);
    const auto rows = random.rows(60000);
    const auto bank = bankOf(rows);
    ado::SearchCache cache;
    const std::vector<std::string> texts = {"的", "的是", "的是中", "a", "aB", "Σ", " ", "\"", "🀄", "的的", "的的的", "ab",
                                            "aba", "\n", "a\nb", "，，", "ＡＢ", "是的是的是", "中国体题"};
    // Searched while the pairs are built in the background, and again once they answer.
    for (const std::string& text : texts) {
        const Search search = searchFor(text, false);
        ASSERT_EQ(searched(cache, *bank, search), evaluated(*bank, search)) << text;
    }
    // Index 1 is the 题目 column. After the wait, the pairs must answer.
    bank->searchIndex(1)->waitForPairs();
    ASSERT_TRUE(bank->searchIndex(1)->pairsReady());
    // Each text is searched whole first, then once per prefix as if typed.
    for (const bool typed : {false, true}) {
        for (const std::string& text : texts) {
            std::vector<std::string> steps{text};
            if (typed) {
                steps.clear();
                std::string sofar;
                for (const auto& c : RandomBank::split(text)) steps.push_back(sofar += c);
            }
            for (const auto& step : steps) {
                const Search search = searchFor(step, false);
                ASSERT_EQ(searched(cache, *bank, search), evaluated(*bank, search)) << step;
            }
        }
    }
}

// A Null bound to the marker is handled by the filter, which must agree with the evaluator.
TEST(SearchProperty, NullAndNumbersBoundToTheMarkerFollowTheEvaluator) {
    RandomBank random(3);
    const auto bank = bankOf(random.rows(200));
    Search search = searchFor("", true);
    search.parameters = {jet::Value(jet::Null{})};
    ado::SearchCache cache;
    ado::SearchFilter filter(cache);
    const auto rows = filter.filter(*bank, *search.statement.where, search.parameters);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(*rows, evaluated(*bank, search));
    // A number is searched for by its text form, which the evaluator works out: the fast path declines.
    search.parameters = {jet::Value(std::int64_t{1})};
    EXPECT_FALSE(filter.filter(*bank, *search.statement.where, search.parameters).has_value());
}

// Declined, in order: 题目 without LCase, compare mode 1, the ID column, an empty needle, and a
// plain comparison.
TEST(SearchProperty, OtherConditionsAreLeftToTheEvaluator) {
    RandomBank random(5);
    const auto bank = bankOf(random.rows(20));
    ado::SearchCache cache;
    ado::SearchFilter filter(cache);
    for (const char* statement : {"select * from tiku where InStr(1,题目,\"a\",0)<>0",
                                  "select * from tiku where InStr(1,LCase(题目),LCase(\"a\"),1)<>0",
                                  "select * from tiku where InStr(1,LCase(ID),LCase(\"1\"),0)<>0",
                                  "select * from tiku where InStr(1,LCase(题目),LCase(\"\"),0)<>0",
                                  "select * from tiku where ID > 3"}) {
        const auto select = ado::sql::parseSelect(statement);
        EXPECT_FALSE(filter.filter(*bank, *select.where, {}).has_value()) << statement;
    }
}

}  // namespace
