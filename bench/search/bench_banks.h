#pragma once
// The banks the benchmark searches: an Access file and an SQLite file holding the same generated
// questions, made once per size and reused by later runs. The SQLite file also holds an FTS5 index of
// the questions with the trigram tokenizer, made on first use, whose build time is kept beside it.
#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace bench {

struct BankFiles {
    std::filesystem::path access;   // table tiku(ID, 题目)
    std::filesystem::path sqlite;   // table tiku(ID integer primary key, 题目 text), tiku_fts over it
    std::uint64_t textBytes = 0;    // the questions' UTF-8 bytes together
};

// Makes (or finds) the two files for count questions of the given seed in folder.
BankFiles bankFiles(const std::filesystem::path& folder, std::size_t count, std::uint64_t seed);

struct FtsIndex {
    double buildSeconds = 0;
    std::uint64_t bytes = 0;  // what the index adds to the file
};

// Makes (or finds) the trigram index in the SQLite file.
FtsIndex ftsIndex(const std::filesystem::path& sqlite);

}  // namespace bench
