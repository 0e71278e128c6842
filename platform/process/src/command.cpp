#include "platform/process/command.hpp"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "child_state.hpp"
#include "known_children.hpp"
#include "platform/process/lookup.hpp"
#include "spawner.hpp"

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

Command& Command::lifetime(Lifetime lifetime) {
    lifetime_ = lifetime;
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

struct StreamEnds {
    FileDescriptor parent;
    FileDescriptor child;
};

// Connects child descriptor `target` as `mode` asks; for a pipe, gives the parent's end.
Outcome<StreamEnds> connect_stream(detail::SpawnPlan::Stream& stream, Stdio mode, int target) {
    using Kind = detail::SpawnPlan::Stream::Kind;
    StreamEnds ends;
    const bool child_reads = target == STDIN_FILENO;
    switch (mode) {
        case Stdio::Inherit:
            break;
        case Stdio::Null:
            stream = {Kind::Open, "/dev/null", child_reads ? O_RDONLY : O_WRONLY};
            break;
        case Stdio::Pipe: {
            auto pipe = make_pipe();
            if (!pipe)
                return pipe.error();
            auto& [read_end, write_end] = *pipe;
            ends.parent = std::move(child_reads ? write_end : read_end);
            ends.child = std::move(child_reads ? read_end : write_end);
            stream.kind = Kind::Duplicate;
            stream.from = ends.child.get();
            break;
        }
    }
    return ends;
}

}  // namespace

Outcome<Child> Command::spawn() const {
    return start(nullptr);
}

Outcome<Command::OnTerminal> Command::spawn_on_terminal(TerminalSize size) const {
    // Close-on-exec from the start: a master inherited by any later child would keep the terminal
    // open, and its reader would never see the end.
    FileDescriptor master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!master.is_open())
        return system_error(errno);
    if (master.get() <= STDERR_FILENO) {
        const int moved = ::fcntl(master.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        if (moved < 0)
            return system_error(errno);
        master = FileDescriptor(moved);
    }
    if (::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0)
        return system_error(errno);
    char slave_name[128];
    if (const int failure = ::ptsname_r(master.get(), slave_name, sizeof slave_name); failure != 0)
        return system_error(failure);
    // The size is in place before the program starts, so its first look at the terminal sees it.
    winsize window_size{};
    window_size.ws_row = size.rows;
    window_size.ws_col = size.cols;
    if (::ioctl(master.get(), TIOCSWINSZ, &window_size) != 0)
        return system_error(errno);
    // No output flow control: Ctrl+S, the save key of many editors, would stop all output until Ctrl+Q,
    // which is the window's quit key. The modes set on the master side are the terminal's own.
    termios modes{};
    if (::tcgetattr(master.get(), &modes) != 0)
        return system_error(errno);
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    if (::tcsetattr(master.get(), TCSANOW, &modes) != 0)
        return system_error(errno);

    auto child = start(slave_name);
    if (!child)
        return child.error();
    return OnTerminal{std::move(*child), PseudoTerminal(std::move(master))};
}

Outcome<Child> Command::start(const char* terminal_slave) const {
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

    using Kind = detail::SpawnPlan::Stream::Kind;
    detail::SpawnPlan plan;
    StreamEnds in, out, err;
    if (terminal_slave != nullptr) {
        // Opened by name, after the child has become a session leader without a terminal, the slave
        // becomes its controlling terminal. A new session is a new process group already.
        plan.group = detail::SpawnPlan::Group::NewSession;
        plan.streams[STDIN_FILENO] = {Kind::Open, terminal_slave, O_RDWR};
        plan.streams[STDOUT_FILENO] = {Kind::Duplicate, nullptr, 0, STDIN_FILENO};
        plan.streams[STDERR_FILENO] = {Kind::Duplicate, nullptr, 0, STDIN_FILENO};
    } else {
        auto connected_in = connect_stream(plan.streams[STDIN_FILENO], stdin_, STDIN_FILENO);
        if (!connected_in)
            return connected_in.error();
        auto connected_out = connect_stream(plan.streams[STDOUT_FILENO], stdout_, STDOUT_FILENO);
        if (!connected_out)
            return connected_out.error();
        auto connected_err = connect_stream(plan.streams[STDERR_FILENO], stderr_, STDERR_FILENO);
        if (!connected_err)
            return connected_err.error();
        in = std::move(*connected_in);
        out = std::move(*connected_out);
        err = std::move(*connected_err);
        if (group_ == ProcessGroup::Own)
            plan.group = detail::SpawnPlan::Group::Own;
    }
    // Only the three standard streams go to the child, each signal at its default and none blocked,
    // whatever the spawning thread had: this program ignores SIGPIPE for itself, and one started in the
    // background by a shell ignores SIGINT and SIGQUIT, which would otherwise make Ctrl+C do nothing in a
    // terminal (see SpawnPlan).
    const std::string directory = child_dir.string();
    if (directory_)
        plan.directory = directory.c_str();
    // A child of the program dies with it even when it is killed without a chance to end it (SIGKILL, the
    // out-of-memory killer); one started to outlive the program does not.
    plan.dies_with_program = lifetime_ == Lifetime::Program;

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program_.c_str()));
    for (const auto& argument : arguments_)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The child's own tree mark, which everything it starts inherits (see kTreeMarkVariable).
    static std::atomic<std::uint64_t> started{0};
    const std::string mark = std::to_string(::getpid()) + "." + std::to_string(++started);
    Command marked(*this);
    marked.env(detail::kTreeMarkVariable, mark);
    if (lifetime_ == Lifetime::Independent)
        marked.env(detail::kIndependentVariable, detail::kIndependentValue);
    else
        marked.env_remove(detail::kIndependentVariable);
    const auto environment = marked.child_environment();
    std::vector<char*> envp;
    for (const auto& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    pid_t pid = 0;
    {
        // Registered before anything may look for orphans, so the new child is never taken for one.
        auto known = detail::lock_known_children();
        plan.executable = executable.c_str();
        plan.argv = argv.data();
        plan.envp = envp.data();
        auto started_pid = detail::spawn_process(plan);
        if (!started_pid)
            return started_pid.error();
        pid = *started_pid;
        detail::note_known_child(pid);
    }

    auto state = std::make_shared<detail::ChildState>(pid, detail::open_pidfd(pid), mark);
    auto optional_writer = [](FileDescriptor fd) {
        return fd.is_open() ? std::optional<WritePipe>(WritePipe(std::move(fd))) : std::nullopt;
    };
    auto optional_reader = [](FileDescriptor fd) {
        return fd.is_open() ? std::optional<ReadPipe>(ReadPipe(std::move(fd))) : std::nullopt;
    };
    return Child(std::move(state), optional_writer(std::move(in.parent)), optional_reader(std::move(out.parent)),
                 optional_reader(std::move(err.parent)));
}

}  // namespace platform::process
