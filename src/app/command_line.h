#pragma once
// The window takes no arguments. Only --help and --version, as the first argument, are answered (on
// standard output, before any window exists); every other argument is ignored.
#include <optional>
#include <string>

// The text to print instead of starting the window, or nothing when the window is to start.
std::optional<std::string> answerToCommandLine(int argc, const char* const* argv);
