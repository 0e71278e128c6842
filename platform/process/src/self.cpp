#include "platform/process/self.hpp"

#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <string>
#include <system_error>

#include "known_children.hpp"
#include "process_table.hpp"

namespace platform::process {

std::optional<std::filesystem::path> current_executable() {
    auto path = read_current_executable();
    if (!path)
        return std::nullopt;
    return std::move(path.value());
}

Outcome<std::filesystem::path> read_current_executable() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return system_error(error.value());
    if (path.empty())
        return system_error(ENOENT);
    return path;
}

int current_process_id() { return static_cast<int>(::getpid()); }

bool process_running(int pid) {
    if (pid <= 0) return false;
    // EPERM: the process exists but belongs to another user.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
    const std::optional<detail::ProcessInfo> info = detail::read_process(static_cast<pid_t>(pid));
    // A process that ended between the two looks has no entry; without /proc at all the signal's answer stands.
    if (!info) return !detail::read_proc_file("/proc/self/stat");
    return !info->ended;
}

void ignore_write_failure_signals() {
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
}

bool become_child_subreaper() {
#ifdef PR_SET_CHILD_SUBREAPER
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0)
        return false;
    detail::start_adopting_orphans();
    return true;
#else
    return false;
#endif
}

std::optional<SelfUsage> self_usage() {
    // statm: size resident shared text lib data dt, in pages.
    auto statm = detail::read_proc_file("/proc/self/statm");
    // stat: the command name in parentheses may hold blanks and parentheses itself, so the fields are counted
    // from the last ')': state is field 3, utime field 14 and stime field 15 (clock ticks).
    auto stat = detail::read_proc_file("/proc/self/stat");
    if (!statm || !stat) return std::nullopt;
    std::istringstream pages(*statm);
    std::uint64_t size = 0, resident = 0;
    if (!(pages >> size >> resident)) return std::nullopt;
    std::size_t close = stat->rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(stat->substr(close + 1));
    std::string field;
    std::uint64_t utime = 0, stime = 0;
    for (int number = 3; number <= 15; ++number) {
        if (!(fields >> field)) return std::nullopt;
        try {
            if (number == 14) utime = std::stoull(field);
            if (number == 15) stime = std::stoull(field);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    long page_size = ::sysconf(_SC_PAGESIZE);
    long ticks_per_second = ::sysconf(_SC_CLK_TCK);
    if (page_size <= 0 || ticks_per_second <= 0) return std::nullopt;
    SelfUsage usage;
    usage.resident_bytes = resident * static_cast<std::uint64_t>(page_size);
    const std::uint64_t ticks = utime + stime;
    const auto per_second = static_cast<std::uint64_t>(ticks_per_second);
    usage.cpu_time = std::chrono::seconds(ticks / per_second) +
                     std::chrono::nanoseconds((ticks % per_second) * 1000000000ull / per_second);
    return usage;
}

std::string host_name() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return std::string(name, ::strnlen(name, sizeof name));
}

void name_current_thread(const char* name) {
    char cut[16] = {};
    std::strncpy(cut, name, sizeof cut - 1);
    ::pthread_setname_np(::pthread_self(), cut);
}

}  // namespace platform::process
