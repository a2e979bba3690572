/*
 * Runs each split on the pool: run publishes the job and bumps generation_ under mutex_, and
 * waiting workers wake on wake_ when the generation differs from the one they last saw. They and
 * the caller draw part numbers from nextPart_ through takeParts until unfinished_ reaches zero,
 * which signals done_.
 */
#include "ado/parallel.h"

#include <system_error>

namespace ado {

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock so that a worker between its predicate check and its wait cannot miss
        // it.
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_) thread.join();
}

std::size_t WorkerPool::threadCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return threads_.size();
}

void WorkerPool::addThreads(std::size_t wanted) {
    while (!refused_ && threads_.size() < wanted) {
        try {
            // Each thread starts with the generation before run's increment, so it joins the split
            // being set up.
            threads_.emplace_back([this, seen = generation_] { work(seen); });
        } catch (const std::system_error&) {
            refused_ = true;  // the calling thread does the parts itself
        }
    }
}

void WorkerPool::run(std::size_t parts, const std::function<void(std::size_t)>& job) {
    std::lock_guard<std::mutex> one(runOne_);
    std::unique_lock<std::mutex> lock(mutex_);
    // For 3 parts on 8 cores this asks for min(3, 8) - 1 = 2 threads, the caller being the third.
    addThreads(std::min(parts, coreCount()) - 1);
    job_ = &job;
    parts_ = parts;
    nextPart_ = 0;
    unfinished_ = parts;
    failures_.assign(parts, nullptr);
    ++generation_;
    lock.unlock();
    wake_.notify_all();
    lock.lock();
    takeParts(lock);
    done_.wait(lock, [this] { return unfinished_ == 0; });
    job_ = nullptr;
    // The failure of the lowest-numbered part is rethrown, whichever part finished first.
    for (auto& failure : failures_)
        if (failure) std::rethrow_exception(failure);
}

// Takes parts of the split under way until none is left; called and returning with the lock held.
void WorkerPool::takeParts(std::unique_lock<std::mutex>& lock) {
    while (job_ && nextPart_ < parts_) {
        const std::size_t part = nextPart_++;
        const auto* job = job_;
        lock.unlock();
        std::exception_ptr failure;
        try {
            (*job)(part);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        failures_[part] = failure;
        if (--unfinished_ == 0) done_.notify_all();
    }
}

void WorkerPool::work(std::size_t seen) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) return;
        seen = generation_;
        takeParts(lock);
    }
}

}  // namespace ado
