/*
 * Makes an Access bank of count generated questions and a side file holding their total UTF-8
 * bytes, both named after count and seed, but only when either file is missing. Every call then
 * reads the byte total back from the side file.
 */
#include "generated_bank.h"

#include <fstream>
#include <iostream>
#include <string>

#include "jet/create/bank_builder.h"
#include "question_generator.h"

namespace bench {

GeneratedBank generatedBank(const std::filesystem::path& folder, std::size_t count, std::uint64_t seed) {
    std::filesystem::create_directories(folder);
    const std::string stem = "bank-" + std::to_string(count) + "-" + std::to_string(seed);
    GeneratedBank bank{folder / (stem + ".mdb"), 0};
    const auto sizeFile = folder / (stem + ".textbytes");
    if (!std::filesystem::exists(bank.file) || !std::filesystem::exists(sizeFile)) {
        std::cerr << "making " << bank.file << " ..." << std::endl;
        jet::BankBuilder builder = jet::BankBuilder::create(bank.file);
        QuestionGenerator generator(seed);
        std::uint64_t bytes = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::string question = generator.next();
            bytes += question.size();
            builder.append(question);
        }
        builder.finish();
        // The temporary stream closes at the end of this statement, so the total is on disk before
        // it is read back below.
        std::ofstream(sizeFile) << bytes << "\n";
    }
    std::ifstream(sizeFile) >> bank.textBytes;
    return bank;
}

}  // namespace bench
