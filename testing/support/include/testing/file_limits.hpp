#pragma once
// Conditions a file write meets on a real machine, made for one test: a file-size limit that makes a
// write fail partway as a full disk would, a step run as an ordinary user, and what a file's owner set
// on it beyond its bytes (an access list, extended attributes).

#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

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

// Every extended attribute of the file (links followed) by name, with its value; the POSIX access list is
// "system.posix_acl_access".
std::map<std::string, std::string> extended_attributes(const std::filesystem::path& path);

// Runs `setfacl -m <entries> <path>` (entries such as "u:65534:rw", or "d:u:65534:rw" on a folder). Gives
// an empty text when it worked, otherwise why not (no setfacl program, a file system without access
// lists), for the caller to skip with.
std::string give_access_list(const std::filesystem::path& path, const std::string& entries);

// Leaves a Unix socket bound at `path` (nobody listening): a special file that can be neither read nor opened
// for writing. False when it cannot be made.
bool make_socket(const std::filesystem::path& path);

// Sets the extended attribute `name` to `value`; an empty text when it worked, otherwise why not.
std::string give_attribute(const std::filesystem::path& path, const std::string& name, const std::string& value);

}  // namespace testing_support
