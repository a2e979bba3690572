#pragma once
// Keeps Ctrl+C, SIGTERM and SIGHUP from ending the process in the middle of a command that leaves a
// file behind: while the watch lives those signals are held back and read from a signalfd, and the
// command asks at its own safe points whether one came (it then throws Interrupted, and the
// destructors remove what it had begun).
#include <csignal>

namespace tool {

class InterruptWatch {
public:
    InterruptWatch();
    ~InterruptWatch();  // the signals' earlier mask comes back
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // Throws Interrupted when one of the signals has come.
    void check() const;
    // Waits until fd has something to read (or its end), throwing Interrupted when a signal comes first.
    void waitForInput(int fd) const;

private:
    [[noreturn]] void throwInterrupted() const;

    int signalFd_ = -1;
    sigset_t savedMask_;
};

}  // namespace tool
