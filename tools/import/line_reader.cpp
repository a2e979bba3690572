/*
 * Splits a descriptor's bytes into lines inside one buffer and returns views into that buffer.
 * next searches [start_, end_) for a newline. When none is found, fill compacts the buffer, grows
 * it if it is full, and reads more after checking the interrupt watch. scanned_ keeps a long line
 * from being searched again from its start after each read.
 */
#include "import/line_reader.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tool {

// The buffer starts at 64 KiB and doubles whenever an unfinished line fills it.
LineReader::LineReader(int fd, const InterruptWatch& watch) : fd_(fd), watch_(watch), buffer_(1 << 16) {}

LineReader::~LineReader()
{
    if (fd_ != STDIN_FILENO)
        ::close(fd_);
}

std::uintmax_t LineReader::size() const
{
    struct stat info {};
    return fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) ? static_cast<std::uintmax_t>(info.st_size) : 0;
}

bool LineReader::fill()
{
    if (ended_)
        return false;
    // Moving bytes here is why a returned line stays valid only until the next call.
    if (start_ > 0) {  // move the unfinished line to the front
        std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
        end_ -= start_;
        start_ = 0;
    }
    if (end_ == buffer_.size())
        buffer_.resize(buffer_.size() * 2);
    watch_.check();
    for (;;) {
        watch_.waitForInput(fd_);
        ssize_t n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
        if (n > 0) {
            end_ += static_cast<std::size_t>(n);
            return true;
        }
        if (n == 0) {
            ended_ = true;
            return false;
        }
        // EINTR and EAGAIN go back to waitForInput and read again; any other error throws.
        if (errno != EINTR && errno != EAGAIN)
            throw std::runtime_error(std::string("读取失败：") + std::strerror(errno));
    }
}

bool LineReader::next(std::string_view& line)
{
    for (;;) {
        const char* begin = buffer_.data() + start_;
        if (const void* found = std::memchr(begin + scanned_, '\n', end_ - start_ - scanned_)) {
            std::size_t length = static_cast<const char*>(found) - begin + 1;
            line = std::string_view(begin, length);
            start_ += length;
            scanned_ = 0;
            return true;
        }
        scanned_ = end_ - start_;
        if (!fill()) {
            // Leftover bytes with no final newline become the last line, and an empty remainder
            // ends the input.
            if (end_ == start_)
                return false;
            line = std::string_view(buffer_.data() + start_, end_ - start_);
            start_ = end_;
            scanned_ = 0;
            return true;
        }
    }
}

}  // namespace tool
