// tessarin-bank: makes, fills and reads question banks from the command line.
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <unistd.h>

#include "cli/command_entry.h"
#include "cli/failure.h"
#include "cli/help_text.h"
#include "cli/interrupted.h"
#include "cli/usage_error.h"
#include "output/output_buffer.h"

namespace {

constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

bool isHelp(const std::string& argument) { return argument == "--help" || argument == "-h"; }

void printTo(std::FILE* stream, const std::string& text) { std::fputs(text.c_str(), stream); }

// A message from the layers below names the file already, as a rule; where it does not, the file
// argument goes in front so that the line always says which file failed.
std::string failureLine(const std::string& command, const tool::Arguments& arguments, const std::string& message,
                        bool ownMessage)
{
    std::string line = "tessarin-bank " + command + ": ";
    if (!ownMessage && !arguments.empty() && message.find(arguments.front()) == std::string::npos)
        line += arguments.front() + ": ";
    return line + message + "\n";
}

bool wantsHelp(int argc, char** argv)
{
    for (int i = 2; i < argc && std::string(argv[i]) != "--"; ++i)
        if (isHelp(argv[i]))
            return true;
    return false;
}

// Splits the command line into options and positionals. "--" ends the options; "-" alone is a
// positional (standard input); sql's statement may begin with anything.
tool::Arguments parseArguments(const tool::CommandEntry& entry, int argc, char** argv)
{
    tool::Arguments arguments;
    bool optionsEnded = false;
    for (int i = 2; i < argc; ++i) {
        std::string argument = argv[i];
        bool statementSlot = entry.name == "sql" && arguments.size() == 1;
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && !statementSlot && argument.size() > 1 && argument[0] == '-') {
            bool known = false;
            for (std::string_view option : entry.options)
                known = known || option == argument;
            if (!known)
                throw tool::UsageError("未知选项“" + argument + "”");
            arguments.options.push_back(argument);
        } else {
            arguments.push_back(argument);
        }
    }
    if (arguments.size() < entry.minArguments)
        throw tool::UsageError("缺少参数");
    if (arguments.size() > entry.maxArguments)
        throw tool::UsageError("参数太多");
    return arguments;
}

// Ends the process by the signal that interrupted the command, so that a calling shell or script
// stops too; the command has already removed what it had begun.
[[noreturn]] void endBySignal(int signalNumber)
{
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
    std::_Exit(128 + signalNumber);
}

int run(int argc, char** argv)
{
    if (argc < 2) {
        printTo(stderr, tool::toolHelp());
        return exitUsage;
    }
    std::string name = argv[1];
    if (isHelp(name)) {
        printTo(stdout, tool::toolHelp());
        return 0;
    }
    const tool::CommandEntry* entry = tool::findCommand(name);
    if (!entry) {
        printTo(stderr, "tessarin-bank: 没有命令“" + name + "”；请看 'tessarin-bank --help'\n");
        return exitUsage;
    }
    if (wantsHelp(argc, argv)) {
        printTo(stdout, tool::commandHelp(*entry));
        return 0;
    }
    tool::Arguments arguments;
    try {
        arguments = parseArguments(*entry, argc, argv);
        tool::OutputBuffer out(STDOUT_FILENO);
        entry->run(arguments, out);
        out.flush();
        return 0;
    } catch (const tool::UsageError& e) {
        printTo(stderr, "tessarin-bank " + name + ": " + e.what() + "\n" + tool::usageLine(*entry) +
                            "请看 'tessarin-bank " + name + " --help'\n");
        return exitUsage;
    } catch (const tool::Interrupted& e) {
        printTo(stderr, "tessarin-bank " + name + ": " + e.what() + "\n");
        std::fflush(stderr);
        endBySignal(e.signalNumber());
    } catch (const tool::Failure& e) {
        printTo(stderr, failureLine(name, arguments, e.what(), true));
    } catch (const std::exception& e) {  // jet::Error, ado::EngineError, output and memory failures
        printTo(stderr, failureLine(name, arguments, e.what(), false));
    }
    return exitFailure;
}

}  // namespace

int main(int argc, char** argv) { return run(argc, argv); }
