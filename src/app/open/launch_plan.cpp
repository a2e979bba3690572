/*
 * Turns the launcher's arguments into a folder to start in or a message saying why not. The checks
 * run in this order: argument count, file name, existence, not a folder, then absolute path; the
 * first failure decides the refusal.
 */
#include "app/open/launch_plan.h"

#include <system_error>

namespace launcher {

namespace {

std::string quoted(const std::filesystem::path& path) { return "“" + path.string() + "”"; }

}  // namespace

LaunchPlan planFor(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return Refusal{"没有指定题库文件。请在文件管理器中用 Tessarin 打开名为 data.mdb 的题库，"
                       "或在终端中输入：tessarin-open 文件夹/data.mdb"};
    if (arguments.size() > 1)
        return Refusal{"一次只能打开一个题库。请只选择一个名为 data.mdb 的文件。"};

    const std::filesystem::path file = arguments.front();
    // Only the last path component is compared, and case counts, so "DATA.MDB" is refused.
    if (file.filename() != bankFileName)
        return Refusal{"Tessarin 只打开名为 data.mdb 的题库，" + quoted(file.filename()) +
                       " 不能直接打开。\n\n请把它复制或改名为 data.mdb（放在它自己的文件夹中），再用 Tessarin 打开。"};

    std::error_code error;
    // The error_code keeps a failed lookup from throwing: the status then reads as not existing,
    // and the file counts as not found.
    const auto status = std::filesystem::status(file, error);
    if (!std::filesystem::exists(status))
        return Refusal{"找不到题库文件 " + quoted(file) + "。"};
    if (std::filesystem::is_directory(status))
        return Refusal{quoted(file) + " 是一个文件夹，不是题库文件。"};

    // Making the path absolute first means a bare "data.mdb" yields the current folder rather than
    // an empty parent path.
    const auto absolute = std::filesystem::absolute(file, error);
    if (error)
        return Refusal{"无法确定 " + quoted(file) + " 所在的文件夹：" + error.message()};
    return StartIn{absolute.parent_path()};
}

}  // namespace launcher
