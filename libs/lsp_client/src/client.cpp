/*
 * Runs a language server as a child process and talks to it over pipes, one request at a time.
 * Starting spawns the server, takes its pipe ends and completes the initialize handshake, which
 * also settles how positions are counted. A request writes one framed message, then reads frames
 * until the answer with its id arrives, replying to the server's own requests on the way. A failed
 * write or read there marks the client broken and kills the server; later requests then fail at
 * once and notifications are dropped. Destruction sends "exit", waits for a limited time and kills
 * what is left.
 */
#include "lsp_client/client.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>

#include <thread>

#include "base/utf8.hpp"
#include "frame_reader.hpp"
#include "lsp_client/uri.hpp"
#include "platform/process/command.hpp"
#include "platform/process/timed_pipe.hpp"
#include "vantorel_core/log/log.hpp"
#include "vantorel_core/protocol/json_rpc.hpp"
#include "vantorel_core/store/whole_file.hpp"
#include "vantorel_core/text/text.hpp"

namespace lsp_client {

using vantorel_core::Error;
using vantorel_core::Result;

namespace {

constexpr const char* log_target = "lsp_client";

using Clock = std::chrono::steady_clock;

std::string quoted_list(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", \"" : "\"") + items[i] + "\"";
    return out + "]";
}

// Lists the protocol's symbol kinds 1 to 26; a server that is not told of them may keep to the
// older, smaller set.
Json symbol_kinds() {
    Json kinds = Json::array();
    for (int i = 1; i <= 26; ++i) kinds.push_back(i);
    return Json::object({{"symbolKind", Json::object({{"valueSet", kinds}})}});
}

// The encoding named in the answer to "initialize": the standard capability, else the extension.
PositionEncoding agreed_encoding(const Json& result) {
    if (!result.is_object()) return PositionEncoding::Utf16;
    const auto names_utf32 = [](const Json& value) { return value.is_string() && value.get<std::string>() == "utf-32"; };
    // A positionEncoding that is present decides alone, even if offsetEncoding says otherwise. Any
    // value but "utf-32" counts as UTF-16.
    if (auto capabilities = result.find("capabilities"); capabilities != result.end() && capabilities->is_object())
        if (auto named = capabilities->find("positionEncoding"); named != capabilities->end())
            return names_utf32(*named) ? PositionEncoding::Utf32 : PositionEncoding::Utf16;
    if (auto named = result.find("offsetEncoding"); named != result.end())
        return names_utf32(*named) ? PositionEncoding::Utf32 : PositionEncoding::Utf16;
    return PositionEncoding::Utf16;
}

}  // namespace

// Members are destroyed in reverse order, so both pipe ends go before the child handle.
struct LspClient::Connection {
    platform::process::Child child;
    platform::process::WritePipe input;
    FrameReader output;
};

LspClient::LspClient(std::string name, std::string root_uri, std::unique_ptr<Connection> connection, LspOptions options)
    : name_(std::move(name)), root_uri_(std::move(root_uri)), connection_(std::move(connection)), options_(options) {}

LspClient::~LspClient() { shutdown(); }

