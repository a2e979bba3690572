#include "sqlite_search.h"

#include <sqlite3.h>

#include <stdexcept>

namespace bench {

SqliteSearch::SqliteSearch(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open " + file.string());
}

SqliteSearch::~SqliteSearch() { sqlite3_close(db_); }

std::size_t SqliteSearch::search(const std::string& text) {
    if (text.empty()) return run("select 题目 from tiku", nullptr);
    return run("select 题目 from tiku where instr(lower(题目), lower(?)) <> 0", &text);
}

std::size_t SqliteSearch::searchTrigrams(const std::string& text) {
    // One phrase: the text in double quotes, its own double quotes doubled.
    std::string phrase = "\"";
    for (const char c : text) phrase += c == '"' ? std::string("\"\"") : std::string(1, c);
    phrase += "\"";
    return run("select 题目 from tiku_fts where tiku_fts match ?", &phrase);
}

std::size_t SqliteSearch::run(const char* sql, const std::string* bound) {
    // Prepared anew for every keystroke, as the window sends a new statement each time.
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db_));
    if (bound) sqlite3_bind_text(statement, 1, bound->data(), static_cast<int>(bound->size()), SQLITE_TRANSIENT);
    std::size_t rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        // Read every cell's text, as a client-side result would.
        bytesRead_ += static_cast<std::size_t>(sqlite3_column_bytes(statement, 0));
        ++rows;
    }
    sqlite3_finalize(statement);
    return rows;
}

}  // namespace bench
