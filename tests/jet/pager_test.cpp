// Every open of a bank goes through its pager: a write is whole or nothing, a write cut off is put
// back before anything is read, a journal is applied only to the bank it was made for, a damaged one is
// kept, links lead to the real file, and readers and writers wait for each other a little.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <thread>
#include <iterator>

#include "jet/error.h"
#include "jet/pager/page_transaction.h"
#include "jet/pager/pager.h"
#include "support/test_support.h"

namespace {

using jet::Pager;
// Every page of the test bank and every PageTransaction uses this size, so file offsets are page
// number times 4096.
constexpr std::uint32_t kPageSize = 4096;

std::string readBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const std::filesystem::path& file, const std::string& bytes)
{
    // trunc keeps a shorter write from leaving an old tail behind. The temporary stream flushes
    // and closes at the end of the statement.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A bank of four pages filled with 'a'..'d'.
std::string originalBank()
{
    // The result is 16384 bytes, and page n is filled with 'a' + n.
    std::string bytes;
    for (char c : {'a', 'b', 'c', 'd'})
        bytes.append(kPageSize, c);
    return bytes;
}

// The change: page 1 and page 3 rewritten, one page added.
void applyChange(const std::filesystem::path& bank, jet::WriteStepObserver observer = {})
{
    auto pager = Pager::open(bank, Pager::Access::Write);
    // The observer is handed each step name as the commit reaches it, which lets cutOffAt stop the
    // writer at a chosen step.
    jet::PageTransaction change(*pager, kPageSize, std::move(observer));
    change.write(1, std::vector<std::uint8_t>(kPageSize, 'X'));
    change.write(3, std::vector<std::uint8_t>(kPageSize, 'Y'));
    // After commit the bank holds five pages: a, X, c, Y, Z.
    change.appendPage(std::vector<std::uint8_t>(kPageSize, 'Z'));
    change.commit();
}

// These are the bytes expected after applyChange: 'X' at offset 4096, 'Y' at 12288, and a fifth
// 'Z' page, 20480 bytes in all.
std::string changedBank()
{
    std::string bytes = originalBank();
    bytes.replace(kPageSize, kPageSize, std::string(kPageSize, 'X'));
    bytes.replace(3 * kPageSize, kPageSize, std::string(kPageSize, 'Y'));
    bytes.append(kPageSize, 'Z');
    return bytes;
}

// Runs the change in a child stopped at `step` as abruptly as a kill; the journal stays behind.
void cutOffAt(const std::filesystem::path& bank, const std::string& step)
{
    // Forking lets the writer die mid-commit without ending the test process. The child writes to
    // the same file path.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        applyChange(bank, [&](std::string_view now) {
            // _exit(42) at the chosen step skips every destructor and stdio flush, so whatever the
            // transaction had not finished stays unfinished on disk.
            if (now == step)
                _exit(42);  // no destructors, no flushing of our own
        });
        // Reaching this means the named step was never reported. The parent then sees 0 instead of
        // 42 and fails.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // WEXITSTATUS is meaningful only for a normal exit, so that is asserted first.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 42) << "the writer never reached " << step;
}

// Another program holding the bank as `access` for `hold`; returns once it holds it.
pid_t holdInAnotherProgram(const std::filesystem::path& bank, Pager::Access access, std::chrono::milliseconds hold)
{
    // The pipe is a one-byte signal. The parent blocks on the read until the child has the pager
    // open, so the caller starts timing only once the hold has begun.
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        // The pager is never destroyed. Whatever it holds is given up only when the child process
        // ends after the sleep.
        auto pager = Pager::open(bank, access);
        const char byte = 1;
        (void)!::write(ready[1], &byte, 1);
        std::this_thread::sleep_for(hold);
        _exit(0);
    }
    char byte = 0;
    (void)!::read(ready[0], &byte, 1);
    ::close(ready[0]);
    ::close(ready[1]);
    return child;
}

// Reaping the holder means the next step starts only after it has ended, and no zombie is left
// behind.
void waitFor(pid_t child)
{
    int status = 0;
    waitpid(child, &status, 0);
}

// This returns the message of a jet::Error, or an empty string if nothing is thrown. Any other
// exception passes through. A find on the empty string then fails the EXPECT_NE checks.
std::string messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const jet::Error& e) {
        return e.what();
    }
    return {};
}

class StoppedWriter : public ::testing::TestWithParam<const char*> {};

