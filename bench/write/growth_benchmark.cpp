// bench-growth [questions] [updates] [folder]: how far a bank grows under repeated statements. A bank
// of generated questions is updated whole `updates` times, every row alternating between a long text
// (past what fits a data page's row, so that it moves and its memo goes to long-value pages) and a
// short one; its size is then set against a fresh bank of the final contents.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "question_generator.h"
#include "jet/create/bank_builder.h"
#include "jet/database.h"
#include "jet/write/table_writer.h"

namespace {

std::vector<std::pair<jet::RowId, std::vector<jet::Value>>> rowsOf(const std::filesystem::path& bank)
{
    std::vector<std::pair<jet::RowId, std::vector<jet::Value>>> rows;
    auto db = jet::Database::open(bank);
    auto reader = db->read("tiku");
    std::vector<jet::Value> row;
    jet::RowId where;
    while (reader.next(row, &where))
        rows.emplace_back(where, row);
    return rows;
}

std::string textFor(std::size_t row, int round, const std::string& base)
{
    std::string text = base + "（第 " + std::to_string(round) + " 次修改）";
    if ((row + std::size_t(round)) % 2 == 0)
        while (text.size() < 2500)
            text += base;
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::size_t count = argc > 1 ? std::stoul(argv[1]) : 6000;
    const int updates = argc > 2 ? std::stoi(argv[2]) : 40;
    const std::filesystem::path folder = argc > 3 ? argv[3] : ".";
    const auto bank = folder / "bench-growth.mdb";
    const auto fresh = folder / "bench-growth-fresh.mdb";
    std::filesystem::remove(bank);
    std::filesystem::remove(fresh);
    std::vector<std::string> bases;
    {
        auto builder = jet::BankBuilder::create(bank);
        bench::QuestionGenerator generator(42);
        for (std::size_t i = 0; i < count; ++i) {
            bases.push_back(generator.next());
            builder.append(bases.back());
        }
        builder.finish();
    }
    const auto initial = std::filesystem::file_size(bank);
    jet::TableWriter writer(bank);
    for (int round = 1; round <= updates; ++round) {
        std::vector<jet::RowChange> batch;
        std::size_t i = 0;
        for (auto& [where, values] : rowsOf(bank)) {
            auto changed = values;
            changed[1] = textFor(i, round, bases[i]);
            ++i;
            batch.push_back({jet::RowChange::Kind::Update, where, values, changed});
        }
        writer.apply("tiku", batch);
    }
    const auto grown = std::filesystem::file_size(bank);
    {
        auto builder = jet::BankBuilder::create(fresh);
        for (auto& [where, values] : rowsOf(bank))
            builder.append(std::get<std::string>(values[1]));
        builder.finish();
    }
    const auto freshSize = std::filesystem::file_size(fresh);
    std::printf("questions %zu, updates %d\n", count, updates);
    std::printf("initial bank      %12ju bytes\n", std::uintmax_t(initial));
    std::printf("after updates     %12ju bytes\n", std::uintmax_t(grown));
    std::printf("fresh import      %12ju bytes\n", std::uintmax_t(freshSize));
    std::printf("grown / fresh     %12.2f\n", double(grown) / double(freshSize));
    return 0;
}
