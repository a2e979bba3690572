#pragma once
// The texts a benchmark types into the search box, one character at a time from an empty box: read from
// a file, or by default ones that look like what students type.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// The lines of a UTF-8 file, one text a line (a trailing CR dropped, empty lines skipped). Throws
// std::runtime_error when it cannot be read.
std::vector<std::string> readTexts(const std::filesystem::path& file);

// Fragments of two to seven characters of the given questions (one from each, at places a fixed seed
// picks), then common two-character words, Latin words in both cases, digits, punctuation and a text
// found nowhere.
std::vector<std::string> defaultTexts(const std::vector<std::string>& questions);

// Up to count questions of the bank, spread over it.
std::vector<std::string> sampleQuestions(const std::filesystem::path& bank, std::size_t count);

// The text after each keystroke of typing text: its first character, its first two, ...
std::vector<std::string> keystrokes(const std::string& text);

}  // namespace bench
