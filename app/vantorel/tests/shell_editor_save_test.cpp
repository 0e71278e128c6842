// Saving the editor's file: the warning after an outside change, rewriting a deleted file, line ends, and a
// replacement that never leaves the file cut short, keeps its mode and keeps a link a link.

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "handlers/open_file.hpp"
#include "handlers_root_host.hpp"
#include "state/root_view.hpp"
#include "testing/file_limits.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/log/log.hpp"

namespace vantorel::shell {
namespace {

namespace fs = std::filesystem;
using handlers::testing::RootHost;
using testing_support::FileSizeLimit;
using testing_support::read_file;
using testing_support::write_file;

// Drives saving through a real root view over a temporary project and checks the file's bytes, the
// document's flags and the log. Editor writes a file, opens it in the view, replaces the buffer's
// text and saves; a test changes the disk in between to play another program. The logger installs
// itself globally for its lifetime and keeps only the lines about files, so a test can compare the
// whole list. Taking the lines empties it, so each check sees what was logged since the last one.
class LogLines : public vantorel_core::log::Logger {
  public:
    LogLines() { vantorel_core::log::install(this); }
    ~LogLines() override { vantorel_core::log::install(nullptr); }
    bool enabled(vantorel_core::log::Level, std::string_view) const override { return true; }
    void write(vantorel_core::log::Level level, std::string_view target, std::string_view message) override {
        std::lock_guard lock(mutex_);
        // Only lines with this target and prefix are kept; the exact comparisons below would break
        // on unrelated lines logged by the same view.
        if (target == "vantorel" && (message.starts_with("파일 ")))
            lines_.push_back({level, std::string(message)});
    }
    struct Line {
        vantorel_core::log::Level level;
        std::string text;
        bool operator==(const Line&) const = default;
    };
    std::vector<Line> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(lines_, {});
    }

  private:
    std::mutex mutex_;
    std::vector<Line> lines_;
};

using Level = vantorel_core::log::Level;

// Member order matters: log is built before host and destroyed after it, so the logger is
// installed for the host's whole life. The file has to be on disk before open_file runs, because
// the document remembers what was opened and a later save is judged against that.
struct Editor {
    explicit Editor(const std::string& name, const std::string& content) : name(name) {
        path = host.base.project() / name;
        write_file(path, content);
        host.with_view([&](RootView& view, auto& cx) {
            view.project_root = host.base.project().string();
            handlers::open_file(view, name, cx);
        });
    }
    // Assigns the buffer's text directly, with no key or edit step, so it also changes a document
    // that is read-only.
    void set_text(const std::string& text) {
        host.with_view([&](RootView& view, auto&) { view.open_file->buffer.text = text; });
    }
    void save() {
        host.with_view([&](RootView& view, auto& cx) { view.save_editor_file(cx); });
    }
    // Needs an open document: the dereference has no check, so it must not be called once
    // open_file has been reset.
    const vantorel_core::EditorDoc& doc() const { return *host.view().open_file; }

