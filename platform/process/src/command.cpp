#include "platform/process/command.hpp"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "child_state.hpp"
#include "platform/process/lookup.hpp"

extern char** environ;

namespace platform::process {

Command& Command::arg(std::string argument) {
    arguments_.push_back(std::move(argument));
    return *this;
}

Command& Command::args(const std::vector<std::string>& arguments) {
    arguments_.insert(arguments_.end(), arguments.begin(), arguments.end());
    return *this;
}

Command& Command::working_dir(std::filesystem::path directory) {
    directory_ = std::move(directory);
    return *this;
}

Command& Command::env(std::string name, std::string value) {
    env_changes_.push_back({std::move(name), std::move(value)});
    return *this;
}

Command& Command::env_remove(std::string name) {
    env_changes_.push_back({std::move(name), std::nullopt});
    return *this;
}

Command& Command::standard_input(Stdio mode) {
    stdin_ = mode;
    return *this;
}

Command& Command::standard_output(Stdio mode) {
    stdout_ = mode;
    return *this;
}

Command& Command::standard_error(Stdio mode) {
    stderr_ = mode;
    return *this;
}

Command& Command::process_group(ProcessGroup group) {
    group_ = group;
    return *this;
}

std::optional<std::string> Command::child_env(const std::string& name) const {
    for (auto change = env_changes_.rbegin(); change != env_changes_.rend(); ++change) {
        if (change->name == name)
            return change->value;
    }
    if (const char* value = std::getenv(name.c_str()))
        return std::string(value);
    return std::nullopt;
}

std::vector<std::string> Command::child_environment() const {
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        entries.emplace_back(*entry);
    for (const auto& change : env_changes_) {
        const std::string prefix = change.name + "=";
        std::erase_if(entries,
                      [&](const std::string& entry) { return entry.compare(0, prefix.size(), prefix) == 0; });
        if (change.value)
            entries.push_back(prefix + *change.value);
    }
    return entries;
}

namespace {

// A close-on-exec pipe whose two ends are above the standard descriptors, so that connecting one
// child stream can never overwrite the descriptor meant for another.
Outcome<std::pair<FileDescriptor, FileDescriptor>> make_pipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return system_error(errno);
    FileDescriptor read_end(ends[0]);
    FileDescriptor write_end(ends[1]);
    for (FileDescriptor* end : {&read_end, &write_end}) {
        if (end->get() > STDERR_FILENO)
            continue;
        const int moved = ::fcntl(end->get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        if (moved < 0)
            return system_error(errno);
        *end = FileDescriptor(moved);
    }
    return std::pair{std::move(read_end), std::move(write_end)};
}

class SpawnSetup {
  public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

struct StreamEnds {
    FileDescriptor parent;
    FileDescriptor child;
};

// Connects child descriptor `target` as `mode` asks; for a pipe, gives the parent's end.
Outcome<StreamEnds> connect_stream(SpawnSetup& setup, Stdio mode, int target) {
    StreamEnds ends;
    const bool child_reads = target == STDIN_FILENO;
    switch (mode) {
        case Stdio::Inherit:
            break;
        case Stdio::Null:
            posix_spawn_file_actions_addopen(&setup.actions, target, "/dev/null",
                                             child_reads ? O_RDONLY : O_WRONLY, 0);
            break;
        case Stdio::Pipe: {
            auto pipe = make_pipe();
            if (!pipe)
                return pipe.error();
            auto& [read_end, write_end] = *pipe;
            ends.parent = std::move(child_reads ? write_end : read_end);
            ends.child = std::move(child_reads ? read_end : write_end);
            posix_spawn_file_actions_adddup2(&setup.actions, ends.child.get(), target);
            break;
        }
    }
    return ends;
}

}  // namespace

Outcome<Child> Command::spawn() const {
    std::error_code cwd_error;
    const std::filesystem::path own_dir = std::filesystem::current_path(cwd_error);
    std::filesystem::path child_dir = directory_.value_or(own_dir);
    if (child_dir.is_relative())
        child_dir = own_dir / child_dir;

    std::string executable = program_;
    if (program_.find('/') == std::string::npos) {
        const std::string search_path = child_env("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
        auto found = find_executable(program_, search_path, child_dir);
        if (!found)
            return system_error(ENOENT);
        executable = found->string();
    }

    SpawnSetup setup;
    auto in = connect_stream(setup, stdin_, STDIN_FILENO);
    if (!in)
        return in.error();
    auto out = connect_stream(setup, stdout_, STDOUT_FILENO);
    if (!out)
        return out.error();
    auto err = connect_stream(setup, stderr_, STDERR_FILENO);
    if (!err)
        return err.error();
    if (directory_)
        posix_spawn_file_actions_addchdir_np(&setup.actions, child_dir.c_str());

    // The child starts with no blocked signals and the default SIGPIPE action, whatever the spawning
    // thread had, so pipelines inside it behave as they do from a terminal.
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (group_ == ProcessGroup::Own) {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&setup.attributes, 0);
    }
    posix_spawnattr_setflags(&setup.attributes, flags);
    sigset_t no_signals;
    sigemptyset(&no_signals);
    posix_spawnattr_setsigmask(&setup.attributes, &no_signals);
    sigset_t default_signals;
    sigemptyset(&default_signals);
    sigaddset(&default_signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&setup.attributes, &default_signals);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program_.c_str()));
    for (const auto& argument : arguments_)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const auto environment = child_environment();
    std::vector<char*> envp;
    for (const auto& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    pid_t pid = 0;
    const int failure =
        ::posix_spawn(&pid, executable.c_str(), &setup.actions, &setup.attributes, argv.data(), envp.data());
    if (failure != 0)
        return system_error(failure);

    auto state = std::make_shared<detail::ChildState>(pid, detail::open_pidfd(pid));
    auto optional_writer = [](FileDescriptor fd) {
        return fd.is_open() ? std::optional<WritePipe>(WritePipe(std::move(fd))) : std::nullopt;
    };
    auto optional_reader = [](FileDescriptor fd) {
        return fd.is_open() ? std::optional<ReadPipe>(ReadPipe(std::move(fd))) : std::nullopt;
    };
    return Child(std::move(state), optional_writer(std::move(in->parent)),
                 optional_reader(std::move(out->parent)), optional_reader(std::move(err->parent)));
}

}  // namespace platform::process
