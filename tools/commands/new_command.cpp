// new FILE: an empty bank, never over an existing file.
#include <filesystem>
#include <memory>

#include "cli/failure.h"
#include "commands/commands.h"
#include "jet/create/bank_builder.h"
#include "jet/os/file_system.h"
#include "jet/pager/pager.h"

namespace tool {

void runNew(const Arguments& arguments, OutputBuffer&)
{
    std::filesystem::path file = arguments[0];
    // The builder renames its finished file over the path; claiming the name first (a new file only)
    // makes sure that what it replaces is our own empty placeholder and never a file that turned up
    // meanwhile. The placeholder is held under the write lock, as every writer holds a bank.
    try {
        jet::os::systemFileSystem().open(file, jet::os::OpenMode::CreateNew);
    } catch (const jet::os::OpenError& e) {
        if (e.reason() == jet::os::OpenError::Reason::Exists)
            throw Failure(file, "已存在；new 从不覆盖文件");
        throw Failure(file, std::string("无法创建：") + e.what());
    }
    try {
        std::shared_ptr<jet::Pager> lock;
        jet::BankBuilder::create(file).finish([&] { lock = jet::Pager::open(file, jet::Pager::Access::Write); });
    } catch (...) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
        throw;
    }
}

}  // namespace tool
