/*
 * Sets up a project folder so that coding agents find the rules of a planner tab.
 * scaffold_project_folder resolves the project to its canonical path, creates the .vantorel folder
 * and its files beneath that root, and collects failed steps in a ScaffoldReport instead of
 * stopping at the first. Files of its own are written when absent, while shared ones such as
 * .gitignore and CLAUDE.md gain one line if they lack it. scaffold_refusal_text turns a recorded
 * refusal into a message for the user.
 */
#include "handlers/project_scaffold.hpp"

#include <cerrno>
#include <string>
#include <system_error>

#include "base/utf8.hpp"
#include "platform/files/beneath.hpp"
#include "platform/files/links.hpp"

namespace vantorel::shell {
namespace {

namespace fs = std::filesystem;
using vantorel_core::WorkspaceTab;

// The rulebooks are written through create_if_missing, so a change to their text reaches projects
// that do not have the file yet and leaves existing copies alone.
constexpr std::string_view kTodoRulebook =
    "# 투두 (이 워크스페이스)\n"
    "이 프로젝트는 워크스페이스 투두(체크리스트)를 쓴다. '할 일 @YYYY-MM-DD' 로 마감일 지정. 전역 공유.\n"
    "에이전트는 워크스페이스 투두 입력으로 항목을 추가·완료 처리한다.\n";

// Agents take the tool names, their arguments and the column range 0 to 2 from this text, so a
// change to any of them has to be made here as well.
constexpr std::string_view kKanbanRulebook =
    "# 칸반 (이 워크스페이스)\n"
    "이 프로젝트는 워크스페이스 칸반 보드를 쓴다(컬럼: 할 일·진행 중·완료). 보드는 앱 전역 공유.\n"
    "에이전트는 MCP 툴로 카드를 관리한다: `kanban_add`(column 0~2, title) · "
    "`kanban_move`(column, index, delta=-1/+1) · `kanban_list`.\n";

constexpr std::string_view kCalendarRulebook =
    "# 캘린더 (이 워크스페이스)\n"
    "이 프로젝트는 워크스페이스 캘린더를 쓴다(날짜 YYYY-MM-DD, 선택 시각 HH:MM). 전역 공유.\n"
    "에이전트는 MCP 툴로 일정을 관리한다: `calendar_add` · `calendar_list` · `calendar_remove`.\n";

// The text itself says that it is put into the model's context, so no real token may be written
// into it. Port 5176 appears twice, for the development server and for the origin that CORS must
// allow; the two have to agree.
constexpr std::string_view kDashboardRulebook =
    "# 대시보드 시스템 (이 워크스페이스)\n"
    "\n"
    "> 이 파일은 워크스페이스 \"대시보드\" 탭의 init 이 만든 에이전트 룰북이다. 이 워크스페이스에서 대시보드를\n"
    "> 만들거나 고칠 때 에이전트는 아래 규약을 따른다. 이 파일은 모델 컨텍스트에 주입되므로 토큰 같은 시크릿을\n"
    "> 절대 넣지 말 것 — 시크릿은 `.vantorel/dashboard.local.toml` 에만 둔다.\n"
    "\n"
    "이 워크스페이스는 여러 프로젝트(예: corvane, lumetra, quillbox)의 운영 지표 — 사용자 추이, 결제 추이,\n"
    "관리자 접속 — 를 한곳에서 실시간으로 보여 주는 로컬 운영 대시보드를 쓴다. 데이터는 각 프로젝트의 자체\n"
    "admin API 에서 오고, 브라우저가 직접 호출한다(그 서버가 CORS 로 허용). 앱의 원격 서버는 데이터 경로에 없다.\n"
    "\n"
    "## 스택 (고정)\n"
    "\n"
    "- SvelteKit + Vite + Bun. HMR(핫 모듈 리로드) 우선.\n"
    "- 실행: `bun install` 후 `bun dev` (Vite 개발 서버, 기본 포트 5176). 앱의 대시보드 탭이 이 주소를 연다.\n"
    "- 차트: 가벼운 차트 라이브러리 하나(스캐폴드 때 고른다).\n"
    "\n"
    "## 폴더 구조\n"
    "\n"
    "```\n"
    "<프로젝트 루트>/\n"
    "├─ .vantorel/\n"
    "│  ├─ dashboard.md             # 이 룰북 (컨텍스트로 주입)\n"
    "│  └─ dashboard.local.toml     # 프로젝트별 admin_url·token (git 무시)\n"
    "└─ apps/dashboard/             # 또는 ./dashboard/\n"
    "   └─ src/\n"
    "      ├─ lib/projects.ts       # local TOML 로드 + fetch\n"
    "      ├─ lib/connectors/       # stripe.ts · umami.ts · adminHttp.ts (소스별 fetcher 하나씩)\n"
    "      ├─ routes/+page.svelte            # 프로젝트 그리드\n"
    "      ├─ routes/[project]/+page.svelte  # 프로젝트 하나의 차트\n"
    "      └─ lib/cards/            # RevenueCard.svelte · UsersCard.svelte · AdminCard.svelte\n"
    "```\n"
    "\n"
    "## 설정: `.vantorel/dashboard.local.toml` (시크릿 — 커밋 금지)\n"
    "\n"
    "init 이 `.gitignore` 에 `*.local.toml` 줄을 추가한다. 예:\n"
    "\n"
    "```toml\n"
    "[[project]]\n"
    "name = \"corvane\"\n"
    "admin_url = \"https://admin.corvane.example/api\"   # 프로젝트 admin API 베이스\n"
    "auth = \"token\"                                   # token | apikey | login\n"
    "token = \"여기에-내-토큰\"                          # 내 관리자 토큰\n"
    "metrics = [\"revenue\", \"users\", \"admin\"]          # 보여 줄 카드\n"
    "\n"
    "[[project]]\n"
    "name = \"lumetra\"\n"
    "admin_url = \"https://lumetra.example/admin/api\"\n"
    "auth = \"apikey\"\n"
    "token = \"여기에-내-토큰\"\n"
    "metrics = [\"users\"]\n"
    "```\n"
    "\n"
    "## 규약 (에이전트가 지킬 것)\n"
    "\n"
    "1. 시크릿은 `.local.toml` 에만. `dashboard.md`·코드·로그·커밋에는 절대 넣지 않는다.\n"
    "2. 모든 fetch 는 커넥터 `src/lib/connectors/<name>.ts` 를 거친다. 커넥터는 `fetch<Name>(cfg) -> Metric` 을\n"
    "   추가하고, 헤더 `Authorization: Bearer <token>` (또는 `X-Api-Key`) 로 admin API 를 호출한다.\n"
    "3. 카드 컴포넌트는 지표 하나에 하나, `src/lib/cards/` 아래에 둔다. 데이터는 props 로 받는다(가져오기와 뷰 분리).\n"
    "4. 새 프로젝트는 `[[project]]` 블록 하나와, 필요하면 커넥터 하나. `[project]` 라우트가 알아서 잡는다.\n"
    "5. 각 admin 서버는 CORS 로 개발 서버의 로컬 오리진(`http://localhost:5176`)을 허용한다. 실제 보안은 IP·토큰\n"
    "   검사로 한다.\n"
    "6. 모든 카드에 폴링 주기, 로딩·에러 상태, 빈 데이터 fallback 을 둔다.\n"
    "\n"
    "## 흔한 작업 (말로 시키면 에이전트가 이대로)\n"
    "\n"
    "- \"corvane 결제 추이 카드 추가\" → `connectors/stripe.ts` 에 fetcher 추가 → `cards/RevenueCard.svelte` →\n"
    "  `[project]` 라우트에 배치.\n"
    "- \"사용자 추이 차트 보여 줘\" → `connectors/umami.ts` (또는 `adminHttp.ts`) 로 일별 사용자 수 →\n"
    "  `cards/UsersCard.svelte` 에 선 차트.\n"
    "- \"새 프로젝트 quillbox 등록\" → `dashboard.local.toml` 에 `[[project]]` 블록과 metrics 추가 → 필요하면 커넥터\n"
    "  → 그리드에 자동으로 나온다.\n";

// Each line is blank or a TOML comment, so a new file defines no project until the user uncomments
// a block.
constexpr std::string_view kDashboardSourceTemplate =
    "# 대시보드 데이터 소스 — 시크릿(커밋 금지, .gitignore 처리됨).\n"
    "# 각 프로젝트의 admin API + 내 관리자 토큰. dashboard.md/코드엔 절대 넣지 말 것.\n"
    "\n"
    "# [[project]]\n"
    "# name = \"corvane\"\n"
    "# admin_url = \"https://admin.corvane.example/api\"\n"
    "# auth = \"token\"            # token | apikey | login\n"
    "# token = \"여기에-내-토큰\"\n"
    "# metrics = [\"revenue\", \"users\", \"admin\"]\n";

}  // namespace

// append_line_if_missing looks for this exact text. After a rewording, projects that hold the old
// sentence would get the new one as a second line.
const std::string_view kWorkspaceRuleLine =
    "- 워크스페이스: 작업 시 `.vantorel/` 의 워크스페이스 룰북 md(dashboard.md/kanban.md/calendar.md 등 있는 것)를 "
    "read 해서 그 규약을 따르라.";

// The switch has no default label, so a compiler can warn when a new tab is left out.
std::string_view rulebook_template(WorkspaceTab view) {
    switch (view) {
        case WorkspaceTab::Todo: return kTodoRulebook;
        case WorkspaceTab::Kanban: return kKanbanRulebook;
        case WorkspaceTab::Calendar: return kCalendarRulebook;
        case WorkspaceTab::Dashboard: return kDashboardRulebook;
    }
    return {};
}

std::string_view dashboard_source_template() { return kDashboardSourceTemplate; }

// Adds `line` to the end of a file below the project unless its text already holds it. The
// decision is made in the callback, which gets the file's text and returns what to append; an
// error returned there becomes the refusal.
platform::process::Outcome<void> append_line_if_missing(const fs::path& project, const fs::path& relative,
                                                        std::string_view line) {
    std::error_code error;
    // canonical needs an existing folder and resolves the links in the project's own path. The
    // error_code form reports a failure through the result instead of throwing.
    const fs::path root = fs::canonical(project, error);
    if (error) return platform::process::system_error(error.value());
    return platform::files::append_to_file_beneath(
        root, relative, [line](std::string_view text) -> platform::process::Outcome<std::string> {
            // A file that is not UTF-8 text is the user's, in an encoding this line would not fit.
            if (!vantorel_core::is_valid_utf8(text))
                return platform::process::SystemError{0, "stream did not contain valid UTF-8"};
            // An empty addition leaves the text as it is, which lets the scaffold run again
            // without doubling the line. The search covers the whole text, so the line also counts
            // when it is part of a longer one.
            if (text.find(line) != std::string_view::npos) return std::string();
            std::string addition;
            // Keeps the new line from joining an unfinished last one: after "abc" without a line
            // break, the addition is a break, the line and another break. An empty file gets no
            // leading break.
            if (!text.empty() && !text.ends_with('\n')) addition.push_back('\n');
            addition.append(line);
            addition.push_back('\n');
            return addition;
        });
}

ScaffoldReport scaffold_project_folder(const fs::path& project, WorkspaceTab view) {
    ScaffoldReport report;
    std::error_code error;
    const fs::path root = fs::canonical(project, error);
    if (error) {
        // Without a root no step can run, so the report holds this single refusal.
        report.refused.push_back({".vantorel", platform::process::system_error(error.value()).message});
        return report;
    }
    // Whether the step left the file as it should be; a refusal is noted with what the path goes through.
    const auto done = [&](const fs::path& relative, const platform::process::Outcome<void>& outcome) {
        if (outcome) return true;
        const platform::process::SystemError& failure = outcome.error();
        ScaffoldRefusal refusal{relative.generic_string(), failure.message};
        refusal.link = platform::files::is_link_error(failure) || platform::files::is_escape_error(failure);
        // leads_out_of is asked just for link and escape errors; another failure, such as a
        // missing permission, keeps both flags false and is told by its reason.
        refusal.links_outside = refusal.link && platform::files::leads_out_of(root, root / relative);
        report.refused.push_back(std::move(refusal));
        return false;
    };
    // A file that is there already is left as it is.
    const auto create_if_missing = [&](const fs::path& relative, std::string_view text) {
        auto created = platform::files::create_file_beneath(root, relative, text);
        // EEXIST counts as success, so running the scaffold twice reports no refusal for a file
        // the first run made.
        if (!created && created.error().code == EEXIST) created = {};
        return done(relative, created);
    };

    const fs::path folder = ".vantorel";
    // The steps inside the folder depend on this result: if it cannot be made, one refusal for
    // .vantorel stands for them all. The files at the project root do not need it and are still
    // tried.
    const bool folder_made = done(folder, platform::files::create_folder_beneath(root, folder));
    const std::string name(vantorel_core::workspace_tab_name(view));
    if (folder_made) (void)create_if_missing(folder / (name + ".md"), rulebook_template(view));
    // The dashboard is the tab with a file for tokens, so it alone touches .gitignore. The ignore
    // line is added even when that file existed or could not be created.
    if (view == WorkspaceTab::Dashboard) {
        if (folder_made) (void)create_if_missing(folder / "dashboard.local.toml", kDashboardSourceTemplate);
        (void)done(".gitignore", append_line_if_missing(root, ".gitignore", kLocalTomlIgnoreLine));
    }
    // The same line goes to three files as separate steps, so a refusal at one does not keep it
    // from the others.
    if (folder_made) (void)done(folder / "memory.md", append_line_if_missing(root, folder / "memory.md", kWorkspaceRuleLine));
    (void)done("CLAUDE.md", append_line_if_missing(root, "CLAUDE.md", kWorkspaceRuleLine));
    (void)done("AGENTS.md", append_line_if_missing(root, "AGENTS.md", kWorkspaceRuleLine));
    return report;
}

std::string scaffold_refusal_text(vantorel_core::Language language, const ScaffoldRefusal& refusal) {
    // An outside link has `link` set too, so this test has to come first or its message would
    // never show.
    if (refusal.links_outside) return vantorel_core::i18n_lookup_with(language, "scaffold.links_outside", refusal.path);
    if (refusal.link) return vantorel_core::i18n_lookup_with(language, "scaffold.is_link", refusal.path);
    return vantorel_core::i18n_lookup_with2(language, "scaffold.not_created", refusal.path, refusal.reason);
}

}  // namespace vantorel::shell
