#pragma once
// Work that may wait, such as an index built in the background, runs at the lowest priority, so that the
// window's own thread and the searches it asks for take the cores first. Threads it starts afterwards
// inherit the priority.
#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace ado {

inline void lowerThisThreadsPriority() {
#if defined(__linux__)
    // On Linux the nice value belongs to the thread; failing to lower it changes only speed.
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
#endif
}

}  // namespace ado
