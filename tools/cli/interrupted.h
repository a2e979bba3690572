#pragma once
// A command stopped by a signal (Ctrl+C, SIGTERM, SIGHUP) after it cleaned up: the tool then ends
// by that same signal, as the shell expects of an interrupted program.
#include <stdexcept>

namespace tool {

class Interrupted : public std::runtime_error {
public:
    explicit Interrupted(int signalNumber) : std::runtime_error("已中断"), signalNumber_(signalNumber) {}
    int signalNumber() const { return signalNumber_; }

private:
    int signalNumber_;
};

}  // namespace tool
