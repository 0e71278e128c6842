// Preparing a project folder for a planner view: the files written, the lines appended, what is left
// alone, and what a hostile repository's links and pipes get refused.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "handlers/project_scaffold.hpp"
#include "platform/files/beneath.hpp"
#include "testing/temp_dir.hpp"

namespace vantorel::shell {
namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::write_file;
using vantorel_core::WorkspaceTab;

// Every file below the folder with its bytes.
std::map<std::string, std::string> tree_of(const fs::path& root) {
    // The map sorts by relative path, so two snapshots compare equal whatever order the directory
    // iterator used, and the names can be checked against a sorted list.
    std::map<std::string, std::string> files;
    // By default the iterator lists a link to a folder without descending into it.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(entry.path(), root).generic_string();
        // Folders are recorded too, with a marker for content, so a newly made empty folder also
        // counts as a difference.
        files[rel] = entry.is_regular_file() ? read_file(entry.path()) : std::string("<folder>");
    }
    return files;
}

// The rule with its line break is the whole content of a memory file the scaffolding had to
// create.
const std::string kRule = std::string(kWorkspaceRuleLine) + "\n";

// The lists are exact and in the byte order of the map's keys: "." sorts before capital letters,
// and "dashboard.local.toml" before "dashboard.md". A new file therefore has to be inserted at its
// sorted place. Of these views, the dashboard is the one that also gets a data-source file and a
// .gitignore.
TEST(ScaffoldProjectFolder, WritesTheViewFilesAndTheRuleLines) {
    struct Case {
        WorkspaceTab view;
        std::vector<std::string> files;
    };
    const std::vector<Case> cases = {
        {WorkspaceTab::Todo, {".vantorel", ".vantorel/memory.md", ".vantorel/todo.md", "AGENTS.md", "CLAUDE.md"}},
        {WorkspaceTab::Kanban, {".vantorel", ".vantorel/kanban.md", ".vantorel/memory.md", "AGENTS.md", "CLAUDE.md"}},
        {WorkspaceTab::Calendar,
         {".vantorel", ".vantorel/calendar.md", ".vantorel/memory.md", "AGENTS.md", "CLAUDE.md"}},
        {WorkspaceTab::Dashboard,
         {".gitignore", ".vantorel", ".vantorel/dashboard.local.toml", ".vantorel/dashboard.md", ".vantorel/memory.md",
          "AGENTS.md", "CLAUDE.md"}},
    };
    for (const Case& c : cases) {
        testing_support::TempDir dir;
        ASSERT_TRUE(scaffold_project_folder(dir.path(), c.view).complete());
        const auto files = tree_of(dir.path());
        std::vector<std::string> names;
        for (const auto& [name, content] : files) names.push_back(name);
        EXPECT_EQ(names, c.files) << vantorel_core::workspace_tab_name(c.view);
        const std::string rulebook = ".vantorel/" + std::string(vantorel_core::workspace_tab_name(c.view)) + ".md";
        // at() throws when the file is absent, which fails the test rather than comparing against
        // an empty string.
        EXPECT_EQ(files.at(rulebook), rulebook_template(c.view));
        for (const char* memory : {".vantorel/memory.md", "CLAUDE.md", "AGENTS.md"}) EXPECT_EQ(files.at(memory), kRule);
    }
}

