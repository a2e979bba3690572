/*
 * Checks an import line as UTF-8 without NUL, then rewrites its two backslash escapes into the
 * question text; conversionHint guesses the encoding behind a line that failed the check.
 */
#include "import/question_line.h"

#include <unicode/utf8.h>

namespace tool {
namespace {

void checkUtf8(std::string_view line)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(line.data());
    auto length = static_cast<std::int32_t>(line.size());
    std::int32_t i = 0;
    while (i < length) {
        std::int32_t start = i;
        UChar32 c;
        // U8_NEXT moves i past one sequence and sets c negative when the sequence is malformed, so
        // start + 1 is the 1-based position of its first byte.
        U8_NEXT(bytes, i, length, c);
        if (c < 0)
            throw LineError("第 " + std::to_string(start + 1) + " 个字节不是有效的 UTF-8", true);
        if (c == 0)
            throw LineError("第 " + std::to_string(start + 1) + " 个字节是 NUL 字符", true);
    }
}

}  // namespace

std::string decodeQuestionLine(std::string_view line)
{
    // The ICU macros index with 32-bit integers.
    if (line.size() > INT32_MAX)
        throw LineError("这一行太长");
    checkUtf8(line);
    std::string text;
    text.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c != '\\') {
            text += c;
            continue;
        }
        if (i + 1 == line.size())
            throw LineError("行尾有单独的反斜杠（反斜杠本身请写作 \\\\）");
        // After ++i, i is the 0-based index of the escape letter, which equals the backslash's
        // 1-based position reported below. For example, the bytes a, backslash, n, b give a, CR,
        // LF, b.
        char escaped = line[++i];
        if (escaped == 'n')
            text += "\r\n";
        else if (escaped == '\\')
            text += '\\';
        else
            throw LineError("第 " + std::to_string(i) + " 个字节处是未知的转义（只有 \\n 和 \\\\；反斜杠本身请写作 \\\\）");
    }
    return text;
}

std::string conversionHint(std::string_view line)
{
    bool utf16 = line.find('\0') != std::string_view::npos || line.starts_with("\xFF\xFE") ||
                 line.starts_with("\xFE\xFF");
    if (utf16)
        return "该文件看来是 UTF-16 编码，import 只读 UTF-8；可先转换：iconv -f UTF-16 -t UTF-8 原文件 > 新文件";
    return "该文件不是 UTF-8 编码（Windows 上的题目列表通常是 GBK）；可先转换：iconv -f GBK -t UTF-8 原文件 > 新文件";
}

}  // namespace tool
