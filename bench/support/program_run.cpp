/*
 * Spawns a program, blocks until it ends and turns its exit status and resource usage into a
 * `ProgramRun`; `run_program` is the same run with the times dropped.
 */
#include "program_run.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <utility>

extern char** environ;

namespace bench_support {

bool run_program(std::vector<std::string> args, int output_fd) { return time_program(std::move(args), output_fd).ok; }

ProgramRun time_program(std::vector<std::string> args, int output_fd) {
    const auto start = std::chrono::steady_clock::now();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output_fd, STDOUT_FILENO);
    // These pointers lead into `args`, which must stay unchanged until the spawn; the null ends
    // the list.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return {};
    int status = 0;
    // Filled by `wait4` for this child alone, so earlier runs don't add to its times.
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    ProgramRun run;
    // Death by a signal counts as failure too.
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpu_seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return run;
}

int null_output() {
    // Close-on-exec keeps this descriptor out of spawned programs; the `dup2` copy on their
    // standard output lacks the flag and stays open.
    static const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    return fd;
}

}  // namespace bench_support
