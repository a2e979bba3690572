#pragma once
// Ascending row numbers stored as the gaps between them, seven bits a byte (LEB128): a pair held by one
// row in a thousand takes two bytes a row instead of four.
#include <cstddef>
#include <cstdint>

namespace ado {

// Bytes that the gap takes in its shortest form.
inline std::size_t gapLength(std::uint32_t gap) {
    return gap < (1u << 7) ? 1 : gap < (1u << 14) ? 2 : gap < (1u << 21) ? 3 : gap < (1u << 28) ? 4 : 5;
}

// Bytes a gap takes in the fixed form, which any gap fits.
constexpr std::size_t kFixedGapLength = 5;

// Writes the gap at out and returns the bytes written: its shortest form, or the fixed one (padded with
// continuation bytes that add nothing, which a reader of the shortest form reads alike).
inline std::size_t writeGap(std::uint8_t* out, std::uint32_t gap, bool fixed) {
    const std::size_t length = fixed ? kFixedGapLength : gapLength(gap);
    for (std::size_t i = 0; i + 1 < length; ++i, gap >>= 7) out[i] = static_cast<std::uint8_t>(0x80 | (gap & 0x7F));
    out[length - 1] = static_cast<std::uint8_t>(gap);
    return length;
}

// Reads one gap at in and moves in past it.
inline std::uint32_t readGap(const std::uint8_t*& in) {
    std::uint32_t gap = *in & 0x7F;
    for (unsigned shift = 7; *in++ & 0x80; shift += 7) gap |= std::uint32_t{*in & 0x7Fu} << shift;
    return gap;
}

}  // namespace ado
