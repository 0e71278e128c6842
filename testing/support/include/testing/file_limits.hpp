#pragma once
// Conditions a file write meets on a real machine, made for one test: a file-size limit that makes a
// write fail partway as a full disk would, and a step run as an ordinary user.

#include <sys/resource.h>

#include <functional>

namespace testing_support {

// What the guard does with SIGXFSZ, which a write past the limit raises.
enum class SizeSignal {
    Ignored,    // the write fails with EFBIG instead
    Untouched,  // for a child started under the limit, which must set its own
};

// Lowers this process's file-size limit to `bytes` (children started meanwhile inherit it) and puts it,
// and SIGXFSZ, back when the guard goes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes, SizeSignal signal = SizeSignal::Ignored);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
};

// The user and group "nobody" and "nogroup" of Debian.
inline constexpr unsigned kNobodyId = 65534;

// Runs `step` in a forked child that has given up root for the user nobody and gives its answer back.
// Only a test run as root can do this; the caller skips (and says so) otherwise.
bool run_as_nobody(const std::function<bool()>& step);

}  // namespace testing_support
