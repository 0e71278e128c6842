#pragma once
// What to start: a program with an argument list (never through a shell), a working directory, changes
// to the inherited environment, what each standard stream is connected to, and the process group; or
// the same program on a new pseudo-terminal.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/process/child.hpp"
#include "platform/process/outcome.hpp"
#include "platform/process/pseudo_terminal.hpp"

namespace platform::process {

enum class Stdio {
    Inherit,  // the program's own stream
    Null,     // the null device
    Pipe,     // a new pipe whose other end the Child holds
};

enum class ProcessGroup {
    Own,      // the child leads a new process group, so kill_tree reaches everything it starts
    Inherit,  // the child stays in the program's group (needed to read from a controlling terminal)
};

enum class Lifetime {
    Program,      // the child belongs to the program: the program's end ends it (end_every_descendant)
    Independent,  // the child, and all it starts, may outlive the program (a browser, an update's helper)
};

class Command {
  public:
    // A program name without "/" is looked up on the child's PATH (the changed value when env sets it).
    explicit Command(std::string program) : program_(std::move(program)) {}

    Command& arg(std::string argument);
    Command& args(const std::vector<std::string>& arguments);
    Command& working_dir(std::filesystem::path directory);
    // Sets or replaces one variable of the inherited environment; changes apply in call order.
    Command& env(std::string name, std::string value);
    Command& env_remove(std::string name);
    // Defaults: standard input from the null device, output and error inherited.
    Command& standard_input(Stdio mode);
    Command& standard_output(Stdio mode);
    Command& standard_error(Stdio mode);
    Command& process_group(ProcessGroup group);
    // Default: Lifetime::Program.
    Command& lifetime(Lifetime lifetime);

    const std::string& program() const { return program_; }
    const std::vector<std::string>& arguments() const { return arguments_; }
    const std::optional<std::filesystem::path>& directory() const { return directory_; }
    // The value the child will see for `name` (none when unset in the child).
    std::optional<std::string> child_env(const std::string& name) const;

    // Starts the child. Fails when the program cannot be found or executed, or the working directory
    // cannot be entered.
    Outcome<Child> spawn() const;

    // Starts the child on a new pseudo-terminal of `size` and gives the master side with it. The child
    // leads a new session with the terminal as its controlling terminal and its three standard streams;
    // the stream and process-group settings above do not apply. Fails like spawn, or when no
    // pseudo-terminal can be had.
    struct OnTerminal {
        Child child;
        PseudoTerminal terminal;
    };
    Outcome<OnTerminal> spawn_on_terminal(TerminalSize size) const;

  private:
    struct EnvChange {
        std::string name;
        std::optional<std::string> value;  // none removes the variable
    };
    std::vector<std::string> child_environment() const;
    // Starts the child; with `terminal_slave` given, on that terminal device instead of the streams set.
    Outcome<Child> start(const char* terminal_slave) const;

    std::string program_;
    std::vector<std::string> arguments_;
    std::optional<std::filesystem::path> directory_;
    std::vector<EnvChange> env_changes_;
    Stdio stdin_ = Stdio::Null;
    Stdio stdout_ = Stdio::Inherit;
    Stdio stderr_ = Stdio::Inherit;
    ProcessGroup group_ = ProcessGroup::Own;
    Lifetime lifetime_ = Lifetime::Program;
};

}  // namespace platform::process
