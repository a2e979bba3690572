/*
 * Runs the tool binary through the shell with every argument quoted, standard input taken from a
 * temp file or /dev/null, and standard error sent to a temp file. It returns the exit code, stdout
 * and stderr together. Small binary file helpers and a newline splitter serve the tests.
 */
#include "tool_run.h"

#include <fstream>
#include <sstream>

#include "support/test_support.h"

namespace tool_test {

namespace {

ToolResult run(const std::vector<std::string>& arguments, const std::string* input)
{
    // The scratch directory goes away when run returns; the stderr file is read in the return
    // expression, before that happens.
    testing_support::TempDir scratch;
    std::string command = testing_support::shellQuote(TESSARIN_BANK_TOOL);
    for (const auto& argument : arguments)
        command += " " + testing_support::shellQuote(argument);
    // /dev/null keeps the tool from ever waiting on terminal input.
    std::string inputFile = "/dev/null";
    if (input) {
        inputFile = (scratch / "stdin").string();
        writeFile(inputFile, *input);
    }
    auto errFile = scratch / "stderr";
    command += " <" + testing_support::shellQuote(inputFile) + " 2>" + testing_support::shellQuote(errFile.string());
    auto result = testing_support::runCommand(command);
    return {result.exitCode, result.out, readFile(errFile)};
}

}  // namespace

ToolResult runTool(const std::vector<std::string>& arguments) { return run(arguments, nullptr); }

ToolResult runToolWithInput(const std::vector<std::string>& arguments, const std::string& input)
{
    return run(arguments, &input);
}

std::string readFile(const std::filesystem::path& file)
{
    // Binary mode keeps bytes unchanged; a file that cannot be opened yields an empty string.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeFile(const std::filesystem::path& file, const std::string& content)
{
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the caller reads it.
    std::ofstream(file, std::ios::binary) << content;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::size_t start = 0;
    // A trailing newline adds no empty last element; "a\n\nb" gives "a", "" and "b"; empty text
    // gives an empty vector; a '\r' stays in its line.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        result.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

}  // namespace tool_test
