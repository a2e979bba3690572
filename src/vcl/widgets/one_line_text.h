#pragma once
// A text as one line of a list: each line break (CR LF, a lone CR or a lone LF) becomes one blank, so
// that every line of the text shows and a word on a later line is seen where a search finds it.
#include <QString>

#include <string_view>

namespace vcl {

// The UTF-8 text on one line. A maxLength of 0 or more keeps only that many UTF-16 units of the result
// (what a cell of that many pixels can show at most: no character is narrower than a pixel).
QString oneLineText(std::string_view text, qsizetype maxLength = -1);

}  // namespace vcl
