/*
 * Streams numbered pages into a file. put() appends in-order pages to run_ and parks out-of-order
 * ones in early_ until the gap closes. flush() hands each run of about 8 MB to a background thread
 * by swapping it into writing_, so only one run is ever in flight. flush(), putAt() and close()
 * first wait for that thread to go idle and rethrow its first error. Only close() syncs the file
 * and checks that every allocated page arrived; the destructor only stops the thread.
 */
#include "jet/create/page_file.h"

#include "jet/error.h"

namespace jet::create {
namespace {
constexpr std::size_t kRunBytes = 8u << 20;  // one write per 8 MB of pages
}  // namespace

PageFile::PageFile(const std::filesystem::path& path, std::uint32_t pageSize, std::uint32_t firstStreamedPage)
    : path_(path), pageSize_(pageSize), nextPage_(firstStreamedPage), runStart_(firstStreamedPage) {
    file_ = os::systemFileSystem().open(path, os::OpenMode::CreateOrTruncate);
    // Both buffers get the same room, a full run plus one page, because flush() swaps them.
    run_.reserve(kRunBytes + pageSize);
    writing_.reserve(kRunBytes + pageSize);
    writer_ = std::thread([this] { writerLoop(); });
}

PageFile::~PageFile() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    writer_.join();
}

void PageFile::writerLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Wakes for a handed-over run or for shutdown; busy_ is tested first, so a pending run is
        // still written before the thread exits.
        changed_.wait(lock, [this] { return busy_ || stopping_; });
        if (!busy_) return;
        // The write runs unlocked so the caller can keep building run_; flush() touches writing_
        // again only after waitForWriter() sees busy_ false.
        lock.unlock();
        std::string failure;
        try {
            writeAt(writingOffset_, writing_.data(), writing_.size());
        } catch (const std::exception& e) {
            failure = e.what();
        }
        lock.lock();
        // Keeps only the first failure, so every later waitForWriter() rethrows that same one.
        if (failure_.empty()) failure_ = failure;
        busy_ = false;
        changed_.notify_all();
    }
}

void PageFile::waitForWriter() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    if (!failure_.empty()) throw Error(failure_);
}

void PageFile::writeAt(std::uint64_t offset, const std::uint8_t* data, std::size_t length) {
    file_->writeAt(std::span(data, length), offset);
}

void PageFile::put(std::uint32_t page, const Bytes& bytes) {
    if (bytes.size() != pageSize_ || page < runStart_ || page >= nextPage_) throw Error("内部错误: 页号无效");
    // The page number the end of run_ stands for: with runStart_ 100 and three pages gathered,
    // page 103 is expected.
    const std::uint32_t expected = runStart_ + std::uint32_t(run_.size() / pageSize_);
    if (page != expected) {
        early_.emplace(page, bytes);
        return;
    }
    run_.insert(run_.end(), bytes.begin(), bytes.end());
    // The appended page may close the gap before pages parked in early_.
    drain();
    if (run_.size() >= kRunBytes) flush();
}

void PageFile::drain() {
    // early_ is ordered by page number, so stopping at the first mismatch leaves only pages beyond
    // a gap.
    for (auto it = early_.begin(); it != early_.end();) {
        const std::uint32_t expected = runStart_ + std::uint32_t(run_.size() / pageSize_);
        if (it->first != expected) break;
        run_.insert(run_.end(), it->second.begin(), it->second.end());
        it = early_.erase(it);
    }
}

void PageFile::flush() {
    if (run_.empty()) return;
    // writing_ must not be swapped while the thread still writes from it.
    waitForWriter();
    {
        std::lock_guard lock(mutex_);
        writing_.swap(run_);
        writingOffset_ = std::uint64_t(runStart_) * pageSize_;
        busy_ = true;
    }
    changed_.notify_all();
    runStart_ += std::uint32_t(writing_.size() / pageSize_);
    run_.clear();
}

void PageFile::putAt(std::uint32_t page, const Bytes& bytes) {
    if (bytes.size() != pageSize_) throw Error("内部错误: 页大小无效");
    waitForWriter();
    // Written on the calling thread once the writer is idle, so the two writes never overlap.
    writeAt(std::uint64_t(page) * pageSize_, bytes.data(), bytes.size());
}

void PageFile::close() {
    flush();
    waitForWriter();
    // A parked page or a runStart_ short of nextPage_ means some allocated page was never put.
    if (!early_.empty() || runStart_ != nextPage_) throw Error("内部错误: 有页没有写出");
    file_->sync();
    file_.reset();
}

}  // namespace jet::create
