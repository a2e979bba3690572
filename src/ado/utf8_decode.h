#pragma once
// The search path's UTF-8 decoder: ICU's, which rejects what is not UTF-8 (overlong forms, surrogates,
// code points past U+10FFFF, cut sequences). It never fails; it reports malformed bytes instead.
#include <unicode/utf8.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ado {

// Decodes the code point at text[at] and moves at past it. A malformed sequence gives U+FFFD, moves past
// its longest ill-formed start (never past a byte that could begin a character) and sets malformed.
inline char32_t nextCodePoint(std::string_view text, std::size_t& at, bool& malformed) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    if (bytes[at] < 0x80) return bytes[at++];  // ASCII, the common case, without ICU's checks
    std::int64_t offset = static_cast<std::int64_t>(at);
    const auto length = static_cast<std::int64_t>(text.size());
    UChar32 cp;
    U8_NEXT(bytes, offset, length, cp);
    at = static_cast<std::size_t>(offset);
    if (cp < 0) {
        malformed = true;
        return 0xFFFD;
    }
    return static_cast<char32_t>(cp);
}

}  // namespace ado
