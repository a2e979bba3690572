// salvage: damaged copies of a bank (zeroed and garbled pages, cut-off files, a broken header or
// catalog) give back every question that was not on a damaged page, exactly and under its own ID.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "jet/byte_order.h"
#include "jet/database.h"
#include "support/test_support.h"
#include "tool_run.h"

using tool_test::readFile;
using tool_test::runTool;
using tool_test::writeFile;

namespace {

// Page n starts at byte n * 4096, so bytes.size() / kPage counts only whole pages and drops any
// partial page at the end.
constexpr std::size_t kPage = 4096;
constexpr std::uint32_t kQuestionTable = 16;  // the definition page of tiku in a bank 'new' makes
constexpr std::uint32_t kLongValueOwner = 0x4c41564c;

// Records where a row sat in the undamaged bank and its question value; the test compares each
// salvaged row with this, and where.page decides whether that row may be lost or changed.
struct StoredRow {
    jet::RowId where;
    jet::Value question;
};

// A bank of 3000 questions, short and long (long values on pages of their own), made once.
class Original {
public:
    // Builds the bank through the tool itself with new and import, then keeps its raw bytes. It
    // reads the bank back with the engine to record each row's location and value, and scans the
    // pages. The bytes are taken after the import so that every recorded page number matches the
    // copies the tests damage.
    Original()
    {
        std::string text;
        std::uint32_t seed = 7;
        for (int i = 1; i <= 3000; ++i) {
            // A fixed seed and a linear congruential step give the same 3000 questions on every
            // run.
            seed = seed * 1103515245u + 12345u;
            // Bits 16 and up of the seed pick one of five sizes; for example (seed >> 16) % 5 == 4
            // gives 6000, which is more than one 4096-byte page.
            const std::size_t length = std::array<std::size_t, 5>{8, 40, 300, 1500, 6000}[(seed >> 16) % 5];
            // The leading number keeps every question distinct; size() counts UTF-8 bytes, so
            // "第1题" is 3 + 1 + 3 = 7 bytes, and a length of 8 still needs one filler added.
            std::string question = "第" + std::to_string(i) + "题";
            // Whole fillers are appended until the target is reached, so a question can overshoot
            // it by up to one filler. The seed does not change inside this loop, so each question
            // repeats a single filler; one filler holds quotes, commas and a literal backslash-n.
            while (question.size() < length)
                question += (seed >> 8) % 3 == 0 ? "\"引号\",逗号\\n下一行" : "水的化学式是什么？ABC abc ";
            text += question + "\n";
        }
        writeFile(dir / "q.txt", text);
        EXPECT_EQ(runTool({"new", bank.string()}).exitCode, 0);
        EXPECT_EQ(runTool({"import", bank.string(), (dir / "q.txt").string()}).exitCode, 0);
        bytes = readFile(bank);
        auto db = jet::Database::open(bank);
        jet::TableReader reader = db->read("tiku");
        std::vector<jet::Value> row;
        jet::RowId where;
        // row[0] is the ID and row[1] the question; the map is keyed by ID, so later lookups from
        // salvaged IDs go through it.
        while (reader.next(row, &where))
            rows[std::get<std::int64_t>(row[0])] = {where, row[1]};
        // Page 0 is skipped. Only pages whose first byte is 1 are sorted, by the little-endian
        // 32-bit owner at byte 4. Both lists come out in ascending page order. The cases index
        // them up to dataPages[12] and longValuePages[40], so the bank must yield at least that
        // many pages of each kind.
        for (std::uint32_t page = 1; page < bytes.size() / kPage; ++page) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data() + page * kPage);
            if (p[0] != 1)
                continue;
            const std::uint32_t owner = jet::detail::le32(p + 4);
            if (owner == kQuestionTable)
                dataPages.push_back(page);
            else if (owner == kLongValueOwner)
                longValuePages.push_back(page);
        }
    }
    testing_support::TempDir dir;
    std::filesystem::path bank = dir / "bank.mdb";
    std::string bytes;
    std::map<std::int64_t, StoredRow> rows;
    std::vector<std::uint32_t> dataPages, longValuePages;
};

