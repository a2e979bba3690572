#pragma once
// A command that could not do its work: exit code 1, the message naming the file and the problem,
// in the engine's words and form: 文件“data.mdb”不存在.
#include <filesystem>
#include <stdexcept>
#include <string>

namespace tool {

class Failure : public std::runtime_error {
public:
    Failure(const std::filesystem::path& file, const std::string& what)
        : std::runtime_error("文件“" + file.string() + "”" + what)
    {
    }
};

}  // namespace tool
