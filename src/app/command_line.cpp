/*
 * Answers --help and --version when either is the first argument, returning the text to print; for
 * any other command line it returns nothing and the window starts.
 */
#include "app/command_line.h"

#include <string_view>

namespace {

const char* const helpText =
    "Usage: tessarin [--help | --version]\n"
    "\n"
    "Looks up questions in a question bank: type a part of a question and the window lists\n"
    "every stored question that contains it, letter case ignored, and shows the current one\n"
    "in full.\n"
    "\n"
    "The bank is the Access file data.mdb in the current folder (table tiku, column 题目).\n"
    "To use a bank in another folder, start the program there (cd FOLDER && tessarin) or\n"
    "open it with 'tessarin-open FOLDER/data.mdb'. 'tessarin-bank new' and 'import' make a\n"
    "bank from a text file of questions.\n"
    "\n"
    "A change typed into the full-text view is saved when the current row moves; Ctrl+Delete\n"
    "in the list deletes the current question after a confirmation.\n"
    "\n"
    "Options:\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "Any other argument is ignored: the window takes none.\n";

}  // namespace

std::optional<std::string> answerToCommandLine(int argc, const char* const* argv)
{
    // With argc below 2 there is only the program's name, so the window starts.
    if (argc < 2)
        return std::nullopt;
    // Only argv[1] is looked at: "--help extra" is answered, while "x --help" starts the window.
    const std::string_view first = argv[1];
    if (first == "--version")
        return std::string("tessarin ") + TESSARIN_VERSION + "\n";
    if (first == "--help")
        return std::string(helpText);
    return std::nullopt;
}