Result<std::unique_ptr<LspClient>> LspClient::start(const ServerConfig& config, const std::filesystem::path& root,
                                                    const LspOptions& options) {
    const std::string root_uri = root_to_uri(root);
    vantorel_core::log::info(log_target, "lsp: spawning {} — \"{}\" {}", config.name, config.command, quoted_list(config.args));
    using platform::process::Stdio;
    platform::process::Command command(config.command);
    command.args(config.args).working_dir(root);
    // The server's error output goes straight to this process's own, so there is no third pipe
    // that could fill up and stall the server.
    command.standard_input(Stdio::Pipe).standard_output(Stdio::Pipe).standard_error(Stdio::Inherit);
    auto child = command.spawn();
    if (!child) return Error{fmt::format("LSP 서버 실행 실패: {}", config.command)};
    // Both pipe ends must be taken before the child is moved into the Connection below.
    auto input = child->take_stdin();
    if (!input) return Error{"stdin 없음"};
    auto output = child->take_stdout();
    if (!output) return Error{"stdout 없음"};
    auto connection = std::make_unique<Connection>(
        Connection{std::move(*child), std::move(*input), FrameReader(std::move(*output), options.stop)});
    // The constructor is private, which rules out make_unique. From here on, leaving this function
    // early destroys the client, and its destructor ends the server.
    std::unique_ptr<LspClient> client(new LspClient(config.name, root_uri, std::move(connection), options));

    Json capabilities = Json::object();
    Json text_document = Json::object();
    text_document["definition"] = Json::object({{"linkSupport", true}});
    text_document["references"] = Json::object();
    text_document["hover"] = Json::object({{"contentFormat", Json::array({"markdown", "plaintext"})}});
    text_document["documentSymbol"] = symbol_kinds();
    text_document["implementation"] = Json::object({{"linkSupport", true}});
    text_document["callHierarchy"] = Json::object();
    capabilities["textDocument"] = text_document;
    capabilities["workspace"] = Json::object({{"symbol", symbol_kinds()}});
    // Character numbers counted in Unicode characters are what the tool's callers count; a server that
    // only counts UTF-16 code units gets its positions converted. Offered the standard way and as
    // "offsetEncoding", the older extension some servers (clangd 14) answer instead.
    const Json encodings = options.offer_utf32_positions ? Json::array({"utf-32", "utf-16"}) : Json::array({"utf-16"});
    capabilities["general"] = Json::object({{"positionEncodings", encodings}});
    capabilities["offsetEncoding"] = encodings;
    Json params = Json::object();
    params["processId"] = static_cast<std::int64_t>(::getpid());
    params["rootUri"] = root_uri;
    // The root is sent twice because older servers read rootUri and newer ones workspaceFolders.
    params["workspaceFolders"] = Json::array({Json::object({{"name", "workspace"}, {"uri", root_uri}})});
    params["capabilities"] = capabilities;
    const auto initialize_timeout = options.initialize_timeout.value_or(options.request_timeout);
    auto initialized = client->request_within("initialize", params, initialize_timeout);
    if (!initialized) return Error{"LSP initialize"};
    // Must be set before the first query with positions. "initialized" may go out only after the
    // server's answer, and ahead of other messages.
    client->encoding_ = agreed_encoding(*initialized);
    client->notify("initialized", Json::object());
    vantorel_core::log::info(log_target, "lsp: {} 초기화 완료", config.name);
    return client;
}

namespace {

vantorel_core::Status write_message(platform::process::WritePipe& pipe, const Json& message, Clock::time_point deadline,
                                    const platform::process::StopCheck& stop) {
    const std::string body = vantorel_core::to_compact_json(message);
    // The length counts the bytes of the body, not its characters, and leaves out the header; the
    // body {} is announced as 2.
    const std::string framed = fmt::format("Content-Length: {}\r\n\r\n", body.size()) + body;
    auto written = platform::process::write_all_before(pipe, framed, deadline, stop);
    // A stop gets the reader's text for it, so callers see the same message whichever direction
    // was interrupted.
    if (!written && written.error().code == ECANCELED) return Error{std::string(FrameReader::kStoppedText)};
    if (!written) return Error{written.error().message};
    return vantorel_core::Status::success();
}

Json method_not_found(const Json& id) {
    return Json::object({{"jsonrpc", "2.0"},
                         {"id", id},
                         {"error", Json::object({{"code", -32601}, {"message", "Method not found"}})}});
}

}  // namespace

Result<Json> LspClient::request(std::string_view method, const Json& params) {
    return request_within(method, params, options_.request_timeout);
}