// The change counts as done only once its journal has been removed. Every earlier stop must be
// rolled back to the original bytes by the next open.
TEST_P(StoppedWriter, LeavesTheBankWholeBeforeOrAfterForTheNextReader)
{
    testing_support::TempDir dir;
    auto bank = dir / "data.mdb";
    writeBytes(bank, originalBank());
    const std::string stopAt = GetParam();
    cutOffAt(bank, stopAt);

    // The returned pager is dropped at the end of the statement. The open is there for the
    // recovery it runs.
    Pager::open(bank, Pager::Access::Read);  // a reader's open puts the write back
    std::string after = readBytes(bank);
    EXPECT_FALSE(std::filesystem::exists(jet::journalPathFor(bank)));
    if (stopAt == "journal-removed")
        EXPECT_EQ(after, changedBank());
    else
        EXPECT_EQ(after, originalBank()) << "stopped at " << stopAt;
}

// Each value must be a step name the observer actually reports, otherwise cutOffAt fails for that
// instance.
INSTANTIATE_TEST_SUITE_P(EveryPoint, StoppedWriter,
                         ::testing::Values("journal-half-written", "journal-written", "journal-flushed",
                                           "first-page-written", "last-page-written", "bank-flushed",
                                           "journal-removed"));

TEST(PageTransaction, CommitWritesEveryPageAndRemovesTheJournal)
{
    testing_support::TempDir dir;
    auto bank = dir / "data.mdb";
    writeBytes(bank, originalBank());
    applyChange(bank);
    EXPECT_EQ(readBytes(bank), changedBank());
    EXPECT_FALSE(std::filesystem::exists(jet::journalPathFor(bank)));
}

TEST(PageTransaction, ReadSeesItsOwnWrites)
{
    testing_support::TempDir dir;
    auto bank = dir / "data.mdb";
    writeBytes(bank, originalBank());
    auto pager = Pager::open(bank, Pager::Access::Write);
    // No observer is given, so the commit is never interrupted in this test.
    jet::PageTransaction change(*pager, kPageSize);
    // Before any write, page 2 comes from the bank and starts with 'c'.
    EXPECT_EQ(change.read(2).front(), 'c');
    change.write(2, std::vector<std::uint8_t>(kPageSize, 'Q'));
    EXPECT_EQ(change.read(2).front(), 'Q');
    // Offset 2 * 4096 is the first byte of page 2 in the file. It still holds 'c' because the
    // write is only pending.
    EXPECT_EQ(readBytes(bank)[2 * kPageSize], 'c') << "nothing reaches the bank before commit";
    // Page 99 lies beyond the four pages on disk and was never written or appended, so reading it
    // throws.
    EXPECT_THROW(change.read(99), jet::Error);
}

TEST(PageTransaction, AChangePastTheTwoGigabyteLimitIsRefusedAndNothingWritten)
{
    testing_support::TempDir dir;
    auto bank = dir / "data.mdb";
    writeBytes(bank, originalBank());
    auto pager = Pager::open(bank, Pager::Access::Write);
    jet::PageTransaction change(*pager, kPageSize);
    // kMaxFileBytes / 4096 - 1 is the highest page index whose end still fits within the limit.
    // The append after it would cross the limit.
    change.write(jet::kMaxFileBytes / kPageSize - 1, std::vector<std::uint8_t>(kPageSize, 'L'));  // the last page allowed
    const std::string message = messageOf([&] { change.appendPage(std::vector<std::uint8_t>(kPageSize, 'M')); });
    EXPECT_NE(message.find("2 GB"), std::string::npos) << message;
    // The pager closes with the transaction uncommitted. The unchanged file shows that neither the
    // far page nor the refused append reached the disk.
    pager.reset();
    EXPECT_EQ(readBytes(bank), originalBank());
}

TEST(Journal, AnUnsealedJournalIsDroppedAndTheBankKept)
{
    testing_support::TempDir dir;
    auto bank = dir / "data.mdb";
    writeBytes(bank, originalBank());
    // This journal is written by hand rather than by a transaction, so the open must delete it and
    // leave the bank untouched.
    writeBytes(jet::journalPathFor(bank), std::string(8, '\0') + "cut off before it was sealed");
    Pager::open(bank, Pager::Access::Read);
    EXPECT_EQ(readBytes(bank), originalBank());
    EXPECT_FALSE(std::filesystem::exists(jet::journalPathFor(bank)));
}

