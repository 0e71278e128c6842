#pragma once
// Helpers for the tests that run the window's terminal on a real pseudo-terminal: small shell scripts that
// stand in for the user's shell (one that records the lines it reads), a bounded wait for the shell's
// output, and the screen's rows as text.

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine_test_support.hpp"
#include "terminal/session.hpp"
#include "testing/temp_dir.hpp"

namespace vantorel::testing {

// Polls until the shell's output is there, for at most 30 s: generous, since the machine may be loaded; a
// test never depends on the output coming sooner. The same wait as the engine tests'.
using engine::testing::eventually;

// An executable /bin/sh script at `path` with `body` after the "#!" line.
inline void write_script(const std::filesystem::path& path, const std::string& body) {
    testing_support::write_file(path, "#!/bin/sh\n" + body);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// A shell for the terminal panel, set as $SHELL while it lives, that records every line it reads and runs
// nothing.
struct RecordingShell {
    RecordingShell() : shell_env("SHELL", (dir / "shell.sh").c_str()) {
        write_script(dir / "shell.sh", "while IFS= read -r line; do printf '%s\\n' \"$line\" >> '" +
                                           record().string() + "'; done\n");
    }
    // The file the lines go to, one a line; it is made by the first line.
    std::filesystem::path record() const { return dir / "lines.txt"; }
    // Every line read so far, each ending in a newline; empty before the first.
    std::string lines() const {
        return std::filesystem::exists(record()) ? testing_support::read_file(record()) : "";
    }
    testing_support::TempDir dir;
    testing_support::ScopedEnv shell_env;
};

// Every row of the visible screen as text, wide characters' second halves skipped, trailing blanks kept.
inline std::vector<std::string> screen_rows(const terminal::TerminalSnapshot& screen) {
    std::vector<std::string> rows;
    for (std::uint16_t r = 0; r < screen.rows; ++r) {
        std::string row;
        for (std::uint16_t c = 0; c < screen.cols; ++c)
            if (!screen.at(r, c).wide_continuation) row += screen.at(r, c).text;
        rows.push_back(row);
    }
    return rows;
}

// The row without its trailing blanks.
inline std::string trimmed_row(std::string row) {
    while (!row.empty() && row.back() == ' ') row.pop_back();
    return row;
}

}  // namespace vantorel::testing
