// The window shows only texts from the text tables: no string literal of the application, the libraries or the
// platform layer holds Hangul, except in log calls and in the kept texts listed below, which go into the user's
// files, to agents or peers, or into stored records.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "agent/turn/turn_services.hpp"
#include "frame_host.hpp"
#include "vantorel_core/state/split_layout.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::testing {
namespace {

namespace fs = std::filesystem;

struct Literal {
    std::string text;       // as spelled between the quotes
    std::size_t line;       // 1-based
    std::string statement;  // the code of the statement up to the literal, literals emptied
};

// The string literals of a C++ source, comments skipped, each with the statement it stands in.
std::vector<Literal> string_literals(const std::string& source) {
    std::vector<Literal> found;
    std::string code;  // the source without comments, every literal emptied to ""
    std::size_t line = 1;
    std::size_t i = 0;
    auto statement_before = [&]() {
        const std::size_t start = code.find_last_of(";{}");
        return start == std::string::npos ? code : code.substr(start + 1);
    };
    while (i < source.size()) {
        const char c = source[i];
        if (c == '\n') {
            ++line;
            code += c;
            ++i;
        } else if (source.compare(i, 2, "//") == 0) {
            i = source.find('\n', i);
            if (i == std::string::npos)
                break;
        } else if (source.compare(i, 2, "/*") == 0) {
            const std::size_t end = source.find("*/", i + 2);
            const std::size_t stop = end == std::string::npos ? source.size() : end + 2;
            for (std::size_t k = i; k < stop; ++k)
                if (source[k] == '\n')
                    ++line;
            i = stop;
        } else if (source.compare(i, 2, "R\"") == 0) {
            const std::size_t open = source.find('(', i + 2);
            const std::string close = ")" + source.substr(i + 2, open - i - 2) + "\"";
            const std::size_t end = source.find(close, open);
            const std::string text = source.substr(open + 1, end - open - 1);
            found.push_back({text, line, statement_before()});
            for (char k : text)
                if (k == '\n')
                    ++line;
            code += "\"\"";
            i = end + close.size();
        } else if (c == '"' || (c == '\'' && (i == 0 || !std::isalnum(static_cast<unsigned char>(source[i - 1]))))) {
            // A quote after a digit or letter is a digit separator (30'000) or ends a prefix, not a character.
            std::size_t k = i + 1;
            while (k < source.size() && source[k] != c)
                k += source[k] == '\\' ? 2 : 1;
            if (c == '"')
                found.push_back({source.substr(i + 1, k - i - 1), line, statement_before()});
            code += c == '"' ? "\"\"" : "' '";
            i = k + 1;
        } else {
            code += c;
            ++i;
        }
    }
    return found;
}

bool holds_hangul(const std::string& text) {
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        if ((b0 & 0xF0) != 0xE0)
            continue;
        const char32_t cp =
            (char32_t(b0 & 0x0F) << 12) | (char32_t(text[i + 1] & 0x3F) << 6) | char32_t(text[i + 2] & 0x3F);
        if ((cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0x1100 && cp <= 0x11FF) ||
            (cp >= 0x3130 && cp <= 0x318F))
            return true;
    }
    return false;
}

bool in_log_call(const Literal& literal) {
    static const std::regex log_call(R"(log::(trace|debug|info|warn|error)\s*\()");
    return std::regex_search(literal.statement, log_call);
}