TEST(Journal, ADamagedJournalIsKeptAndTheOpenRefusedNamingIt)
{
    testing_support::TempDir dir;
    auto bank = dir / "data.mdb";
    writeBytes(bank, originalBank());
    // This leaves a real journal behind together with a bank whose first rewritten page is already
    // on disk.
    cutOffAt(bank, "first-page-written");
    const auto journal = jet::journalPathFor(bank);
    std::string bytes = readBytes(journal);
    // XOR with 0x55 changes the byte whatever its value, so the journal no longer matches what was
    // sealed.
    bytes[bytes.size() / 2] ^= 0x55;  // one byte of a before-image altered
    writeBytes(journal, bytes);
    const std::string halfWritten = readBytes(bank);

    // Both access modes must refuse, naming the journal path and including the damage wording.
    for (auto access : {Pager::Access::Read, Pager::Access::Write}) {
        const std::string message = messageOf([&] { Pager::open(bank, access); });
        EXPECT_NE(message.find(journal.string()), std::string::npos) << message;
        EXPECT_NE(message.find("已损坏"), std::string::npos) << message;
    }
    EXPECT_EQ(readBytes(journal), bytes) << "the journal is kept as it was";
    // The half-written bank stays as it was, so nothing is rolled back from a journal that fails
    // its check.
    EXPECT_EQ(readBytes(bank), halfWritten);
}

// The user, told that a write was cut off, puts back another copy of the bank: the journal beside it
// was not made for that file and must not be written into it.
TEST(Journal, AReplacedBankBesideALeftoverJournalIsLeftAsItIs)
{
    testing_support::TempDir dir;
    auto bank = dir / "data.mdb";
    writeBytes(bank, originalBank());
    cutOffAt(bank, "first-page-written");
    std::string backup = originalBank();
    backup.replace(2 * kPageSize, 10, "later edit");
    backup.replace(kPageSize, 10, "later edit");  // a page the journal names, changed since

    // The backup arrives in two ways: by overwriting the existing file in place, or by renaming a
    // new file over it. The pager must reject the journal either way.
    for (bool copiedOver : {true, false}) {
        SCOPED_TRACE(copiedOver ? "copied over the bank" : "moved into its place");
        if (copiedOver) {
            writeBytes(bank, backup);  // same file, new contents
        } else {
            writeBytes(dir / "backup.mdb", backup);
            std::filesystem::rename(dir / "backup.mdb", bank);
        }
        const std::string message = messageOf([&] { Pager::open(bank, Pager::Access::Read); });
        EXPECT_NE(message.find("不是为现在这个文件写的"), std::string::npos) << message;
        EXPECT_EQ(readBytes(bank), backup) << "nothing of the journal reached the replacement";
        EXPECT_FALSE(std::filesystem::exists(jet::journalPathFor(bank)));
        // The leftover journal is kept under the bank's name plus "-journal-unmatched-1" rather
        // than deleted.
        const auto aside = dir / "data.mdb-journal-unmatched-1";
        EXPECT_TRUE(std::filesystem::exists(aside)) << "the journal is kept under another name";
        // With the journal set aside, the next open finds nothing to recover and succeeds.
        EXPECT_NO_THROW(Pager::open(bank, Pager::Access::Read)) << "the next open goes on";
        if (copiedOver) {
            // Moving the set-aside journal back gives the rename round a leftover journal again.
            // It frees the "-unmatched-1" name for that round as well.
            std::filesystem::rename(aside, jet::journalPathFor(bank));  // the same again, moved in
        }
    }
}

