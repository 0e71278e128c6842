// Every way the program writes a project file — the editor's save and the agent's edit_file and write_file —
// over one table of file kinds: each keeps the file's bytes but the one change, its mode, owner, group and
// every name it has, and refuses a file the user may not write.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include "agent/tools/tool_executor.hpp"
#include "handlers/open_file.hpp"
#include "handlers_root_host.hpp"
#include "state/root_view.hpp"
#include "testing/file_limits.hpp"
#include "testing/temp_dir.hpp"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::write_file;

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Changes "two" into "TWO" in the file `name` of the project; true when the writer reported success.
using Writer = std::function<bool(const fs::path& project, const std::string& name)>;

bool save_in_editor(const fs::path& project, const std::string& name) {
    handlers::testing::RootHost host;
    bool saved = false;
    host.with_view([&](shell::RootView& view, auto& cx) {
        view.project_root = project.string();
        handlers::open_file(view, name, cx);
        if (!view.open_file) return;
        if (!view.open_file->read_only)
            view.open_file->buffer.text = replaced(view.open_file->buffer.text, "two", "TWO");
        view.save_editor_file(cx);
        saved = !view.open_file->read_only && !view.open_file->has_unsaved_edits();
    });
    return saved;
}

bool agent_edit_file(const fs::path& project, const std::string& name) {
    agent::BuiltinTools tools(project);
    return !agent::execute_tool(tools, "edit_file", {{"path", name}, {"old_string", "two"}, {"new_string", "TWO"}})
                .is_error;
}

bool agent_write_file(const fs::path& project, const std::string& name) {
    agent::BuiltinTools tools(project);
    const std::string content = replaced(read_file(project / name), "two", "TWO");
    return !agent::execute_tool(tools, "write_file", {{"path", name}, {"content", content}}).is_error;
}

struct FileKind {
    const char* name;
    std::string bytes;
    // Makes the file what this kind is about (its mode, owner, other names); false: skipped, and why.
    std::function<std::string(const fs::path& file)> prepare = [](const fs::path&) { return std::string(); };
    bool refused = false;
};

TEST(FileWriters, EveryWriterKeepsWhatTheFileOwnerExpects) {
    const bool root = ::geteuid() == 0;
    const std::vector<FileKind> kinds = {
        {"crlf", "one\r\ntwo\r\nthree\r\n"},
        {"mixed line ends", "one\ntwo\r\nthree\nfour\r\nfive\n"},
        {"byte order mark", "\xEF\xBB\xBFone\ntwo\n"},
        {"no final newline", "one\ntwo"},
        {"tabs", "\tone\n\ttwo\n"},
        {"mode 0755", "#!/bin/sh\ntwo\n",
         [](const fs::path& file) {
             fs::permissions(file, fs::perms(0755));
             return std::string();
         }},
        {"hard link", "one\ntwo\n",
         [](const fs::path& file) {
             fs::create_hard_link(file, file.parent_path() / "other-name.txt");
             return std::string();
         }},
        {"symbolic link's target", "one\ntwo\n",
         [](const fs::path& file) {
             fs::rename(file, file.parent_path() / "target.txt");
             fs::create_symlink("target.txt", file);
             return std::string();
         }},
        {"read-only", "one\ntwo\n",
         [](const fs::path& file) {
             fs::permissions(file, fs::perms(0444));
             return std::string();
         },
         true},
        {"owned by nobody", "one\ntwo\n",
         [root](const fs::path& file) {
             if (!root) return std::string("needs root to give the file another owner");
             return ::chown(file.c_str(), testing_support::kNobodyId, testing_support::kNobodyId) == 0
                        ? std::string()
                        : std::string("chown failed");
         }},
    };
    const std::vector<std::pair<const char*, Writer>> writers = {
        {"editor save", save_in_editor}, {"edit_file", agent_edit_file}, {"write_file", agent_write_file}};

    for (const auto& [writer_name, write] : writers) {
        for (const FileKind& kind : kinds) {
            SCOPED_TRACE(std::string(writer_name) + ", " + kind.name);
            testing_support::TempDir temp;
            const fs::path project = fs::canonical(temp.path());
            const fs::path file = project / "file.txt";
            write_file(file, kind.bytes);
            if (const std::string skipped = kind.prepare(file); !skipped.empty()) {
                std::cout << "[ SKIPPED  ] " << writer_name << ", " << kind.name << ": " << skipped << "\n";
                continue;
            }
            struct stat before {};
            ASSERT_EQ(::stat(file.c_str(), &before), 0);

            const bool written = write(project, "file.txt");

            EXPECT_EQ(written, !kind.refused);
            const std::string expected = kind.refused ? kind.bytes : replaced(kind.bytes, "two", "TWO");
            EXPECT_EQ(read_file(file), expected);
            struct stat after {};
            ASSERT_EQ(::stat(file.c_str(), &after), 0);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_uid, before.st_uid);
            EXPECT_EQ(after.st_gid, before.st_gid);
            EXPECT_EQ(after.st_nlink, before.st_nlink);
            if (fs::exists(project / "other-name.txt")) {
                EXPECT_EQ(read_file(project / "other-name.txt"), expected);
            }
            if (fs::exists(project / "target.txt")) {
                EXPECT_TRUE(fs::is_symlink(file));
            }
            std::size_t entries = 0;
            for ([[maybe_unused]] const auto& entry : fs::directory_iterator(project)) ++entries;
            EXPECT_EQ(entries, 1u + fs::exists(project / "other-name.txt") + fs::exists(project / "target.txt"))
                << "a temporary file was left";
        }
    }
}

}  // namespace
}  // namespace vantorel