// Texts kept as they are, by file (relative to the source tree) and literal; an empty literal keeps the whole
// file. Every entry must still match something, so the list shrinks with the code.
struct Kept {
    const char* file;
    const char* literal;
};
const Kept kKept[] = {
    // The project scaffold's templates are written into the user's project files.
    {"app/vantorel/handlers/project_scaffold.cpp", ""},
    // Sent to the command-line agent as the user's message when a session is resumed.
    {"app/vantorel/handlers/cli_notice_handlers.hpp", "계속 이어서 해줘"},
    // The MCP server's answers go to the agent that called the tool.
    {"app/vantorel/mcp_serve.cpp", "워크스페이스 저장 실패: {}"},
    // Answers sent to the phone over the relay.
    {"app/vantorel/relay_node/relay_inbox.hpp", "relay 인박스 미초기화"},
    {"app/vantorel/relay_node/relay_inbox.hpp", "relay 권한 인박스 미초기화"},
    // Logged by the pairing-code request (the dialog shows its own text for it).
    {"app/vantorel/relay_node/relay_registration.cpp", "pair code 누락"},
    // The slow-frame line is composed here for the log.
    {"app/vantorel/frame/slow_frame.cpp", ""},
    // Logged and written into the crash record when no window can be made.
    {"app/vantorel/main.cpp", "UI 플랫폼 생성 실패: "},
    // The QR encoder's failures are never shown: the dialog puts an empty element in the picture's place.
    {"app/vantorel/widgets/qr_encoder.cpp", ""},
    // Each language's own name in the language list is written in that language.
    {"app/vantorel/settings/general_tab.hpp", "한국어"},
    // A new board's stored column titles, which the window maps to its own language's texts.
    {"app/vantorel/planner/kanban_board.cpp", "할 일"},
    {"app/vantorel/planner/kanban_board.cpp", "진행 중"},
    {"app/vantorel/planner/kanban_board.cpp", "완료"},
    // The dashboard's settings template (a user file) marks an unfilled token with this word.
    {"app/vantorel/dashboard/data_source.cpp", "여기에"},

    // The text tables themselves.
    {"libs/vantorel_core/src/text/i18n_texts.cpp", ""},
    {"libs/vantorel_core/src/text/i18n_texts_shown.cpp", ""},
    // The built-in labels of the palette's commands and the slash commands, which the palette and the slash
    // menu match beside the shown texts of their keys.
    {"libs/vantorel_core/include/vantorel_core/state/palette.hpp", ""},
    {"libs/vantorel_core/include/vantorel_core/state/slash_commands.hpp", ""},
    // The calendar's month title in Korean, one branch of its per-language formats.
    {"libs/vantorel_core/src/planner/calendar.cpp", "{}년 {}월"},
    // A new board's stored column titles (shown through their keys).
    {"libs/vantorel_core/src/planner/kanban.cpp", "할 일"},
    {"libs/vantorel_core/src/planner/kanban.cpp", "진행 중"},
    {"libs/vantorel_core/src/planner/kanban.cpp", "완료"},
    // The status labels the agent writes into stored to-dos and events.
    {"libs/vantorel_core/include/vantorel_core/planner/workspace_store.hpp", ""},
    // The workspace planner's texts for the agent's workspace tools: descriptions and results.
    {"libs/vantorel_core/src/planner/workspace_store.cpp", ""},
    {"libs/vantorel_core/src/planner/workspace_tools.cpp", ""},
    // A new session's stored label, the key of its stored session (shown through `shown_session_label`).
    {"libs/vantorel_core/include/vantorel_core/state/app_state.hpp", "새 세션 "},
    // The git status block of the agent's system prompt.
    {"libs/vantorel_core/src/git/git.cpp", "브랜치: {}\\n"},
    {"libs/vantorel_core/src/git/git.cpp", "커밋되지 않은 변경: {}\\n"},
    {"libs/vantorel_core/src/git/git.cpp", "커밋되지 않은 변경 있음\\n"},
    {"libs/vantorel_core/src/git/git.cpp", "커밋되지 않은 변경: 없음\\n"},
    {"libs/vantorel_core/src/git/git.cpp", "최근 커밋:\\n"},
    {"libs/vantorel_core/include/vantorel_core/git/git.hpp", "커밋되지 않은 변경: 알 수 없음 (git이 제때 답하지 않음)"},
    // The settings' save failures are not shown: the window drops the outcome of its saves.
    {"libs/vantorel_core/src/store/settings.cpp", ""},
    // The single-instance failures are logged by the starting process, which opens its own window.
    {"libs/vantorel_core/src/protocol/single_instance.cpp", ""},
    // The account client's transport failures, which the sign-in maps to its causes' keys.
    {"libs/account_client/include/account_client/account_client.hpp", ""},
    // Words the worker looks for in a failure's text (a sign-in failure), never shown.
    {"libs/agent/src/turn/agent_worker.cpp", "로그인"},
    {"libs/agent/src/turn/agent_worker.cpp", "인증"},
    // What the built-in turn sends to the model: the system prompt, memory, attachments and the date.
    {"libs/agent/src/turn/turn_runner.cpp", ""},
    // The result of a tool call that a stop left unrun, sent to the model.
    {"libs/agent/include/agent/turn/turn_runner.hpp", "중단됨 — 실행되지 않음"},
    // The result of a tool call whose arguments were not valid JSON, sent to the model.
    {"libs/agent/include/agent/turn/turn_runner.hpp",
     "인자가 올바른 JSON이 아닙니다 — 실행하지 않았습니다. 인자를 올바른 JSON 객체로 다시 보내세요."},
    // The built-in tools' descriptions and results go to the model.
    {"libs/agent/src/tools/tool_catalog.cpp", ""},
    {"libs/agent/src/tools/tools.cpp", ""},
    {"libs/agent/src/tools/tool_executor.cpp", ""},
    {"libs/agent/src/tools/result_cut.cpp", ""},
    {"libs/agent/src/tools/file_tools.cpp", ""},
    {"libs/agent/src/tools/edit_tool.cpp", ""},
    {"libs/agent/src/tools/shell_tool.cpp", ""},
    {"libs/agent/src/tools/grep_tool.cpp", ""},
    {"libs/agent/src/tools/glob_tool.cpp", ""},
    {"libs/agent/src/tools/code_tools.cpp", ""},
    {"libs/agent/src/tools/memory_tools.cpp", ""},
    {"libs/agent/src/tools/web_fetch.cpp", ""},
    {"libs/agent/src/tools/web_search.cpp", ""},
    // The answer of a tool call a stop cancelled, sent to the model.
    {"libs/agent/include/agent/tools/tool_executor.hpp", "⏹ 중단됨 — 사용자가 멈춰 호출을 취소했습니다."},
    // The stop line behind calls that never ran, as the model's history tells it.
    {"app/vantorel/engine/model_history.cpp", "⏹ 중단됨"},
    // The MCP client's failures are logged or go to the model as tool results.
    {"libs/agent/include/agent/mcp/mcp_client.hpp", "MCP 요청 취소됨 (중단)"},
    {"libs/agent/src/mcp/mcp_client.cpp", ""},
    {"libs/agent/src/mcp/mcp_line_reader.cpp", ""},
    // The language-server and structural-search failures go to the model as tool results.
    {"libs/lsp_client/src/client.cpp", ""},
    {"libs/lsp_client/src/frame_reader.cpp", ""},
    {"libs/lsp_client/src/frame_reader.hpp", ""},
    {"libs/lsp_client/src/queries.cpp", ""},
    {"libs/astgrep/src/search.cpp", ""},
    {"libs/astgrep/src/pattern.cpp", ""},
    // Sent to Claude as the reason of a refused permission.
    {"libs/agent/src/bridge/cli_permission.cpp", "사용자 거부"},
    // The restart notices go out as status events, which the window does not show.
    {"libs/agent/src/bridge/cli_session.cpp", "Claude 세션이 종료되어 새로 시작합니다."},
    {"libs/agent/src/bridge/cli_session.cpp", "이전 대화를 찾을 수 없어 새 Claude 세션으로 시작합니다."},
    {"libs/agent/src/bridge/cli_session.cpp", "Claude 세션이 끊겨 같은 대화로 재연결합니다."},
    {"libs/agent/src/bridge/cli_session.cpp", "Claude stdin 이 끊겨 세션을 재시작합니다."},
    // The cut marker inside stored pane messages, whose byte length the cut counts on.
    {"libs/agent/include/agent/bridge/event_text.hpp", ""},
    // The relay's failures are logged; its answers go to the phone.
    {"libs/relay/src/connection_service.cpp", ""},
    {"libs/relay/src/relay_endpoint.cpp", ""},
    {"libs/relay/src/wire_codec.cpp", ""},
    {"libs/relay/include/relay/connection_service.hpp", ""},
    {"libs/relay/include/relay/request_dispatch.hpp", ""},
    // The terminal's start failures are not shown: a shell that cannot start leaves the panel empty.
    {"libs/terminal/src/session.cpp", ""},
    // The swap script's failure lines go into the failure note, which the next start only logs.
    {"libs/updater/src/hand_off.cpp", ""},
    // A failed manifest fetch or read ends the daily check quietly: the window never shows it.
    {"libs/updater/src/manifest.cpp", ""},
    {"libs/updater/src/update_check.cpp", ""},
    // The UI layer's failures are logged by the program, or met only by tests (an injected failure).
    {"platform/ui/src/headless.cpp", ""},
    {"platform/ui/src/paint.cpp", ""},
};

