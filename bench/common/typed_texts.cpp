/*
 * Produces the texts a benchmark types, either the lines of a file or fragments of questions
 * sampled evenly from a bank plus fixed words, and expands each text into its growing prefixes,
 * one per keystroke. Text is cut only at UTF-8 character boundaries, judged from lead bytes, so
 * every fragment and prefix holds whole characters.
 */
#include "typed_texts.h"

#include <fstream>
#include <stdexcept>

#include "jet/database.h"

namespace bench {
namespace {

// Byte length of a UTF-8 sequence from its lead byte: for example, lead 0xE4 gives 3 and 'a' gives
// 1.
std::size_t characterLength(unsigned char lead) { return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = characterLength(static_cast<unsigned char>(text[at]));
        out.push_back(text.substr(at, length));
        at += length;
    }
    return out;
}

}  // namespace

std::vector<std::string> readTexts(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    std::vector<std::string> texts;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) texts.push_back(line);
    }
    return texts;
}

std::vector<std::string> defaultTexts(const std::vector<std::string>& questions) {
    std::vector<std::string> texts;
    std::uint64_t state = 12345;
    // A fixed-seed linear congruential step, so the same questions give the same fragments on
    // every run. The high bits are reduced mod n, and n is never zero here because length never
    // exceeds the character count.
    const auto below = [&](std::size_t n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::size_t>((state >> 33) % n);
    };
    for (const auto& question : questions) {
        const auto chars = characters(question);
        if (chars.size() < 2) continue;
        // The length is drawn before the start: 2 to 7 characters, capped at the question's
        // length. For example, a 5-character question with below(6)=4 gets length 5 and from 0,
        // the whole question.
        const std::size_t length = std::min<std::size_t>(2 + below(6), chars.size());
        const std::size_t from = below(chars.size() - length + 1);
        std::string fragment;
        for (std::size_t i = from; i < from + length; ++i) fragment += chars[i];
        texts.push_back(fragment);
    }
    for (const char* text : {"的是", "正确", "下列", "关于", "以下", "中国", "一个", "什么", "可以", "的的", "，，",
                             "windows", "WINDOWS", "Excel", "dna", "2008", "3.14", "（  ）", "？", "、",
                             "犇鑫淼焱"})
        texts.push_back(text);
    return texts;
}

std::vector<std::string> sampleQuestions(const std::filesystem::path& bank, std::size_t count) {
    const auto database = jet::Database::open(bank);
    auto reader = database->read("tiku");
    const std::size_t rows = reader.table().rowCount;
    // Takes the middle row of each stride: 1000 rows and count 40 give stride 25 and rows 12, 37,
    // 62 and so on. Rows whose value is not text are skipped, so fewer than count may come back.
    const std::size_t stride = std::max<std::size_t>(1, rows / std::max<std::size_t>(1, count));
    std::size_t column = 0;
    // The last column with that name wins, and column stays 0 if none has it.
    for (std::size_t c = 0; c < reader.table().columns.size(); ++c)
        if (reader.table().columns[c].name == "题目") column = c;
    std::vector<std::string> questions;
    std::vector<jet::Value> row;
    for (std::size_t r = 0; questions.size() < count && reader.next(row); ++r) {
        if (r % stride != stride / 2) continue;
        if (const auto* text = std::get_if<std::string>(&row[column])) questions.push_back(*text);
    }
    return questions;
}

std::vector<std::string> keystrokes(const std::string& text) {
    std::vector<std::string> typed;
    std::string sofar;
    for (const auto& c : characters(text)) typed.push_back(sofar += c);
    return typed;
}

}  // namespace bench
