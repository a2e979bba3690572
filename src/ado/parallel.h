#pragma once
// Splits work over the machine's cores: a pool of threads made once and reused for every split, the
// calling thread taking parts too.
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace ado {

// How many cores the machine has (at least one).
inline std::size_t coreCount() { return std::max<std::size_t>(1, std::thread::hardware_concurrency()); }

// How many parts to split work of this size into: one when it is too small to be worth a thread.
inline std::size_t partsFor(std::size_t work, std::size_t minimumPerPart) {
    return std::clamp<std::size_t>(work / std::max<std::size_t>(1, minimumPerPart), 1, coreCount());
}

// The rows [first, last) of part `part` out of `parts`, cut at multiples of 64 so that two parts never
// share a bitmap word.
inline std::pair<std::size_t, std::size_t> alignedPart(std::size_t rows, std::size_t part, std::size_t parts) {
    const auto cut = [&](std::size_t p) { return p == parts ? rows : (rows * p / parts) & ~std::size_t{63}; };
    return {cut(part), cut(part + 1)};
}

class WorkerPool {
public:
    WorkerPool() = default;
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs job(part) for every part in [0, parts) and waits; rethrows the first failure. The threads are
    // made at the first split that needs them and kept; when the system refuses one, the parts are
    // shared by the threads there are (at least the calling one). One split runs at a time.
    void run(std::size_t parts, const std::function<void(std::size_t)>& job);

    // How many threads of its own the pool has made.
    std::size_t threadCount() const;

private:
    void work(std::size_t seenGeneration);
    void takeParts(std::unique_lock<std::mutex>& lock);
    void addThreads(std::size_t wanted);

    std::mutex runOne_;  // one split at a time
    mutable std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    bool refused_ = false;  // the system refused a thread: make no more
    bool stopping_ = false;
    // The split under way.
    const std::function<void(std::size_t)>* job_ = nullptr;
    std::size_t generation_ = 0, parts_ = 0, nextPart_ = 0, unfinished_ = 0;
    std::vector<std::exception_ptr> failures_;
};

// Runs job(part) for every part on the pool (see WorkerPool::run).
template <typename Job>
void runParts(WorkerPool& pool, std::size_t parts, Job&& job) {
    if (parts <= 1) {
        job(std::size_t{0});
        return;
    }
    pool.run(parts, std::function<void(std::size_t)>(std::forward<Job>(job)));
}

}  // namespace ado
