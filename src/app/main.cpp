// The program's entry: the application is initialised, the main window built, and the event loop run.
#include <cstdio>

#include "app/command_line.h"
#include "main/main.h"
#include "vcl/widgets/application.h"
#include "vcl/widgets/program.h"

int main(int argc, char* argv[])
{
    if (const auto answer = answerToCommandLine(argc, argv)) {
        std::fputs(answer->c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    // Qt is shown the program's name only, so that no argument (-platform, -reverse, ...) changes the window.
    int qtArgumentCount = argc > 0 ? 1 : 0;
    return vcl::RunProgram(qtArgumentCount, argv, [] {
        vcl::Application->Initialize();
        vcl::Application->CreateForm(Form1);
        return vcl::Application->Run();
    });
}