// Frames that are neither the answer to this id nor a request from the server, such as
// notifications or late answers to earlier ids, are read and dropped. Two calls at the same time
// would therefore discard each other's answers; callers must take turns.
Result<Json> LspClient::request_within(std::string_view method, const Json& params, std::chrono::milliseconds timeout) {
    if (broken_) return Error{"LSP 연결 끊김"};
    const std::uint64_t id = next_id_.fetch_add(1);
    Json message = Json::object();
    message["jsonrpc"] = "2.0";
    message["id"] = id;
    message["method"] = method;
    message["params"] = params;
    auto fail = [&](Error error) -> Result<Json> {
        // A connection that timed out or broke mid-message cannot be read on safely.
        broken_ = true;
        connection_->child.kill_tree();
        return error;
    };
    if (auto written = write_message(connection_->input, message, Clock::now() + options_.write_timeout, options_.stop); !written)
        return fail(written.error());
    // Set once, before the loop, so a server that keeps sending notifications cannot extend the
    // wait. It starts after the write, so with the default options a call may spend 10 s writing
    // and then 30 s waiting.
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        auto body = read_frame(connection_->output, deadline, options_.max_content_length);
        if (!body) return fail(body.error());
        std::optional<Json> parsed = vantorel_core::parse_outside_json(*body);
        // This does not go through fail: the body was already taken off the stream as one frame,
        // so the connection stays in use.
        if (!parsed) return Error{"JSON 파싱 실패"};
        Json& value = *parsed;
        if (vantorel_core::is_response_to(value, id)) {
            // An error answer fails only this request; the client stays usable. A missing or oddly
            // typed code or message leaves -1 or "unknown" in the text.
            if (auto error = value.find("error"); error != value.end()) {
                std::int64_t code = -1;
                std::string text = "unknown";
                if (error->is_object()) {
                    auto c = error->find("code");
                    // An unsigned code above INT64_MAX, such as 9223372036854775808, would turn
                    // negative in the conversion, so it keeps -1.
                    if (c != error->end() && c->is_number_integer() &&
                        !(c->is_number_unsigned() && c->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)))
                        code = c->get<std::int64_t>();
                    auto m = error->find("message");
                    if (m != error->end() && m->is_string()) text = m->get<std::string>();
                }
                return Error{fmt::format("LSP error {}: {}", code, text)};
            }
            auto result = value.find("result");
            // An answer without a result is given as null, the same as an explicit null.
            return result == value.end() ? Json(nullptr) : *result;
        }
        // A request from the server gets an answer, so a server that waits for one does not stall.
        if (value.is_object() && value.contains("method") && value.contains("id")) {
            Json answer;
            if (value["method"] == "workspace/configuration") {
                // The protocol expects one entry for each item asked about, with null for no
                // setting: three items get [null, null, null], and missing params an empty list.
                Json items = Json::array();
                if (auto p = value.find("params"); p != value.end() && p->is_object())
                    if (auto list = p->find("items"); list != p->end() && list->is_array())
                        for (std::size_t i = 0; i < list->size(); ++i) items.push_back(nullptr);
                answer = Json::object({{"jsonrpc", "2.0"}, {"id", value["id"]}, {"result", items}});
            } else {
                answer = method_not_found(value["id"]);
            }
            // Each reply has its own write deadline, and failing to send one ends the waiting
            // request too.
            if (auto written = write_message(connection_->input, answer, Clock::now() + options_.write_timeout, options_.stop); !written)
                return fail(written.error());
        }
    }
}

void LspClient::notify(std::string_view method, const Json& params) {
    send_notification(method, params, options_.stop);
}

// The stop check is a parameter because shutdown must send "exit" even after the owner's own check
// has asked to stop.
void LspClient::send_notification(std::string_view method, const Json& params, const platform::process::StopCheck& stop) {
    if (broken_) return;
    Json message = Json::object();
    message["jsonrpc"] = "2.0";
    message["method"] = method;
    message["params"] = params;
    if (auto written = write_message(connection_->input, message, Clock::now() + options_.write_timeout, stop); !written)
        vantorel_core::log::warn(log_target, "lsp: notify 실패 {}: {}", method, written.error().message);
}

