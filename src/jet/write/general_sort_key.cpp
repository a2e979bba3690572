/*
 * Turns a UTF-8 text into its General sort weights. keyedUnits converts it to UTF-16, keeps at
 * most KeyedTextLength units and drops trailing blanks. codesOf then finds each unit's codes:
 * surrogates are computed from the unit, other units come from a table run or from that run's pool
 * record. One pass in generalSortWeights fills four byte strings (text codes, extra codes, flags,
 * positioned characters). They are then joined with 0x01 section marks, and the extras and flags
 * lose their trailing filler bytes.
 */
#include "jet/write/general_sort_key.h"

#include <algorithm>
#include <string>

#include <unicode/ustring.h>

#include "jet/write/general_sort_table.h"

namespace jet::write {
namespace {

namespace table = general_sort_table;
using Kind = table::Kind;
using ByteString = std::vector<std::uint8_t>;

constexpr std::uint8_t kSectionEnd = 0x01;
constexpr std::uint8_t kNoExtra = 0x02;          // the extra code of a character that has none
constexpr std::uint8_t kPositionedMark = 0x06;   // between a kept-apart character's position and code
// A kept-apart character's mark is kPositionFlag | (kPositionStart + kPositionStep * position).
// For example, position 2 gives 0x8000 | 15 = 0x800f, stored as bytes 0x80 0x0f.
constexpr unsigned kPositionStart = 7, kPositionStep = 4, kPositionFlag = 0x8000;
constexpr std::uint8_t kFlagsStart = 0x80;       // flags are packed three to a byte under this
constexpr std::uint8_t kUnmarkedFlag = 0x03;     // trailing flags of this value are left out
constexpr std::uint8_t kFlagsEnd[] = {0xff, 0x02, 0x80, 0xff, 0x80};
constexpr std::uint8_t kFlagsBeforePositioned = 0xff;
constexpr std::uint8_t kSurrogateExtra = 0x3f;

// What one code unit contributes.
struct UnitCodes {
    Kind kind = Kind::Ignored;
    std::uint8_t inlineCode[8] = {};
    std::size_t inlineLength = 0;
    const std::uint8_t* extra = nullptr;
    std::size_t extraLength = 0;
    std::uint8_t special = 0;
};

// Surrogates are not in the table: their codes follow from the unit itself.
UnitCodes surrogateCodes(char16_t unit)
{
    unsigned code;
    if (unit < 0xdc00) {
        code = unit - 10238u;
    } else {
        // Past the first 8 units of each 1024-unit low-surrogate block, the offset drops by 2 for
        // each further 254 units, down to 9984.
        const unsigned inBlock = (unit - 0xdc00u) % 1024;
        const unsigned offset = inBlock < 8 ? 9992 : inBlock < 8 + 254 ? 9990 : inBlock < 8 + 2 * 254 ? 9988
                                : inBlock < 8 + 3 * 254 ? 9986 : 9984;
        code = unit - offset;
    }
    static constexpr std::uint8_t extra[] = {kSurrogateExtra};
    UnitCodes c;
    c.kind = Kind::International;
    c.inlineCode[0] = std::uint8_t(code >> 8);
    c.inlineCode[1] = std::uint8_t(code);
    c.inlineLength = 2;
    c.extra = extra;
    c.extraLength = 1;
    return c;
}

UnitCodes codesOf(char16_t unit)
{
    if (unit >= 0xd800 && unit <= 0xdfff)
        return surrogateCodes(unit);
    const auto runs = table::runs();
    // upper_bound finds the first run starting after the unit, and prev steps back to the run
    // holding it. The runs start at U+0000 and cover every non-surrogate unit, so prev never moves
    // before begin.
    const auto run = std::prev(std::upper_bound(runs.begin(), runs.end(), unit,
                                                [](char16_t u, const table::CodeRun& r) { return u < r.first; }));
    UnitCodes c;
    c.kind = Kind(run->kind);
    if (c.kind == Kind::Ignored)
        return c;
    if (c.kind == Kind::Simple && run->width != 0) {
        // The unit's code is computed, then written big-endian in width bytes. For example, with
        // value 0x20, step 2 and the unit 3 past first, the code is 0x26.
        const std::uint32_t code = run->value + std::uint32_t(run->step) * std::uint32_t(unit - run->first);
        c.inlineLength = run->width;
        for (std::size_t i = 0; i < c.inlineLength; ++i)
            c.inlineCode[i] = std::uint8_t(code >> (8 * (c.inlineLength - 1 - i)));
        return c;
    }
    // A pool record is laid out as: inline length, inline bytes, extra length, extra bytes, then
    // the special byte.
    const std::uint8_t* p = table::pool().data() + run->value;
    c.inlineLength = *p++;
    std::copy(p, p + c.inlineLength, c.inlineCode);
    p += c.inlineLength;
    c.extraLength = *p++;
    c.extra = c.extraLength ? p : nullptr;
    p += c.extraLength;
    c.special = *p;
    return c;
}

std::optional<std::u16string> keyedUnits(std::string_view utf8)
{
    // UTF-16 never needs more units than UTF-8 has bytes, so this buffer is large enough. Invalid
    // UTF-8 makes u_strFromUTF8 fail, and the result is nothing.
    std::u16string units(utf8.size(), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar*>(units.data()), int32_t(units.size()), &length, utf8.data(),
                  int32_t(utf8.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    // The text is cut to 255 units first, and only then are the trailing blanks dropped from what
    // remains.
    units.resize(std::min<std::size_t>(std::size_t(length), KeyedTextLength));
    while (!units.empty() && units.back() == u' ')
        units.pop_back();
    return units;
}

void appendFlags(ByteString& out, ByteString flags)
{
    // Trailing flags equal to kUnmarkedFlag are dropped, so an all-unmarked list leaves only
    // kFlagsEnd. The rest are packed high to low, two bits each. For example, {1,3,2} gives
    // 0x80|0x10|0x0c|0x02 = 0x9e.
    while (!flags.empty() && flags.back() == kUnmarkedFlag)
        flags.pop_back();
    for (std::size_t i = 0; i < flags.size(); i += 3) {
        std::uint8_t packed = kFlagsStart;
        for (std::size_t k = 0; k < 3 && i + k < flags.size(); ++k)
            packed |= std::uint8_t(flags[i + k] << (2 * (2 - k)));
        out.push_back(packed);
    }
    out.insert(out.end(), std::begin(kFlagsEnd), std::end(kFlagsEnd));
}

}  // namespace

std::optional<std::vector<std::uint8_t>> generalSortWeights(std::string_view utf8)
{
    const auto units = keyedUnits(utf8);
    if (!units)
        return std::nullopt;
    ByteString key, extras, positioned, flags;
    bool haveExtras = false;        // once a character had an extra code or modifier
    std::size_t extraChars = 0;     // characters the extra codes account for
    std::size_t leadingModifier = 0;  // 1 when a modifier came before any extra code
    std::size_t place = 0;          // characters so far that have a code in the text part
    for (const char16_t unit : *units) {
        const UnitCodes c = codesOf(unit);
        // This is the character's index among the characters with a text code so far, taken before
        // its own code is counted.
        const std::size_t at = place;
        if (c.inlineLength) {
            key.insert(key.end(), c.inlineCode, c.inlineCode + c.inlineLength);
            ++place;
        }
        if (c.kind == Kind::Simple || c.kind == Kind::Ignored)
            continue;
        const bool modifier = c.kind == Kind::ExtraModifier;
        if (c.extraLength || modifier) {
            haveExtras = true;
            // Each coded character since the last extra code gets a kNoExtra filler, so that
            // extras stay aligned with the text part.
            if (extraChars < at) {  // the characters in between have no extra code
                extras.insert(extras.end(), at - extraChars, kNoExtra);
                extraChars = at;
            }
            if (c.extraLength) {
                extras.insert(extras.end(), c.extra, c.extra + c.extraLength);
                ++extraChars;
            } else if (!extras.empty()) {
                // A modifier is added to the extra byte of the character before it.
                extras.back() = std::uint8_t(extras.back() + c.special);
            } else {
                // A modifier before any extra code stands as its own byte. The positions of later
                // characters subtract it again through leadingModifier.
                extras.push_back(c.special);
                leadingModifier = 1;
            }
        }
        if (c.kind == Kind::Unprintable) {
            // Its position counts the extra codes' bytes, those still to come included.
            const std::size_t position = haveExtras ? extras.size() + (at - extraChars) - leadingModifier : at;
            const unsigned mark = kPositionFlag | unsigned(kPositionStart + kPositionStep * position);
            positioned.insert(positioned.end(), {std::uint8_t(mark >> 8), std::uint8_t(mark), kPositionedMark, c.special});
        }
        if (c.kind == Kind::InternationalExt)
            flags.push_back(c.special);
    }
    key.push_back(kSectionEnd);
    // Trailing fillers and lower bytes are dropped, so a text without real extra codes ends right
    // after its 0x01.
    while (!extras.empty() && extras.back() <= kNoExtra)
        extras.pop_back();
    key.insert(key.end(), extras.begin(), extras.end());
    // The two section marks and the later sections appear only when there are flags or positioned
    // characters.
    if (!flags.empty() || !positioned.empty()) {
        key.insert(key.end(), {kSectionEnd, kSectionEnd});
        if (!flags.empty()) {
            appendFlags(key, std::move(flags));
            if (!positioned.empty())
                key.push_back(kFlagsBeforePositioned);
        }
        if (!positioned.empty()) {
            key.push_back(kSectionEnd);
            key.insert(key.end(), positioned.begin(), positioned.end());
        }
    }
    return key;
}

}  // namespace jet::write
