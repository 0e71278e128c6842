// Opening project files: the editor for text within its limit, read-only and cut beyond it, the default
// program for anything that is not UTF-8 text, with the opener's failure shown; the file picker's matches and its
// Enter action.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/utf8.hpp"
#include "handlers/open_file.hpp"
#include "handlers/open_with_shell.hpp"
#include "frame/sign_in_screen.hpp"
#include "handlers/agent_pane_handlers.hpp"
#include "handlers/settings_handlers.hpp"
#include "handlers/side_panel_handlers.hpp"
#include "handlers/sidebar_handlers.hpp"
#include "handlers/workspace_handlers.hpp"
#include "handlers/timeline_text.hpp"
#include "handlers_root_host.hpp"
#include "platform/ui/headless.hpp"
#include "state/root_view.hpp"
#include "state/window_services.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/state/editor_doc.hpp"
#include "vantorel_core/state/palette.hpp"

namespace vantorel::handlers {
namespace {

namespace fs = std::filesystem;
using testing::RootHost;
using testing_support::write_file;

// A root view whose project root is the host's project folder, with short ways to open files there
// and to see what was handed to the desktop. A test that makes a new Project gets a new host and
// view with it.
struct Project {
    Project() {
        host.with_view([&](shell::RootView& view, auto&) { view.project_root = host.base.project().string(); });
    }
    // Takes a path relative to the project root and runs open_file inside an update of the root
    // view, as a listener would.
    void open(const std::string& rel) {
        host.with_view([&](shell::RootView& view, auto& cx) { open_file(view, rel, cx); });
    }
    fs::path path(const std::string& rel) const { return host.base.project() / rel; }
    // The targets that reached the fake desktop opener, in order; it stays empty as long as files
    // go to the editor.
    const std::vector<std::string>& opened() const { return host.backend->fake_services().opened_urls; }
    RootHost host;
};

// `bytes` bytes of `fill` in lines of a hundred bytes each, short enough for the editor to show whole.
std::string lines_of(std::size_t bytes, char fill) {
    // The result has exactly `bytes` bytes, line ends included. For 250 bytes, offsets 99 and 199
    // become line ends, which leaves a last line of 50 bytes without one.
    std::string text(bytes, fill);
    for (std::size_t i = 99; i < bytes; i += 100) text[i] = '\n';
    return text;
}

// Each row compares the shown text exactly, cut notice included, so a cut that is one byte off
// fails as surely as a missing notice.
TEST(OpenFile, TextUpToTheLimitIsEditableBeyondItCutAndReadOnly) {
    const std::string limit = lines_of(vantorel_core::kEditorTextLimitBytes, 'a');
    struct Case {
        std::string name;
        std::string content;
        std::string shown;
        bool read_only;
    };
    const std::string korean = "가";  // three bytes
    std::string korean_lines;
    // A line is 1000 characters of three bytes and a line end, 3001 bytes. Lines are added until
    // the text is at least twice the limit, so the cut falls well inside it.
    while (korean_lines.size() < 2 * vantorel_core::kEditorTextLimitBytes) {
        for (int i = 0; i < 1000; ++i) korean_lines += korean;
        korean_lines += "\n";
    }
    // In split.txt, 399998 bytes come before the three-byte character, which fills offsets 399998
    // to 400000, so a cut at 400000 bytes would keep two of its three. In straddling.txt the
    // characters start at 65535 and 131071 and so cross 65536 and 131072; at 131074 bytes the file
    // is still below the limit.
    const std::vector<Case> cases = {
        {"exact.txt", limit, limit, false},
        {"one-more.txt", limit + "b", limit + vantorel_core::editor_cut_notice(vantorel_core::Language::English), true},
        // Byte 400000 lies inside the last character: the cut falls before it.
        {"split.txt", limit.substr(2) + korean + "tail",
         limit.substr(2) + vantorel_core::editor_cut_notice(vantorel_core::Language::English), true},
        // Characters that straddle the pieces the file is checked in are whole characters.
        {"straddling.txt", lines_of(65535, 'x') + korean + lines_of(65533, 'y') + korean,
         lines_of(65535, 'x') + korean + lines_of(65533, 'y') + korean, false},
        {"long-korean.txt", korean_lines,
         std::string(vantorel_core::cut_to_bytes(korean_lines, vantorel_core::kEditorTextLimitBytes)) +
             vantorel_core::editor_cut_notice(vantorel_core::Language::English),
         true},
    };
    for (const Case& c : cases) {
        // A new project for each row, so that no file is already open and the focus flags start
        // from known values.
        Project p;
        write_file(p.path(c.name), c.content);
        // The composer holds the keyboard beforehand. An editable file must swap both flags and a
        // read-only one must leave both, so either mistake shows.
        p.host.with_view([&](shell::RootView& view, auto&) {
            view.input_focused = true;
            view.editor_focused = false;
        });
        p.open(c.name);
        const shell::RootView& view = p.host.view();
        // Ends the test before the optional is dereferenced in the lines below.
        ASSERT_TRUE(view.open_file) << c.name;
        EXPECT_EQ(view.open_file->buffer.text, c.shown) << c.name;
        EXPECT_EQ(view.open_file->read_only, c.read_only) << c.name;
        EXPECT_EQ(view.open_file->rel_path, c.name);
        EXPECT_EQ(view.open_file->full_path, p.path(c.name).string());
        // Only an editable file takes the keyboard from the composer.
        EXPECT_EQ(view.editor_focused, !c.read_only) << c.name;
        EXPECT_EQ(view.input_focused, c.read_only) << c.name;
        // A file shown in the editor, even a cut one, must not go to the default program as well.
        EXPECT_TRUE(p.opened().empty()) << c.name;
    }
}

// One text file is opened first; the files after it must reach the desktop's opener without
// pushing it out of the editor.
TEST(OpenFile, WhatIsNotUtf8TextGoesToTheDefaultProgram) {
    Project p;
    write_file(p.path("first.txt"), "first\n");
    p.open("first.txt");
    // The length is given because the bytes are not text. 0x89 cannot begin a UTF-8 character, so
    // the very first byte settles the matter.
    write_file(p.path("image.bin"), std::string("\x89PNG\xff\xfe", 6));
    fs::create_directories(p.path("folder"));

    // Bytes that are no UTF-8, early, past the editor's limit, and a character cut off by the file's end.
    write_file(p.path("late.log"), std::string(vantorel_core::kEditorTextLimitBytes + 100000, 'a') + "\xc3(");
    // The file ends after two of a character's three bytes. Both are valid as far as they go, so
    // only reaching the end of the file shows that it is not whole text.
    write_file(p.path("truncated.txt"), std::string(70000, 'a') + "\xea\xb0");

    p.open("image.bin");
    p.open("folder");
    p.open("missing.txt");  // nothing there: nothing is opened, and the toast says why
    // Checked at once, before the next openings get a chance to change the toast.
    EXPECT_EQ(p.host.view().toast, "Can't open missing.txt: No such file or directory");
    // The faulty byte pair lies 100000 bytes past the limit, so a check of just the part the
    // editor would show would take this file for text.
    p.open("late.log");
    p.open("truncated.txt");
    // The order is that of the calls, and missing.txt is absent from the list.
    EXPECT_EQ(p.opened(), (std::vector<std::string>{p.path("image.bin").string(), p.path("folder").string(),
                                                    p.path("late.log").string(), p.path("truncated.txt").string()}));
    // None of the handed-out files replaced the open one.
    ASSERT_TRUE(p.host.view().open_file);
    EXPECT_EQ(p.host.view().open_file->rel_path, "first.txt");
}

// Opens a file far larger than the editor's limit and measures the process's peak memory around
// the call.
TEST(OpenFile, AHugeFileOpensCutWithoutBeingReadIntoMemory) {
    Project p;
    const fs::path huge = p.path("huge.log");
    // The real content comes first; the growth that follows adds only zero bytes behind it.
    write_file(huge, "head line\n");
    // A sparse file of 4 GB: it takes no room on the disk, but reading it whole would take 4 GB of memory.
    fs::resize_file(huge, std::uintmax_t{4} << 30);
    rusage before{};
    // ru_maxrss is the highest value the process has reached so far and does not fall again, so
    // the difference is how far opening the file pushed the peak up.
    getrusage(RUSAGE_SELF, &before);
    p.open("huge.log");
    rusage after{};
    getrusage(RUSAGE_SELF, &after);

    const shell::RootView& view = p.host.view();
    ASSERT_TRUE(view.open_file);
    EXPECT_TRUE(view.open_file->read_only);
    // Its second line, 400,000 NUL bytes up to the limit, is shown cut as any line too long to show whole.
    const std::string& text = view.open_file->buffer.text;
    // "head line" and its line end are 10 bytes, so the long second line starts at offset 10.
    EXPECT_EQ(text.substr(0, 10), "head line\n");
    // NUL is a valid UTF-8 character, which is why the file counts as text and opens in the
    // editor. The expected string is built from a count, since a literal would end at its first
    // NUL.
    EXPECT_EQ(text.substr(10, 4096), std::string(4096, '\0'));
    EXPECT_TRUE(text.ends_with(vantorel_core::editor_cut_notice(vantorel_core::Language::English)));
    // The head line and 4096 NULs take 4106 bytes, which leaves fewer than 900 for the notices.
    EXPECT_LT(text.size(), std::size_t{5000});
    // The peak resident size (in KiB) grew by far less than the file.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024);
}

// Unsaved edits are given up only when the same file is asked for a second time.
TEST(OpenFile, ANewFileReplacesTheOpenOneWhenAskedTwiceOverItsEdits) {
    Project p;
    write_file(p.path("a.txt"), "a\n");
    write_file(p.path("b.txt"), "b\n");
    p.open("a.txt");
    // Changes the buffer directly, so that it no longer equals the text the file was opened with.
    p.host.with_view([&](shell::RootView& view, auto&) { view.open_file->buffer.text = "edited"; });
    p.open("b.txt");
    EXPECT_EQ(p.host.view().open_file->rel_path, "a.txt") << "the first try only warns";
    EXPECT_EQ(p.host.view().open_file->buffer.text, "edited");
    // Asks for the same path as the refused try; this time the edits are dropped and b.txt is
    // read.
    p.open("b.txt");
    EXPECT_EQ(p.host.view().open_file->rel_path, "b.txt");
    EXPECT_EQ(p.host.view().open_file->buffer.text, "b\n");
}

// A project with five files, scanned into the file tree, with the picker open. The base
// constructor has already set the project root, which the scan here reads.
struct Picker : Project {
    Picker() {
        for (const char* name : {"src/alpha.cpp", "src/beta.cpp", "src/gamma.cpp", "src/delta.cpp", "src/omega.cpp"})
            write_file(path(name), "x\n");
        host.with_view([&](shell::RootView& view, auto&) {
            // The scan has to follow the writing of the files: the tree is filled once here and a
            // file added later would not be in it.
            view.file_tree = file_tree::scan_project(view.project_root, 2000);
            view.file_picker_open = true;
        });
    }
    // Sets the picker's state directly, without typing. The selection may lie beyond the last
    // match, which one test relies on.
    void query(const std::string& text, std::size_t selection) {
        host.with_view([&](shell::RootView& view, auto&) {
            view.file_picker_query = text;
            view.file_picker_selection = selection;
            // A marked range is put in place so that a test can see whether opening a file clears
            // it.
            view.file_picker_marked_range = vantorel_core::ByteRange{0, 1};
        });
    }
};

// Blank queries list nothing, a name finds its file, and a folder's name finds the files beneath
// it.
TEST(FilePicker, MatchesAreFilesBestFirstAndABlankQueryListsNothing) {
    Picker p;
    p.query("  ", 0);
    EXPECT_TRUE(p.host.view().file_picker_matches().value().empty());
    p.query("alpha", 0);
    EXPECT_EQ(p.host.view().file_picker_matches().value(), std::vector<std::string>{"src/alpha.cpp"});
    p.query(" alpha ", 0);
    EXPECT_TRUE(p.host.view().file_picker_matches().value().empty()) << "the spaces are matched as typed: no path has any";
    p.query("src", 0);
    const std::vector<std::string> all = p.host.view().file_picker_matches().value();
    EXPECT_EQ(all.size(), 5u);  // the folder "src" itself is no match
    // The size alone would not show it: the folder could have taken the place of one of the five
    // files.
    EXPECT_EQ(std::count(all.begin(), all.end(), "src"), 0);
}

TEST(FilePicker, EnterOpensTheSelectedMatchClampedToTheLast) {
    Picker p;
    // All five paths contain "cpp", so the valid selections are 0 to 4 and 9 has to be brought
    // down to 4.
    p.query("cpp", 9);
    // Copied before Enter, which closes the picker, so that the expected path comes from the list
    // the user would have seen.
    const std::vector<std::string> matches = p.host.view().file_picker_matches().value();
    ASSERT_EQ(matches.size(), 5u);
    p.host.with_view([&](shell::RootView& view, auto& cx) { view.open_picked_file(cx); });
    const shell::RootView& view = p.host.view();
    EXPECT_FALSE(view.file_picker_open);
    EXPECT_FALSE(view.file_picker_marked_range);
    ASSERT_TRUE(view.open_file);
    EXPECT_EQ(view.open_file->rel_path, matches[4]);
}

// With a blank query there is no match to bring the selection down to, so Enter must neither open
// a file nor close the picker.
TEST(FilePicker, EnterWithoutMatchesLeavesThePickerOpen) {
    Picker p;
    p.query("   ", 0);
    p.host.with_view([&](shell::RootView& view, auto& cx) { view.open_picked_file(cx); });
    EXPECT_TRUE(p.host.view().file_picker_open);
    EXPECT_FALSE(p.host.view().open_file);
}

// A file the user may not write opens read-only, as a cut one does, and keeps the keyboard where it was.
TEST(OpenFile, AFileTheUserMayNotWriteOpensReadOnly) {
    Project p;
    write_file(p.path("ro.txt"), "kept\n");
    // Mode 0444 lets everyone read and nobody write, so the text can still be shown.
    fs::permissions(p.path("ro.txt"), fs::perms(0444));
    write_file(p.path("rw.txt"), "mine\n");
    p.open("ro.txt");
    ASSERT_TRUE(p.host.view().open_file);
    EXPECT_TRUE(p.host.view().open_file->read_only);
    EXPECT_EQ(p.host.view().open_file->buffer.text, "kept\n");
    // Opened in the same view, so a read-only state left over from the first file would show. The
    // first file has no edits, so one try is enough.
    p.open("rw.txt");
    ASSERT_TRUE(p.host.view().open_file);
    EXPECT_FALSE(p.host.view().open_file->read_only);
}

// Both calls run in one update; only the existing file may reach the opener, as its full path and
// not the relative one.
TEST(OpenWithDefaultApp, OpensOnlyWhatExists) {
    Project p;
    write_file(p.path("doc.pdf"), "%PDF");
    p.host.with_view([&](shell::RootView& view, auto& cx) {
        open_with_default_app(view, "doc.pdf", cx);
        open_with_default_app(view, "nothing.pdf", cx);
    });
    EXPECT_EQ(p.opened(), std::vector<std::string>{p.path("doc.pdf").string()});
}

// Every way the window hands a file, folder or link to the desktop's opener or file manager: when it fails (its
// report comes back later, as a child process's does), the toast names what could not be opened and why; when
// it works, no toast.
TEST(OpenWithShell, EveryWayOutOfTheWindowShowsTheOpenersFailure) {
    using Open = std::function<void(shell::RootView&, RootContext&)>;
    // One way out of the window: the call that a click leads to, and the name its failure toast
    // must use.
    struct Case {
        const char* name;
        Open open;
        std::string shown;  // what the toast calls the target; empty: the project folder's name
        // Picks the list in which the fake desktop notes the target: revealed paths for the file
        // manager, opened addresses for the rest.
        bool reveals = false;
    };
    // The latin-1 rows go through the code that normally opens the editor, while the others ask
    // for the desktop directly. Rows with an empty `shown` act on the project folder, whose name
    // is known only once the project exists.
    const Case cases[] = {
        {"a latin-1 file clicked in the tree",
         [](shell::RootView& view, RootContext& cx) { activate_tree_row(view, "latin1.txt", false, cx); },
         "latin1.txt"},
        {"the file menu's default program",
         [](shell::RootView& view, RootContext& cx) { open_file_with_default_app(view, "doc.pdf", cx); }, "doc.pdf"},
        {"the file menu's reveal",
         [](shell::RootView& view, RootContext& cx) { reveal_file_in_explorer(view, "doc.pdf", cx); }, "doc.pdf",
         true},
        {"a latin-1 file picked from the @-list",
         [](shell::RootView& view, RootContext& cx) {
             view.file_tree = file_tree::scan_project(view.project_root, 2000);
             view.file_picker_open = true;
             view.file_picker_query = "latin1";
             view.file_picker_selection = 0;
             view.open_picked_file(cx);
         },
         "latin1.txt"},
        {"a link in the chat",
         [](shell::RootView& view, RootContext& cx) {
             // The link covers offsets 0 to 9 and the release happens at 3, inside it, so it
             // counts as a click on the link.
             release_selectable_text(view, {conversation::LinkSpan{{0, 9}, "https://example.invalid/a"}}, 3, cx);
         },
         "https://example.invalid/a"},
        {"the sidebar's Open folder",
         [](shell::RootView& view, RootContext& cx) { reveal_project_folder(view, view.project_root, cx); }, ""},
        {"a pane header's folder button",
         [](shell::RootView& view, RootContext& cx) { on_open_pane_folder(view.project_root, cx); }, ""},
        {"the rulebook bar's Edit",
         [](shell::RootView& view, RootContext& cx) {
             // The toast is expected to name just the file, calendar.md, not its path within the
             // project.
             open_or_create_rulebook(view, true, view.project_root, vantorel_core::WorkspaceTab::Calendar, cx);
         },
         "calendar.md"},
        {"the dashboard's web page", [](shell::RootView&, RootContext& cx) { open_dashboard_web(cx); },
         std::string(kDashboardWebAddress)},
        {"the support mail", [](shell::RootView&, RootContext& cx) { open_support_mail(cx); }, support_mail_link()},
        {"the sign-in's approval page",
         [](shell::RootView&, RootContext& cx) { account::reopen_verify_url("https://example.invalid/device", cx); },
         "https://example.invalid/device"},
        {"the update's download page",
         [](shell::RootView& view, RootContext& cx) {
             // Only the download address is filled in, and the release is stored before
             // start_update, which takes it from the view.
             updater::ReleaseInfo info;
             info.release.download_url = "https://downloads.invalid/page";
             view.release_info->store(info);
             view.start_update(cx);
         },
         "https://downloads.invalid/page"},
    };
    for (const Case& c : cases) {
        // Each way out runs twice: the failing run proves that the toast appears, the working one
        // that it does not appear without cause.
        for (const bool fails : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (fails ? ", opener fails" : ", opener works"));
            Project p;
            // The update row expects the download page to open while no path of the running
            // program is known. The replacement is made before install() is called.
            p.host.base.services().current_executable = [] { return std::optional<std::filesystem::path>(); };
            p.host.base.install();
            // 0xe9 is a letter in Latin-1, but in UTF-8 it begins a three-byte character. The line
            // end that follows breaks that character off, so the file is not text for the editor.
            write_file(p.path("latin1.txt"), "caf\xe9\n");
            write_file(p.path("doc.pdf"), "%PDF");
            const std::string shown = c.shown.empty() ? p.host.base.project().filename().string() : c.shown;
            auto& services = p.host.backend->fake_services();
            // Has to be set before the target is opened; the working run leaves it as it was.
            if (fails) services.open_failure = "xdg-open failed (exit code 4)";
            p.host.with_view([&](shell::RootView& view, RootContext& cx) {
                view.language = vantorel_core::Language::English;
                c.open(view, cx);
            });
            // Holds in both runs, so the target is noted even when the opener fails, and it must
            // have been handed over exactly once.
            ASSERT_EQ((c.reveals ? services.revealed_paths : services.opened_urls).size(), 1u);
            EXPECT_TRUE(p.host.view().toast.empty()) << "the opener's answer comes later";
            // Lets the opener's report come back to the view; the toast may be compared only after
            // this.
            p.host.window->run_until_idle();
            // The text files among the rows must not have landed in the editor as well.
            EXPECT_FALSE(p.host.view().open_file);
            EXPECT_EQ(p.host.view().toast, fails ? "Can't open " + shown + ": xdg-open failed (exit code 4)" : "");
        }
    }
}

// A cloned project's link out of it (its rulebook linked to /etc/passwd, a "doc.pdf" linked to a file of
// the user's) is never handed to the desktop's program, from the rulebook bar or the file menu; a link that
// stays inside the project is.
TEST(OpenWithShell, AProjectFileThatLinksOutOfTheProjectIsRefused) {
    // A second folder next to the project's, made outside the loop so that the link's target
    // exists for every row.
    testing_support::TempDir elsewhere;
    write_file(elsewhere / "secret.pdf", "%PDF");
    // `link` is created beneath the project and points to `target`, which is written into the link
    // as it stands, absolute or relative.
    struct Case {
        const char* name;
        const char* link;  // beneath the project
        std::string target;
        std::function<void(shell::RootView&, RootContext&)> open;
        bool opens;
    };
    // A relative target counts from the folder that holds the link: "../notes.md" in .vantorel
    // leads to notes.md in the project root, so that row stays inside and opens.
    const Case cases[] = {
        {"rulebook linked to /etc/passwd", ".vantorel/kanban.md", "/etc/passwd",
         [](shell::RootView& view, RootContext& cx) {
             open_or_create_rulebook(view, true, view.project_root, vantorel_core::WorkspaceTab::Kanban, cx);
         },
         false},
        {"rulebook linked within the project", ".vantorel/kanban.md", "../notes.md",
         [](shell::RootView& view, RootContext& cx) {
             open_or_create_rulebook(view, true, view.project_root, vantorel_core::WorkspaceTab::Kanban, cx);
         },
         true},
        {"file menu on a link out", "doc.pdf", (elsewhere / "secret.pdf").string(),
         [](shell::RootView& view, RootContext& cx) { open_file_with_default_app(view, "doc.pdf", cx); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project p;
        write_file(p.path("notes.md"), "notes");
        // The link's folder has to exist before the link is made. For doc.pdf it is the project
        // root itself, where create_directories has nothing to do and does not fail.
        fs::create_directories(p.path(c.link).parent_path());
        fs::create_symlink(c.target, p.path(c.link));
        p.host.with_view([&](shell::RootView& view, RootContext& cx) {
            view.language = vantorel_core::Language::English;
            c.open(view, cx);
        });
        // The toast is read only after pending work has run, so a late failure report would show
        // up too.
        p.host.window->run_until_idle();
        // An accepted link goes out under its own path in the project, not under that of its
        // target.
        EXPECT_EQ(p.opened(), c.opens ? std::vector<std::string>{p.path(c.link).string()} : std::vector<std::string>{});
        // A refused rulebook reads "Can't open kanban.md: it is a link that leads out of the
        // project"; the name is the link's, so the toast does not reveal the target.
        EXPECT_EQ(p.host.view().toast, c.opens ? "" : "Can't open " + fs::path(c.link).filename().string() +
                                                         ": it is a link that leads out of the project");
    }
}

// Blanks, &, ;, $( ) and | all mean something to a command shell, so a target that went through
// one would be split or changed. The check asks for the same strings back, byte for byte.
TEST(OpenWithShell, TheTargetGoesOutWholeAsOneArgumentAndAnEmptyOneNotAtAll) {
    Project p;
    write_file(p.path("a b&c;$(x).txt"), "text");
    p.host.with_view([&](shell::RootView&, RootContext& cx) {
        // The empty target must leave no trace in the list, so three calls give two entries.
        open_with_shell_from_window("", cx);
        open_with_shell_from_window("https://example.com/a b?x=1&y=$(id)|z", cx);
        open_with_shell_from_window(p.path("a b&c;$(x).txt").string(), cx);
    });
    EXPECT_EQ(p.opened(), (std::vector<std::string>{"https://example.com/a b?x=1&y=$(id)|z",
                                                    p.path("a b&c;$(x).txt").string()}));
}

}  // namespace
}  // namespace vantorel::handlers