    LogLines log;
    RootHost host;
    std::string name;
    fs::path path;
};

TEST(SaveEditorFile, AfterAnOutsideChangeTheFirstSaveWarnsAndTheSecondOverwrites) {
    Editor e("notes.txt", "one\n");
    e.set_text("one\nmine\n");
    // Written after the open, so the disk now holds neither the opened text nor the edit.
    write_file(e.path, "theirs\n");

    // The first save leaves the disk alone and only raises external_change; that flag is what lets
    // the next save go through.
    e.save();
    EXPECT_EQ(read_file(e.path), "theirs\n");
    EXPECT_TRUE(e.doc().external_change);
    const std::string path = e.path.string();
    EXPECT_EQ(e.log.take(), (std::vector<LogLines::Line>{
                                {Level::Warn, "파일 외부 변경 감지: " + path + " — 다시 ⌘S 누르면 덮어씀"}}));

    e.save();
    EXPECT_EQ(read_file(e.path), "one\nmine\n");
    // The overwriting save clears the flag as well, so a later outside change would have to be
    // warned of afresh.
    EXPECT_FALSE(e.doc().external_change);
    EXPECT_FALSE(e.doc().has_unsaved_edits());
    EXPECT_EQ(e.log.take(), (std::vector<LogLines::Line>{{Level::Info, "파일 저장: " + path}}));
}

// A changed file is an outside change whether or not its bytes still read as UTF-8 text, and when only its
// line ends changed.
TEST(SaveEditorFile, EveryOutsideChangeOfTheBytesWarnsFirst) {
    struct Case {
        const char* name;
        std::string theirs;
    };
    // The opened text is "a\nb\n". The NUL case passes its length, 5, because a string built from
    // the bare literal would stop at the NUL. The two line-end cases would look unchanged to a
    // comparison made after turning CRLF into LF.
    const Case cases[] = {
        {"utf-8 text", "a\nc\n"},
        {"latin-1 bytes", "a\n\xe9t\xe9\n"},
        {"a NUL byte", std::string("a\nb\0\n", 5)},
        {"line ends only", "a\r\nb\r\n"},
        {"one line end only", "a\nb\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editor e("notes.txt", "a\nb\n");
        e.set_text("a\nb\nmine\n");
        write_file(e.path, c.theirs);
        e.save();
        EXPECT_TRUE(e.doc().external_change);
        EXPECT_EQ(read_file(e.path), c.theirs);
        e.save();
        // In the "line ends only" case the disk held CRLF just before this save, yet LF is
        // written: the line ends come from the file as it was opened, not from the other program's
        // version.
        EXPECT_EQ(read_file(e.path), "a\nb\nmine\n");
        EXPECT_FALSE(e.doc().external_change);
    }
}

TEST(SaveEditorFile, ADeletedFileIsWrittenAgain) {
    Editor e("gone.txt", "old\n");
    e.set_text("new\n");
    fs::remove(e.path);
    // One save is enough: a missing file has no outside text to lose, so it doesn't count as an
    // outside change and brings no warning round.
    e.save();
    EXPECT_EQ(read_file(e.path), "new\n");
    EXPECT_FALSE(e.doc().external_change);
}

TEST(SaveEditorFile, CrLfFilesKeepCrLf) {
    Editor e("dos.txt", "a\r\nb\r\n");
    // The buffer holds bare LF whatever the file uses; saving puts CRLF back, also on the line
    // added here, so three LFs become three CRLFs.
    EXPECT_EQ(e.doc().buffer.text, "a\nb\n");
    e.set_text("a\nb\nc\n");
    e.save();
    EXPECT_EQ(read_file(e.path), "a\r\nb\r\nc\r\n");
}

TEST(SaveEditorFile, KeepsTheFileMode) {
    Editor e("script.sh", "echo 1\n");
    // Set after the open, so a mode remembered from opening would be wrong. 0750 also carries
    // execute bits, which a newly created replacement file would not normally have. The mode
    // change alone must not count as an outside change, since a single save has to write.
    fs::permissions(e.path, fs::perms(0750));
    e.set_text("echo 2\n");
    e.save();
    EXPECT_EQ(read_file(e.path), "echo 2\n");
    EXPECT_EQ(fs::status(e.path).permissions() & fs::perms::mask, fs::perms(0750));
}

TEST(SaveEditorFile, ALinkStaysALinkAndItsTargetIsWritten) {
    Editor e("target.txt", "shared\n");
    fs::create_directories(e.host.base.project() / "sub");
    // The link's text is relative to its own folder, so from sub it leads to target.txt in the
    // project root.
    fs::create_symlink("../target.txt", e.host.base.project() / "sub" / "link.txt");
    // Replaces the document the constructor opened; e.path still names the target, which is how
    // the last check reads it directly.
    e.host.with_view([&](RootView& view, auto& cx) { handlers::open_file(view, "sub/link.txt", cx); });
    e.set_text("through the link\n");
    e.save();
    const fs::path link = e.host.base.project() / "sub" / "link.txt";
    EXPECT_TRUE(fs::is_symlink(link));
    // A replacement renamed over the link would leave a regular file here and the target with its
    // old text.
    EXPECT_EQ(fs::read_symlink(link), fs::path("../target.txt"));
    EXPECT_EQ(read_file(e.path), "through the link\n");
}

TEST(SaveEditorFile, AFailedWriteLeavesTheFileWholeAndTheEditorAsItWas) {
    const std::string original(3000, 'o');
    Editor e("big.txt", original);
    const std::string longer(20000, 'n');
    e.set_text(longer);
    // Drops whatever opening the file logged, so that the count of one below is about the save
    // alone.
    e.log.take();
    {
        // The limit lies between the two sizes, 3000 < 8192 < 20000, so the write starts and then
        // fails partway. Writing straight into the file would leave it cut short. The block ends
        // the limit before the checks run.
        FileSizeLimit limit(8192);
        e.save();
    }
    EXPECT_EQ(read_file(e.path), original);
    EXPECT_EQ(e.doc().buffer.text, longer);
    EXPECT_TRUE(e.doc().has_unsaved_edits());
    EXPECT_EQ(e.host.view().toast, "Couldn't save big.txt: File too large (os error 27)");
    std::vector<LogLines::Line> lines = e.log.take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, Level::Warn);
    EXPECT_TRUE(lines[0].text.starts_with("파일 저장 실패 " + e.path.string() + ": ")) << lines[0].text;
    // No temporary file is left beside it.
    std::size_t entries = 0;
    // Adds one for each regular file; a leftover temporary file would make it two.
    for (const auto& entry : fs::directory_iterator(e.host.base.project())) entries += entry.is_regular_file();
    EXPECT_EQ(entries, 1u);
}

TEST(SaveEditorFile, NothingHappensWithoutAnEditableFile) {
    Editor e("huge.txt", std::string(400001, 'x'));
    // The rest of the test rests on this: the file is large enough to open read-only, and set_text
    // changes the buffer all the same, so it is the save that has to decline.
    ASSERT_TRUE(e.doc().read_only);
    e.set_text("replaced");
    e.save();
    EXPECT_EQ(read_file(e.path).size(), 400001u);
    EXPECT_TRUE(e.log.take().empty());

    // With no document at all the save must return without touching one, and without logging.
    e.host.with_view([&](RootView& view, auto& cx) {
        view.open_file.reset();
        view.save_editor_file(cx);
    });
    EXPECT_TRUE(e.log.take().empty());
}

}  // namespace
}  // namespace vantorel::shell
