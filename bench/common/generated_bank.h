#pragma once
// An Access bank of generated questions (table tiku(ID, 题目)), made once per size and seed in a folder
// and reused by later runs.
#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace bench {

struct GeneratedBank {
    std::filesystem::path file;
    std::uint64_t textBytes = 0;  // the questions' UTF-8 bytes together
};

GeneratedBank generatedBank(const std::filesystem::path& folder, std::size_t count, std::uint64_t seed);

// The seed every benchmark's banks are made with, so that they share them.
constexpr std::uint64_t kBankSeed = 20261211;

}  // namespace bench
