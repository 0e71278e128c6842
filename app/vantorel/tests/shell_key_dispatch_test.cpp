// The window's key dispatcher, stage by stage: each case starts a window in a temporary project, sets up the
// state it needs, presses its keys through the window's root element (typing their text as a person would)
// and checks the state, the notice and what reached the clipboard, the files or the terminal.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "handlers/editor_close.hpp"
#include "handlers/open_file.hpp"
#include "shell/key_dispatch.hpp"
#include "shell_key_host.hpp"
#include "terminal/snapshot.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/text/key_binding.hpp"
#include "vantorel_core/text/text.hpp"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using vantorel::shell::RenameField;
using vantorel::shell::RootView;
using vantorel::testing::KeyHost;
using vantorel::testing::run_cases;
using vantorel::testing::settle;
using vantorel_core::KeyBinding;
using vantorel_core::ShortcutAction;
using vantorel_core::WorkspaceTab;


// Builds a document in memory only: the path under /tmp is made up and nothing is written there by
// this helper. Cases that press Ctrl+S need a real file and use open_project_file or the open_file
// handler instead. The default name "notes.md" is the one the unsaved-changes notices below quote.
vantorel_core::EditorDoc editable(std::string text, std::string rel_path = "notes.md") {
    return vantorel_core::EditorDoc::open(rel_path, "/tmp/" + rel_path, text, vantorel_core::DocAccess::Editable);
}

// Puts the view in the state in which the editor takes the keys: a document is open,
// editor_focused is set and input_focused is cleared. All three matter, since the dispatcher
// chooses between editor, composer and terminal by them.
void open_in_editor(RootView& view, std::string text) {
    view.open_file = editable(std::move(text));
    view.editor_focused = true;
    view.input_focused = false;
}

// "saved" open in the editor with "typed " typed after it.
void open_edited(RootView& view) {
    open_in_editor(view, "saved");
    // insert() writes at the cursor, which a newly opened document has at its end, so the buffer
    // reads "savedtyped ", trailing space included. The close and quit cases compare against
    // exactly that text to show that no edit was lost.
    view.open_file->buffer.insert("typed ");
}

// Gives "" while no settings file has been written, so that a case looking for a saved value fails
// on its own expectation and not on reading a missing file.
std::string settings_text(KeyHost& host) {
    return fs::exists(host.base.settings_file()) ? testing_support::read_file(host.base.settings_file()) : "";
}

// Rows give a name, a setup, the keys and a check. Keys are pressed as "ctrl" while bindings are
// parsed and saved as "cmd": pressing ctrl-shift-k is expected to store cmd+shift+k.
TEST(KeyDispatch, RecordingAShortcut) {
    // Makes a setup that starts recording for one action. The field holds either the action's
    // number or kNotRecording, so a check can tell from this one value whether the recording went
    // on or ended.
    auto recording = [](ShortcutAction action) {
        return [action](RootView& v) { v.recording_shortcut = static_cast<std::uint8_t>(action); };
    };
    run_cases({
        {"a new key is stored and saved", recording(ShortcutAction::Palette), {"ctrl-shift-k"},
         [](KeyHost& h) {
             EXPECT_EQ(h.view().recording_shortcut, vantorel::shell::kNotRecording);
             EXPECT_EQ(h.view().has_custom_binding(ShortcutAction::Palette), KeyBinding::parse("cmd+shift+k"));
             // The binding must be in the settings file as soon as the key was recorded, not
             // merely in the view's map.
             EXPECT_NE(settings_text(h).find("cmd+shift+k"), std::string::npos);
             // The recorded key is consumed by the recording. Had it gone on to the later stages,
             // the palette would now be open, because the key has just been bound to it.
             EXPECT_FALSE(h.view().palette_open);
         }},
        {"the default removes the user's binding",
         [](RootView& v) {
             // Starts from a binding that differs from the default, so that pressing the default
             // Ctrl+Shift+P has an entry to remove. The map must end without an entry for the
             // palette, rather than with a copy of the default.
             v.key_bindings[ShortcutAction::Palette] = *KeyBinding::parse("cmd+shift+k");
             v.recording_shortcut = ShortcutAction::Palette;
         },
         {"ctrl-shift-p"},
         [](KeyHost& h) {
             EXPECT_EQ(h.view().recording_shortcut, vantorel::shell::kNotRecording);
             EXPECT_FALSE(h.view().has_custom_binding(ShortcutAction::Palette));
             EXPECT_FALSE(h.view().palette_open);
         }},
        {"a bare letter is ignored and types nothing", recording(ShortcutAction::Search), {"a", "shift-x"},
         [](KeyHost& h) {
             // A letter without Ctrl or Alt cannot become a shortcut, and Shift alone does not
             // change that. The recording stays on and waits for a usable key, and the letters are
             // swallowed instead of reaching the composer.
             EXPECT_EQ(h.view().recording_shortcut, ShortcutAction::Search);
             EXPECT_TRUE(h.view().key_bindings.empty());
             EXPECT_EQ(h.view().input, "");
         }},
        {"bare modifiers are ignored", recording(ShortcutAction::Search), {"ctrl-control", "shift", "alt-alt"},
         [](KeyHost& h) {
             // Pressing a modifier by itself is the first half of every combination, so it must
             // neither end the recording nor be stored.
             EXPECT_EQ(h.view().recording_shortcut, ShortcutAction::Search);
             EXPECT_TRUE(h.view().key_bindings.empty());
         }},
        {"escape ends the recording without a binding", recording(ShortcutAction::Search), {"escape"},
         [](KeyHost& h) {
             EXPECT_EQ(h.view().recording_shortcut, vantorel::shell::kNotRecording);
             EXPECT_TRUE(h.view().key_bindings.empty());
         }},
        {"alt alone is enough, the key lower-cased", recording(ShortcutAction::Workspace), {"alt-shift-W"},
         [](KeyHost& h) {
             // The key arrives as a capital W because Shift is held. It is stored in lower case
             // with shift kept as a modifier, which gives alt+shift+w.
             EXPECT_EQ(h.view().has_custom_binding(ShortcutAction::Workspace), KeyBinding::parse("alt+shift+w"));
         }},
        {"the quit key is neither run nor recorded: it stays the quit key", recording(ShortcutAction::Settings),
         {"ctrl-q"},
         [](KeyHost& h) {
             EXPECT_FALSE(h.app.quitting());
             EXPECT_FALSE(h.view().has_custom_binding(ShortcutAction::Settings));
             // A refused key leaves the recording running, so another one can be pressed at once.
             // The reason is kept in refused_shortcut, where the use that claims the key can be
             // read.
             EXPECT_EQ(h.view().recording_shortcut, ShortcutAction::Settings);
             // The optional is dereferenced on the next line, so an empty one has to end the check
             // here.
             ASSERT_TRUE(h.view().refused_shortcut);
             EXPECT_EQ(h.view().refused_shortcut->refusal.use, vantorel_core::FixedKeyUse::Quit);
         }},
    });
}

// RenameField serves two jobs. With the flag false its first member is the folder to create in, ""
// being the project's top; with the flag true it is the path of the entry to rename. The last
// member is the name typed so far.
RenameField new_file_in(std::string folder, std::string name = "") {
    return RenameField{std::move(folder), false, std::move(name)};
}
// The name passed here is the new name alone, not a path: renaming "docs/a.md" to "b.md" is
// expected to give "docs/b.md".
RenameField rename_of(std::string path, std::string name = "") {
    return RenameField{std::move(path), true, std::move(name)};
}

TEST(KeyDispatch, RenameFieldTakesEveryKey) {
    // In the "a:b" row the field starts with a character that typing would refuse: backspace
    // leaves "a:", the typed c makes "a:c", and Home with Delete gives ":c". The refusal therefore
    // applies to the text being added, not to the whole name, or such an entry could not be edited
    // at all.
    run_cases({
        {"letters are added, a slash refused, nothing reaches the composer",
         [](RootView& v) { v.rename = new_file_in(""); }, {"n", "o", "/", "t", "shift-e", "type:x", "type:가/"},
         [](KeyHost& h) {
             // The keys trace as follows: n and o are added, the slash is dropped, then t, a
             // capital E from Shift+E, and x as input method text, which makes "notEx". The last
             // text holds a slash and adds nothing, not even its first character.
             ASSERT_TRUE(h.view().rename);
             // An input method's text reaches the name field too; one holding a slash is refused whole.
             EXPECT_EQ(h.view().rename->name, "notEx");
             EXPECT_EQ(h.view().input, "");
         }},
        {"a name that already holds a refused character stays editable",
         [](RootView& v) { v.rename = rename_of("a:b", "a:b"); }, {"backspace", "keys:c", "home", "delete"},
         [](KeyHost& h) { EXPECT_EQ(h.view().rename->name, ":c"); }},
        {"refused characters", [](RootView& v) { v.rename = new_file_in("", "a"); },
         {"\\", ":", "*", "?", "|", "<", ">", "\""},
         [](KeyHost& h) { EXPECT_EQ(h.view().rename->name, "a"); }},
        {"no shortcut works while it is open", [](RootView& v) { v.rename = new_file_in("", "a"); },
         {"ctrl-q", "ctrl-shift-p", "ctrl-b", "alt-x"},
         [](KeyHost& h) {
             // The name field comes before the window keys, so even quit stops here. Alt+X must
             // not add an "x" either: the name is still "a" afterwards.
             EXPECT_FALSE(h.app.quitting());
             EXPECT_FALSE(h.view().palette_open);
             EXPECT_TRUE(h.view().left_panel_open);
             ASSERT_TRUE(h.view().rename);
             EXPECT_EQ(h.view().rename->name, "a");
         }},
        {"backspace removes one character", [](RootView& v) { v.rename = new_file_in("", "가나"); },
         {"backspace"}, [](KeyHost& h) { EXPECT_EQ(h.view().rename->name, "가"); }},
        {"backspace on an empty name", [](RootView& v) { v.rename = new_file_in(""); }, {"backspace"},
         [](KeyHost& h) { EXPECT_EQ(h.view().rename->name, ""); }},
        {"escape drops the field", [](RootView& v) { v.rename = new_file_in("", "a.txt"); }, {"escape"},
         [](KeyHost& h) {
             EXPECT_FALSE(h.view().rename);
             // Escape throws the typed name away without committing it, so no file of that name
             // may appear in the project.
             EXPECT_FALSE(fs::exists(fs::path(h.view().project_root) / "a.txt"));
         }},
    });
}