std::string language_id_for(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    const std::size_t dot = name.rfind('.');
    // "Makefile" has no dot and ".bashrc" only a leading one, so neither has an extension. ".."
    // needs its own test because its last dot is at index 1.
    if (dot == std::string::npos || dot == 0 || name == "..") return "plaintext";
    const std::string ext = name.substr(dot + 1);
    // The comparison is case-sensitive, which keeps "C" (C++) apart from "c"; "RS" finds no row
    // and gives "plaintext".
    static const std::pair<const char*, const char*> table[] = {
        {"rs", "rust"},     {"py", "python"},   {"ts", "typescript"}, {"tsx", "typescript"}, {"js", "javascript"},
        {"jsx", "javascript"}, {"go", "go"},    {"java", "java"},     {"c", "c"},            {"h", "c"},
        {"C", "cpp"},       {"cc", "cpp"},      {"cpp", "cpp"},       {"cxx", "cpp"},        {"c++", "cpp"},
        {"cs", "csharp"},   {"rb", "ruby"},     {"kt", "kotlin"},     {"kts", "kotlin"},     {"swift", "swift"},
        {"scala", "scala"}, {"vue", "vue"},     {"svelte", "svelte"}, {"html", "html"},      {"htm", "html"},
        {"css", "css"},     {"scss", "scss"},   {"json", "json"},     {"yaml", "yaml"},      {"yml", "yaml"},
        {"toml", "toml"},   {"sql", "sql"},     {"md", "markdown"},   {"mdx", "markdown"},   {"sh", "shellscript"},
        {"bash", "shellscript"}, {"zsh", "shellscript"},
    };
    for (const auto& [extension, id] : table)
        if (ext == extension) return id;
    return "plaintext";
}

vantorel_core::Status LspClient::did_open(const std::filesystem::path& path) {
    // An empty document in place of one that cannot be read would answer every query about nothing.
    vantorel_core::WholeFile file = vantorel_core::read_file_text(path);
    if (!file.ok()) return Error{file.error->message()};
    const std::string uri = path_to_uri(path);
    Json document = Json::object();
    document["uri"] = uri;
    document["languageId"] = language_id_for(path);
    document["version"] = 0;
    document["text"] = file.contents;
    notify("textDocument/didOpen", Json::object({{"textDocument", document}}));
    // The text is moved only now, after the message has taken its copy; moving it earlier would
    // announce an emptied document. The key is the path_to_uri form, so lookups must use the same
    // form.
    documents_[uri] = std::move(file.contents);
    // Each announcement costs its caller this pause, 300 ms by default.
    std::this_thread::sleep_for(options_.did_open_pause);
    return vantorel_core::Status::success();
}

// The pointer stays valid while other documents are added, but announcing the same uri again
// replaces the text behind it, and it ends with the client.
const std::string* LspClient::document_text(const std::string& uri) const {
    auto found = documents_.find(uri);
    return found == documents_.end() ? nullptr : &found->second;
}

void LspClient::shutdown() {
    if (!connection_) return;
    // Also after a stop, so the server may end on its own before it is killed.
    send_notification("exit", Json::object(), {});
    const auto start = Clock::now();
    // With the defaults this polls every 100 ms for up to 3 s. It ends early when the server has
    // exited or its state cannot be read.
    while (Clock::now() - start < options_.exit_wait) {
        auto status = connection_->child.try_wait();
        if (!status || status.value()) break;
        std::this_thread::sleep_for(options_.exit_poll);
    }
    // Runs however the loop ended; the reset after it makes a second call return at once.
    connection_->child.kill_tree();
    connection_.reset();
}

}  // namespace lsp_client
