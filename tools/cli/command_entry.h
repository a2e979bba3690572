#pragma once
// The tool's commands: name, arguments, help text and the function that runs them.
#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "output/output_buffer.h"

namespace tool {

// The command's positional arguments in order, and beside them the options it was given ("--csv").
// A vector of the positionals itself, so that commands index it directly.
class Arguments : public std::vector<std::string> {
public:
    using std::vector<std::string>::vector;
    std::vector<std::string> options;
    bool hasOption(std::string_view option) const
    {
        return std::find(options.begin(), options.end(), option) != options.end();
    }
};

struct CommandEntry {
    std::string_view name;
    std::string_view arguments;  // as the usage line shows them: "FILE TABLE"
    std::size_t minArguments;
    std::size_t maxArguments;
    std::string_view summary;    // one line for the tool's help
    std::string_view details;    // the rest of the command's own help
    void (*run)(const Arguments& arguments, OutputBuffer& out);
    std::span<const std::string_view> options = {};  // the options it accepts, "--csv"
};

// Every command, in the order the help lists them.
std::span<const CommandEntry> commandEntries();
const CommandEntry* findCommand(std::string_view name);

}  // namespace tool
