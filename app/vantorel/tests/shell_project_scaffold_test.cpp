// Preparing a project folder for a planner view: the files written, the lines appended, and what is left
// alone.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "handlers/project_scaffold.hpp"
#include "testing/temp_dir.hpp"

namespace vantorel::shell {
namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::write_file;
using vantorel_core::WorkspaceTab;

// Every file below the folder with its bytes.
std::map<std::string, std::string> tree_of(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(entry.path(), root).generic_string();
        files[rel] = entry.is_regular_file() ? read_file(entry.path()) : std::string("<folder>");
    }
    return files;
}

const std::string kRule = std::string(kWorkspaceRuleLine) + "\n";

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
        ASSERT_TRUE(scaffold_project_folder(dir.path(), c.view).ok());
        const auto files = tree_of(dir.path());
        std::vector<std::string> names;
        for (const auto& [name, content] : files) names.push_back(name);
        EXPECT_EQ(names, c.files) << vantorel_core::workspace_tab_name(c.view);
        const std::string rulebook = ".vantorel/" + std::string(vantorel_core::workspace_tab_name(c.view)) + ".md";
        EXPECT_EQ(files.at(rulebook), rulebook_template(c.view));
        for (const char* memory : {".vantorel/memory.md", "CLAUDE.md", "AGENTS.md"}) EXPECT_EQ(files.at(memory), kRule);
    }
}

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
        ASSERT_NE(end, std::string::npos);
        const std::string line = source.substr(start, end - start);
        EXPECT_TRUE(line.empty() || line.starts_with("# ")) << line;
        start = end + 1;
        ++lines;
    }
    EXPECT_EQ(lines, 9u);
    EXPECT_NE(source.find("# token = \"여기에-내-토큰\"\n"), std::string::npos);
    EXPECT_NE(source.find("# auth = \"token\"            # token | apikey | login\n"), std::string::npos);
}

TEST(ScaffoldProjectFolder, ASecondRunChangesNothing) {
    for (WorkspaceTab view : {WorkspaceTab::Todo, WorkspaceTab::Dashboard}) {
        testing_support::TempDir dir;
        write_file(dir.path() / "CLAUDE.md", "# rules\n");
        ASSERT_TRUE(scaffold_project_folder(dir.path(), view).ok());
        const auto first = tree_of(dir.path());
        ASSERT_TRUE(scaffold_project_folder(dir.path(), view).ok());
        EXPECT_EQ(tree_of(dir.path()), first);
    }
}

TEST(ScaffoldProjectFolder, ExistingFilesAreNeverReplaced) {
    testing_support::TempDir dir;
    fs::create_directories(dir.path() / ".vantorel");
    write_file(dir.path() / ".vantorel" / "dashboard.md", "my own rulebook\n");
    write_file(dir.path() / ".vantorel" / "dashboard.local.toml", "[[project]]\nname = \"real\"\n");
    ASSERT_TRUE(scaffold_project_folder(dir.path(), WorkspaceTab::Dashboard).ok());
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
        if (c.before) write_file(dir.path() / ".gitignore", *c.before);
        ASSERT_TRUE(scaffold_project_folder(dir.path(), WorkspaceTab::Dashboard).ok()) << c.label;
        EXPECT_EQ(read_file(dir.path() / ".gitignore"), c.after) << c.label;
    }
}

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
        ASSERT_TRUE(append_line_if_missing(file, kWorkspaceRuleLine).ok()) << c.label;
        EXPECT_EQ(read_file(file), c.after) << c.label;
    }
}

TEST(AppendLineIfMissing, AFileInAnotherEncodingIsLeftUntouched) {
    testing_support::TempDir dir;
    const fs::path file = dir.path() / "CLAUDE.md";
    const std::string latin1 = "# R\xe8gles\n";  // ISO-8859-1, not UTF-8
    write_file(file, latin1);
    const vantorel_core::Status status = append_line_if_missing(file, kWorkspaceRuleLine);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(read_file(file), latin1);

    // The scaffolding goes on with the other files and reports the last one's outcome.
    ASSERT_TRUE(scaffold_project_folder(dir.path(), WorkspaceTab::Todo).ok());
    EXPECT_EQ(read_file(file), latin1);
    EXPECT_EQ(read_file(dir.path() / "AGENTS.md"), kRule);
}

TEST(AppendLineIfMissing, AFailedWriteIsReported) {
    testing_support::TempDir dir;
    fs::create_directories(dir.path() / "AGENTS.md");  // a folder where the file should be
    const vantorel_core::Status status = scaffold_project_folder(dir.path(), WorkspaceTab::Todo);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(read_file(dir.path() / "CLAUDE.md"), kRule);
}

}  // namespace
}  // namespace vantorel::shell
