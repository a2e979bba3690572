#pragma once
// Text keys in the legacy "General" sort order of Jet 4 (Access 2000-2007, sort order 0x409 version 0):
// the bytes an index holds for a text so that its entries sort as Access sorts text, letter case ignored.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace jet::write {

inline constexpr std::uint16_t GeneralSortOrder = 0x409;

// Jet keys only the first 255 UTF-16 code units of a text (a long Memo included), and leaves out the
// blanks that end what remains.
inline constexpr std::size_t KeyedTextLength = 255;

// The weights of a non-Null text (UTF-8) as an ascending index stores them: the codes of its characters,
// the end-of-text mark 0x01, then the sections that only count when all before is equal (accents and
// other extra codes, the flags of kana and the like, characters kept apart with their position such as
// '-' and control characters), without the closing 0x00. Every character of the Basic Multilingual
// Plane has its weights (characters beyond it are keyed as their two surrogates). Nothing when the
// text is not valid UTF-8.
std::optional<std::vector<std::uint8_t>> generalSortWeights(std::string_view utf8);

}  // namespace jet::write
