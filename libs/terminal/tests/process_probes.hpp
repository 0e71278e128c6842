#pragma once
// Looks at the test's own processes and descriptors through /proc, and waits for a condition with a
// generous bound (never a fixed sleep: the machine is shared and may be slow).

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace terminal::probes {

using namespace std::chrono_literals;

template <class Predicate>
bool eventually(Predicate predicate, std::chrono::milliseconds limit = 30s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (predicate())
            return true;
        std::this_thread::sleep_for(5ms);
    }
    return predicate();
}

struct ProcessInfo {
    char state = '?';
    int parent = 0;
};

// None when there is no such process (it was reaped).
inline std::optional<ProcessInfo> read_process(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat))
        return std::nullopt;
    // The command name is in parentheses and may hold spaces; the fields after it are plain.
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream rest(stat.substr(close + 1));
    ProcessInfo info;
    rest >> info.state >> info.parent;
    return info;
}

// Reaped: not even a zombie is left.
inline bool is_gone(int pid) {
    return !read_process(pid).has_value();
}

// Not running any more. A process that was re-parented may stay a zombie until its new parent looks.
inline bool has_ended(int pid) {
    auto info = read_process(pid);
    return !info || info->state == 'Z';
}

// The test process's children, zombies included.
inline std::vector<int> own_children() {
    std::vector<int> children;
    const int self = ::getpid();
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const int pid = std::stoi(name);
        if (auto info = read_process(pid); info && info->parent == self)
            children.push_back(pid);
    }
    return children;
}

// Where each open descriptor of the test process leads ("/dev/ptmx", "pipe:[123]", …), sorted. The
// process-wide reaper's wake-up eventfd is left out: it is made once, on first use, and kept.
inline std::vector<std::string> open_descriptors() {
    std::vector<std::string> targets;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const auto target = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error && target != "anon_inode:[eventfd]")
            targets.push_back(target);
    }
    std::sort(targets.begin(), targets.end());
    return targets;
}

}  // namespace terminal::probes