// The application, the libraries and the platform layer, their headers included.
const char* const kScanned[] = {"app/vantorel", "libs", "platform"};

TEST(ShownLanguage, NoHangulLiteralOutsideTheTextTables) {
    const fs::path root = VANTOREL_SOURCE_DIR;
    std::vector<fs::path> files;
    for (const char* scanned : kScanned) {
        const fs::path path = root / scanned;
        if (fs::is_regular_file(path)) {
            files.push_back(path);
            continue;
        }
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path)) {
            const fs::path& file = entry.path();
            if (file.string().find("/tests/") != std::string::npos)
                continue;
            if (file.extension() == ".cpp" || file.extension() == ".hpp")
                files.push_back(file);
        }
    }
    ASSERT_FALSE(files.empty());
    std::vector<bool> kept_used(std::size(kKept), false);
    std::ostringstream offending;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string relative = fs::relative(file, root).generic_string();
        for (const Literal& literal : string_literals(source)) {
            if (!holds_hangul(literal.text) || in_log_call(literal))
                continue;
            bool kept = false;
            for (std::size_t k = 0; k < std::size(kKept); ++k) {
                if (relative != kKept[k].file)
                    continue;
                if (*kKept[k].literal != '\0' && literal.text != kKept[k].literal)
                    continue;
                kept = kept_used[k] = true;
            }
            if (!kept)
                offending << relative << ":" << literal.line << ": \"" << literal.text << "\"\n";
        }
    }
    EXPECT_EQ(offending.str(), "") << "shown texts belong in the text tables";
    for (std::size_t k = 0; k < std::size(kKept); ++k)
        EXPECT_TRUE(kept_used[k]) << "kept entry matches nothing: " << kKept[k].file << " "
                                  << kKept[k].literal;
}

