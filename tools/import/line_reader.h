#pragma once
// The lines of a file or of standard input, read in large blocks. Before each read it waits with the
// interrupt watch, so that Ctrl+C stops an import that is waiting for a terminal or a pipe.
#include <cstdint>
#include <string_view>
#include <vector>

#include "import/interrupt_watch.h"

namespace tool {

class LineReader {
public:
    // Reads fd (closed at the end unless it is standard input).
    LineReader(int fd, const InterruptWatch& watch);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line, its line break included (the last line may have none); valid until the next call.
    // Throws std::runtime_error when the input cannot be read, Interrupted when a signal came.
    bool next(std::string_view& line);
    // The size of a regular file, 0 for pipes and terminals.
    std::uintmax_t size() const;

private:
    bool fill();  // false at the end of the input

    int fd_;
    const InterruptWatch& watch_;
    std::vector<char> buffer_;
    std::size_t start_ = 0;  // the unread bytes are [start_, end_)
    std::size_t end_ = 0;
    std::size_t scanned_ = 0;  // bytes from start_ already known to hold no line break
    bool ended_ = false;
};

}  // namespace tool