// Enter in the name field, over real files of the project folder.
TEST(KeyDispatch, RenameFieldCommit) {
    // One commit: the files to make, the field to confirm with Enter, the exact notice, and which
    // paths must and must not exist afterwards. Paths are relative to the project, so "../" names
    // something beside it.
    struct CommitCase {
        std::string name;
        std::vector<std::string> files;  // made before, relative to the project
        std::function<RenameField(const fs::path& project)> field;
        std::string notice;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // Names are trimmed before they are judged: " a.txt " makes a.txt, while three spaces become
    // an empty name and are refused. The "../projectb" row guards against comparing paths as plain
    // text, where a sibling folder that merely begins with the project's name would pass as being
    // inside. The row that changes only letter case needs a case-sensitive file system, as it
    // expects "notes.md" to be gone.
    const std::vector<CommitCase> cases = {
        {"new file at the top", {}, [](const fs::path&) { return new_file_in("", " a.txt "); }, "New file: a.txt",
         {"a.txt"}, {}},
        {"new file in a folder", {"src/main.rs"}, [](const fs::path&) { return new_file_in("src", "lib.rs"); },
         "New file: lib.rs", {"src/lib.rs", "src/main.rs"}, {}},
        {"new file over an existing one", {"a.txt"}, [](const fs::path&) { return new_file_in("", "a.txt"); },
         "Already exists: a.txt", {"a.txt"}, {}},
        {"empty name", {}, [](const fs::path&) { return new_file_in("", "   "); }, "Invalid name: ", {}, {}},
        {"dot dot", {}, [](const fs::path&) { return new_file_in("", " .. "); }, "Invalid name: ..", {}, {}},
        {"a folder outside by dot dot", {}, [](const fs::path&) { return new_file_in("..", "x.txt"); },
         "Invalid name: x.txt", {}, {"../x.txt"}},
        {"a sibling whose name starts like the project", {"../projectb/keep"},
         [](const fs::path&) { return new_file_in("../projectb", "x.txt"); }, "Invalid name: x.txt", {},
         {"../projectb/x.txt"}},
        {"a folder that does not exist", {}, [](const fs::path&) { return new_file_in("nope", "x.txt"); },
         "Invalid name: x.txt", {}, {"nope"}},
        {"rename", {"a.txt"}, [](const fs::path&) { return rename_of("a.txt", "b.txt"); }, "Renamed: b.txt",
         {"b.txt"}, {"a.txt"}},
        {"rename inside a folder", {"docs/a.md"}, [](const fs::path&) { return rename_of("docs/a.md", "b.md"); },
         "Renamed: b.md", {"docs/b.md"}, {"docs/a.md"}},
        {"rename in letter case only", {"notes.md"}, [](const fs::path&) { return rename_of("notes.md", "Notes.md"); },
         "Renamed: Notes.md", {"Notes.md"}, {"notes.md"}},
        {"rename onto another file", {"a.txt", "b.txt"}, [](const fs::path&) { return rename_of("a.txt", "b.txt"); },
         "Already exists: b.txt", {"a.txt", "b.txt"}, {}},
        {"rename onto itself", {"a.txt"}, [](const fs::path&) { return rename_of("a.txt", "a.txt"); },
         "Renamed: a.txt", {"a.txt"}, {}},
        {"rename of a missing entry", {}, [](const fs::path&) { return rename_of("gone.txt", "b.txt"); },
         "Rename failed: No such file or directory (os error 2)", {}, {"b.txt"}},
        {"rename out of the project", {"../outside.txt"},
         [](const fs::path&) { return rename_of("../outside.txt", "moved.txt"); }, "Invalid name: moved.txt",
         {"../outside.txt"}, {"../moved.txt"}},
        {"a name with a slash", {"a.txt"}, [](const fs::path&) { return rename_of("a.txt", "../b.txt"); },
         "Invalid name: ../b.txt", {"a.txt"}, {"../b.txt"}},
    };
    for (const CommitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window and project for each row: a file left by one row would otherwise turn the
        // next one's "New file" into "Already exists".
        KeyHost host;
        host.set(settle);
        const fs::path project = host.view().project_root;
        // Each file holds its own name as text. Paths such as "../outside.txt" are written beside
        // the project folder on purpose, for the rows that must not reach out of it.
        for (const std::string& file : c.files) testing_support::write_file(project / file, "content of " + file);
        host.set([&](RootView& v) {
            // The scan has to follow the writing of the files, since the tree is a picture of the
            // folder at the time of the scan and the rows act on entries that did not exist when
            // the window started.
            v.file_tree = file_tree::scan_project(v.project_root, vantorel::shell::kProjectScanLimit);
            v.rename = c.field(project);
        });
        host.press("enter");
        // Enter closes the field whether the commit worked or was refused; the notice is what
        // tells the two apart. It is shown for the same number of frames in both cases.
        EXPECT_FALSE(host.view().rename);
        EXPECT_EQ(host.view().toast, c.notice);
        EXPECT_EQ(host.view().toast_frames, 40u);
        for (const std::string& file : c.present) EXPECT_TRUE(fs::exists(project / file)) << file;
        for (const std::string& file : c.absent) EXPECT_FALSE(fs::exists(project / file)) << file;
        // Enter belongs to the name field alone and must leave nothing in the composer.
        EXPECT_EQ(host.view().input, "");
    }
}

// Nothing here scans the project by hand, unlike the neighbouring tests. An entry found in the
// tree after Enter can thus be there only because the commit itself scanned again.
TEST(KeyDispatch, RenameFieldCommitRescansTheProjectAndKeepsExistingFiles) {
    KeyHost host;
    host.set(settle);
    const fs::path project = host.view().project_root;
    testing_support::write_file(project / "a.txt", "first");
    testing_support::write_file(project / "b.txt", "second");
    host.set([](RootView& v) { v.rename = new_file_in("", "c.txt"); });
    host.press("enter");
    // Reads the view's current tree at each call, so the same helper can be asked again after
    // every commit.
    auto has = [&](std::string path) {
        for (const auto& entry : host.view().file_tree.entries)
            if (entry.path == path) return true;
        return false;
    };
    EXPECT_TRUE(has("c.txt"));
    // A plain file system rename on POSIX replaces an existing target without a word. The commit
    // has to check for one first, which shows in both files keeping their own text.
    host.set([](RootView& v) { v.rename = rename_of("a.txt", "b.txt"); });
    host.press("enter");
    EXPECT_EQ(testing_support::read_file(project / "a.txt"), "first");
    EXPECT_EQ(testing_support::read_file(project / "b.txt"), "second");
    host.set([](RootView& v) { v.rename = rename_of("a.txt", "d.txt"); });
    host.press("enter");
    EXPECT_TRUE(has("d.txt"));
    // The new scan must replace the old entries and not just add to them, or the tree would go on
    // offering a name that no longer exists.
    EXPECT_FALSE(has("a.txt"));
    EXPECT_EQ(testing_support::read_file(project / "d.txt"), "first");
}

// Renaming the open file, or a folder above it, from the file tree: the editor follows it with every path
// it holds, so Ctrl+S writes the new name with the file's mode and never brings the old name back; the
// unsaved edit stays, and the log and the header tell a save only once it was written.
TEST(KeyDispatch, RenamingTheOpenFileMovesEveryPathTheEditorHolds) {
    // One rename while a document is open. `opened` and `moved` are the file's path before and
    // after, while `field` may name a folder above it and then never mentions the file itself.
    struct Case {
        std::string name;
        std::string opened;  // relative to the project
        RenameField field;
        std::string moved;  // where the file is afterwards
        bool edited;
    };
    // For a renamed folder only that part of the path may change: renaming "a" to "z" turns
    // "a/b/f16.txt" into "z/b/f16.txt". The last row uses a name with a space and letters outside
    // ASCII, and has no edit, so the document must not become unsaved through the rename alone.
    const std::vector<Case> cases = {
        {"the file itself, with an unsaved edit", "f16.txt", rename_of("f16.txt", "renamed16.txt"), "renamed16.txt",
         true},
        {"its folder, with an unsaved edit", "src/f16.txt", rename_of("src", "lib"), "lib/f16.txt", true},
        {"a folder two levels up", "a/b/f16.txt", rename_of("a", "z"), "z/b/f16.txt", true},
        {"the file itself, saved", "f16.txt", rename_of("f16.txt", "새 이름.txt"), "새 이름.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyHost host;
        host.set(settle);
        const fs::path project = host.view().project_root;
        testing_support::write_file(project / c.opened, "old text\n");
        // Mode 0751 has execute bits, which a plainly created file does not get. Finding it again
        // after Ctrl+S shows that the save carried the old mode over to the new name.
        fs::permissions(project / c.opened, fs::perms(0751));
        host.with_view([&](RootView& v, ui::Context<RootView>& cx) {
            v.file_tree = file_tree::scan_project(v.project_root, vantorel::shell::kProjectScanLimit);
            // Opened through the real handler, so that the document gets its paths the way the
            // program sets them; these are what the rename has to update.
            vantorel::handlers::open_file(v, c.opened, cx);
        });
        ASSERT_TRUE(host.view().open_file);
        if (c.edited) vantorel::testing::press_all(host, {"keys:new "});
        // Copied before the rename, as the document in the view may change. The same text is
        // expected in the buffer after the rename and in the file after the save.
        const std::string text = host.view().open_file->buffer.text;
        host.set([&](RootView& v) { v.rename = c.field; });
        host.press("enter");
        ASSERT_TRUE(fs::exists(project / c.moved));
        // Taken only after Enter, so that it refers to the document as the commit left it.
        const vantorel_core::EditorDoc& doc = *host.view().open_file;
        EXPECT_EQ(doc.rel_path, c.moved);
        EXPECT_EQ(fs::path(doc.full_path), project / c.moved);
        // The write path is compared with the canonical form, in which symbolic links are
        // resolved, while full_path keeps the project's own spelling. The two can differ when the
        // temporary folder lies behind a link.
        EXPECT_EQ(fs::path(doc.write_path), fs::canonical(project / c.moved));
        EXPECT_EQ(doc.buffer.text, text) << "the buffer stays";
        EXPECT_EQ(vantorel::handlers::holds_unsaved_text(doc), c.edited);

        // Focus is set by hand so that Ctrl+S surely meets the editor, wherever the commit left
        // the focus.
        host.set([](RootView& v) {
            v.editor_focused = true;
            v.input_focused = false;
        });
        host.press("ctrl-s");
        // A save through a path kept from before the rename would create the old file again, and
        // the folder would then hold two copies.
        EXPECT_FALSE(fs::exists(project / c.opened)) << "the old name came back";
        EXPECT_EQ(testing_support::read_file(project / c.moved), text);
        // The mask keeps the permission bits alone, so the comparison is with the plain mode.
        EXPECT_EQ(fs::status(project / c.moved).permissions() & fs::perms::mask, fs::perms(0751));
        EXPECT_FALSE(vantorel::handlers::holds_unsaved_text(*host.view().open_file));
    }
}

// A save that only warned of an outside change writes nothing and leaves the header's notice up: the next
// Ctrl+S writes the file.
TEST(KeyDispatch, ASaveThatWarnsOfAnOutsideChangeIsNotASave) {
    KeyHost host;
    host.set(settle);
    const fs::path project = host.view().project_root;
    testing_support::write_file(project / "f.txt", "old\n");
    host.with_view([&](RootView& v, ui::Context<RootView>& cx) { vantorel::handlers::open_file(v, "f.txt", cx); });
    vantorel::testing::press_all(host, {"keys:mine "});
    // Changes the file behind the editor's back while the buffer holds an unsaved edit. From here
    // on there are two versions, and a careless save would destroy this one.
    testing_support::write_file(project / "f.txt", "the agent's\n");
    host.press("ctrl-s");
    EXPECT_EQ(testing_support::read_file(project / "f.txt"), "the agent's\n");
    // The first Ctrl+S has only raised this flag. The file still holds the outside text and the
    // document still counts as unsaved, so closing it would ask first.
    EXPECT_TRUE(host.view().open_file->external_change);
    EXPECT_TRUE(vantorel::handlers::holds_unsaved_text(*host.view().open_file));
    // The second press is taken as the decision to overwrite: the buffer replaces the outside
    // text, and only then is the document saved.
    host.press("ctrl-s");
    EXPECT_EQ(testing_support::read_file(project / "f.txt"), host.view().open_file->buffer.text);
    EXPECT_FALSE(vantorel::handlers::holds_unsaved_text(*host.view().open_file));
}

TEST(KeyDispatch, UserBindings) {
    // User bindings are matched strictly: the modifiers have to be exactly those of the binding,
    // so alt+l does not answer to Ctrl+Alt+L, though an upper-case L counts as the same letter.
    // Once an action is rebound, its default key no longer runs it.
    run_cases({
        {"a user binding takes over from the default key",
         [](RootView& v) { v.key_bindings[ShortcutAction::Palette] = *KeyBinding::parse("cmd+shift+k"); },
         {"ctrl-shift-p"}, [](KeyHost& h) { EXPECT_FALSE(h.view().palette_open); }},
        {"the bound key runs the action",
         [](RootView& v) { v.key_bindings[ShortcutAction::Palette] = *KeyBinding::parse("cmd+shift+k"); },
         {"ctrl-shift-k"}, [](KeyHost& h) { EXPECT_TRUE(h.view().palette_open); }},
        {"letters compare without case",
         [](RootView& v) { v.key_bindings[ShortcutAction::LeftPanel] = *KeyBinding::parse("alt+l"); },
         {"alt-L"},
         [](KeyHost& h) {
             // The binding ran, which closed the panel that is open at the start, and the key was
             // used up: no "L" arrived in the composer.
             EXPECT_FALSE(h.view().left_panel_open);
             EXPECT_EQ(h.view().input, "");
         }},
        {"modifiers must be exactly the binding's",
         [](RootView& v) { v.key_bindings[ShortcutAction::LeftPanel] = *KeyBinding::parse("alt+l"); },
         {"ctrl-alt-l"}, [](KeyHost& h) { EXPECT_TRUE(h.view().left_panel_open); }},
        {"a search that does not apply goes on to the later stages",
         [](RootView& v) {
             v.key_bindings[ShortcutAction::Search] = *KeyBinding::parse("alt+f");
             // The search does not apply while the workbench is hidden. The binding then does not
             // consume the key, which travels on through the later stages and is typed as "f".
             v.show_workbench = false;
         },
         {"alt-f"},
         [](KeyHost& h) {
             EXPECT_FALSE(h.view().search_open);
             EXPECT_EQ(h.view().input, "f");
         }},
        {"a rebound workspace key leaves Ctrl+1 without effect",
         [](RootView& v) { v.key_bindings[ShortcutAction::Workspace] = *KeyBinding::parse("alt+1"); }, {"ctrl-1"},
         [](KeyHost& h) { EXPECT_TRUE(h.view().show_workbench); }},
        {"the rebound workspace key",
         [](RootView& v) { v.key_bindings[ShortcutAction::Workspace] = *KeyBinding::parse("alt+1"); }, {"alt-1"},
         [](KeyHost& h) {
             // Alt+1 carries a character as well, so the empty composer shows that a key which ran
             // an action is not typed too.
             EXPECT_FALSE(h.view().show_workbench);
             EXPECT_EQ(h.view().input, "");
         }},
    });
}

TEST(KeyDispatch, FixedWindowKeys) {
    // The fixed keys are matched more loosely than user bindings: Ctrl+Alt+2 works as Ctrl+2
    // because that row says nothing about Alt. Ctrl+comma is pressed twice in its row and the
    // settings stay open, so it opens them and does not toggle.
    run_cases({
        {"ctrl-w closes the open file", [](RootView& v) { open_in_editor(v, "text"); }, {"ctrl-w"},
         [](KeyHost& h) {
             // With a file open and no edits in it, Ctrl+W closes the file and not the window. The
             // focus moves from the editor to the composer, so the next key still has somewhere to
             // go.
             EXPECT_FALSE(h.view().open_file);
             EXPECT_TRUE(h.view().input_focused);
             EXPECT_FALSE(h.view().editor_focused);
             EXPECT_FALSE(h.app.quitting());
         }},
        {"ctrl-shift-p toggles the palette with an empty query",
         [](RootView& v) {
             // A leftover query and row are set first, for opening must clear both: otherwise the
             // palette would come up filtered by the previous search with its third row chosen.
             v.palette_query = "old";
             v.palette_selection = 2;
         },
         {"ctrl-shift-p"},
         [](KeyHost& h) {
             EXPECT_TRUE(h.view().palette_open);
             EXPECT_EQ(h.view().palette_query, "");
             EXPECT_EQ(h.view().palette_selection, 0u);
         }},
        {"ctrl-shift-p twice", {}, {"ctrl-shift-p", "ctrl-shift-p"},
         [](KeyHost& h) { EXPECT_FALSE(h.view().palette_open); }},
        {"ctrl-f twice opens and closes the search bar", {}, {"ctrl-f"},
         [](KeyHost& h) {
             EXPECT_TRUE(h.view().search_open);
             // The second press is made inside the check, so that the open state in between can be
             // looked at as well.
             h.press("ctrl-f");
             EXPECT_FALSE(h.view().search_open);
         }},
        {"ctrl-f in an active editor is the editor's", [](RootView& v) { open_in_editor(v, "text"); }, {"ctrl-f"},
         [](KeyHost& h) {
             // An editor that holds the keys takes Ctrl+F before the window's search does, and the
             // key must not alter the text either.
             EXPECT_FALSE(h.view().search_open);
             EXPECT_EQ(h.view().open_file->buffer.text, "text");
         }},
        {"ctrl-p toggles the file picker and closes the palette", [](RootView& v) { v.palette_open = true; },
         {"ctrl-p"},
         [](KeyHost& h) {
             // The picker and the palette would both take typed text, so opening the one closes
             // the other.
             EXPECT_TRUE(h.view().file_picker_open);
             EXPECT_FALSE(h.view().palette_open);
         }},
        {"ctrl-comma opens the settings", {}, {"ctrl-,", "ctrl-,"},
         [](KeyHost& h) { EXPECT_TRUE(h.view().settings_open); }},
        {"ctrl-1 and ctrl-2 switch the mode and save it", {}, {"ctrl-1"},
         [](KeyHost& h) {
             EXPECT_FALSE(h.view().show_workbench);
             // The mode is written on each switch, under the names "workspace" for Ctrl+1 and
             // "workbench" for Ctrl+2. Reading the file between the two presses proves both
             // writes.
             EXPECT_NE(settings_text(h).find("\"active_shell\": \"workspace\""), std::string::npos);
             h.press("ctrl-2");
             EXPECT_TRUE(h.view().show_workbench);
             EXPECT_NE(settings_text(h).find("\"active_shell\": \"workbench\""), std::string::npos);
         }},
        {"a modifier a row does not name is not tested", [](RootView& v) { v.show_workbench = false; },
         {"ctrl-alt-2"},
         [](KeyHost& h) { EXPECT_TRUE(h.view().show_workbench); }},
    });
}

// Escape and Ctrl+W close the topmost open layer and nothing beneath it; the open file, edited, outlives
// them all.
TEST(KeyDispatch, EscapeClosesTheTopmostLayerFirst) {
    using Flag = std::function<bool&(RootView&)>;
    struct Case {
        const char* name;
        std::vector<Flag> open;  // the layers to open, the first one the one Escape closes
    };
    // The `bool&` return type has to be spelled out. Left to deduction, the lambda would return a
    // copy, which cannot bind to the reference that Flag promises.
    const Flag palette = [](RootView& v) -> bool& { return v.palette_open; };
    const Flag picker = [](RootView& v) -> bool& { return v.file_picker_open; };
    const Flag settings = [](RootView& v) -> bool& { return v.settings_open; };
    const Flag help = [](RootView& v) -> bool& { return v.help_open; };
    const Flag pairing = [](RootView& v) -> bool& { return v.pair_dialog_open; };
    const Flag search = [](RootView& v) -> bool& { return v.search_open; };
    // Neighbouring layers are tested in pairs, both open at once, the first being the one that
    // must close. A new layer needs a row against what lies above it and one against what lies
    // below, or its place in the order is not pinned down.
    const std::vector<Case> cases = {
        {"the palette", {palette, search}},
        {"the palette over the file picker: the palette takes the keys", {palette, picker}},
        {"the file picker over the settings", {picker, settings}},
        {"the pairing dialog over help", {pairing, help}},
        {"help over the settings", {help, settings}},
        {"the settings over the search bar", {settings, search}},
        {"the search bar", {search}},
    };
    // Both keys, both focus states and the seven rows are combined, which makes 28 windows. The
    // layer order must not depend on whether the editor or the composer had the focus underneath.
    for (const char* key : {"escape", "ctrl-w"}) {
        for (const bool composer_focused : {false, true}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(key) + ": " + c.name + (composer_focused ? ", composer focused" : ", editor focused"));
                KeyHost host;
                host.set(settle);
                host.set([&](RootView& v) {
                    open_edited(v);
                    // Has to come after open_edited, which always gives the focus to the editor;
                    // the other way round, the composer variant would silently test the same state
                    // twice.
                    v.input_focused = composer_focused;
                    v.editor_focused = !composer_focused;
                    for (const Flag& flag : c.open) flag(v) = true;
                });
                host.press(key);
                host.set([&](RootView& v) {
                    EXPECT_FALSE(c.open.front()(v));
                    // Starts at 1, after the layer that closed. Each press may remove one layer
                    // only, so all the others must still be open; for the search bar on its own
                    // there is nothing to loop over.
                    for (std::size_t i = 1; i < c.open.size(); ++i) EXPECT_TRUE(c.open[i](v)) << "layer " << i << " stays";
                    ASSERT_TRUE(v.open_file);
                    // The edit is intact, so the key did not fall through the layers to the
                    // document beneath them.
                    EXPECT_EQ(v.open_file->buffer.text, "savedtyped ");
                });
                EXPECT_FALSE(host.app.quitting());
            }
        }
    }
    {
        SCOPED_TRACE("the workspace views dialog closes only by its button, and keeps Escape from the file");
        KeyHost host;
        host.set(settle);
        host.set([](RootView& v) {
            open_edited(v);
            v.views_dialog_open = true;
        });
        host.press("escape");
        EXPECT_TRUE(host.view().views_dialog_open);
        ASSERT_TRUE(host.view().open_file);
        // Not even the question about unsaved changes may appear: a notice would mean that Escape
        // had reached the file behind the dialog.
        EXPECT_EQ(host.view().toast, "");
    }
    {
        SCOPED_TRACE("the file menu");
        KeyHost host;
        host.set(settle);
        host.set([](RootView& v) {
            open_edited(v);
            // The menu has no flag of its own: it is open while this path is set, and closing it
            // empties the optional.
            v.file_menu_path = "b.txt";
        });
        host.press("escape");
        EXPECT_FALSE(host.view().file_menu_path);
        EXPECT_TRUE(host.view().open_file);
    }
    {
        SCOPED_TRACE("a file without edits closes at once");
        KeyHost host;
        host.set(settle);
        host.set([](RootView& v) { open_in_editor(v, "saved"); });
        // One press is enough here, since without edits there is nothing to ask about.
        host.press("escape");
        EXPECT_FALSE(host.view().open_file);
        EXPECT_TRUE(host.view().input_focused);
    }
}

