#include "testing/x_server.hpp"

#include <chrono>
#include <filesystem>
#include <optional>

#include "platform/process/command.hpp"
#include "platform/process/lookup.hpp"
#include "platform/process/run.hpp"
#include "platform/process/timed_pipe.hpp"

namespace testing_support {

namespace process = platform::process;
using namespace std::chrono_literals;

struct XServer::Process {
    process::Child child;
};

std::unique_ptr<XServer> XServer::start(std::string& why, const std::string& screen) {
    const char* path_env = std::getenv("PATH");
    const std::string path = path_env ? path_env : "";
    for (const char* tool : {"Xvfb", "xdotool"}) {
        if (!process::find_executable(tool, path, std::filesystem::current_path())) {
            why = std::string(tool) + " is not installed (scripts/bootstrap installs it)";
            return nullptr;
        }
    }
    process::Command command("Xvfb");
    // -displayfd: Xvfb picks a free display and writes its number once it accepts connections.
    command.args({"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"})
        .standard_output(process::Stdio::Pipe)
        .standard_error(process::Stdio::Null);
    auto child = command.spawn();
    if (!child) {
        why = "Xvfb did not start: " + child.error().message;
        return nullptr;
    }
    auto out = child->take_stdout();
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (number.empty() || number.back() != '\n') {
        if (process::wait_readable(*out, deadline) != process::Readiness::Ready) break;
        char c;
        auto n = out->read_some(&c, 1);
        if (!n || *n == 0) break;
        number += c;
    }
    if (number.empty() || number.back() != '\n') {
        child->kill_tree();
        (void)child->wait();
        why = "Xvfb did not come up";
        return nullptr;
    }
    number.pop_back();
    return std::unique_ptr<XServer>(
        new XServer(std::make_unique<Process>(Process{std::move(*child)}), ":" + number));
}

XServer::XServer(std::unique_ptr<Process> process, std::string display)
    : process_(std::move(process)), display_(std::move(display)) {}

XServer::~XServer() {
    if (process_) {
        process_->child.kill_tree();
        (void)process_->child.wait();
    }
}

XdotoolRun run_xdotool(const std::vector<std::string>& args) {
    XdotoolRun run;
    auto out = process::run_and_capture(process::Command("xdotool").args(args), {{}, 10s});
    if (!out.ok()) {
        run.errors = out.error().message;
        return run;
    }
    run.ok = out->status.success();
    run.output = out->standard_output;
    run.errors = out->standard_error;
    return run;
}

}  // namespace testing_support
