/*
 * Pairs each generated Access bank with an SQLite file of the same questions, written from a
 * generator of the same seed, and adds an FTS5 trigram index to that file on demand. The SQLite
 * file and the index are each built only when absent. The index's build time and added size are
 * cached in a note file, so later runs report them without rebuilding. Every SQLite call goes
 * through check, which turns a failure into an exception carrying SQLite's message.
 */
#include "bench_banks.h"

#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

#include "generated_bank.h"
#include "question_generator.h"

namespace bench {
namespace {

void check(int code, sqlite3* db, const char* what) {
    // DONE and ROW are step results, not errors.
    if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

void writeSqlite(const std::filesystem::path& path, std::size_t count, std::uint64_t seed) {
    // Writing under a .partial name and renaming only after the commit means the final name exists
    // only for a complete file. A partial file left by an interrupted run is removed first.
    const auto partial = std::filesystem::path(path).concat(".partial");
    std::filesystem::remove(partial);
    sqlite3* db = nullptr;
    check(sqlite3_open(partial.c_str(), &db), db, "open");
    check(sqlite3_exec(db, "pragma journal_mode=off; create table tiku(ID integer primary key, 题目 text); begin;",
                       nullptr, nullptr, nullptr),
          db, "create");
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db, "insert into tiku(题目) values (?)", -1, &insert, nullptr), db, "prepare");
    QuestionGenerator generator(seed);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string question = generator.next();
        // SQLITE_TRANSIENT makes SQLite copy the text, because question is destroyed at the end of
        // each iteration.
        sqlite3_bind_text(insert, 1, question.data(), static_cast<int>(question.size()), SQLITE_TRANSIENT);
        check(sqlite3_step(insert), db, "insert");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    check(sqlite3_exec(db, "commit;", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
    std::filesystem::rename(partial, path);
}

}  // namespace

BankFiles bankFiles(const std::filesystem::path& folder, std::size_t count, std::uint64_t seed) {
    const GeneratedBank access = generatedBank(folder, count, seed);
    BankFiles files{access.file, std::filesystem::path(access.file).replace_extension(".sqlite"), access.textBytes};
    if (!std::filesystem::exists(files.sqlite)) {
        std::cerr << "making " << files.sqlite << " ..." << std::endl;
        writeSqlite(files.sqlite, count, seed);
    }
    return files;
}

FtsIndex ftsIndex(const std::filesystem::path& sqlite) {
    const auto note = std::filesystem::path(sqlite).concat(".fts");
    FtsIndex index;
    // A note whose two numbers both read back is taken as the built index. Otherwise the index is
    // dropped, recreated and filled from tiku by the rebuild command.
    if (std::ifstream in(note); in >> index.buildSeconds >> index.bytes) return index;
    std::cerr << "making the trigram index in " << sqlite << " ..." << std::endl;
    const std::uint64_t before = std::filesystem::file_size(sqlite);
    sqlite3* db = nullptr;
    check(sqlite3_open(sqlite.c_str(), &db), db, "open");
    const auto start = std::chrono::steady_clock::now();
    check(sqlite3_exec(db,
                       "drop table if exists tiku_fts;"
                       "create virtual table tiku_fts using fts5(题目, content='tiku', content_rowid='ID', "
                       "tokenize='trigram case_sensitive 0');"
                       "insert into tiku_fts(tiku_fts) values('rebuild');",
                       nullptr, nullptr, nullptr),
          db, "fts5");
    index.buildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sqlite3_close(db);
    // The index's size is taken as the growth of the file, measured after the connection is
    // closed.
    index.bytes = std::filesystem::file_size(sqlite) - before;
    std::ofstream(note) << index.buildSeconds << " " << index.bytes << "\n";
    return index;
}

}  // namespace bench
