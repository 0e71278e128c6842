#include "platform/desktop/system_desktop.hpp"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/process/command.hpp"
#include "platform/process/lookup.hpp"
#include "platform/process/run.hpp"

namespace platform::desktop {

namespace fs = std::filesystem;
using vantorel_core::Error;
using vantorel_core::Result;
using vantorel_core::Status;

namespace {

struct Program {
    const char* name;
    const char* package;  // where it comes from, for the error text
};

constexpr Program xdg_open{"xdg-open", "xdg-utils"};
constexpr Program gio{"gio", "libglib2.0-bin"};
constexpr Program notify_send{"notify-send", "libnotify-bin"};
constexpr Program zenity{"zenity", "zenity"};

std::string search_path_of(const SystemDesktopOptions& options) {
    if (options.search_path) {
        return *options.search_path;
    }
    const char* path = std::getenv("PATH");
    return path ? path : "";
}

// The full path of the program, or the error a missing one gives.
Result<fs::path> locate(const Program& program, const SystemDesktopOptions& options) {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (auto found = process::find_executable(program.name, search_path_of(options), cwd)) {
        return *found;
    }
    return Error{std::string("the program ") + program.name + " was not found on PATH (it comes with the package " +
                 program.package + ")"};
}

// An absolute form of a path, so that no argument can start with "-" and be read as an option.
Result<std::string> absolute_path(const std::string& path) {
    if (path.empty()) {
        return Error{"the path is empty"};
    }
    if (path.find('\0') != std::string::npos) {
        return Error{"the path holds a NUL byte"};
    }
    std::error_code ec;
    fs::path absolute = fs::absolute(fs::path(path), ec);
    if (ec) {
        return Error{"cannot make " + path + " absolute: " + ec.message()};
    }
    return absolute.lexically_normal().string();
}

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

std::string describe_exit(const process::ExitStatus& status) {
    if (auto code = status.code()) {
        return "exit code " + std::to_string(*code);
    }
    return "signal " + std::to_string(status.signal().value_or(0));
}

// Starts a program that may keep running (xdg-open waits for some applications); it fails only when it ends
// with an error within the grace time. Its streams go to the null device, so a long-lived child never writes
// into a pipe nobody reads.
Status start_detached(const Program& program, std::vector<std::string> args, const SystemDesktopOptions& options) {
    auto path = locate(program, options);
    if (!path) {
        return path.error();
    }
    process::Command command(path->string());
    // What it opens (a browser, a file manager) is the user's and stays when this program ends.
    command.args(args)
        .standard_input(process::Stdio::Null)
        .standard_output(process::Stdio::Null)
        .standard_error(process::Stdio::Null)
        .lifetime(process::Lifetime::Independent);
    auto child = command.spawn();
    if (!child) {
        return Error{std::string("cannot start ") + program.name + ": " + child.error().message};
    }
    auto ended = child->wait_for(options.opener_grace);
    if (!ended) {
        return Error{std::string("cannot wait for ") + program.name + ": " + ended.error().message};
    }
    if (ended->has_value() && !(*ended)->success()) {
        return Error{std::string(program.name) + " failed (" + describe_exit(**ended) + ")"};
    }
    return {};  // still running (the reaper collects it later) or done
}

Result<process::CapturedOutput> run_program(const Program& program, std::vector<std::string> args,
                                            std::optional<std::chrono::milliseconds> limit,
                                            const SystemDesktopOptions& options) {
    auto path = locate(program, options);
    if (!path) {
        return path.error();
    }
    process::Command command(path->string());
    command.args(args).standard_input(process::Stdio::Null);
    // A chooser's answer is a path, a quick program's a line or two; more is no answer.
    constexpr std::size_t kOutputLimit = std::size_t{1} << 20;
    auto output = process::run_and_capture(std::move(command), {{}, limit, kOutputLimit});
    if (!output) {
        return Error{std::string("cannot start ") + program.name + ": " + output.error().message};
    }
    if (output->timed_out) {
        return Error{std::string(program.name) + " did not finish in time"};
    }
    return std::move(*output);
}

Status run_quick(const Program& program, std::vector<std::string> args, const SystemDesktopOptions& options) {
    auto output = run_program(program, std::move(args), options.quick_program_limit, options);
    if (!output) {
        return output.error();
    }
    if (!output->status.success()) {
        std::string detail = trimmed(output->standard_error);
        return Error{std::string(program.name) + " failed (" + describe_exit(output->status) + ")" +
                     (detail.empty() ? "" : ": " + detail)};
    }
    return {};
}

}  // namespace

bool looks_like_url(const std::string& target) {
    std::size_t colon = target.find(':');
    if (colon == std::string::npos || colon < 2) {  // "C:" and the like are not schemes
        return false;
    }
    if (!std::isalpha(static_cast<unsigned char>(target[0]))) {
        return false;
    }
    for (std::size_t i = 1; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(target[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return colon + 1 < target.size();
}

SystemDesktop::SystemDesktop(SystemDesktopOptions options) : options_(std::move(options)) {}

Status SystemDesktop::open(const std::string& target) {
    if (looks_like_url(target)) {
        return start_detached(xdg_open, {target}, options_);
    }
    auto path = absolute_path(target);
    if (!path) {
        return path.error();
    }
    return start_detached(xdg_open, {*path}, options_);
}

Status SystemDesktop::reveal(const std::string& path) {
    auto absolute = absolute_path(path);
    if (!absolute) {
        return absolute.error();
    }
    // There is no portable "select this file" request; the file manager opens the folder that holds it.
    fs::path folder = fs::path(*absolute).parent_path();
    return start_detached(xdg_open, {folder.string()}, options_);
}

Status SystemDesktop::move_to_trash(const std::string& path) {
    auto absolute = absolute_path(path);
    if (!absolute) {
        return absolute.error();
    }
    return run_quick(gio, {"trash", *absolute}, options_);
}

Status SystemDesktop::notify(const std::string& title, const std::string& body) {
    // "--" ends the options: a title or body starting with "-" is shown, not parsed.
    return run_quick(notify_send, {"--app-name=Vantorel", "--", title, body}, options_);
}

Result<std::optional<std::string>> SystemDesktop::pick_folder(const FolderRequest& request) {
    std::vector<std::string> args{"--file-selection", "--directory", "--title=" + request.prompt};
    if (request.start_folder && !request.start_folder->empty()) {
        auto start = absolute_path(*request.start_folder);
        if (!start) {
            return start.error();
        }
        // A trailing "/" makes the dialog open inside the folder rather than select it in its parent.
        std::string folder = *start;
        if (folder.back() != '/') {
            folder += '/';
        }
        args.push_back("--filename=" + folder);
    }
    auto output = run_program(zenity, std::move(args), std::nullopt, options_);
    if (!output) {
        return output.error();
    }
    auto code = output->status.code();
    if (code == 0) {
        std::string chosen = output->standard_output;
        if (!chosen.empty() && chosen.back() == '\n') {
            chosen.pop_back();
        }
        if (chosen.empty()) {
            return std::optional<std::string>();
        }
        return std::optional<std::string>(chosen);
    }
    if (code == 1 || code == 5) {  // cancelled, or the dialog's own time-out
        return std::optional<std::string>();
    }
    std::string detail = trimmed(output->standard_error);
    return Error{"zenity failed (" + describe_exit(output->status) + ")" + (detail.empty() ? "" : ": " + detail)};
}

}  // namespace platform::desktop
