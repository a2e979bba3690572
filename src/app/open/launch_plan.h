#pragma once
// What tessarin-open does with its arguments. The program opens data.mdb in its current folder and
// takes no arguments, so a bank chosen in a file manager is opened by starting the program in the
// bank's folder; a file of another name cannot be opened that way, and the user is told why.
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace launcher {

// Start the program with this folder as its current folder.
struct StartIn {
    std::filesystem::path folder;
};

// Do not start it; the Chinese message says why and what to do.
struct Refusal {
    std::string message;
};

using LaunchPlan = std::variant<StartIn, Refusal>;

// The bank's file name the program opens.
inline constexpr const char* bankFileName = "data.mdb";

// The plan for the launcher's arguments (program name excluded). A relative FILE is taken from the
// current folder.
LaunchPlan planFor(const std::vector<std::string>& arguments);

}  // namespace launcher
