#pragma once
// One line of an import file turned into a question's text.
#include <stdexcept>
#include <string>
#include <string_view>

namespace tool {

// What is wrong with a line; the caller adds the file and line number. notUtf8: the bytes are not
// UTF-8 at all (the file is in another encoding), as opposed to a mistake in the text.
class LineError : public std::runtime_error {
public:
    LineError(const std::string& what, bool notUtf8 = false) : std::runtime_error(what), notUtf8(notUtf8) {}
    bool notUtf8;
};

// Checks that line (without its line break) is valid UTF-8 without NUL characters, then replaces the
// escapes: "\n" by a line break, stored as CR LF as Access stores one, "\\" by one backslash. Throws
// LineError naming the byte position (1-based) of a bad sequence or an unknown escape.
std::string decodeQuestionLine(std::string_view line);

// A sentence on how to convert a file whose line is not UTF-8, guessing its encoding from the line:
// UTF-16 when it holds NUL bytes or begins with a UTF-16 byte-order mark, otherwise GBK.
std::string conversionHint(std::string_view line);

}  // namespace tool
