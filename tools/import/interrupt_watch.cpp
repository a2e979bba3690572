/*
 * Keeps SIGINT, SIGTERM and SIGHUP blocked while the object lives and makes them readable from a
 * non-blocking signalfd, so a signal only surfaces when check or waitForInput is called, each then
 * throwing Interrupted with the signal number. The destructor closes the descriptor and restores
 * the mask that the constructor saved.
 */
#include "import/interrupt_watch.h"

#include <cerrno>
#include <cstring>
#include <csignal>
#include <poll.h>
#include <stdexcept>
#include <sys/signalfd.h>
#include <unistd.h>

#include "cli/interrupted.h"

namespace tool {
namespace {

sigset_t watchedSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

}  // namespace

InterruptWatch::InterruptWatch()
{
    sigset_t set = watchedSignals();
    // The signals must be blocked first, because an unblocked signal takes its default action
    // instead of queuing on the descriptor.
    if (sigprocmask(SIG_BLOCK, &set, &savedMask_) != 0)
        throw std::runtime_error(std::string("无法屏蔽中断信号：") + std::strerror(errno));
    signalFd_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signalFd_ < 0) {
        int error = errno;
        // The saved mask is restored here because a constructor that throws means no destructor
        // runs.
        sigprocmask(SIG_SETMASK, &savedMask_, nullptr);
        throw std::runtime_error(std::string("无法监视中断信号：") + std::strerror(error));
    }
}

InterruptWatch::~InterruptWatch()
{
    ::close(signalFd_);
    sigprocmask(SIG_SETMASK, &savedMask_, nullptr);
}

void InterruptWatch::throwInterrupted() const
{
    signalfd_siginfo info{};
    // A failed or short read reports SIGINT.
    ssize_t n = ::read(signalFd_, &info, sizeof info);
    throw Interrupted(n == static_cast<ssize_t>(sizeof info) ? static_cast<int>(info.ssi_signo) : SIGINT);
}

void InterruptWatch::check() const
{
    pollfd signal{signalFd_, POLLIN, 0};
    if (::poll(&signal, 1, 0) > 0)
        throwInterrupted();
}

void InterruptWatch::waitForInput(int fd) const
{
    pollfd fds[2] = {{signalFd_, POLLIN, 0}, {fd, POLLIN, 0}};
    while (::poll(fds, 2, -1) < 0) {
        if (errno != EINTR)
            return;  // the read that follows reports the problem
    }
    if (fds[0].revents & POLLIN)
        throwInterrupted();
}

}  // namespace tool
