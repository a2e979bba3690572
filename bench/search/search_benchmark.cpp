// bench-search [--dir FOLDER] [--queries FILE] [--repeat N] [--each-key] [--without-sqlite] SIZE...
// For each bank size: the first open of the bank (reading it and building what the search keeps), then
// typing texts one character at a time from an empty box, each keystroke one close and open of the search
// statement through ado::Command and ado::Recordset as the window does it, timed side by side with two
// peers on the same questions in SQLite: instr(lower(题目), lower(?)) over every row, and an FTS5 index
// with the trigram tokenizer (for texts of three characters or more; its build time and size are shown).
// --queries is a UTF-8 file of texts, one a line; by default fragments of the bank's questions and common
// words (typed_texts.h). The last line sums up the largest bank.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/engine_error.h"
#include "ado/table_snapshot.h"
#include "bench_banks.h"
#include "generated_bank.h"
#include "sqlite_search.h"
#include "timing.h"
#include "typed_texts.h"

namespace {

using Clock = std::chrono::steady_clock;

// Texts of three characters or more are what a trigram index can answer.
bool trigramsAnswer(const std::string& typed) { return bench::keystrokes(typed).size() >= 3; }

// The statement the window composes for a text, as the query hands it over (with its line break).
std::string statementFor(const std::string& text) {
    if (text.empty()) return "select 题目 from tiku\r\n";
    return "select 题目 from tiku where InStr(1,LCase(题目),LCase(\"" + text + "\"),0)<>0\r\n";
}

// What the list draws after an open: the rows on screen.
std::size_t drawScreen(const ado::Recordset& result) {
    std::size_t bytes = 0;
    for (std::size_t row = 0; row < std::min<std::size_t>(30, result.recordCount()); ++row)
        bytes += result.text(row, 0).value_or("").size();
    return bytes;
}

class Keystrokes {
public:
    explicit Keystrokes(ado::Command& command) : command_(command) {}

