#pragma once
// Opening a file that the program writes for itself (its log, its crash records, a temporary file) so that
// something else put at the path never holds the writer: a named pipe would wait for a reader at the open
// and at every write, a device would take the bytes somewhere else.

#include <sys/types.h>

namespace platform::process {

// Opens `path` with `flags` (O_CLOEXEC is added) and `mode`, without waiting, and gives the descriptor only
// when it is a regular file. Anything else is closed again and gives -1 with errno ENXIO ("No such device or
// address", what the kernel itself says for a pipe nobody reads); a failed open gives -1 with its errno. The
// descriptor is left blocking, as a plain open leaves it. Safe to call in a signal handler.
int open_regular_file(const char* path, int flags, mode_t mode = 0);

}  // namespace platform::process
