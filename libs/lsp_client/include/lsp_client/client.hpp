#pragma once
// One running language server and the synchronous JSON-RPC connection to it over its standard streams,
// with the protocol's Content-Length framing. Every write and every wait for an answer has a deadline, so
// a hung server never blocks its caller for ever; after a time-out the client is broken and its server
// ended, and the owner starts a fresh one for the next call.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/result.hpp"
#include "lsp_client/server_table.hpp"
#include "vantorel_core/store/json_file.hpp"

namespace lsp_client {

using Json = vantorel_core::Json;

struct LspOptions {
    std::chrono::milliseconds request_timeout{30'000};
    // The wait for the answer to "initialize", which includes the server's start-up; none: request_timeout.
    std::optional<std::chrono::milliseconds> initialize_timeout;
    std::chrono::milliseconds write_timeout{10'000};
    // Pause after announcing a document, so the server takes it in before the query that follows.
    std::chrono::milliseconds did_open_pause{300};
    std::chrono::milliseconds exit_wait{3'000};
    std::chrono::milliseconds exit_poll{100};
    // A Content-Length above this fails the request instead of allocating it.
    std::size_t max_content_length = 256 * 1024 * 1024;
    // Asked at least every 100 ms while a request waits on the server (to write, for its answer); once
    // it says so the request fails, the client is broken and its server ended. Empty: never.
    std::function<bool()> stop;
    // Whether "initialize" offers the server positions counted in Unicode characters; without that (or
    // when the server does not take it) they are counted in UTF-16 code units, the protocol's default.
    bool offer_utf32_positions = true;
};

// What a position's character number counts on the wire.
enum class PositionEncoding { Utf16, Utf32 };

class LspClient {
public:
    // Starts the server in `root`, sends "initialize" and "initialized".
    static vantorel_core::Result<std::unique_ptr<LspClient>> start(const ServerConfig& config,
                                                                   const std::filesystem::path& root,
                                                                   const LspOptions& options = {});
    // Sends "exit", waits a little for the server to end, then kills it.
    ~LspClient();
    LspClient(const LspClient&) = delete;
    LspClient& operator=(const LspClient&) = delete;

    const std::string& name() const { return name_; }
    const std::string& root_uri() const { return root_uri_; }
    // True after a time-out, a stop or a broken stream: the connection can no longer be trusted.
    bool broken() const { return broken_; }

    vantorel_core::Result<Json> request(std::string_view method, const Json& params);
    // A failure is only logged.
    void notify(std::string_view method, const Json& params);
    // Announces a file (its whole text, version 0) and keeps its text for the positions of the queries
    // that follow. A file that cannot be read or is not UTF-8 text is not announced: the error says why.
    vantorel_core::Status did_open(const std::filesystem::path& path);

    // The encoding the server agreed to in "initialize".
    PositionEncoding position_encoding() const { return encoding_; }
    // The text of the document at `uri` as last announced; none when it was not.
    const std::string* document_text(const std::string& uri) const;

    struct Connection;

private:
    LspClient(std::string name, std::string root_uri, std::unique_ptr<Connection> connection, LspOptions options);
    void shutdown();
    void send_notification(std::string_view method, const Json& params, const std::function<bool()>& stop);
    vantorel_core::Result<Json> request_within(std::string_view method, const Json& params,
                                               std::chrono::milliseconds timeout);

    std::string name_;
    std::string root_uri_;
    std::unique_ptr<Connection> connection_;
    LspOptions options_;
    std::atomic<std::uint64_t> next_id_{1};
    bool broken_ = false;
    PositionEncoding encoding_ = PositionEncoding::Utf16;
    std::unordered_map<std::string, std::string> documents_;  // uri -> announced text
};

// The languageId of a file name's extension ("rs" → "rust", "C" → "cpp", …; "plaintext" otherwise).
std::string language_id_for(const std::filesystem::path& path);

}  // namespace lsp_client
