// Every way the program writes a project file — the editor's save and the agent's edit_file and write_file —
// over one table of file kinds: each keeps the file's bytes but the one change, its mode, owner, group,
// access list, extended attributes and every name it has, and refuses a file the user may not write; and
// none of them waits on, or claims to have written, a named pipe or a socket in the file's place.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <thread>

#include "agent/tools/tool_executor.hpp"
#include "handlers/open_file.hpp"
#include "handlers_root_host.hpp"
#include "state/root_view.hpp"
#include "log_lines.hpp"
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
        {"access list", "one\ntwo\n",
         [](const fs::path& file) { return testing_support::give_access_list(file, "u:65534:rw"); }},
        {"user attribute", "one\ntwo\n",
         [](const fs::path& file) { return testing_support::give_attribute(file, "user.tag", "blue"); }},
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
            const auto attributes = testing_support::extended_attributes(file);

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
            EXPECT_EQ(testing_support::extended_attributes(file), attributes);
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

// A named pipe or a socket where the file is (for the editor: put there by another program after the file was
// opened): every writer refuses it at once with a clear reason, and the editor neither logs it as saved nor
// drops the text typed. A writer that waits on the pipe is released by a reader after a generous time and
// fails the test instead of hanging it.
TEST(FileWriters, NoWriterWaitsOnASpecialFile) {
    struct Special {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const Special specials[] = {
        {"named pipe", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"socket", [](const fs::path& path) { ASSERT_TRUE(testing_support::make_socket(path)); }},
    };
    using Refusal = std::function<std::string(const fs::path& project, const Special& special)>;
    const std::vector<std::pair<const char*, Refusal>> writers = {
        {"editor save",
         [](const fs::path& project, const Special& special) {
             handlers::testing::RootHost host;
             vantorel::testing::LogLines log;
             std::string outcome;
             host.with_view([&](shell::RootView& view, auto& cx) {
                 view.project_root = project.string();
                 view.language = vantorel_core::Language::English;
                 write_file(project / "file.txt", "one\ntwo\n");
                 handlers::open_file(view, "file.txt", cx);
                 if (!view.open_file) return;
                 view.open_file->buffer.text = "one\nTWO\n";
                 fs::remove(project / "file.txt");
                 special.make(project / "file.txt");
                 view.save_editor_file(cx);
                 outcome = view.toast;
                 EXPECT_TRUE(view.open_file->has_unsaved_edits()) << "the typed text was dropped";
             });
             EXPECT_TRUE(log.containing("파일 저장: ").empty()) << "the save was logged as done";
             return outcome;
         }},
        {"write_file",
         [](const fs::path& project, const Special& special) {
             special.make(project / "file.txt");
             agent::BuiltinTools tools(project);
             return agent::execute_tool(tools, "write_file", {{"path", "file.txt"}, {"content", "x"}}).text;
         }},
        {"edit_file",
         [](const fs::path& project, const Special& special) {
             special.make(project / "file.txt");
             agent::BuiltinTools tools(project);
             return agent::execute_tool(tools, "edit_file",
                                        {{"path", "file.txt"}, {"old_string", "two"}, {"new_string", "TWO"}})
                 .text;
         }},
    };
    const std::map<std::string, std::string> refusals = {
        {"editor save", "Couldn't save file.txt: Not a regular file"},
        {"write_file", "쓰기 실패: Not a regular file"},
        {"edit_file", "쓰기 실패: Not a regular file"},
    };
    for (const auto& [writer_name, refuse] : writers) {
        for (const Special& special : specials) {
            SCOPED_TRACE(std::string(writer_name) + ", " + special.name);
            testing_support::TempDir temp;
            const fs::path project = fs::canonical(temp.path());
            std::atomic<bool> done{false};
            std::thread reader([&] {
                const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                while (!done && std::chrono::steady_clock::now() < give_up)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if (done) return;
                ADD_FAILURE() << "the writer waits on the " << special.name;
                const int fd = ::open((project / "file.txt").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0) return;
                while (!done) {
                    char buffer[64];
                    [[maybe_unused]] const ssize_t drained = ::read(fd, buffer, sizeof buffer);
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                ::close(fd);
            });
            const std::string outcome = refuse(project, special);
            done = true;
            reader.join();
            EXPECT_EQ(outcome, refusals.at(writer_name));
            struct stat info {};
            ASSERT_EQ(::lstat((project / "file.txt").c_str(), &info), 0);
            EXPECT_FALSE(S_ISREG(info.st_mode)) << "the special file was replaced";
        }
    }
}

// A file opened through a link that leads out of the project is saved where the link leads, the link staying a
// link; the header names that place before the first save (under the home folder as "~/…"). A link that
// stays inside the project shows no such name.
TEST(FileWriters, TheEditorNamesWhereALinkOutOfTheProjectLeads) {
    testing_support::TempDir temp;
    const fs::path home = fs::canonical(temp.path()) / "home";
    const fs::path project = home / "project";
    fs::create_directories(project);
    fs::create_directories(home / "notes");
    write_file(home / "notes" / "secret.txt", "one\ntwo\n");
    write_file(project / "inside.txt", "one\ntwo\n");
    fs::create_symlink(home / "notes" / "secret.txt", project / "link.txt");
    fs::create_symlink("inside.txt", project / "near.txt");
    struct Case {
        const char* name;
        std::string target;  // what the header names
        fs::path written;
    };
    const Case cases[] = {
        {"link.txt", "~/notes/secret.txt", home / "notes" / "secret.txt"},
        {"near.txt", "", project / "inside.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        handlers::testing::RootHost host;
        // After the host, which gives the window a home folder of its own.
        testing_support::ScopedEnv home_variable("HOME", home.c_str());
        host.with_view([&](shell::RootView& view, auto& cx) {
            view.project_root = project.string();
            handlers::open_file(view, c.name, cx);
            ASSERT_TRUE(view.open_file);
            EXPECT_EQ(view.open_file->outside_target, c.target);
            view.open_file->buffer.text = "one\nTWO\n";
            view.save_editor_file(cx);
            EXPECT_FALSE(view.open_file->has_unsaved_edits());
        });
        EXPECT_EQ(read_file(c.written), "one\nTWO\n");
        EXPECT_TRUE(fs::is_symlink(project / c.name));
    }
}

}  // namespace
}  // namespace vantorel