TEST(Journal, AReaderThatMayNotWriteRefusesAHalfWrittenBankAndSaysWhatToDo)
{
    // Root ignores permission bits, so the read-only condition cannot be set up.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes to read-only files";
    testing_support::TempDir dir;
    auto bank = dir / "data.mdb";
    writeBytes(bank, originalBank());
    cutOffAt(bank, "first-page-written");
    // With only owner_read set, a reading open cannot put the interrupted write back.
    std::filesystem::permissions(bank, std::filesystem::perms::owner_read);
    // The message must contain both expected fragments, one about the interrupted write and one
    // about the permission needed.
    const std::string message = messageOf([&] { Pager::open(bank, Pager::Access::Read); });
    EXPECT_NE(message.find("中途被打断"), std::string::npos) << message;
    EXPECT_NE(message.find("写入权限"), std::string::npos) << message;
    // Once write permission is back, a plain read open completes the rollback.
    std::filesystem::permissions(bank, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    Pager::open(bank, Pager::Access::Read);
    EXPECT_EQ(readBytes(bank), originalBank());
}

TEST(Pager, ABankReachedThroughALinkKeepsItsJournalBesideTheRealFile)
{
    testing_support::TempDir dir;
    // The real file sits in its own folder, so the journal path beside it differs from the one
    // beside the link.
    std::filesystem::create_directory(dir / "real");
    auto bank = dir / "real" / "data.mdb";
    writeBytes(bank, originalBank());
    auto link = dir / "link.mdb";
    std::filesystem::create_symlink(bank, link);
    // The writer reaches the bank only through the symlink.
    cutOffAt(link, "first-page-written");
    EXPECT_TRUE(std::filesystem::exists(jet::journalPathFor(bank)));
    EXPECT_FALSE(std::filesystem::exists(jet::journalPathFor(link)));
    Pager::open(bank, Pager::Access::Read);  // through the real path: the write is put back
    EXPECT_EQ(readBytes(bank), originalBank());
    // A pager opened through the link reports the canonical path of the real file.
    EXPECT_EQ(Pager::open(link, Pager::Access::Read)->path(), std::filesystem::canonical(bank));
}

TEST(Pager, ASecondWriterWaitsThenGivesUpSayingTheFileIsBusy)
{
    testing_support::TempDir dir;
    auto bank = dir / "data.mdb";
    writeBytes(bank, originalBank());
    // The 1500 ms hold is far longer than the 50 ms wait below, so the second writer must give up.
    const pid_t other = holdInAnotherProgram(bank, Pager::Access::Write, std::chrono::milliseconds(1500));
    // writeAccess answers Busy at once, without waiting.
    EXPECT_EQ(Pager::writeAccess(bank), Pager::WriteAccess::Busy);
    const std::string message = messageOf([&] {
        // The fourth argument bounds how long open waits before throwing.
        Pager::open(bank, Pager::Access::Write, jet::os::systemFileSystem(), std::chrono::milliseconds(50));
    });
    EXPECT_NE(message.find("data.mdb"), std::string::npos) << message;
    EXPECT_NE(message.find("正被另一个程序"), std::string::npos) << message;
    waitFor(other);
}

TEST(Pager, AWriterWaitsForAReaderAndAReaderForAWriter)
{
    testing_support::TempDir dir;
    auto bank = dir / "data.mdb";
    writeBytes(bank, originalBank());
    // Each pair is tried in turn. The open has no wait argument, so it succeeds once the 300 ms
    // hold ends.
    for (auto [holding, waiting] : {std::pair{Pager::Access::Read, Pager::Access::Write},
                                    std::pair{Pager::Access::Write, Pager::Access::Read}}) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t other = holdInAnotherProgram(bank, holding, std::chrono::milliseconds(300));
        EXPECT_NO_THROW(Pager::open(bank, waiting));
        // The clock starts before the holder is even forked, so a real wait lasts at least the 300
        // ms hold. The 250 ms bar is lower still.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250)) << "it did not wait";
        waitFor(other);
    }
    const pid_t reader = holdInAnotherProgram(bank, Pager::Access::Read, std::chrono::milliseconds(300));
    // A 10 ms wait is enough here because a second reader does not have to wait for the first.
    EXPECT_NO_THROW(Pager::open(bank, Pager::Access::Read, jet::os::systemFileSystem(), std::chrono::milliseconds(10)))
        << "readers share the file";
    EXPECT_EQ(Pager::writeAccess(bank), Pager::WriteAccess::Writable) << "a reader does not make the file busy";
    waitFor(reader);
}

TEST(Pager, AReadOnlyFileIsRefusedForWritingSayingSo)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes to read-only files; the permission check cannot be seen as root";
    testing_support::TempDir dir;
    auto bank = dir / "data.mdb";
    writeBytes(bank, originalBank());
    std::filesystem::permissions(bank, std::filesystem::perms::owner_read);
    // The check reports ReadOnly from the permission bits alone, before any open is attempted.
    EXPECT_EQ(Pager::writeAccess(bank), Pager::WriteAccess::ReadOnly);
    const std::string message = messageOf([&] { Pager::open(bank, Pager::Access::Write); });
    EXPECT_NE(message.find("只读"), std::string::npos) << message;
    EXPECT_NO_THROW(Pager::open(bank, Pager::Access::Read));
}

TEST(Pager, AReaderKeptOpenSeesWhetherAWriterChangedTheFileMeanwhile)
{
    testing_support::TempDir dir;
    auto bank = dir / "data.mdb";
    writeBytes(bank, originalBank());
    // The pager stays alive throughout. holdAgain is true when nothing changed since letGo, and
    // false after applyChange's writer committed in between.
    auto reader = Pager::open(bank, Pager::Access::Read);
    reader->letGo();
    EXPECT_TRUE(reader->holdAgain());
    reader->letGo();
    applyChange(bank);
    EXPECT_FALSE(reader->holdAgain());
}

}  // namespace