// The short Kanban template is compared byte for byte. The long dashboard one is checked by its
// first line, its section headings in order and its final line break, so the text within its
// sections may change freely.
TEST(ScaffoldProjectFolder, TheTemplatesReadAsWritten) {
    EXPECT_EQ(rulebook_template(WorkspaceTab::Kanban),
              "# 칸반 (이 워크스페이스)\n"
              "이 프로젝트는 워크스페이스 칸반 보드를 쓴다(컬럼: 할 일·진행 중·완료). 보드는 앱 전역 공유.\n"
              "에이전트는 MCP 툴로 카드를 관리한다: `kanban_add`(column 0~2, title) · `kanban_move`(column, index, "
              "delta=-1/+1) · `kanban_list`.\n");
    const std::string dashboard(rulebook_template(WorkspaceTab::Dashboard));
    EXPECT_TRUE(dashboard.starts_with("# 대시보드 시스템 (이 워크스페이스)\n"));
    std::size_t at = 0;
    for (const char* heading : {"\n## 스택 (고정)\n", "\n## 폴더 구조\n",
                                "\n## 설정: `.vantorel/dashboard.local.toml` (시크릿 — 커밋 금지)\n",
                                "\n## 규약 (에이전트가 지킬 것)\n", "\n## 흔한 작업 (말로 시키면 에이전트가 이대로)\n"}) {
        // Searching from the previous heading makes the order count. The position stays at that
        // heading's start, so a heading directly after it can still match on the line break they
        // share.
        const std::size_t found = dashboard.find(heading, at);
        ASSERT_NE(found, std::string::npos) << heading;
        at = found;
    }
    EXPECT_TRUE(dashboard.ends_with("\n"));

    // The data-source file configures nothing: every line is a comment or empty, and the token is the
    // placeholder the dashboard's reader treats as unset.
    const std::string source(dashboard_source_template());
    std::size_t lines = 0;
    for (std::size_t start = 0; start < source.size();) {
        const std::size_t end = source.find('\n', start);
        // This must stop the test: without a final line break, end would be npos, end + 1 would
        // wrap to 0, and the loop would start over without end.
        ASSERT_NE(end, std::string::npos);
        const std::string line = source.substr(start, end - start);
        EXPECT_TRUE(line.empty() || line.starts_with("# ")) << line;
        start = end + 1;
        ++lines;
    }
    // The count includes empty lines. It also catches an empty template, which would pass the loop
    // without a single check.
    EXPECT_EQ(lines, 9u);
    EXPECT_NE(source.find("# token = \"여기에-내-토큰\"\n"), std::string::npos);
    EXPECT_NE(source.find("# auth = \"token\"            # token | apikey | login\n"), std::string::npos);
}

// CLAUDE.md starts with text of its own, so the first run appends the rule to it and the second
// has to recognise that line. Comparing whole snapshots also catches a doubled .gitignore line in
// the dashboard view.
TEST(ScaffoldProjectFolder, ASecondRunChangesNothing) {
    for (WorkspaceTab view : {WorkspaceTab::Todo, WorkspaceTab::Dashboard}) {
        testing_support::TempDir dir;
        write_file(dir.path() / "CLAUDE.md", "# rules\n");
        ASSERT_TRUE(scaffold_project_folder(dir.path(), view).complete());
        const auto first = tree_of(dir.path());
        ASSERT_TRUE(scaffold_project_folder(dir.path(), view).complete());
        EXPECT_EQ(tree_of(dir.path()), first);
    }
}

// Finding a file already there is no refusal: complete() stays true while both files keep their
// bytes.
TEST(ScaffoldProjectFolder, ExistingFilesAreNeverReplaced) {
    testing_support::TempDir dir;
    fs::create_directories(dir.path() / ".vantorel");
    write_file(dir.path() / ".vantorel" / "dashboard.md", "my own rulebook\n");
    write_file(dir.path() / ".vantorel" / "dashboard.local.toml", "[[project]]\nname = \"real\"\n");
    ASSERT_TRUE(scaffold_project_folder(dir.path(), WorkspaceTab::Dashboard).complete());
    EXPECT_EQ(read_file(dir.path() / ".vantorel" / "dashboard.md"), "my own rulebook\n");
    EXPECT_EQ(read_file(dir.path() / ".vantorel" / "dashboard.local.toml"), "[[project]]\nname = \"real\"\n");
}

TEST(ScaffoldProjectFolder, GitignoreLine) {
    struct Case {
        const char* label;
        std::optional<std::string> before;
        std::string after;
    };
    const std::vector<Case> cases = {
        {"missing file", std::nullopt, ".vantorel/*.local.toml\n"},
        {"inside a longer line", "build/\n/.vantorel/*.local.toml.bak\n", "build/\n/.vantorel/*.local.toml.bak\n"},
        {"no final line break", "build/", "build/\n.vantorel/*.local.toml\n"},
        {"empty file", "", ".vantorel/*.local.toml\n"},
    };
    for (const Case& c : cases) {
        testing_support::TempDir dir;
        // No value means no file at all, which is a different start from an empty one.
        if (c.before) write_file(dir.path() / ".gitignore", *c.before);
        ASSERT_TRUE(scaffold_project_folder(dir.path(), WorkspaceTab::Dashboard).complete()) << c.label;
        EXPECT_EQ(read_file(dir.path() / ".gitignore"), c.after) << c.label;
    }
}

