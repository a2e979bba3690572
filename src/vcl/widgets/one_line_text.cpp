#include "vcl/widgets/one_line_text.h"

namespace vcl {

QString oneLineText(std::string_view text, qsizetype maxLength)
{
    // No UTF-16 unit takes more than three UTF-8 bytes: a prefix of four bytes for each unit kept holds
    // them all, with room for a line break's second byte and a character cut at the end (dropped below).
    const std::size_t prefix = 4 * static_cast<std::size_t>(maxLength) + 4;
    if (maxLength >= 0 && prefix < text.size())
        text = text.substr(0, prefix);
    QString line = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (maxLength >= 0 && line.size() > maxLength)
        line.truncate(maxLength);
    return line;
}

}  // namespace vcl
