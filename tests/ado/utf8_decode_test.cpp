// The search path's UTF-8 decoder: what is not UTF-8 becomes U+FFFD and is reported, and the character
// after it is still read whole.
#include "ado/utf8_decode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    const char* name;
    std::string bytes;
    std::u32string expected;
    bool malformed;
};

TEST(Utf8Decode, RejectsWhatIsNotUtf8) {
    const std::vector<Case> cases = {
        {"ASCII and Chinese", "a中🀄", U"a中🀄", false},
        {"overlong slash", "\xC0\xAF" "a", U"\uFFFD\uFFFDa", true},
        {"surrogate", "\xED\xA0\x80" "a", U"\uFFFD\uFFFD\uFFFDa", true},
        {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", true},
        {"cut before a character", "\xE4\xB8" "中", U"\uFFFD中", true},
        {"cut at the end", "中\xE4\xB8", U"中\uFFFD", true},
        {"lone continuation byte", "\x80" "a", U"\uFFFDa", true},
    };
    for (const auto& c : cases) {
        std::u32string decoded;
        bool malformed = false;
        for (std::size_t at = 0; at < c.bytes.size();) decoded += ado::nextCodePoint(c.bytes, at, malformed);
        EXPECT_EQ(decoded, c.expected) << c.name;
        EXPECT_EQ(malformed, c.malformed) << c.name;
    }
}

}  // namespace