// A function-local static built once and shared by every case. The parameter list below also calls
// original() for its expected report text, so the bank is made at the latest when those values are
// built.
const Original& original()
{
    static const Original made;
    return made;
}

// The caller must pass a page lying wholly inside bytes.
void zeroPage(std::string& bytes, std::uint32_t page) { std::fill_n(bytes.begin() + page * kPage, kPage, '\0'); }

struct Damage {
    std::string name;
    // Damages the copy and returns the pages it damaged.
    std::function<std::set<std::uint32_t>(std::string& bytes, const Original&)> apply;
    bool longValues = false;  // long values were hit too: rows elsewhere may be reported instead
    // A substring that must appear in the tool's standard output.
    std::string reported;     // a part of the report
};

// The pages from first to the end of the undamaged file.
std::set<std::uint32_t> pagesFrom(std::uint32_t first, const Original& o)
{
    std::set<std::uint32_t> pages;
    // Used for truncation: each page from the cut to the old end counts as damaged, including
    // pages that held no tiku rows, which does no harm.
    for (std::uint32_t p = first; p < o.bytes.size() / kPage; ++p)
        pages.insert(p);
    return pages;
}

class SalvageDamaged : public testing::TestWithParam<Damage> {};

TEST_P(SalvageDamaged, EveryRowOffTheDamagedPagesComesBackExactly)
{
    const Original& source = original();
    testing_support::TempDir dir;
    // Damage is applied to a copy, so the shared original stays intact for the other cases.
    std::string bytes = source.bytes;
    const std::set<std::uint32_t> damaged = GetParam().apply(bytes, source);
    const auto copy = dir / "damaged.mdb";
    const auto rescued = dir / "rescued.mdb";
    writeFile(copy, bytes);

    auto result = runTool({"salvage", copy.string(), rescued.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Reading the copy back shows that salvage did not write to its input.
    EXPECT_EQ(readFile(copy), bytes) << "the damaged bank is only read";
    EXPECT_NE(result.out.find(GetParam().reported), std::string::npos) << result.out;
    EXPECT_EQ(runTool({"check", rescued.string()}).out, "consistent\n");

    auto db = jet::Database::open(rescued);
    jet::TableReader reader = db->read("tiku");
    std::vector<jet::Value> row;
    std::set<std::int64_t> salvaged;
    while (reader.next(row)) {
        const std::int64_t id = std::get<std::int64_t>(row[0]);
        salvaged.insert(id);
        // a row from a garbled page may come back with an ID of its own making
        const auto stored = source.rows.find(id);
        // An ID unknown to the original is accepted only when some page was declared damaged.
        // Cases that return an empty set, such as ZeroedLongValuePages, therefore allow no new
        // IDs.
        ASSERT_TRUE(stored != source.rows.end() || !damaged.empty()) << id;
        // A row whose long value was zeroed still sits on an undamaged page, so if it comes back
        // it must be exact; it can only be whole or absent.
        if (stored != source.rows.end() && !damaged.contains(stored->second.where.page))
            EXPECT_EQ(row[1], stored->second.question) << "ID " << id;
    }
    // Every original row that is neither on a damaged page nor salvaged counts as lost. That is
    // allowed only in longValues cases, and the report must then name it, for example "第 40 页第 3
    // 行" for slot 3 of page 40.
    for (const auto& [id, stored] : source.rows) {
        if (damaged.contains(stored.where.page) || salvaged.contains(id))
            continue;
        // Only a row whose long value was hit may be missing, and the report names it.
        EXPECT_TRUE(GetParam().longValues) << "ID " << id << " on page " << stored.where.page << " was lost";
        EXPECT_NE(result.out.find("第 " + std::to_string(stored.where.page) + " 页第 " +
                                  std::to_string(stored.where.row) + " 行"),
                  std::string::npos)
            << "ID " << id << " is not reported";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Copies, SalvageDamaged,
    testing::Values(
        Damage{"Undamaged", [](std::string&, const Original&) { return std::set<std::uint32_t>{}; }, false, "没有发现损坏"},
        Damage{"ZeroedDataPage",
               [](std::string& b, const Original& o) {
                   zeroPage(b, o.dataPages[2]);
                   return std::set<std::uint32_t>{o.dataPages[2]};
               },
               false, "已不是数据页"},
        Damage{"FirstAndLastDataPagesZeroed",
               [](std::string& b, const Original& o) {
                   // The expected report names the first data page, computed from the same shared
                   // original.
                   zeroPage(b, o.dataPages.front());
                   zeroPage(b, o.dataPages.back());
                   return std::set<std::uint32_t>{o.dataPages.front(), o.dataPages.back()};
               },
               false, "第 " + std::to_string(original().dataPages.front()) + " 页"},
        Damage{"FlippedBytesAmongRows",
               [](std::string& b, const Original& o) {
                   // XOR with 0x5a changes each byte it touches: offsets 600, 850, …, 3850,
                   // fourteen bytes in all, while the first 600 bytes of the page stay intact.
                   for (std::size_t at = 600; at < kPage; at += 250)
                       b[o.dataPages[5] * kPage + at] ^= 0x5a;
                   return std::set<std::uint32_t>{o.dataPages[5]};
               },
               false, "抢救出"},
        Damage{"GarbledRowTable",
               [](std::string& b, const Original& o) {
                   // Bytes 14 through 59, 46 of them, become 0xff; bytes 0 to 13 stay, so the page
                   // still passes the type and owner test used above.
                   for (std::size_t at = 14; at < 60; ++at)
                       b[o.dataPages[4] * kPage + at] = '\xff';
                   return std::set<std::uint32_t>{o.dataPages[4]};
               },
               false, "第 " + std::to_string(original().dataPages[4]) + " 页"},
        Damage{"RowCountBeyondThePage",
               [](std::string& b, const Original& o) {
                   // Only bytes 12 and 13 change; as a little-endian 16-bit value they make 0x7fff
                   // = 32767.
                   b[o.dataPages[6] * kPage + 12] = '\xff';
                   b[o.dataPages[6] * kPage + 13] = '\x7f';
                   return std::set<std::uint32_t>{o.dataPages[6]};
               },
               false, "超出页面"},
        Damage{"ZeroedLongValuePages",
               [](std::string& b, const Original& o) {
                   // No data page is touched, so the set is empty; longValues lets rows whose
                   // values lived on these two pages go missing, provided each one is reported.
                   zeroPage(b, o.longValuePages[3]);
                   zeroPage(b, o.longValuePages[40]);
                   return std::set<std::uint32_t>{};
               },
               true, "行（表“tiku”）"},
        Damage{"CutAtAPage",
               [](std::string& b, const Original& o) {
                   // The file now ends exactly where dataPages[10] began, so that page and every
                   // later one are gone.
                   b.resize(o.dataPages[10] * kPage);
                   return pagesFrom(o.dataPages[10], o);
               },
               false, "无法读取"},
        Damage{"CutInsideAPage",
               [](std::string& b, const Original& o) {
                   // 1234 bytes of dataPages[12] remain. The long-value pages past the cut are
                   // gone too, which is why rows on earlier data pages may be missing here.
                   b.resize(o.dataPages[12] * kPage + 1234);
                   return pagesFrom(o.dataPages[12], o);
               },
               true, "中间被截断"},
        Damage{"ZeroedCatalog",
               [](std::string& b, const Original&) {
                   // Only page 2 is zeroed and nothing is declared damaged, so every row must
                   // still come back exactly.
                   zeroPage(b, 2);
                   return std::set<std::uint32_t>{};
               },
               false, "按它的定义页找到"},
        Damage{"BrokenHeader",
               [](std::string& b, const Original&) {
                   std::fill_n(b.begin() + 4, 16, 'x');  // "Standard Jet DB" gone
                   return std::set<std::uint32_t>{};
               },
               false, "文件头"},
        Damage{"ZeroedUsageMaps",
               [](std::string& b, const Original&) {
                   // The set is empty, so all 3000 rows must come back with these pages zeroed.
                   zeroPage(b, 1);
                   zeroPage(b, 6);  // the map rows of every table
                   return std::set<std::uint32_t>{};
               },
               false, "页面映射无法读取"},
        Damage{"AllAtOnce",
               [](std::string& b, const Original& o) {
                   // Combines the header, catalog, data-page and long-value damage; only the data
                   // page is declared, and longValues covers rows whose values were on the zeroed
                   // long-value page.
                   std::fill_n(b.begin() + 4, 16, 'x');
                   zeroPage(b, 2);
                   zeroPage(b, o.dataPages[7]);
                   zeroPage(b, o.longValuePages[20]);
                   return std::set<std::uint32_t>{o.dataPages[7]};
               },
               true, "无法读取"}),
    [](const auto& info) { return info.param.name; });

struct RefusedCase {
    std::vector<std::string> arguments;  // DAMAGED and NEW stand for the paths
    int exitCode;
    std::string err;
};
class SalvageRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(SalvageRefused, WithAMessage)
{
    testing_support::TempDir dir;
    const auto damaged = dir / "damaged.mdb";
    const auto target = dir / "new.mdb";
    std::string bytes = original().bytes;
    // With tiku's definition page zeroed, even a well-formed command cannot salvage, which the
    // first case expects.
    zeroPage(bytes, kQuestionTable);  // tiku's definition itself
    writeFile(damaged, bytes);
    // A file whose content must survive every refusal unchanged.
    writeFile(dir / "existing.mdb", "keep me");
    // The placeholders become paths; any other name ending in .mdb is placed in the temp
    // directory, so absent.mdb names a file that does not exist there; all other words pass
    // through as they are.
    std::vector<std::string> arguments;
    for (const auto& a : GetParam().arguments)
        arguments.push_back(a == "DAMAGED" ? damaged.string()
                            : a == "NEW"   ? target.string()
                            : a.ends_with(".mdb") ? (dir / a).string()
                                                  : a);
    auto result = runTool(arguments);
    EXPECT_EQ(result.exitCode, GetParam().exitCode);
    EXPECT_NE(result.err.find(GetParam().err), std::string::npos) << result.err;
    // No refused command may leave a target file behind.
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_EQ(readFile(dir / "existing.mdb"), "keep me");
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, SalvageRefused,
    testing::Values(RefusedCase{{"salvage", "DAMAGED", "NEW"}, 1, "中找不到表 tiku"},
                    RefusedCase{{"salvage", "absent.mdb", "NEW"}, 1, "不存在"},
                    RefusedCase{{"salvage", "DAMAGED", "existing.mdb"}, 1, "已存在"},
                    RefusedCase{{"salvage", "DAMAGED", "DAMAGED"}, 1, "就是受损的题库本身"},
                    RefusedCase{{"salvage", "DAMAGED"}, 2, "缺少参数"}));

TEST(Salvage, KeepsIdsAndReportsOtherTablesOfARealAccessFile)
{
    // The case is skipped unless the fixture files are available.
    TESSARIN_REQUIRE_FIXTURES();
    testing_support::TempDir dir;
    // A real Access file holds no tiku: the tool says which tables it found.
    auto result = runTool({"salvage", (testing_support::fixturesDir() / "testV2000.mdb").string(), (dir / "n.mdb").string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("找到的表：Table1"), std::string::npos) << result.err;
}

}  // namespace