TEST(ShownLanguage, TheScannerSeesLiteralsAndLogCalls) {
    const std::string source =
        "// \"주석\" is a comment\n"
        "void f() {\n"
        "    log::warn(\"t\", \"실패 {}\",\n"
        "              \"둘째 줄\" + x);\n"
        "    show(\"보임\");  /* \"숨김\" */\n"
        "    auto r = R\"(원시)\"; char q = '\"'; int n = 30'000;\n"
        "    show(\"끝\");\n"
        "}\n";
    const std::vector<Literal> literals = string_literals(source);
    std::vector<std::pair<std::string, bool>> seen;  // literal and whether it is logged
    for (const Literal& literal : literals)
        if (holds_hangul(literal.text))
            seen.push_back({literal.text, in_log_call(literal)});
    const std::vector<std::pair<std::string, bool>> expected = {
        {"실패 {}", true}, {"둘째 줄", true}, {"보임", false}, {"원시", false}, {"끝", false}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(literals.back().line, 7u);
}

// One window switched through three languages shows its labels as the tables give them, and a window in a
// language other than Korean shows no Korean anywhere in its frame.
TEST(ShownLanguage, OneWindowThroughThreeLanguagesReadsItsLabelsFromTheTables) {
    using vantorel_core::i18n_lookup;
    using vantorel_core::i18n_lookup_with;
    using vantorel_core::Language;
    FrameHost host;
    for (const Language language : {Language::English, Language::Korean, Language::German}) {
        SCOPED_TRACE(std::string(language.code()));
        host.set([&](shell::RootView& v) {
            v.language = language;
            v.left_panel_open = true;
            v.split_layout = vantorel_core::SplitLayout::LeftRight;
            v.ensure_pane_slots();
            // A stored default label, shown in the window's language while what is stored stays.
            v.projects = {vantorel_core::SidebarProject{"demo", {"새 세션 3"}, true}};
        });
        const std::string processes =
            i18n_lookup_with(language, "status.processes", std::to_string(agent::live_workers()));
        EXPECT_TRUE(host.shows_text(processes)) << processes;
        const std::string panes =
            i18n_lookup_with(language, "sidebar.open_panes", i18n_lookup(language, "layout.left_right"));
        EXPECT_TRUE(host.shows_text(panes)) << panes;
        const std::string label = i18n_lookup_with(language, "session.default_label", "3");
        EXPECT_TRUE(host.shows_text(label)) << label;
        host.set([&](shell::RootView& v) { EXPECT_EQ(v.projects.at(0).sessions.at(0), "새 세션 3"); });
        std::vector<std::string> korean;
        for (const platform::ui::ElementInfo& leaf : host.window->find_text_containing(""))
            if (holds_hangul(leaf.text))
                korean.push_back(leaf.text);
        if (language == Language::Korean)
            EXPECT_FALSE(korean.empty());
        else
            EXPECT_EQ(korean, std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace vantorel::testing
