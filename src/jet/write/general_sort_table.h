#pragma once
// How the legacy "General" sort order weighs each UTF-16 code unit (surrogates aside), as runs of
// code units; made by scripts/gen_general_sort_table.py into general_sort_table.cpp.
#include <cstdint>
#include <span>

namespace jet::write::general_sort_table {

enum class Kind : std::uint8_t {
    Ignored = 0,          // leaves no trace in the key
    Simple = 1,           // a code in the text part
    International = 2,    // a code in the text part and an extra (accent) code
    Unprintable = 3,      // no code in the text part; kept apart with its position
    ExtraModifier = 4,    // no code; added to the extra code before it
    InternationalExt = 5, // a code, perhaps an extra code, and a two-bit flag
};

struct CodeRun {
    char16_t first;       // the run's first code unit
    std::uint16_t count;  // code units in the run
    std::uint8_t kind;    // Kind
    // Simple runs with codes of 1 or 2 bytes: width bytes, the first unit's code `value`, each next
    // unit's code `step` more. Every other run is one unit whose codes are at pool()[value]: the code's
    // length and bytes, the extra code's length and bytes, then the special byte (Unprintable: its code;
    // ExtraModifier: the modifier; InternationalExt: the flag).
    std::uint8_t width;
    std::uint8_t step;
    std::uint32_t value;
};

// Ascending by first, covering U+0000..U+FFFF but the surrogates.
std::span<const CodeRun> runs();
std::span<const std::uint8_t> pool();

}  // namespace jet::write::general_sort_table