// The editor is shown only in the workbench: in the workspace view Escape and Ctrl+W never reach the open
// file, which keeps its edits (Ctrl+W closes the window, as it does with nothing open, asking first about an
// edited file, which it brings into view).
TEST(KeyDispatch, KeysInTheWorkspaceViewNeverReachTheHiddenEditor) {
    {
        SCOPED_TRACE("escape twice");
        KeyHost host;
        host.set(settle);
        host.set([](RootView& v) {
            open_edited(v);
            v.show_workbench = false;
        });
        host.press("escape");
        // In the workbench two Escapes drop an edited file. Here the editor is hidden, so both
        // must pass without closing the file or showing a notice.
        host.press("escape");
        ASSERT_TRUE(host.view().open_file);
        EXPECT_EQ(host.view().open_file->buffer.text, "savedtyped ");
        EXPECT_EQ(host.view().toast, "");
        EXPECT_FALSE(host.app.quitting());
    }
    {
        SCOPED_TRACE("ctrl-w with a saved file");
        KeyHost host;
        host.set(settle);
        host.set([](RootView& v) {
            open_in_editor(v, "saved");
            v.show_workbench = false;
        });
        host.press("ctrl-w");
        EXPECT_TRUE(host.view().open_file) << "the file is not closed behind the workspace";
        // Ctrl+W cannot mean the file, which is not visible, so it means the window. Being the
        // only window, its closing ends the program, and the file is still open in the view at
        // that point.
        EXPECT_TRUE(host.app.quitting()) << "the last window closes";
    }
    {
        // The quit's question brings the hidden document into view, so the repeat meets the editor first:
        // nothing the user could not see is dropped.
        SCOPED_TRACE("ctrl-w twice with an edited file");
        KeyHost host;
        host.set(settle);
        host.set([](RootView& v) {
            open_edited(v);
            v.show_workbench = false;
        });
        host.press("ctrl-w");
        EXPECT_FALSE(host.app.quitting());
        EXPECT_TRUE(host.view().show_workbench) << "the document asked about is shown";
        EXPECT_EQ(host.view().toast, "Unsaved changes in notes.md: Ctrl+S saves, repeat to discard");
        // The first press was about closing the window; by now the editor is visible, so this one
        // is about closing the file. That is a different action and no repeat of the first, so it
        // asks again and drops nothing.
        host.press("ctrl-w");
        EXPECT_FALSE(host.app.quitting());
        ASSERT_TRUE(host.view().open_file);
        EXPECT_EQ(host.view().open_file->buffer.text, "savedtyped ");
    }
}

