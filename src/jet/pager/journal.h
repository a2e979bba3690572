#pragma once
// The rollback journal beside a bank (BANK-journal) that makes a change whole or nothing.
//
// Before a page of the bank is overwritten, the journal gets its before-image, a checksum of it and a
// checksum of every 512-byte sector of its after-image, with the bank's identity and sizes. The journal
// is written with its first eight bytes zero and flushed, then sealed (its name written there) and
// flushed again with its folder: only a sealed journal lets pages of the bank be touched. Removing it
// is the moment of commit.
//
// A journal found by an open: an unsealed one is dropped (the bank was never touched); a sealed one is
// put back only when it was made for this file and each page it names holds its before-image, its
// after-image or a mix of the two at sector boundaries; otherwise it is set aside under another name
// and the bank left as it is. A damaged sealed journal is kept, and the open refused.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "jet/os/file_system.h"

namespace jet {

// Called at every write and flush point of a commit, with the point's name; tests stop a writer there.
using WriteStepObserver = std::function<void(std::string_view step)>;

std::filesystem::path journalPathFor(const std::filesystem::path& bank);

struct JournalHeader {
    std::uint32_t pageSize = 0;
    std::uint64_t originalSize = 0;
    std::uint64_t newSize = 0;
    os::FileIdentity bank;
};

// Writes and seals the journal of a change: `after` holds every page it writes, the pages below the
// original size are read from `bankFile` for their before-images.
void writeJournal(os::FileSystem& fileSystem, const std::filesystem::path& bank, os::File& bankFile,
                  const JournalHeader& header, const std::map<std::uint32_t, std::vector<std::uint8_t>>& after,
                  const WriteStepObserver& notify);

// Puts back a write cut off, if the bank's journal says there was one. `bankFile` is the bank open for
// writing under the exclusive lock. Returns true when pages were put back. Throws jet::Error, naming
// the journal, when it is damaged (kept) or does not belong to this file (set aside, bank untouched).
bool rollBackInterruptedWrite(os::FileSystem& fileSystem, const std::filesystem::path& bank, os::File& bankFile);

}  // namespace jet