// A break is added before the rule when the last line lacks one. A rule that ends the file without
// its break counts as present, and the file is not touched even to complete that line.
TEST(AppendLineIfMissing, AddsOnlyWhatIsMissing) {
    struct Case {
        const char* label;
        std::string before;
        std::string after;
    };
    const std::vector<Case> cases = {
        {"last line without break", "# memo", "# memo\n" + kRule},
        {"last line with break", "# memo\n", "# memo\n" + kRule},
        {"already there", "x\n" + kRule + "y\n", "x\n" + kRule + "y\n"},
        {"there without its break", "x\n" + std::string(kWorkspaceRuleLine), "x\n" + std::string(kWorkspaceRuleLine)},
    };
    for (const Case& c : cases) {
        testing_support::TempDir dir;
        const fs::path file = dir.path() / "CLAUDE.md";
        write_file(file, c.before);
        // ok() covers both outcomes, a line appended and nothing to do, so the file's content is
        // what tells them apart.
        ASSERT_TRUE(append_line_if_missing(dir.path(), "CLAUDE.md", kWorkspaceRuleLine).ok()) << c.label;
        EXPECT_EQ(read_file(file), c.after) << c.label;
    }
}

TEST(AppendLineIfMissing, AFileInAnotherEncodingIsLeftUntouched) {
    testing_support::TempDir dir;
    const fs::path file = dir.path() / "CLAUDE.md";
    // The escape ends before "g", which is no hex digit, so the string holds the single byte 0xE8.
    // In UTF-8 that byte opens a three-byte sequence, and "g" cannot continue one, so the text is
    // invalid.
    const std::string latin1 = "# R\xe8gles\n";  // ISO-8859-1, not UTF-8
    write_file(file, latin1);
    // Appending would mix UTF-8 text into a file of another encoding, so the call fails and leaves
    // the bytes as they are.
    EXPECT_FALSE(append_line_if_missing(dir.path(), "CLAUDE.md", kWorkspaceRuleLine).ok());
    EXPECT_EQ(read_file(file), latin1);

    // The scaffolding goes on with the other files and names the one it left.
    const ScaffoldReport report = scaffold_project_folder(dir.path(), WorkspaceTab::Todo);
    ASSERT_EQ(report.refused.size(), 1u);
    EXPECT_EQ(report.refused[0].path, "CLAUDE.md");
    EXPECT_EQ(read_file(file), latin1);
    EXPECT_EQ(read_file(dir.path() / "AGENTS.md"), kRule);
}

// A refusal that is not about a link carries the system's own message, here the one for EISDIR,
// after the path. The other memory file is still written, so one failure does not stop the run.
TEST(AppendLineIfMissing, AFailedWriteIsReported) {
    testing_support::TempDir dir;
    fs::create_directories(dir.path() / "AGENTS.md");  // a folder where the file should be
    const ScaffoldReport report = scaffold_project_folder(dir.path(), WorkspaceTab::Todo);
    ASSERT_EQ(report.refused.size(), 1u);
    EXPECT_EQ(report.refused[0].path, "AGENTS.md");
    EXPECT_FALSE(report.refused[0].link);
    EXPECT_EQ(scaffold_refusal_text(vantorel_core::Language::English, report.refused[0]),
              "not created: AGENTS.md: " + platform::process::system_error(EISDIR).message);
    EXPECT_EQ(read_file(dir.path() / "CLAUDE.md"), kRule);
}

