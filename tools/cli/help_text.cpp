/*
 * Builds the help texts from the command table: the tool-wide list of commands with their
 * summaries, and each command's usage line followed by its details.
 */
#include "cli/help_text.h"

namespace tool {

std::string usageLine(const CommandEntry& entry)
{
    std::string line = "usage: tessarin-bank " + std::string(entry.name) + " " + std::string(entry.arguments);
    for (std::string_view option : entry.options)
        line += " [" + std::string(option) + "]";
    return line + "\n";
}

std::string toolHelp()
{
    std::string text =
        "usage: tessarin-bank COMMAND ARGUMENTS...\n"
        "       tessarin-bank COMMAND --help\n"
        "\n"
        "Makes, fills and reads question banks: Access (.mdb) files with the table tiku.\n"
        "\n"
        "Commands:\n";
    for (const auto& entry : commandEntries()) {
        std::string left = "  " + std::string(entry.name) + " " + std::string(entry.arguments);
        // Pads the name and arguments to column 26 and keeps at least two blanks before the
        // summary. For example, "  import FILE TEXTFILE" is 22 characters, and max(24, 26) pads it
        // to 26.
        left.resize(std::max<std::size_t>(left.size() + 2, 26), ' ');
        text += left + std::string(entry.summary) + "\n";
    }
    text +=
        "\n"
        "Exit codes: 0 success, 1 failure (the message on standard error names the file), 2 usage error.\n"
        "Only 'new' and 'import' write files, and 'sql' when the statement itself (UPDATE, DELETE,\n"
        "INSERT) changes the bank; every other command leaves the file exactly as it was.\n";
    return text;
}

std::string commandHelp(const CommandEntry& entry)
{
    // The blank line separates the usage line from the details, which already end in their own
    // newline.
    return usageLine(entry) + "\n" + std::string(entry.details);
}

}  // namespace tool
