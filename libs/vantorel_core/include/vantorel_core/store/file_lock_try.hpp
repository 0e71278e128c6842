#pragma once
// Taking a lock file without waiting, and the error a write gives when its lock could not be taken. A lock
// that a live process holds is never taken from it; a lock file nobody holds is free.

#include <filesystem>

#include "base/result.hpp"
#include "vantorel_core/store/file_lock.hpp"

namespace vantorel_core {

// For callers that must not block (the window's update step): takes the lock when no process holds it, and
// otherwise gives a guard with held() false at once.
FileLock try_file_lock(const std::filesystem::path& path, const LockClock& clock = system_lock_clock());

// The error of a write whose lock could not be taken: "lock <path> not taken: held by a running process",
// or, by the guard's refusal, "…: the wait was stopped" or "…: <path> is a folder, not a lock file".
Error lock_not_taken(const FileLock& lock);

}  // namespace vantorel_core