// Every file and folder as a repository might plant it: nothing outside the project changes (no line appended
// to a file a link leads to, no file created where a dangling link points, none in a folder a link leads
// to), the planted entry stays as it was, the refusal names it and why, and every other file is made.
TEST(ScaffoldProjectFolder, PlantedLinksAndPipesAreRefusedAndNothingOutsideChanges) {
    struct Plant {
        const char* name;
        // Puts the entry at `entry`; `outside` is a folder beside the project.
        std::function<void(const fs::path& entry, const fs::path& outside)> plant;
        // Any link is refused, also one that stays in the project; this flag separates the two,
        // because the wording about leaving the project applies to outward links alone.
        bool links_outside;
        // Left empty for links, and the checks below use that emptiness to decide whether a link
        // or a reason is expected.
        std::string reason;  // for what is no link
    };
    const std::vector<Plant> plants = {
        {"link out",
         [](const fs::path& entry, const fs::path& outside) { fs::create_symlink(outside / "target.md", entry); }, true, ""},
        {"dangling link out",
         [](const fs::path& entry, const fs::path& outside) { fs::create_symlink(outside / "missing.md", entry); }, true,
         ""},
        {"link to a folder out",
         [](const fs::path& entry, const fs::path& outside) { fs::create_directory_symlink(outside / "folder", entry); },
         true, ""},
        {"link inside the project",
         [](const fs::path& entry, const fs::path&) {
             write_file(entry.parent_path() / "inside.md", "inside\n");
             // A relative target resolves against the link's own folder, which is why inside.md is
             // written beside the entry.
             fs::create_symlink("inside.md", entry);
         },
         false, ""},
        {"named pipe",
         [](const fs::path& entry, const fs::path&) { ASSERT_EQ(::mkfifo(entry.c_str(), 0600), 0); }, false,
         platform::files::not_a_regular_file().message},
    };
    // These are the paths the dashboard view creates, so each can be planted in turn. Seven paths
    // by five plants, less the one skipped pair, give 34 runs.
    const std::vector<std::string> files = {".vantorel",          ".vantorel/dashboard.md", ".vantorel/dashboard.local.toml",
                                            ".gitignore",         ".vantorel/memory.md",    "CLAUDE.md",
                                            "AGENTS.md"};
    for (const std::string& file : files) {
        for (const Plant& plant : plants) {
            if (file == ".vantorel" && plant.name == std::string("named pipe")) continue;  // a pipe is no folder
            SCOPED_TRACE(file + " as " + plant.name);
            testing_support::TempDir dir;
            // Project and outside are siblings in one temporary folder, so the links really leave
            // the project and still get cleaned up with it.
            const fs::path project = dir.path() / "project";
            const fs::path outside = dir.path() / "outside";
            fs::create_directories(project / ".vantorel");
            fs::create_directories(outside / "folder");
            write_file(outside / "target.md", "outside\n");
            // The folder was made so that entries below it have a parent. When it is itself the
            // entry to plant, it has to go first, or creating the link would fail on an existing
            // path.
            if (file == ".vantorel") fs::remove(project / ".vantorel");
            plant.plant(project / file, outside);
            // Both snapshots are taken after planting and before the scaffolding, so they show
            // what the scaffolding alone changed. symlink_status() looks at the entry itself;
            // following the link would report the target's type, or none for a dangling one.
            const auto outside_before = tree_of(outside);
            const auto entry_before = fs::symlink_status(project / file).type();

            const ScaffoldReport report = scaffold_project_folder(project, WorkspaceTab::Dashboard);

            EXPECT_EQ(tree_of(outside), outside_before) << "something outside the project changed";
            EXPECT_FALSE(fs::exists(outside / "missing.md"));
            EXPECT_EQ(fs::symlink_status(project / file).type(), entry_before);
            // One planted entry gives one refusal. For a refused ".vantorel" that means the files
            // below it are not reported one by one.
            ASSERT_EQ(report.refused.size(), 1u);
            const ScaffoldRefusal& refused = report.refused[0];
            EXPECT_EQ(refused.path, file);
            EXPECT_EQ(refused.links_outside, plant.links_outside);
            if (!plant.reason.empty()) {
                EXPECT_FALSE(refused.link);
                EXPECT_EQ(refused.reason, plant.reason);
            } else {
                EXPECT_TRUE(refused.link);
            }
            if (plant.links_outside) {
                EXPECT_EQ(scaffold_refusal_text(vantorel_core::Language::English, refused),
                          "not created: " + file + " links outside the project");
            }
            // The rest is made as usual; below a refused ".vantorel" nothing is tried.
            for (const std::string& other : files) {
                // With ".vantorel" planted, this leaves .gitignore, CLAUDE.md and AGENTS.md to
                // check. With another entry planted, ".vantorel" itself must be a real folder and
                // the rest regular files, not links.
                if (other == file || (file == ".vantorel" && other.starts_with(".vantorel"))) continue;
                EXPECT_EQ(fs::symlink_status(project / other).type(),
                          other == ".vantorel" ? fs::file_type::directory : fs::file_type::regular)
                    << other;
            }
        }
    }
}

}  // namespace
}  // namespace vantorel::shell
