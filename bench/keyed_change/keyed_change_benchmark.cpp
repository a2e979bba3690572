// bench-keyed-change [questions] [bank] [repeats]: makes (or reuses) a bank of generated questions, then
// times statements that name one row by its key, each through a fresh connection as `tessarin-bank sql`
// runs it (open the bank, find the row, write it through the journal, commit):
//   DELETE FROM tiku WHERE ID = n            found by a seek down the primary key
//   UPDATE tiku SET 题目 = ... WHERE ID = n   likewise
//   DELETE FROM tiku WHERE ID + 0 = n        no index answers it: the whole table is read, as every
//                                            statement was before seeks
// The process's peak memory is printed after the seeks and again after the whole-table reads.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ado/command.h"
#include "ado/connection.h"
#include "jet/create/bank_builder.h"
#include "question_generator.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Runs one statement on a fresh connection; its time in milliseconds.
double timeStatement(const std::filesystem::path& bank, const std::string& statement)
{
    const auto start = Clock::now();
    ado::Command command;
    command.setConnection(ado::Connection::open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + bank.string()));
    command.setText(statement);
    if (command.executeChange() != 1)
        std::fprintf(stderr, "bench-keyed-change: \"%s\" changed no row\n", statement.c_str());
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    const std::size_t count = argc > 1 ? std::stoul(argv[1]) : 1000000;
    const std::filesystem::path bank = argc > 2 ? argv[2] : "bench-keyed-change.mdb";
    const int repeats = argc > 3 ? std::stoi(argv[3]) : 5;
    if (!std::filesystem::exists(bank)) {
        auto builder = jet::BankBuilder::create(bank);
        bench::QuestionGenerator generator(42);
        for (std::size_t i = 0; i < count; ++i)
            builder.append(generator.next());
        builder.finish();
    }
    // Rows spread over the bank; each run deletes or changes different ones, so a reused bank still works
    // as long as it has rows left at these numbers.
    std::int64_t next = std::int64_t(count / 7);
    const std::int64_t step = std::max<std::int64_t>(1, std::int64_t(count) / (4 * repeats + 8));
    auto nextId = [&] {
        next = (next + step - 1) % std::int64_t(count) + 1;
        return std::to_string(next);
    };

    std::vector<double> deletes, updates, scans;
    for (int i = 0; i < repeats; ++i) {
        deletes.push_back(timeStatement(bank, "DELETE FROM tiku WHERE ID = " + nextId()));
        updates.push_back(timeStatement(bank, "UPDATE tiku SET 题目 = '改过的题目' WHERE ID = " + nextId()));
    }
    const double seekPeak = peakMegabytes();
    for (int i = 0; i < std::max(1, repeats / 2); ++i)
        scans.push_back(timeStatement(bank, "DELETE FROM tiku WHERE ID + 0 = " + nextId()));
    const double scanPeak = peakMegabytes();

    std::printf("bank: %zu questions, %.0f MB\n", count, double(std::filesystem::file_size(bank)) / 1e6);
    std::printf("DELETE ... WHERE ID = n (seek):       median %8.1f ms  (%d runs)\n", median(deletes), repeats);
    std::printf("UPDATE ... WHERE ID = n (seek):       median %8.1f ms  (%d runs)\n", median(updates), repeats);
    std::printf("peak memory after the seeks:          %8.1f MB\n", seekPeak);
    std::printf("DELETE ... WHERE ID + 0 = n (whole table): median %8.1f ms  (%zu runs)\n", median(scans), scans.size());
    std::printf("peak memory after the whole-table reads: %8.1f MB\n", scanPeak);
    return 0;
}
