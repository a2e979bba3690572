// tessarin-open's decision: start the program in the folder of a file named data.mdb, or refuse with a
// Chinese message that says what to do.
#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

#include "app/open/launch_plan.h"
#include "support/test_support.h"

using launcher::planFor;
using launcher::Refusal;
using launcher::StartIn;

namespace {

// Creates the file or overwrites it with one byte, so it exists for planFor to find.
void touch(const std::filesystem::path& file) { std::ofstream(file) << "x"; }

struct RefusalCase {
    std::string what;
    std::vector<std::string> arguments;  // "@" stands for the test's folder
    std::string saying;                  // a part of the message
};

// Makes gtest print a failing case by its short description instead of dumping the struct's bytes.
void PrintTo(const RefusalCase& refusal, std::ostream* out) { *out << refusal.what; }

class Refusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, SayWhyInChinese)
{
    testing_support::TempDir dir;
    // Alongside the named bank, the setup has files under other names, a capitalised DATA.MDB, and
    // a folder named data.mdb, so each refusal case finds the situation it needs already prepared.
    touch(dir / "data.mdb");
    touch(dir / "notes.mdb");
    touch(dir / "DATA.MDB");
    std::filesystem::create_directory(dir / "folder");
    // folder/sub is never created, so folder/sub/data.mdb is the missing-bank case, while
    // folder/data.mdb exists but is a directory.
    std::filesystem::create_directory(dir / "folder" / "data.mdb");
    std::vector<std::string> arguments;
    for (auto argument : GetParam().arguments) {
        if (argument.starts_with("@"))
            argument = dir.path().string() + argument.substr(1);
        arguments.push_back(argument);
    }
    const auto plan = planFor(arguments);
    ASSERT_TRUE(std::holds_alternative<Refusal>(plan)) << GetParam().what;
    EXPECT_NE(std::get<Refusal>(plan).message.find(GetParam().saying), std::string::npos)
        << GetParam().what << ": " << std::get<Refusal>(plan).message;
}

INSTANTIATE_TEST_SUITE_P(
    Launcher, Refusals,
    testing::Values(RefusalCase{"no file", {}, "没有指定题库文件"},
                    RefusalCase{"two files", {"@/data.mdb", "@/data.mdb"}, "一次只能打开一个题库"},
                    RefusalCase{"another name", {"@/notes.mdb"}, "只打开名为 data.mdb 的题库，“notes.mdb”"},
                    RefusalCase{"the name in capitals", {"@/DATA.MDB"}, "“DATA.MDB”"},
                    RefusalCase{"a text file", {"@/questions.txt"}, "请把它复制或改名为 data.mdb"},
                    RefusalCase{"a bank that is not there", {"@/folder/sub/data.mdb"}, "找不到题库文件"},
                    RefusalCase{"a folder named data.mdb", {"@/folder/data.mdb"}, "是一个文件夹"}),
    [](const auto& info) {
        // gtest accepts only letters, digits and underscores in parameter names, so every other
        // character becomes '_' ("no file" becomes no_file).
        std::string name;
        for (char c : info.param.what)
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(Launcher, StartsInTheFolderOfTheBank)
{
    testing_support::TempDir dir;
    std::filesystem::create_directory(dir / "我的题库");
    touch(dir / "我的题库" / "data.mdb");
    const auto plan = planFor({(dir / "我的题库" / "data.mdb").string()});
    ASSERT_TRUE(std::holds_alternative<StartIn>(plan));
    // The folder is the bank's parent directory, including a non-ASCII folder name.
    EXPECT_EQ(std::get<StartIn>(plan).folder, dir / "我的题库");
}

TEST(Launcher, TakesARelativeBankFromTheCurrentFolder)
{
    testing_support::TempDir dir;
    std::filesystem::create_directory(dir / "bank");
    touch(dir / "bank" / "data.mdb");
    // The working directory belongs to the whole process, so it is saved here and restored before
    // any ASSERT, which could otherwise return early and leave later tests in the temporary
    // folder.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const auto inFolder = planFor({"bank/data.mdb"});
    // The top folder has no data.mdb of its own, only one in bank, so this call is expected to be
    // refused.
    const auto here = planFor({"data.mdb"});
    std::filesystem::current_path(dir / "bank");
    // A bare relative name is resolved against the current directory at the time of the call, so
    // after the change it finds bank/data.mdb.
    const auto plain = planFor({"data.mdb"});
    std::filesystem::current_path(previous);

    ASSERT_TRUE(std::holds_alternative<StartIn>(inFolder));
    EXPECT_EQ(std::get<StartIn>(inFolder).folder, dir / "bank");
    EXPECT_TRUE(std::holds_alternative<Refusal>(here)) << "no data.mdb in the folder itself";
    ASSERT_TRUE(std::holds_alternative<StartIn>(plain));
    EXPECT_EQ(std::get<StartIn>(plain).folder, dir / "bank");
}

}  // namespace
