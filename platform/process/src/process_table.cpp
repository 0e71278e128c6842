/*
 * Builds a picture of running processes from the text files under /proc. One reader loads a file
 * whole, and the parsers above it turn that text into process records, child ids or an environment
 * check. The system changes while it is read, so an entry that vanishes midway is skipped and a
 * listing is not one consistent moment. tree_members works purely on a table taken earlier and
 * reads nothing itself.
 */
#include "process_table.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string>
#include <unordered_set>

namespace platform::process::detail {

namespace {

// /proc/<pid>/stat: "pid (comm) state ppid pgrp ...", where comm may hold spaces and parentheses, so
// the fields are read after the last ")".
std::optional<ProcessInfo> parse_stat(pid_t pid, const std::string& text) {
    // For "42 (a) b) S 1 42" the last parenthesis is at index 8, so the state is read at index 10,
    // then parent 1 and group 42.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos || close + 2 >= text.size())
        return std::nullopt;
    ProcessInfo info;
    info.pid = pid;
    const char* cursor = text.data() + close + 2;
    const char* end = text.data() + text.size();
    info.state = *cursor++;
    auto next_number = [&](pid_t& out) {
        // from_chars does not skip blanks itself, so they are stepped over first.
        while (cursor < end && *cursor == ' ')
            ++cursor;
        auto [after, error] = std::from_chars(cursor, end, out);
        cursor = after;
        return error == std::errc();
    };
    if (!next_number(info.parent) || !next_number(info.group))
        return std::nullopt;
    return info;
}

bool exited_state(char state) { return state == 'Z' || state == 'X'; }

// Whether some thread of the zombie-state leader `pid` still runs.
bool has_live_thread(pid_t pid) {
    const std::string folder = "/proc/" + std::to_string(pid) + "/task";
    DIR* tasks = ::opendir(folder.c_str());
    // A leader whose task folder cannot be opened counts as having no live thread, so read_process
    // reports it as ended.
    if (tasks == nullptr)
        return false;
    bool live = false;
    while (!live) {
        const dirent* entry = ::readdir(tasks);
        if (entry == nullptr)
            break;
        if (entry->d_name[0] == '.')
            continue;
        // A thread that ends between the listing and this read gives no text, which leaves close
        // at npos and passes it over.
        const auto text = read_proc_file(folder + "/" + entry->d_name + "/stat");
        const std::size_t close = text ? text->rfind(')') : std::string::npos;
        if (close != std::string::npos && close + 2 < text->size() && !exited_state((*text)[close + 2]))
            live = true;
    }
    ::closedir(tasks);
    return live;
}

}  // namespace

std::optional<std::string> read_proc_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string text;
    char buffer[4096];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return text;
}

std::optional<ProcessInfo> read_process(pid_t pid) {
    const std::optional<std::string> text = read_proc_file("/proc/" + std::to_string(pid) + "/stat");
    if (!text)
        return std::nullopt;
    auto info = parse_stat(pid, *text);
    // The thread scan is needed only when the leader itself looks finished; in other states ended
    // keeps its default of false.
    if (info && exited_state(info->state))
        info->ended = !has_live_thread(pid);
    return info;
}

std::vector<ProcessInfo> list_processes() {
    std::vector<ProcessInfo> table;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr)
        return table;
    while (const dirent* entry = ::readdir(proc)) {
        pid_t pid = 0;
        const char* name = entry->d_name;
        const char* name_end = name + std::char_traits<char>::length(name);
        auto [after, error] = std::from_chars(name, name_end, pid);
        // The whole name must be a positive number, which drops entries such as "self" or
        // "meminfo".
        if (error != std::errc() || after != name_end || pid <= 0)
            continue;
        // A process that ended since readdir returned its name has no record and is left out.
        if (auto info = read_process(pid))
            table.push_back(*info);
    }
    ::closedir(proc);
    return table;
}

std::vector<pid_t> children_of_self() {
    std::vector<pid_t> children;
    DIR* threads = ::opendir("/proc/self/task");
    bool listed = false;
    if (threads != nullptr) {
        while (const dirent* entry = ::readdir(threads)) {
            if (entry->d_name[0] == '.')
                continue;
            const auto text = read_proc_file(std::string("/proc/self/task/") + entry->d_name + "/children");
            if (!text)
                continue;
            // One readable list is enough, even an empty one: a program without children then
            // returns an empty result instead of scanning the whole table.
            listed = true;
            const char* cursor = text->data();
            const char* end = cursor + text->size();
            while (cursor < end) {
                pid_t pid = 0;
                auto [after, error] = std::from_chars(cursor, end, pid);
                if (error == std::errc() && pid > 0)
                    children.push_back(pid);
                // On a blank from_chars stops where it began, so the cursor moves one byte on to
                // avoid looping for ever. "12 34 " gives 12, a skipped blank, 34 and a last
                // skipped blank.
                cursor = after == cursor ? cursor + 1 : after;
            }
        }
        ::closedir(threads);
    }
    if (listed)
        return children;
    const pid_t self = ::getpid();
    for (const ProcessInfo& info : list_processes())
        if (info.parent == self)
            children.push_back(info.pid);
    return children;
}

bool environment_holds(pid_t pid, std::string_view name, std::string_view value) {
    const auto text = read_proc_file("/proc/" + std::to_string(pid) + "/environ");
    if (!text)
        return false;
    // The entries are NUL-terminated "NAME=value" strings.
    std::string entry;
    entry.reserve(name.size() + value.size() + 1);
    // Comparing the complete entry keeps a value that merely starts the same from matching: "A=1"
    // does not equal "A=10".
    entry.append(name).append("=").append(value);
    std::string_view rest(*text);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\0');
        const std::string_view one = rest.substr(0, end);
        if (one == entry)
            return true;
        if (end == std::string_view::npos)
            break;
        // Steps past the NUL as well; after the last terminated entry nothing is left and the loop
        // ends.
        rest.remove_prefix(end + 1);
    }
    return false;
}

std::vector<pid_t> tree_members(pid_t root, const std::vector<ProcessInfo>& table) {
    // The root is a member even when the table has no row for it, and seen keeps its own row from
    // adding it twice.
    std::vector<pid_t> members{root};
    std::unordered_set<pid_t> seen{root};
    for (const auto& info : table) {
        if (info.group == root && seen.insert(info.pid).second)
            members.push_back(info.pid);
    }
    // Breadth first over the parent links, from every member found so far.
    for (std::size_t next = 0; next < members.size(); ++next) {
        // The list grows while it is walked, so it is indexed rather than iterated. With root 10,
        // process 11 in group 10 and process 12 in its own group under 11, the group pass adds 11,
        // and 12 is found when 11's turn comes.
        for (const auto& info : table) {
            if (info.parent == members[next] && seen.insert(info.pid).second)
                members.push_back(info.pid);
        }
    }
    return members;
}

}  // namespace platform::process::detail