// An edited file survives the first close, quit or Escape: the toast tells how to save or to discard, and only
// the same action again within 3 s drops the edits.
TEST(KeyDispatch, UnsavedEditsNeedTheCloseRepeated) {
    // Two keys pressed one after the other on an edited document, and whether the second was
    // accepted as confirmation of the first.
    struct Case {
        const char* name;
        std::string first, second;
        bool dropped;  // the second key dropped the file
    };
    // What counts is the action and not the key: Escape and Ctrl+W both close the file, so either
    // confirms the other. Ctrl+Q is another action, so an Escape after it starts a question of its
    // own.
    const Case cases[] = {
        {"escape twice", "escape", "escape", true},
        {"ctrl-w twice", "ctrl-w", "ctrl-w", true},
        {"escape then ctrl-w: one close action", "escape", "ctrl-w", true},
        {"ctrl-q then escape: another action asks again", "ctrl-q", "escape", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyHost host;
        host.set(settle);
        host.set(open_edited);
        host.press(c.first);
        ASSERT_TRUE(host.view().open_file);
        EXPECT_EQ(host.view().open_file->buffer.text, "savedtyped ");
        EXPECT_EQ(host.view().toast, "Unsaved changes in notes.md: Ctrl+S saves, repeat to discard");
        EXPECT_FALSE(host.app.quitting());
        // Moves the clock to the very last step at which a repeat still counts, without waiting
        // for it. The limit is inclusive; the case further down adds one step more and is refused.
        host.set([](RootView& v) { v.tick += vantorel::handlers::kDiscardRepeatSteps; });
        host.press(c.second);
        EXPECT_EQ(!host.view().open_file, c.dropped);
        // Closing the file must not take the window with it, even on the press that drops the
        // edits.
        EXPECT_FALSE(host.app.quitting());
    }
    {
        SCOPED_TRACE("a repeat after more than 3 s asks again");
        KeyHost host;
        host.set(settle);
        host.set(open_edited);
        host.press("escape");
        // One step past the limit. The late press is treated as a first one: it asks again and
        // opens a new period, which is why the third press, made directly after it, closes the
        // file.
        host.set([](RootView& v) { v.tick += vantorel::handlers::kDiscardRepeatSteps + 1; });
        host.press("escape");
        EXPECT_TRUE(host.view().open_file);
        host.press("escape");
        EXPECT_FALSE(host.view().open_file);
    }
    {
        SCOPED_TRACE("ctrl-q twice quits");
        KeyHost host;
        host.set(settle);
        host.set(open_edited);
        host.press("ctrl-q");
        EXPECT_FALSE(host.app.quitting());
        host.press("ctrl-q");
        EXPECT_TRUE(host.app.quitting());
    }
    {
        SCOPED_TRACE("the window's close action asks first too");
        KeyHost host;
        host.set(settle);
        host.set(open_edited);
        // The close action is sent by name, as the window would send it, and not by a key. It must
        // go through the same question, so that closing the window cannot lose edits that Ctrl+W
        // would have kept.
        EXPECT_TRUE(host.window->window().dispatch_action("vantorel::CloseWindow"));
        // Lets the work started by the action finish before the state is read.
        host.window->run_until_idle();
        EXPECT_FALSE(host.app.quitting());
        EXPECT_TRUE(host.view().open_file);
        EXPECT_TRUE(host.window->window().dispatch_action("vantorel::CloseWindow"));
        host.window->run_until_idle();
        EXPECT_TRUE(host.app.quitting());
    }
}

// While the palette, the file picker or a modal dialog holds the keys, Tab, Shift+Tab and the pane arrows
// change nothing beneath it.
TEST(KeyDispatch, ModeAndPaneKeysDoNothingUnderALayerThatHoldsTheKeys) {
    // One setup for each layer that takes the keys. With the three keys below this makes twelve
    // windows.
    const std::function<void(RootView&)> layers[] = {
        [](RootView& v) { v.palette_open = true; },
        [](RootView& v) { v.file_picker_open = true; },
        [](RootView& v) { v.help_open = true; },
        [](RootView& v) { v.settings_open = true; },
    };
    for (const auto& open_layer : layers) {
        for (const char* key : {"tab", "shift-tab", "ctrl-alt-right"}) {
            SCOPED_TRACE(key);
            KeyHost host;
            host.set(settle);
            host.set([&](RootView& v) {
                // The state is built so that each key would have an effect if it got through: two
                // panes side by side give Ctrl+Alt+Right a place to go, and the suggestion is what
                // Tab would put into the empty composer. Without them the checks would pass for
                // the wrong reason.
                v.set_split_layout(vantorel_core::SplitLayout::LeftRight);
                v.pane_roots = {v.project_root, v.project_root};
                v.ensure_pane_slots();
                v.suggestions = {"Run the tests"};
                open_layer(v);
            });
            // Read before the key and compared afterwards, so the test does not depend on which
            // mode a new window starts in.
            const std::uint8_t mode = host.view().permission_mode;
            host.press(key);
            EXPECT_EQ(host.view().input, "");
            EXPECT_EQ(host.view().permission_mode, mode);
            EXPECT_EQ(host.view().active_pane, 0u);
        }
    }
}

TEST(KeyDispatch, QuitAndTerminalToggle) {
    {
        KeyHost host;
        host.set(settle);
        host.press("ctrl-q");
        EXPECT_TRUE(host.app.quitting());
    }
    {
        KeyHost host;
        host.set(settle);
        // Shift makes this another key: unlike the loosely matched rows, quitting does not ignore
        // an extra Shift.
        host.press("ctrl-shift-q");
        EXPECT_FALSE(host.app.quitting());
    }
    // A plain shell, so the outcome does not depend on the shell of the person running the tests.
    testing_support::ScopedEnv shell("SHELL", "/bin/sh");
    // The same key can be reported by name or by its character, and both must toggle the panel.
    for (const std::string key : {"ctrl-grave", "ctrl-`"}) {
        SCOPED_TRACE(key);
        KeyHost host;
        host.set(settle);
        host.press(key);
        EXPECT_TRUE(host.view().terminal_open);
        EXPECT_TRUE(host.view().terminal);
        // The process id identifies the shell. Comparing it after the panel was hidden and shown
        // again tells a kept shell from a newly started one.
        const int shell = host.view().terminal->process_id();
        host.press(key);
        EXPECT_FALSE(host.view().terminal_open);
        EXPECT_EQ(host.view().input, "");
        // Hiding the panel keeps the shell; showing it again starts no second one.
        host.press(key);
        ASSERT_TRUE(host.view().terminal);
        EXPECT_EQ(host.view().terminal->process_id(), shell);
    }
}

TEST(KeyDispatch, Editor) {
    // The text and cursor are captured by value because the returned setup runs later, when this
    // call's arguments are gone.
    auto with_text = [](std::string text, std::size_t cursor) {
        return [text, cursor](RootView& v) {
            open_in_editor(v, text);
            v.open_file->buffer.set_cursor(cursor, vantorel_core::SelectionMode::Collapse);
        };
    };
    // Checks the composer as well: a key that the editor handled must not be typed there a second
    // time.
    auto text_is = [](std::string expected) {
        return [expected](KeyHost& h) {
            EXPECT_EQ(h.view().open_file->buffer.text, expected);
            EXPECT_EQ(h.view().input, "");
        };
    };
    // Cursor positions count from the start of the text. In "a\nbcd" position 4 lies before the d,
    // so Ctrl+Backspace removes "bc" and leaves the line break. In "abc\nde" position 5 is column
    // 1, so Up lands after the a and typing gives "axbc". Keys that do nothing in the editor still
    // end there.
    run_cases({
        {"letters are typed into the editor", with_text("", 0), {"h", "shift-i", "type:요"}, text_is("hI요")},
        {"tab inserts four spaces", with_text("x", 0), {"tab"}, text_is("    x")},
        {"enter and ctrl-enter insert a line break", with_text("ab", 1), {"enter", "ctrl-enter"}, text_is("a\n\nb")},
        {"select all, then typing replaces it", with_text("one two", 3), {"ctrl-a", "x"}, text_is("x")},
        {"shift extends the selection", with_text("abc", 3), {"shift-left", "shift-left", "backspace"},
         text_is("a")},
        {"alt-backspace deletes a word", with_text("one two", 7), {"alt-backspace"}, text_is("one ")},
        {"ctrl-backspace deletes to the line start", with_text("a\nbcd", 4), {"ctrl-backspace"},
         text_is("a\nd")},
        {"delete removes the next character", with_text("abc", 0), {"delete"}, text_is("bc")},
        {"ctrl-up then typing goes to the text start", with_text("a\nb", 3), {"ctrl-up", "x"},
         text_is("xa\nb")},
        {"ctrl-right goes to the line end", with_text("ab\ncd", 0), {"ctrl-right", "x"},
         text_is("abx\ncd")},
        {"up keeps the column", with_text("abc\nde", 5), {"up", "x"}, text_is("axbc\nde")},
        {"alt-left moves a word", with_text("one two", 7), {"alt-left", "x"}, text_is("one xtwo")},
        {"undo and redo", with_text("", 0), {"type:a", "ctrl-z"},
         [](KeyHost& h) {
             EXPECT_EQ(h.view().open_file->buffer.text, "");
             h.press("ctrl-shift-z");
             EXPECT_EQ(h.view().open_file->buffer.text, "a");
         }},
        {"ctrl-c copies the selection", with_text("hello world", 11), {"shift-alt-left", "ctrl-c"},
         [](KeyHost& h) { EXPECT_EQ(h.backend->fake_services().clipboard, "world"); }},
        {"a key without effect ends here", with_text("x", 1), {"ctrl-k", "ctrl-shift-x", "up"}, text_is("x")},
        {"escape closes the file", with_text("x", 1), {"escape"},
         [](KeyHost& h) { EXPECT_FALSE(h.view().open_file); }},
        {"a read-only file leaves the keys to the composer",
         [](RootView& v) {
             v.open_file = vantorel_core::EditorDoc::open("big.log", "/tmp/big.log", "x", vantorel_core::DocAccess::ReadOnly);
             v.editor_focused = true;
             // The editor is marked as focused too, so it is the read-only access that sends the
             // "a" on to the composer. Tab adds nothing there, as the composer is no longer empty
             // by then.
             v.input_focused = true;
         },
         {"a", "tab"},
         [](KeyHost& h) {
             EXPECT_EQ(h.view().open_file->buffer.text, "x");
             EXPECT_EQ(h.view().input, "a");
         }},
        {"the palette takes the keys from the editor",
         [](RootView& v) {
             open_in_editor(v, "x");
             // The editor keeps its focus flag while the palette is open, so the palette has to be
             // asked first, or the "a" and the line break would land in the document.
             v.palette_open = true;
         },
         {"a", "enter"}, [](KeyHost& h) { EXPECT_EQ(h.view().open_file->buffer.text, "x"); }},
    });
}

TEST(KeyDispatch, ModeAndNavigationKeys) {
    auto tabs_at = [](WorkspaceTab current) {
        return [current](RootView& v) {
            v.show_workbench = false;
            v.workspace_tabs = {WorkspaceTab::Calendar, WorkspaceTab::Todo, WorkspaceTab::Kanban};
            v.workspace_tab = current;
        };
    };
    run_cases({
        {"tab on an empty composer takes the first suggestion",
         [](RootView& v) {
             // Spaces alone count as an empty composer, and the suggestion replaces them instead
             // of being added behind them.
             v.set_input("  ");
             v.suggestions = {"Run the tests", "Explain"};
             v.input_focused = false;
             v.editor_focused = true;
         },
         {"tab"},
         [](KeyHost& h) {
             EXPECT_EQ(h.view().input, "Run the tests");
             // The cursor has to be at the end of the inserted text, so that typing continues the
             // suggestion; the focus moves to the composer for the same reason.
             EXPECT_EQ(h.view().input_cursor(), h.view().input.size());
             EXPECT_TRUE(h.view().input_focused);
             EXPECT_FALSE(h.view().editor_focused);
         }},
        {"tab on a composer with text does nothing",
         [](RootView& v) {
             v.set_input("draft");
             v.suggestions = {"Run the tests"};
         },
         {"tab"}, [](KeyHost& h) { EXPECT_EQ(h.view().input, "draft"); }},
        {"ctrl-b toggles the left panel", {}, {"ctrl-b"},
         [](KeyHost& h) { EXPECT_FALSE(h.view().left_panel_open); }},
        {"ctrl-alt-b toggles the right panel", {}, {"ctrl-alt-b"},
         [](KeyHost& h) {
             // Ctrl+Alt+B must not be taken for Ctrl+B as well: one panel closes and the other
             // stays.
             EXPECT_FALSE(h.view().side_panel_open);
             EXPECT_TRUE(h.view().left_panel_open);
         }},
        {"ctrl-b gives way to a user binding of the left panel",
         [](RootView& v) { v.key_bindings[ShortcutAction::LeftPanel] = *KeyBinding::parse("alt+l"); }, {"ctrl-b"},
         [](KeyHost& h) { EXPECT_TRUE(h.view().left_panel_open); }},
        {"ctrl-alt-right wraps over the shown tabs", tabs_at(WorkspaceTab::Kanban), {"ctrl-alt-right"},
         [](KeyHost& h) { EXPECT_EQ(h.view().workspace_tab, WorkspaceTab::Calendar); }},
        {"ctrl-alt-right steps on", tabs_at(WorkspaceTab::Calendar), {"ctrl-alt-right"},
         [](KeyHost& h) { EXPECT_EQ(h.view().workspace_tab, WorkspaceTab::Todo); }},
        {"ctrl-alt-left wraps back", tabs_at(WorkspaceTab::Calendar), {"ctrl-alt-left"},
         [](KeyHost& h) { EXPECT_EQ(h.view().workspace_tab, WorkspaceTab::Kanban); }},
        {"a hidden current tab counts as the first", tabs_at(WorkspaceTab::Dashboard), {"ctrl-alt-right"},
         [](KeyHost& h) { EXPECT_EQ(h.view().workspace_tab, WorkspaceTab::Todo); }},
        {"ctrl-alt-up in one pane goes on to the composer",
         [](RootView& v) { v.set_input("line one\nline two"); }, {"ctrl-alt-up"},
         [](KeyHost& h) {
             EXPECT_EQ(h.view().active_pane, 0u);
             // With a single pane there is nowhere to go, so the key is not consumed. The composer
             // receives it and moves its cursor to the start of the text, from the second line to
             // position 0.
             EXPECT_EQ(h.view().input_cursor(), 0u);
         }},
    });
}

TEST(KeyDispatch, PaletteSearchBarAndFilePicker) {
    auto with_messages = [](RootView& v) {
        // Three of the four messages contain "apple" and the one between them does not, so the
        // search has three hits, numbered 0 to 2.
        for (const char* text : {"apple one", "pear", "apple two", "apple three"})
            v.messages.push_back({vantorel_core::ChatRole::Assistant, text});
        // The messages were added directly, so the list that displays them has to be told their
        // new number.
        v.timeline_list_state.reset(v.messages.size());
    };
    run_cases({
        {"the palette query is typed and erased", [](RootView& v) { v.palette_open = true; },
         {"t", "e", "r", "backspace"},
         [](KeyHost& h) {
             EXPECT_EQ(h.view().palette_query, "te");
             EXPECT_EQ(h.view().input, "");
         }},
        {"palette rows move with the arrows", [](RootView& v) { v.palette_open = true; }, {"down", "down"},
         [](KeyHost& h) { EXPECT_EQ(h.view().palette_selection, 2u); }},
        {"escape closes the palette", [](RootView& v) { v.palette_open = true; }, {"escape"},
         [](KeyHost& h) { EXPECT_FALSE(h.view().palette_open); }},
        {"the palette keeps the window keys that come before it", [](RootView& v) { v.palette_open = true; },
         {"ctrl-b", "tab"}, [](KeyHost& h) { EXPECT_FALSE(h.view().left_panel_open); }},
        {"the search query is typed and steps through the hits",
         [with_messages](RootView& v) {
             with_messages(v);
             v.search_open = true;
         },
         {"type:apple", "down", "down", "shift-enter"},
         [](KeyHost& h) {
             EXPECT_EQ(h.view().search_query, "apple");
             // From hit 0, two Downs lead to hit 2, and Shift+Enter goes one back to hit 1.
             EXPECT_EQ(h.view().search_selection, 1u);
             EXPECT_EQ(h.view().input, "");
         }},
        {"search backspace and escape",
         [](RootView& v) {
             v.search_open = true;
             v.search_query = "ab";
         },
         {"backspace"},
         [](KeyHost& h) {
             EXPECT_EQ(h.view().search_query, "a");
             // Pressed inside the check, since the shortened query has to be seen before Escape
             // closes the bar.
             h.press("escape");
             EXPECT_FALSE(h.view().search_open);
         }},
        {"the file picker query", [](RootView& v) { v.file_picker_open = true; }, {"m", "a", "backspace"},
         [](KeyHost& h) {
             EXPECT_EQ(h.view().file_picker_query, "m");
             h.press("escape");
             EXPECT_FALSE(h.view().file_picker_open);
         }},
    });
}

TEST(KeyDispatch, DialogsCopiesAndTheComposer) {
    // The editing row traces as: "one two three", a word deleted gives "one two ", Home and Delete
    // give "ne two ", End and Backspace give "ne two", and Ctrl+Left with ">" gives ">ne two".
    // Ctrl+Backspace deletes back to the start of the whole text here, across the line break,
    // while in the editor it stops at the line's start.
    run_cases({
        {"escape closes the pairing dialog first",
         [](RootView& v) {
             v.pair_dialog_open = true;
             v.help_open = true;
         },
         {"escape"},
         [](KeyHost& h) {
             EXPECT_FALSE(h.view().pair_dialog_open);
             EXPECT_TRUE(h.view().help_open);
         }},
        {"then help",
         [](RootView& v) {
             v.help_open = true;
             v.onboarding_open = true;
         },
         {"escape"},
         [](KeyHost& h) {
             EXPECT_FALSE(h.view().help_open);
             EXPECT_TRUE(h.view().onboarding_open);
         }},
        {"then the onboarding of a signed-in user",
         [](RootView& v) {
             v.onboarding_open = true;
             v.settings_open = true;
         },
         {"escape"},
         [](KeyHost& h) {
             EXPECT_FALSE(h.view().onboarding_open);
             // Leaving the onboarding also marks it as shown. The settings beneath stay open, as
             // one Escape closes one layer.
             EXPECT_TRUE(h.view().onboarding_shown);
             EXPECT_TRUE(h.view().settings_open);
         }},
        {"the onboarding stays without a sign-in",
         [](RootView& v) {
             v.onboarding_open = true;
             // Without a sign-in the onboarding cannot be dismissed. Escape is not lost, though:
             // it passes on and closes the settings, the next layer down.
             v.signed_in = false;
             v.settings_open = true;
         },
         {"escape"},
         [](KeyHost& h) {
             EXPECT_TRUE(h.view().onboarding_open);
             EXPECT_FALSE(h.view().settings_open);
         }},
        {"ctrl-c copies the timeline selection",
         [](RootView& v) {
             v.messages = {{vantorel_core::ChatRole::Assistant, "hello there"}};
             v.timeline_selection = vantorel::conversation::TimelineSelection{0, {0, 0, 0}, {0, 0, 5}};
             v.set_input("typed");
             // The composer has a selection of its own at the same time, "typed" from 0 to the
             // end. The clipboard holding "hello" shows that the timeline's selection goes first.
             v.input_selection_start = 0;
         },
         {"ctrl-c"}, [](KeyHost& h) { EXPECT_EQ(h.backend->fake_services().clipboard, "hello"); }},
        {"ctrl-c in the composer without a timeline selection copies the composer's",
         [](RootView& v) {
             v.set_input("typed");
             // The selection runs from this position to the cursor, which set_input leaves at the
             // end: 2 to 5 of "typed" is "ped".
             v.input_selection_start = 2;
         },
         {"ctrl-c"}, [](KeyHost& h) { EXPECT_EQ(h.backend->fake_services().clipboard, "ped"); }},
        {"ctrl-a selects the whole composer text", [](RootView& v) { v.set_input("one two"); },
         {"ctrl-a", "x"}, [](KeyHost& h) { EXPECT_EQ(h.view().input, "x"); }},
        {"shift-enter breaks the line", [](RootView& v) { v.set_input("ab"); }, {"shift-enter", "c"},
         [](KeyHost& h) { EXPECT_EQ(h.view().input, "ab\nc"); }},
        {"composer editing keys",
         [](RootView& v) { v.set_input("one two three"); },
         {"alt-backspace", "home", "delete", "end", "backspace", "ctrl-left", ">"},
         [](KeyHost& h) { EXPECT_EQ(h.view().input, ">ne two"); }},
        {"ctrl-backspace deletes to the start", [](RootView& v) { v.set_input("a\nbc"); },
         {"left", "ctrl-backspace"}, [](KeyHost& h) { EXPECT_EQ(h.view().input, "c"); }},
        {"ctrl-z undoes typing", [](RootView& v) { v.set_input("ab"); }, {"type:c", "ctrl-z"},
         [](KeyHost& h) { EXPECT_EQ(h.view().input, "ab"); }},
        {"backspace with the composer unfocused and no terminal",
         [](RootView& v) {
             v.set_input("abc");
             // Backspace is the one exception among the keys tried on an unfocused composer: it
             // still deletes, while Left and Delete in the next row do nothing.
             v.input_focused = false;
         },
         {"backspace"}, [](KeyHost& h) { EXPECT_EQ(h.view().input, "ab"); }},
        {"other keys of an unfocused composer do nothing",
         [](RootView& v) {
             v.set_input("abc");
             v.input_focused = false;
         },
         {"left", "delete"}, [](KeyHost& h) { EXPECT_EQ(h.view().input, "abc"); }},
        {"the built-in slash popover moves with the arrows", [](RootView& v) { v.set_input("/"); }, {"down"},
         [](KeyHost& h) {
             // The arrow belongs to the popover while it is open: the row moves from 0 to 1 and
             // the "/" that keeps the popover open stays untouched.
             EXPECT_EQ(h.view().slash_selection, 1u);
             EXPECT_EQ(h.view().input, "/");
         }},
    });
}

TEST(KeyDispatch, FileMentionTakesTheBestMatchOnTabOrEnter) {
    KeyHost host;
    host.set(settle);
    const fs::path project = host.view().project_root;
    testing_support::write_file(project / "src" / "main.rs", "fn main() {}");
    testing_support::write_file(project / "README.md", "readme");
    host.set([](RootView& v) {
        // Mentions are completed from the scanned tree, so the scan has to come after the files
        // were written.
        v.file_tree = file_tree::scan_project(v.project_root, vantorel::shell::kProjectScanLimit);
        v.set_input("look at @mai");
    });
    host.press("up");  // not a completing key: the composer's own
    EXPECT_EQ(host.view().input, "look at @mai");
    host.press("tab");
    EXPECT_EQ(host.view().input, "look at @main.rs ");
    // The text gets only the file's name and a space, whereas the full relative path is kept
    // beside it, so that files of the same name in different folders can be told apart.
    EXPECT_EQ(host.view().mentioned_files, (std::vector<std::string>{"src/main.rs"}));
    host.set([](RootView& v) { v.set_input("and @zzzz"); });
    host.press("tab");
    // Without a match Tab changes nothing: the half-typed mention stays for the user to correct.
    EXPECT_EQ(host.view().input, "and @zzzz");
}

// The root element's other listener: the window's close action. As the only window it quits after saving,
// the busy turn told to stop; the keyboard's Ctrl+W without an open file comes to the same place.
TEST(RootListeners, TheCloseActionOfTheLastWindowQuitsAfterSaving) {
    for (const bool by_key : {false, true}) {
        SCOPED_TRACE(by_key ? "ctrl-w" : "close action");
        KeyHost host;
        host.set(settle);
        // Marks the pane as having a turn under way without starting one, so the check below can
        // see that the closing window raised its cancel flag.
        host.set([](RootView& v) { v.pane_busy[0]->store(true); });
        if (by_key) {
            host.press("ctrl-w");
        } else {
            EXPECT_TRUE(host.window->window().dispatch_action("vantorel::CloseWindow"));
            host.window->run_until_idle();
        }
        EXPECT_TRUE(host.app.quitting());
        EXPECT_TRUE(host.view().pane_cancel[0]->load());
    }
}

// A file of the project open in the editor (written to disk first), with the editor focused.
void open_project_file(RootView& view, const std::string& rel_path, const std::string& text) {
    const fs::path full = fs::path(view.project_root) / rel_path;
    testing_support::write_file(full, text);
    // Here the document's full path is the real file, written just before with the same text. A
    // save or rename therefore acts on the project, and disk and buffer start out equal.
    view.open_file = vantorel_core::EditorDoc::open(rel_path, full.string(), text, vantorel_core::DocAccess::Editable);
    view.editor_focused = true;
    view.input_focused = false;
}

void write_and_scan(RootView& view, const std::vector<std::string>& files) {
    // Each file contains its own relative path, so a test can tell from the text in the editor
    // which file was opened.
    for (const std::string& file : files) testing_support::write_file(fs::path(view.project_root) / file, file);
    view.file_tree = file_tree::scan_project(view.project_root, vantorel::shell::kProjectScanLimit);
}

// A command-line pane whose agent offers three slash commands, with "/" typed in the composer.
std::function<void(RootView&)> slash_popover_at(std::size_t row) {
    return [row](RootView& v) {
        // The slots have to exist before the lines below index them with 0.
        v.ensure_pane_slots();
        v.pane_agent[0] = vantorel::shell::PaneAgent::Codex;
        v.pane_slash_commands[0] = {"init", "new", "diff"};
        v.codex_models.clear();
        v.set_input("/");
        // Set last, after the text that opens the popover, so that the key under test meets
        // exactly this row. A value past the end is allowed and tested.
        v.cli_slash_selection = row;
    };
}

// The keys that hand their work to the window's commands: each row checks what that command leaves behind.
TEST(KeyDispatch, KeysReachTheWindowCommands) {
    auto clipboard_is = [](std::string expected) {
        return [expected](KeyHost& h) { EXPECT_EQ(h.backend->fake_services().clipboard, expected); };
    };
    run_cases({
        {"ctrl-enter on a busy pane queues the text and stops the turn",
         [](RootView& v) {
             v.set_input("now");
             v.pane_busy[0]->store(true);
         },
         {"ctrl-enter"},
         [](KeyHost& h) {
             // The text waits in the pane's queue instead of being sent into the running turn, and
             // the cancel flag asks that turn to stop. The composer is emptied because the queue
             // now holds the text.
             EXPECT_EQ(h.view().queued_text[0], std::optional<std::string>("now"));
             EXPECT_TRUE(h.view().pane_cancel[0]->load());
             EXPECT_EQ(h.view().input, "");
         }},
        {"shift-tab on a built-in pane steps its permission mode", {}, {"shift-tab", "shift-tab"},
         [](KeyHost& h) {
             // Two presses lead from mode 0 to mode 2, one step each. On a pane run by a
             // command-line agent this number must stay at 0, as the next row checks.
             EXPECT_EQ(h.view().permission_mode, 2u);
             EXPECT_EQ(h.view().input, "");
         }},
        {"shift-tab on a command-line pane leaves the built-in mode",
         [](RootView& v) {
             v.ensure_pane_slots();
             v.pane_agent[0] = vantorel::shell::PaneAgent::Claude;
         },
         {"shift-tab"}, [](KeyHost& h) { EXPECT_EQ(h.view().permission_mode, 0u); }},
        {"ctrl-alt-right goes to the pane on the right",
         [](RootView& v) {
             v.split_layout = vantorel_core::SplitLayout::LeftRight;
             v.pane_roots = {v.project_root, v.project_root};
             v.ensure_pane_slots();
         },
         {"ctrl-alt-right"}, [](KeyHost& h) { EXPECT_EQ(h.view().active_pane, 1u); }},
        {"ctrl-alt-left at the edge stays and goes no further",
         [](RootView& v) {
             v.split_layout = vantorel_core::SplitLayout::LeftRight;
             v.pane_roots = {v.project_root, v.project_root};
             v.ensure_pane_slots();
             v.set_input("ab");
         },
         {"ctrl-alt-left"},
         [](KeyHost& h) {
             EXPECT_EQ(h.view().active_pane, 0u);
             // At the left edge the key is used up even though the pane does not change. Had it
             // gone on to the composer, as Ctrl+Alt+Up does with one pane, the cursor would have
             // left position 2.
             EXPECT_EQ(h.view().input_cursor(), 2u);
         }},
        {"ctrl-s writes the open file", [](RootView& v) { open_project_file(v, "notes.md", "old"); },
         {"end", "x", "ctrl-s"},
         [](KeyHost& h) {
             EXPECT_EQ(testing_support::read_file(fs::path(h.view().project_root) / "notes.md"), "oldx");
             EXPECT_FALSE(h.view().open_file->has_unsaved_edits());
         }},
        {"ctrl-v pastes into the editor",
         [](RootView& v) {
             open_in_editor(v, "ab");
             v.open_file->buffer.set_cursor(1, vantorel_core::SelectionMode::Collapse);
         },
         {},
         [](KeyHost& h) {
             // The setup receives only the view, so the clipboard is filled here through the host
             // and the key is pressed afterwards; that is why the row's own key list is empty.
             h.backend->fake_services().clipboard = "XY";
             h.press("ctrl-v");
             EXPECT_EQ(h.view().open_file->buffer.text, "aXYb");
         }},
        {"ctrl-x cuts the editor's selection",
         [](RootView& v) {
             open_in_editor(v, "hello world");
             v.open_file->buffer.set_cursor(11, vantorel_core::SelectionMode::Collapse);
         },
         {"shift-alt-left", "ctrl-x"},
         [clipboard_is](KeyHost& h) {
             // The cut text has to be on the clipboard and gone from the document: from the end of
             // "hello world", one word back selects "world" and leaves "hello " with its space.
             clipboard_is("world")(h);
             EXPECT_EQ(h.view().open_file->buffer.text, "hello ");
         }},
        {"ctrl-v pastes into the composer", [](RootView& v) { v.set_input("ab"); }, {},
         [](KeyHost& h) {
             h.backend->fake_services().clipboard = "12";
             h.press("ctrl-v");
             EXPECT_EQ(h.view().input, "ab12");
         }},
        {"ctrl-x cuts the composer's selection", [](RootView& v) { v.set_input("one two"); },
         {"shift-alt-left", "ctrl-x"},
         [clipboard_is](KeyHost& h) {
             clipboard_is("two")(h);
             EXPECT_EQ(h.view().input, "one ");
         }},
        {"enter runs the palette's selected row", [](RootView& v) { v.palette_open = true; },
         {"down", "down", "down", "enter"},
         [](KeyHost& h) {
             // Three Downs from row 0 choose row 3, whose command closes the side panel. The test
             // depends on the order of the palette's commands, so a command inserted above that
             // row breaks it.
             EXPECT_FALSE(h.view().side_panel_open);
             EXPECT_FALSE(h.view().palette_open);
         }},
        {"enter in the workspace adds the composer text to the shown tab",
         [](RootView& v) {
             v.show_workbench = false;
             v.workspace_tab = WorkspaceTab::Todo;
             v.set_input("buy milk");
         },
         {"enter"},
         [](KeyHost& h) {
             // The store is shared and guarded by this mutex, so it is held for as long as the
             // entries are read.
             std::lock_guard lock(h.view().workspace->mutex);
             // Must stop here when the list is empty, since the next line reads the first entry.
             ASSERT_EQ(h.view().workspace->store.todos.size(), 1u);
             EXPECT_EQ(h.view().workspace->store.todos[0].text, "buy milk");
             EXPECT_EQ(h.view().input, "");
         }},
    });
}

TEST(KeyDispatch, FilePickerKeysStepAndOpen) {
    KeyHost host;
    host.set(settle);
    host.set([](RootView& v) { write_and_scan(v, {"alpha.md", "alps.md", "beta.txt"}); });
    // The letters "al" fit alpha.md and alps.md but not beta.txt, which leaves two rows.
    for (const char* key : {"ctrl-p", "a", "l"}) host.press(key);
    std::vector<std::string> matches;
    // The order of the matches is asked from the view and not assumed, so the test does not depend
    // on how they are ranked.
    host.set([&](RootView& v) { matches = v.file_picker_matches().value(); });
    ASSERT_EQ(matches.size(), 2u);
    // Up from row 0 wraps round to the last row, 1, and Down from there back to 0. One more Down
    // chooses row 1, which Enter opens.
    host.press("up");
    EXPECT_EQ(host.view().file_picker_selection, 1u);
    host.press("down");
    EXPECT_EQ(host.view().file_picker_selection, 0u);
    host.press("down");
    host.press("enter");
    EXPECT_FALSE(host.view().file_picker_open);
    ASSERT_TRUE(host.view().open_file);
    EXPECT_EQ(host.view().open_file->rel_path, matches[1]);
    EXPECT_EQ(host.view().open_file->buffer.text, matches[1]);
    EXPECT_TRUE(host.view().editor_focused);
    EXPECT_EQ(host.view().input, "");
}

TEST(KeyDispatch, SlashCandidatePopoverOfACommandLinePane) {
    // The three candidates are init, new and diff, in rows 0 to 2. A stored row of 7 is treated as
    // row 2, so Down wraps to 0. For "/zz" there are no candidates, so Left moves the composer's
    // cursor between the two letters and typing gives "/zxz".
    run_cases({
        {"up from the first of three goes to the last", slash_popover_at(0), {"up"},
         [](KeyHost& h) {
             EXPECT_EQ(h.view().cli_slash_selection, 2u);
             EXPECT_EQ(h.view().input, "/");
         }},
        {"a stored row past the end counts as the last", slash_popover_at(7), {"down"},
         [](KeyHost& h) { EXPECT_EQ(h.view().cli_slash_selection, 0u); }},
        {"down then tab takes that candidate", slash_popover_at(0), {"down", "tab"},
         [](KeyHost& h) {
             EXPECT_EQ(h.view().input, "/new ");
             // The row goes back to 0 once a candidate was taken, so the next popover starts at
             // its first entry.
             EXPECT_EQ(h.view().cli_slash_selection, 0u);
         }},
        {"enter takes the candidate instead of sending", slash_popover_at(2), {"enter"},
         [](KeyHost& h) {
             EXPECT_EQ(h.view().input, "/diff ");
             // With the popover open, Enter only completes the command; no message may have been
             // sent.
             EXPECT_TRUE(h.view().messages.empty());
         }},
        {"a query without candidates leaves the arrows to the composer",
         [](RootView& v) {
             slash_popover_at(0)(v);
             v.set_input("/zz");
         },
         {"left", "x"}, [](KeyHost& h) { EXPECT_EQ(h.view().input, "/zxz"); }},
    });
}

TEST(KeyDispatch, RenameCommitOpensTheFileItMadeOrRenamed) {
    // One commit and the document expected in the editor after it. `before` may be left empty when
    // no file is open beforehand.
    struct Case {
        std::string name;
        std::function<void(RootView&)> before;
        RenameField field;
        std::string open_path;  // the open file's path afterwards
        std::string open_text;
    };
    const std::vector<Case> cases = {
        {"a new file opens empty in the editor", {}, new_file_in("docs", "new.md"), "docs/new.md", ""},
        {"the open file follows its rename", [](RootView& v) { open_project_file(v, "docs/a.md", "text"); },
         rename_of("docs/a.md", "b.md"), "docs/b.md", "text"},
        {"unsaved edits stay when the open file is renamed",
         [](RootView& v) {
             open_project_file(v, "docs/a.md", "text");
             v.open_file->buffer.insert("typed ");
         },
         rename_of("docs/a.md", "b.md"), "docs/b.md", "texttyped "},
        {"unsaved edits stay also after a save found the file changed on disk",
         [](RootView& v) {
             open_project_file(v, "docs/a.md", "text");
             v.open_file->buffer.insert("typed ");
             // Stands for the state after a save that only warned. The rename must not take the
             // flag as a reason to load the file again, which would lose the typed text.
             v.open_file->external_change = true;
         },
         rename_of("docs/a.md", "b.md"), "docs/b.md", "texttyped "},
        {"another file stays open", [](RootView& v) { open_project_file(v, "docs/keep.md", "kept"); },
         rename_of("docs/a.md", "b.md"), "docs/keep.md", "kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyHost host;
        host.set(settle);
        host.set([&](RootView& v) {
            // Runs before the row's own setup, since that may write "docs/a.md" again with other
            // text. In the reverse order the file on disk would no longer match the open document.
            write_and_scan(v, {"docs/a.md"});
            // Calling an empty std::function throws, so a row without a setup has to be skipped
            // here.
            if (c.before) c.before(v);
            v.rename = c.field;
        });
        host.press("enter");
        ASSERT_TRUE(host.view().open_file);
        EXPECT_EQ(host.view().open_file->rel_path, c.open_path);
        EXPECT_EQ(host.view().open_file->buffer.text, c.open_text);
        const fs::path full = fs::path(host.view().project_root) / c.open_path;
        // Normalising compares the two paths by their parts without looking at the disk, so a
        // difference in spelling such as a doubled separator does not matter.
        EXPECT_EQ(fs::path(host.view().open_file->full_path).lexically_normal(), full.lexically_normal());
        EXPECT_TRUE(fs::exists(full));
    }
}

// The terminal cases run a shell script that puts its terminal in raw mode and prints every byte it reads
// visibly (cat -v), so the test can read back what the window sent.
class TerminalPassThrough : public ::testing::Test {
  protected:
    // What the script prints before it starts echoing; its last line is "ready".
    virtual std::string greeting() const { return "printf 'ready\\r\\n'\n"; }

    // The order counts: the script exists and is executable before SHELL points to it, and SHELL
    // is set before the terminal starts. The script switches to raw mode before it prints its
    // greeting, so once "ready" is seen, keys arrive as single bytes and are shown by cat alone.
    void SetUp() override {
        const fs::path script = host.base.root() / "echo-keys.sh";
        testing_support::write_file(script, "#!/bin/sh\nstty raw -echo\n" + greeting() + "exec cat -v\n");
        fs::permissions(script, fs::perms::owner_all);
        shell_env.emplace("SHELL", script.c_str());
        host.set(settle);
        host.set([](RootView& v) {
            v.terminal_open = true;
            v.start_shell_terminal();
            // With the composer unfocused and no file open, the terminal is the one that receives
            // the keys.
            v.input_focused = false;
        });
        ASSERT_TRUE(host.view().terminal);
        // Keys pressed before this point could still be echoed by the terminal itself or held back
        // until a line end. A fatal failure in SetUp also keeps the test body from running.
        ASSERT_TRUE(screen_shows("ready"));
    }

    // Joins the rows of the history without any separator, so expected text is also found where
    // the terminal wrapped it onto the next row.
    std::string screen() {
        std::string all;
        for (const std::string& line : host.view().terminal->scrollback_lines()) all += line;
        return all;
    }

    // Waits (bounded, generously) for the shell's output to hold `text`.
    bool screen_shows(const std::string& text) {
        // The shell is a separate process and answers in its own time, so its output is polled
        // every 20 ms. The loop returns as soon as the text appears; the full 20 seconds are spent
        // only when it never does.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < limit) {
            if (screen().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    KeyHost host;
    // Optional because its value, the script's path, is known only after SetUp has written the
    // script into the host's folder.
    std::optional<testing_support::ScopedEnv> shell_env;
};

// A cursor key with modifiers sends its modified form (Ctrl+Alt: 7).
TEST_F(TerminalPassThrough, KeysGoToTheTerminalAsBytes) {
    for (const char* key : {"l", "s", "shift-a", "ctrl-alt-up", "backspace", "ctrl-d", "escape", "enter"})
        host.press(key);
    // As cat -v shows it: Backspace sends DEL, "^?", Ctrl+D sends "^D", Escape "^[" and Enter a
    // carriage return, "^M". In "^[[1;7A" the 7 is 1 plus 2 for Alt plus 4 for Ctrl.
    EXPECT_TRUE(screen_shows("lsA^[[1;7A^?^D^[^M")) << screen();
    EXPECT_EQ(host.view().input, "");
}

// A program that asked for application cursor keys (as curses does in keypad mode) gets their SS3 forms.
class TerminalPassThroughApplicationKeys : public TerminalPassThrough {
  protected:
    // The sequence ESC [ ? 1 h turns application cursor keys on. It is printed ahead of "ready",
    // so the mode is in force by the time the first key is pressed.
    std::string greeting() const override { return "printf '\\033[?1hready\\r\\n'\n"; }
};

TEST_F(TerminalPassThroughApplicationKeys, CursorKeysSendTheApplicationForms) {
    // Plain cursor keys now send ESC O and a letter. Ctrl+Up keeps the longer form, "^[[1;5A", as
    // the short one has no room for modifiers; 5 is 1 plus 4 for Ctrl.
    for (const char* key : {"up", "down", "home", "end", "ctrl-up", "enter"}) host.press(key);
    EXPECT_TRUE(screen_shows("^[OA^[OB^[OH^[OF^[[1;5A^M")) << screen();
}

TEST_F(TerminalPassThrough, CtrlCWithoutASelectionReachesTheTerminal) {
    host.press("ctrl-c");
    host.press("x");
    // In raw mode Ctrl+C is an ordinary byte and does not end the script, so it can be read back.
    // The "x" after it shows that the terminal is still taking keys.
    EXPECT_TRUE(screen_shows("^Cx"));
    EXPECT_FALSE(host.backend->fake_services().clipboard);
}

TEST_F(TerminalPassThrough, CtrlCInterruptsTheShellDespiteAnOldTimelineSelection) {
    // A chat selection dragged earlier does not take Ctrl+C from the terminal: a running program there
    // must stay interruptible.
    host.set([](RootView& v) {
        v.messages = {{vantorel_core::ChatRole::Assistant, "hello there"}};
        // Characters 6 to 11 of "hello there" are "there". They would be on the clipboard if the
        // timeline had taken the key.
        v.timeline_selection = vantorel::conversation::TimelineSelection{0, {0, 0, 6}, {0, 0, 11}};
    });
    host.press("ctrl-c");
    host.press("x");
    EXPECT_TRUE(screen_shows("^Cx")) << screen();
    EXPECT_FALSE(host.backend->fake_services().clipboard);
}

TEST_F(TerminalPassThrough, TheComposerOrTheEditorTakesTheKeysBack) {
    // Focus alone decides here: the terminal stays open and running all the while, and the keys go
    // to the composer, then to the editor, then back.
    host.set([](RootView& v) { v.input_focused = true; });
    host.press("q");
    EXPECT_EQ(host.view().input, "q");
    host.set([](RootView& v) {
        v.input_focused = false;
        open_in_editor(v, "");
    });
    host.press("w");
    EXPECT_EQ(host.view().open_file->buffer.text, "w");
    // Only the document is removed and editor_focused stays set. A focus flag without an open file
    // must not hold the keys back from the terminal.
    host.set([](RootView& v) { v.open_file.reset(); });
    host.press("z");
    EXPECT_TRUE(screen_shows("z"));
    EXPECT_EQ(host.view().input, "q");
}

TEST_F(TerminalPassThrough, CtrlVPastesWithTheTerminalsLineEnds) {
    host.backend->fake_services().clipboard = "ab\r\ncd\n";
    host.press("ctrl-v");
    // Both kinds of line end, "\r\n" and "\n", become one carriage return, the byte that Enter
    // sends. A pasted "\r\n" passed on unchanged would arrive as two line ends.
    EXPECT_TRUE(screen_shows("ab^Mcd^M")) << screen();
    EXPECT_EQ(host.view().input, "");
}

TEST_F(TerminalPassThrough, CtrlCCopiesTheSelectedTerminalRows) {
    host.set([](RootView& v) {
        v.messages = {{vantorel_core::ChatRole::Assistant, "hello there"}};
        v.timeline_selection = vantorel::conversation::TimelineSelection{0, {0, 0, 0}, {0, 0, 5}};
        // Selects row 0, which holds the greeting "ready". A timeline selection is present too,
        // and the clipboard shows that the terminal's own selection goes first.
        v.terminal_selection = vantorel::shell::TerminalSelection{0, 0};
    });
    host.press("ctrl-c");
    host.press("x");
    EXPECT_EQ(host.backend->fake_services().clipboard, "ready");
    // Copying also clears the selection, so the next Ctrl+C interrupts the program again instead
    // of copying once more.
    EXPECT_FALSE(host.view().terminal_selection);
    EXPECT_TRUE(screen_shows("x"));
    // This press was a copy, so no interrupt byte may have been sent. The wait for "x" comes
    // first, for only then is it certain that an earlier byte would already be on the screen.
    EXPECT_EQ(screen().find("^C"), std::string::npos) << screen();
}

TEST_F(TerminalPassThrough, SearchBarBackspaceSearchesTheTerminalAgain) {
    host.press("ctrl-f");
    ASSERT_TRUE(host.view().search_open);
    // Opened while the terminal held the keys, the bar searches the terminal's history and not the
    // conversation.
    ASSERT_TRUE(host.view().search_in_terminal);
    for (const char* key : {"r", "e", "a", "d", "y", "q"}) host.press(key);
    // "readyq" occurs nowhere, so the list is empty. Removing the q must search again and find row
    // 0, not merely shorten the query.
    EXPECT_TRUE(host.view().terminal_search_hits.empty());
    host.press("backspace");
    EXPECT_EQ(host.view().search_query, "ready");
    EXPECT_EQ(host.view().terminal_search_hits, (std::vector<std::size_t>{0}));
    host.press("enter");
    // With one hit the step wraps onto itself, so the index stays 0.
    EXPECT_EQ(host.view().terminal_search_index, 0u);
    // The first and last occurrence are the same, so "ready" stands there once. Had the typed
    // letters reached the script, cat would have printed the word a second time.
    EXPECT_EQ(screen().find("ready"), screen().rfind("ready")) << "the search keys reached the terminal";
}

// A terminal whose history holds numbered rows well beyond one screen, so a query matches rows at several
// scrollback offsets.
class TerminalSearchKeys : public TerminalPassThrough {
  protected:
    std::string greeting() const override {
        // Of the 120 rows, 32 begin with "row 1": row 1 itself, 10 to 19 and 100 to 120. They are
        // spread from the oldest rows to the newest, so stepping through them has to scroll.
        return "i=1; while [ $i -le 120 ]; do printf 'row %d\\r\\n' $i; i=$((i+1)); done; printf 'ready\\r\\n'\n";
    }
};

TEST_F(TerminalSearchKeys, EnterAndTheArrowsStepThroughTheTerminalMatchesWithWrapAround) {
    // The text of the panel's top row as the view shows it now.
    auto top_row = [this] {
        const terminal::TerminalSnapshot shot = host.view().terminal->screen_snapshot();
        std::string row;
        for (std::size_t i = 0; i < shot.cols && i < shot.cells.size(); ++i) row += shot.cells[i].text;
        return std::string(vantorel_core::trim_end(row));
    };
    host.press("ctrl-f");
    ASSERT_TRUE(host.view().search_in_terminal);
    for (const char* key : {"r", "o", "w", "space", "1"}) host.press(key);
    EXPECT_EQ(host.view().search_query, "row 1");
    // Copied, so that the wrap-around below is measured against the number of hits found at this
    // point.
    const std::vector<std::size_t> hits = host.view().terminal_search_hits;
    ASSERT_GE(hits.size(), 4u) << screen();
    EXPECT_EQ(host.view().terminal_search_index, 0u);
    host.press("enter");
    EXPECT_EQ(host.view().terminal_search_index, 1u);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the row begins with "row 1". It shows that the step scrolled the panel to the hit and did
    // not just change the index.
    EXPECT_EQ(top_row().rfind("row 1", 0), 0u) << top_row();
    host.press("down");
    EXPECT_EQ(host.view().terminal_search_index, 2u);
    host.press("shift-enter");
    EXPECT_EQ(host.view().terminal_search_index, 1u);
    host.press("up");
    host.press("up");
    // From index 1 the first Up gives 0 and the second wraps to the last hit. That one is the
    // oldest row, "row 1", so the hits are numbered from the newest row backwards.
    EXPECT_EQ(host.view().terminal_search_index, hits.size() - 1);
    EXPECT_EQ(top_row(), "row 1");
    const std::string all = screen();
    // Nothing may follow the last "ready": typed keys that had slipped through to the script would
    // have been printed after it.
    EXPECT_EQ(all.substr(all.rfind("ready")), "ready") << "the search keys reached the terminal";
}

}  // namespace
