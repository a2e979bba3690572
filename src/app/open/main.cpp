// tessarin-open FILE: starts the program beside it in the folder of FILE, a bank named data.mdb, as a
// file manager's "Open with" does; otherwise a message box says why it cannot.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "app/open/launch_plan.h"
#include "vcl/widgets/application.h"
#include "vcl/widgets/message_box.h"
#include "vcl/widgets/program.h"

namespace {

const char* const helpText =
    "Usage: tessarin-open FILE\n"
    "\n"
    "Starts tessarin in the folder of FILE, a question bank named data.mdb, so that the window\n"
    "opens that bank. A file manager's \"Open with Tessarin\" on a data.mdb runs it. When FILE is\n"
    "not a file named data.mdb, a message box says so and nothing starts.\n"
    "\n"
    "Options:\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "Exit status: that of tessarin, or 1 when it could not be started.\n";

// The message on standard error and in a box; exit code 1. Without a display, the line alone.
int refuse(const std::string& message)
{
    std::fprintf(stderr, "tessarin-open: %s\n", message.c_str());
    std::fflush(stderr);
    int qtArgumentCount = 1;
    char programName[] = "tessarin-open";
    char* qtArguments[] = {programName, nullptr};
    vcl::RunProgram(qtArgumentCount, qtArguments, [&] {
        vcl::Application->MessageBox(message, "Tessarin", vcl::MB_OK | vcl::MB_ICONWARNING);
        return 1;
    });
    return 1;
}

// The window program, in the launcher's own folder.
std::filesystem::path programBeside()
{
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (error ? std::filesystem::path(".") : self.parent_path()) / "tessarin";
}

}  // namespace

int main(int argc, char* argv[])
{
    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    if (!arguments.empty() && (arguments.front() == "--help" || arguments.front() == "--version")) {
        std::fputs(arguments.front() == "--help" ? helpText : "tessarin-open " TESSARIN_VERSION "\n", stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    const auto plan = launcher::planFor(arguments);
    if (const auto* refusal = std::get_if<launcher::Refusal>(&plan))
        return refuse(refusal->message);

    const auto& folder = std::get<launcher::StartIn>(plan).folder;
    if (::chdir(folder.c_str()) != 0)
        return refuse("无法进入题库所在的文件夹“" + folder.string() + "”：" + std::strerror(errno));
    const auto program = programBeside();
    char* programArguments[] = {const_cast<char*>("tessarin"), nullptr};
    ::execv(program.c_str(), programArguments);
    return refuse("无法启动 " + program.string() + "：" + std::strerror(errno));
}
