/*
 * Answers two kinds of code question for the model: language server queries and syntax-pattern
 * searches. Both check their arguments first and turn a problem into a failure text. The LSP path
 * picks a server by file extension, reuses or starts a client held in BuiltinTools under its
 * mutex, opens the file there and runs the operation. The search walks a tree, collects matches up
 * to a cap, then sorts and prints them grouped by file. Both consult a stop check, so a call cut
 * short is reported as stopped rather than as an ordinary error or an empty result.
 */
#include "agent/tools/code_tools.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <memory>

#include "agent/tools/path_confinement.hpp"
#include "agent/tools/search_tools.hpp"
#include "agent/tools/tool_arguments.hpp"
#include "astgrep/lang.hpp"
#include "astgrep/search.hpp"
#include "base/env.hpp"
#include "base/utf8.hpp"
#include "lsp_client/client.hpp"
#include "lsp_client/queries.hpp"
#include "lsp_client/result_text.hpp"
#include "platform/process/lookup.hpp"
#include "vantorel_core/log/log.hpp"

namespace agent {

namespace {

// The limit note in astgrep_tool's result spells this number out by hand, so the two must change
// together.
constexpr std::size_t match_cap = 100;

// A 1-based position: its low 32 bits when given as a non-negative whole number, else 1.
std::uint32_t position_argument(const Json& arguments, std::string_view key) {
    auto value = integer_argument(arguments, key);
    return value ? static_cast<std::uint32_t>(*value) : 1;
}

// The text after the last dot of the last component (a leading dot does not count); empty when none.
std::string extension_of(std::string_view path) {
    // "src/a.tar.gz" gives "gz"; ".bashrc" and "Makefile" give an empty text, and a dot in a
    // directory name is not seen.
    std::string_view name = path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    std::string_view ext = name.substr(dot + 1);
    // An extension that is not UTF-8 counts as none, so lsp_tool's failure text, which quotes it,
    // stays valid.
    return vantorel_core::is_valid_utf8(ext) ? std::string(ext) : std::string();
}

}  // namespace

// Failures that need no client (bad arguments, no server, a path outside the root) return before
// the mutex is taken, so they never wait for another call's request.
ToolOutput lsp_tool(BuiltinTools& tools, const Json& arguments, const LspToolSettings& settings) {
    const std::string* operation_text = text_argument(arguments, "operation");
    if (operation_text == nullptr) return ToolOutput::failure("operation 누락");
    auto operation = lsp_client::parse_operation(*operation_text);
    if (!operation) return ToolOutput::failure(fmt::format("알 수 없는 LSP 연산: {}", *operation_text));
    const std::string* file_path = text_argument(arguments, "filePath");
    if (file_path == nullptr) return ToolOutput::failure("filePath 누락");
    const std::uint32_t line = position_argument(arguments, "line");
    const std::uint32_t character = position_argument(arguments, "character");
    const std::string* query_text = text_argument(arguments, "query");
    const std::string query = query_text ? *query_text : std::string();

    // "src/main.cpp" gives ".cpp"; a path without an extension gives just ".".
    const std::string key = "." + extension_of(*file_path);
    auto server = lsp_client::server_for_path(key);
    // Shared by two cases, an extension with no known server and a server whose command is not
    // found, because the model's way out is the same in both.
    const auto no_server = [&] {
        return ToolOutput::failure(
            fmt::format("이 파일 타입({})에 사용 가능한 LSP 서버가 없습니다. grep/read 를 대신 사용하세요.", key));
    };
    if (!server) return no_server();
    // Looked up before the start, so a server that is not installed yields the hint to use grep or
    // read instead of a connection error.
    if (!platform::process::find_executable(server->command, vantorel_core::env_var("PATH").value_or(""),
                                            std::filesystem::current_path()))
        return no_server();

    // The file the model names is confined to the project like every other tool path. A workspace
    // query only uses the path to pick the server, so it needs no confinement: nothing is opened.
    std::optional<std::filesystem::path> confined = resolve_existing_in_root(tools.root(), *file_path);
    if (*operation != lsp_client::LspOperation::WorkspaceSymbol && !confined)
        return ToolOutput::failure("루트 밖 경로 거부");

    // The stop check may be an empty function, and calling that would throw, hence the test before
    // the call.
    const auto stopped = [&] { return tools.stop_check() && tools.stop_check()(); };
    // Held until the function returns, so lookup, start and request form one unit: two calls
    // cannot both start the same server or use a shared client at once.
    std::lock_guard lock(tools.lsp_clients_mutex());
    auto& clients = tools.lsp_clients();
    std::shared_ptr<lsp_client::LspClient> client;
    if (auto found = clients.find(server->name); found != clients.end()) {
        // The map holds clients type-erased. The cast throws unless the stored type is exactly
        // this shared_ptr.
        client = std::any_cast<std::shared_ptr<lsp_client::LspClient>>(found->second);
        // A client that timed out is ended; the call starts a fresh one.
        if (client->broken()) {
            // Both steps are needed: the erase drops the map's reference, and the reset makes the
            // test below see no client and start one.
            clients.erase(found);
            client.reset();
        }
    }
    if (!client) {
        lsp_client::LspOptions options;
        // The settings reach a client only here, so a call that reuses a client does not apply its
        // own timeout or pause.
        options.request_timeout = settings.request_timeout;
        options.did_open_pause = settings.did_open_pause;
        options.stop = tools.stop_check();
        auto started = lsp_client::LspClient::start(*server, tools.root(), options);
        // A stop during the start also surfaces as a failed start, so it is tested before the
        // error is reported as a connection failure.
        if (!started && stopped()) return ToolOutput::failure(std::string(kStoppedCallText));
        if (!started) return ToolOutput::failure(fmt::format("LSP 서버 연결 실패({}): {}", server->name, started.error().message));
        client = std::shared_ptr<lsp_client::LspClient>(std::move(*started));
        // Stored only after a successful start, so a failed one leaves no entry and the next call
        // tries again.
        clients[server->name] = client;
    }
    // Only a workspace query can arrive here without a confined path; the other operations were
    // refused above. It carries the model's own path along unopened.
    const std::filesystem::path path = confined ? *confined : std::filesystem::path(*file_path);
    if (*operation != lsp_client::LspOperation::WorkspaceSymbol)
        if (vantorel_core::Status opened = client->did_open(path); !opened)
            return ToolOutput::failure(fmt::format("LSP 파일 열기 실패: {}", opened.error().message));
    auto result = lsp_client::run_operation(*client, *operation, path, line, character, query);
    // The stop matters only when there is no result: an answer that arrived before the stop was
    // noticed is still returned.
    if (!result && stopped()) return ToolOutput::failure(std::string(kStoppedCallText));
    if (!result) return ToolOutput::failure(fmt::format("LSP 오류: {}", result.error().message));
    std::error_code error;
    auto canonical_root = std::filesystem::canonical(tools.root(), error);
    // If the root cannot be made canonical, its given spelling is used rather than failing a query
    // that already succeeded.
    const std::string root_text = (error ? tools.root() : canonical_root).string();
    return ToolOutput::success(lsp_client::format_lsp_result(*operation_text, *result, root_text));
}

// The callbacks given to the tree search share local state: one chooses files, one gathers matches
// and ends the walk at the cap, and one records a stop. The text is built only after the walk is
// over.
ToolOutput astgrep_tool(const std::filesystem::path& root, const Json& arguments, const std::function<bool()>& stop) {
    const std::string* pattern = text_argument(arguments, "pattern");
    if (pattern == nullptr) return ToolOutput::failure("pattern 누락");
    const std::string* lang = text_argument(arguments, "lang");
    if (lang == nullptr) return ToolOutput::failure("lang 누락");
    auto language = astgrep::ast_lang_from_name(*lang);
    if (!language)
        return ToolOutput::failure(fmt::format(
            "지원하지 않는 언어: {}. 지원 언어: {}", *lang,
            "typescript, tsx, javascript, python, go, rust, bash, json, ruby, c, cpp, css, html, yaml, markdown"));
    std::error_code error;
    const auto canonical_root = std::filesystem::canonical(root, error);
    // The walk starts from this spelling unless a path is given, and reported_path strips the same
    // spelling, so results read relative to the project.
    const std::filesystem::path shown_root = error ? root : canonical_root;
    std::filesystem::path start = shown_root;
    // A path that does not resolve inside the root leaves the start at the root, so the whole
    // project is searched.
    if (const std::string* path = text_argument(arguments, "path"))
        if (auto confined = resolve_existing_in_root(root, *path)) start = *confined;

    const TSLanguage* grammar = astgrep::ast_lang_grammar(*language);
    std::vector<astgrep::AstMatch> matches;
    bool stopped = false;
    // Latches the first true answer. After the walk, the flag tells a stop apart from a walk that
    // ran out of files or reached the cap.
    const auto stop_asked = [&] {
        if (stop && stop()) stopped = true;
        return stopped;
    };
    const auto wanted = [&](std::string_view path) {
        const std::string ext = extension_of(path);
        // Compares languages, not extension texts, so every extension that maps to the requested
        // language is accepted.
        return !ext.empty() && astgrep::ast_lang_from_ext(ext) == language;
    };
    astgrep::astgrep_search_tree(*pattern, grammar, start.string(), wanted,
                                 [&](std::string_view path, astgrep::FileOutcome& found) {
                                     // A name's line feed would make a result line of its own.
                                     const std::string shown = shown_path(reported_path(shown_root.string(), path));
                                     if (!found) {
                                         // A file that fails costs only its own matches: it is
                                         // logged and the walk goes on.
                                         vantorel_core::log::warn("agent", "astgrep parse error in {}: {}", shown,
                                                                  found.error().message);
                                         return true;
                                     }
                                     for (auto& match : *found) {
                                         // The cap also holds within a file: with 98 matches held
                                         // and 5 in this file, two are added and the third ends
                                         // the walk.
                                         if (matches.size() >= match_cap) return false;
                                         // The sort and the grouping below compare this field, so
                                         // it must hold the shown path before the match is stored.
                                         match.file = shown;
                                         matches.push_back(std::move(match));
                                     }
                                     // The walk ends before the next entry once the cap is held.
                                     return matches.size() < match_cap;
                                 },
                                 stop_asked);
    // Tested before the empty case, since a stopped search with no matches has not shown that
    // there are none. Matches already gathered are dropped.
    if (stopped) return ToolOutput::failure(std::string(kStoppedCallText));
    if (matches.empty()) return ToolOutput::success(fmt::format("검색 결과 없음: {}", *pattern));
    // Brings each file's matches together, which the one-heading-per-file loop relies on. Being
    // stable, it keeps matches on the same line in the order they were found.
    std::stable_sort(matches.begin(), matches.end(), [](const astgrep::AstMatch& a, const astgrep::AstMatch& b) {
        if (a.file != b.file) return a.file < b.file;
        return a.line < b.line;
    });
    // The note follows from the cap being held, so it also appears when there are exactly 100
    // matches.
    std::string out = fmt::format("{} 매치 찾음{}: {}", matches.size(), matches.size() >= match_cap ? " (100개로 제한)" : "", *pattern);
    // Points into an element of matches, which stays valid because the vector is not changed while
    // the text is built.
    const std::string* previous = nullptr;
    for (const auto& match : matches) {
        if (previous == nullptr || *previous != match.file) out += fmt::format("\n  {}:", match.file);
        out += fmt::format("\n    {}: {}", match.line, match.text);
        previous = &match.file;
    }
    return ToolOutput::success(out);
}

}  // namespace agent
