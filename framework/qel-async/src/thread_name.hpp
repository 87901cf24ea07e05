#pragma once
// Names the calling thread (at most 15 bytes, the kernel's limit), so that the workers show up by
// role in debuggers and in /proc/<pid>/task/*/comm.

#include <pthread.h>

namespace qel_async::detail {

inline void name_this_thread(const char* name) { pthread_setname_np(pthread_self(), name); }

}  // namespace qel_async::detail