    // One change of the box: close, new statement (prepared and described), open, draw.
    std::size_t type(const std::string& text) {
        result_.reset();
        command_.setText(statementFor(text));
        try {
            command_.describeParameters();
        } catch (const ado::EngineError&) {
        }
        result_ = command_.execute();
        drawn_ += drawScreen(*result_);
        return result_->recordCount();
    }

private:
    ado::Command& command_;
    std::unique_ptr<ado::Recordset> result_;
    std::size_t drawn_ = 0;
};

struct Summary {
    std::vector<double> ours, sqlite, ours3, fts;  // ours3: ours on the keystrokes the trigram index answers
    double firstOpen = 0, pairsReady = 0, rss = 0, peak = 0;
    bench::FtsIndex ftsIndex;
};

double timed(const auto& f, std::size_t& result) {
    const auto start = Clock::now();
    result = f();
    return bench::millisecondsSince(start);
}

Summary runSize(const std::filesystem::path& folder, std::size_t size, const std::vector<std::string>& givenTexts,
                int repeat, bool eachKey, bool withSqlite) {
    const bench::BankFiles files = bench::bankFiles(folder, size, bench::kBankSeed);
    const std::vector<std::string> texts =
        givenTexts.empty() ? bench::defaultTexts(bench::sampleQuestions(files.access, 40)) : givenTexts;
    Summary summary;
    std::optional<bench::SqliteSearch> sqlite;
    if (withSqlite) {
        summary.ftsIndex = bench::ftsIndex(files.sqlite);
        sqlite.emplace(files.sqlite);
    }

    ado::Command command;
    auto start = Clock::now();
    command.setConnection(ado::Connection::open(
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + files.access.string() + ";Persist Security Info=False"));
    command.setText("select * from tiku\r\n");
    auto initial = command.execute();
    summary.firstOpen = bench::millisecondsSince(start);
    if (initial->recordCount() != size) throw std::runtime_error("the bank holds a different number of questions");
    initial.reset();

    // The pairs are built in the background after the first open; the keystrokes here are timed once
    // they answer (bench-window times them as the user meets them, from the first paint on).
    start = Clock::now();
    const auto snapshot = command.connection()->snapshot("tiku");
    if (const ado::SearchIndex* index = snapshot->searchIndex(1)) index->waitForPairs();
    summary.pairsReady = summary.firstOpen + bench::millisecondsSince(start);
    std::printf("\n%zu questions, %.1f MB of text; first open %.0f ms, pairs ready after %.0f ms, index %.0f MB", size,
                files.textBytes / 1048576.0, summary.firstOpen, summary.pairsReady, snapshot->memoryUsed() / 1048576.0);
    if (withSqlite)
        std::printf("; FTS5 trigram index: built in %.1f s, %.0f MB (%.1fx the text)", summary.ftsIndex.buildSeconds,
                    summary.ftsIndex.bytes / 1048576.0, static_cast<double>(summary.ftsIndex.bytes) / files.textBytes);
    std::printf("\n%-18s %5s %9s %9s %11s %9s %9s\n", "text", "keys", "median-ms", "max-ms", "instr-ms", "fts5-ms", "matches");
    Keystrokes keys(command);
    bool first = true;
    for (const auto& text : texts) {
        const auto typed = bench::keystrokes(text);
        std::vector<double> ours, theirs, fts;
        std::vector<std::vector<double>> perKey(typed.size());
        std::vector<std::size_t> perKeyMatches(typed.size());
        std::size_t matches = 0, expected = 0;
        for (int round = 0; round < repeat; ++round) {
            for (std::size_t k = 0; k < typed.size(); ++k) {
                ours.push_back(timed([&] { return keys.type(typed[k]); }, matches));
                perKey[k].push_back(ours.back());
                perKeyMatches[k] = matches;
                if (first) {
                    std::printf("  first keystroke after the first open: %.2f ms\n", ours.back());
                    first = false;
                }
                if (!sqlite) continue;
                theirs.push_back(timed([&] { return sqlite->search(typed[k]); }, expected));
                if (expected != matches)
                    throw std::runtime_error("different matches for " + typed[k] + ": " + std::to_string(matches) +
                                             " against SQLite's " + std::to_string(expected));
                if (!trigramsAnswer(typed[k])) continue;
                summary.ours3.push_back(ours.back());
                fts.push_back(timed([&] { return sqlite->searchTrigrams(typed[k]); }, expected));
                if (expected != matches)
                    std::printf("  (FTS5 finds %zu for %s, the engine %zu: their case rules differ)\n", expected,
                                typed[k].c_str(), matches);
            }
            keys.type("");  // the box emptied again before the next round
        }
        std::printf("%-18s %5zu %9.2f %9.2f %11.2f %9s %9zu\n", text.c_str(), ours.size(), bench::quantile(ours, 0.5),
                    bench::quantile(ours, 1.0), bench::quantile(theirs, 0.5),
                    fts.empty() ? "-" : std::to_string(bench::quantile(fts, 0.5)).substr(0, 6).c_str(), matches);
        if (eachKey)
            for (std::size_t k = 0; k < typed.size(); ++k)
                std::printf("    %-24s %10.2f %10.2f %22zu\n", typed[k].c_str(), bench::quantile(perKey[k], 0.5),
                            bench::quantile(perKey[k], 1.0), perKeyMatches[k]);
        summary.ours.insert(summary.ours.end(), ours.begin(), ours.end());
        summary.sqlite.insert(summary.sqlite.end(), theirs.begin(), theirs.end());
        summary.fts.insert(summary.fts.end(), fts.begin(), fts.end());
    }
    {
        std::size_t all = 0, ignored = 0;
        const double ms = timed([&] { return keys.type(""); }, all);
        const double theirs = sqlite ? timed([&] { return sqlite->search(""); }, ignored) : 0;
        std::printf("%-18s %5d %9.2f %9s %11.2f %9s %9zu\n", "(emptied box)", 1, ms, "", theirs, "", all);
    }
    // Memory with the bank open and searched: freed heap handed back first, so that what stays is what
    // the engine keeps.
    keys.type(texts.front());
    malloc_trim(0);
    summary.rss = bench::residentMegabytes();
    summary.peak = bench::peakResidentMegabytes();
    std::printf("keystrokes: median %.2f ms, p95 %.2f, p99 %.2f, max %.2f; instr() median %.2f ms; on texts of 3+ "
                "characters: ours median %.2f ms, FTS5 median %.2f ms\n",
                bench::quantile(summary.ours, 0.5), bench::quantile(summary.ours, 0.95), bench::quantile(summary.ours, 0.99),
                bench::quantile(summary.ours, 1.0), bench::quantile(summary.sqlite, 0.5), bench::quantile(summary.ours3, 0.5),
                bench::quantile(summary.fts, 0.5));
    std::printf("resident %.0f MB (%.2fx the text), peak %.0f MB\n", summary.rss,
                summary.rss * 1048576.0 / static_cast<double>(files.textBytes), summary.peak);
    return summary;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path folder = TESSARIN_BENCH_BANKS;
    std::optional<std::filesystem::path> queries;
    int repeat = 3;
    bool eachKey = false, withSqlite = true;
    std::vector<std::size_t> sizes;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--dir" && i + 1 < argc)
                folder = argv[++i];
            else if (arg == "--queries" && i + 1 < argc)
                queries = argv[++i];
            else if (arg == "--without-sqlite")  // for profiling the engine alone
                withSqlite = false;
            else if (arg == "--each-key")
                eachKey = true;
            else if (arg == "--repeat" && i + 1 < argc)
                repeat = std::max(1, std::atoi(argv[++i]));
            else
                sizes.push_back(static_cast<std::size_t>(std::stoull(arg)));
        }
        if (sizes.empty()) sizes = {10000, 100000, 1000000};
        const std::vector<std::string> texts = queries ? bench::readTexts(*queries) : std::vector<std::string>{};
        std::printf("banks in %s\n", folder.c_str());
        Summary last;
        for (const std::size_t size : sizes) last = runSize(folder, size, texts, repeat, eachKey, withSqlite);
        const double median = bench::quantile(last.ours, 0.5);
        const double sqliteMedian = bench::quantile(last.sqlite, 0.5);
        std::printf("keystroke-median-ms=%.2f keystroke-p95-ms=%.2f keystroke-p99-ms=%.2f keystroke-max-ms=%.2f "
                    "sqlite-median-ms=%.2f ratio=%.1f fts5-median-ms=%.2f fts5-build-s=%.1f fts5-mb=%.0f "
                    "first-open-ms=%.0f pairs-ready-ms=%.0f rss-mb=%.0f\n",
                    median, bench::quantile(last.ours, 0.95), bench::quantile(last.ours, 0.99),
                    bench::quantile(last.ours, 1.0), sqliteMedian, sqliteMedian / median, bench::quantile(last.fts, 0.5),
                    last.ftsIndex.buildSeconds, last.ftsIndex.bytes / 1048576.0, last.firstOpen, last.pairsReady, last.rss);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-search: %s\n", e.what());
        return 1;
    }
    return 0;
}
