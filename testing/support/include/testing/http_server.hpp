#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests of HTTP clients. It records every request (method,
// target, headers in arrival order, body) and answers each with a scripted response: a complete body,
// or a chunked stream played step by step with delays, stalls, malformed chunks and broken connections.
// Every connection carries one request and is closed after its response.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

struct RecordedRequest {
    std::string method;
    std::string target;  // path and query as sent
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first header of that name, compared without regard to ASCII case.
    std::optional<std::string> header(std::string_view name) const;
};

// What the server does for one request.
class ScriptedResponse {
  public:
    // A complete response sent with Content-Length.
    static ScriptedResponse with_body(int status, std::string body,
                                      std::string content_type = "application/json");
    // A chunked response whose body is the steps added below; it ends with the terminating chunk
    // unless a step breaks the connection first.
    static ScriptedResponse streamed(int status = 200, std::string content_type = "text/event-stream");
    // No response at all: the connection is closed as soon as the request was read.
    static ScriptedResponse hang_up();
    // A response written exactly as given (status line, head and body, however malformed), then the steps
    // added below; no terminating chunk follows.
    static ScriptedResponse raw_response(std::string bytes);

    ScriptedResponse& header(std::string name, std::string value);
    ScriptedResponse& delay_head(std::chrono::milliseconds duration);  // wait before the status line
    ScriptedResponse& chunk(std::string data);                         // one well-formed chunk
    ScriptedResponse& sse_line(std::string line);                      // one chunk holding the line and "\n"
    ScriptedResponse& raw(std::string bytes);  // bytes written as they stand (a malformed chunk)
    ScriptedResponse& delay(std::chrono::milliseconds duration);
    ScriptedResponse& stall();           // send nothing more until the client leaves or the server stops
    // Send nothing more until the test calls `HttpServer::release` (each call lets one held step go on) or
    // the server stops; the rest of the steps follow.
    ScriptedResponse& hold();
    ScriptedResponse& close_abruptly();  // close the connection without the terminating chunk
    ScriptedResponse& reset();           // close with a TCP reset
    // Send the bytes again and again until the client leaves or the server stops.
    ScriptedResponse& repeat_forever(std::string bytes);

  private:
    friend class HttpServer;
    enum class Mode { Fixed, Chunked, NoResponse, Raw };
    enum class StepKind { Chunk, Raw, Delay, Stall, Hold, Close, Reset, Repeat };
    struct Step {
        StepKind kind;
        std::string data;
        std::chrono::milliseconds duration{0};
    };

    Mode mode_ = Mode::Fixed;
    int status_ = 200;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::string body_;
    std::chrono::milliseconds head_delay_{0};
    std::vector<Step> steps_;
};

class HttpServer {
  public:
    using Handler = std::function<ScriptedResponse(const RecordedRequest&)>;

    HttpServer();   // binds 127.0.0.1 on a free port and starts accepting
    ~HttpServer();  // stops every connection (stalls included) and joins its threads
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string url(std::string_view path = "") const;

    // Responses are used in the order they were queued; a handler, when set, answers instead.
    // With neither, a request gets 500 "no scripted response".
    void enqueue(ScriptedResponse response);
    void set_handler(Handler handler);
    // From now on the server reads only the request heads and then waits, never taking a body, so a
    // client's upload stalls once the socket buffers are full.
    void refuse_to_read_bodies();
    // Lets one response waiting at a `hold` step go on (a later one, when none waits yet).
    void release();

    std::vector<RecordedRequest> requests() const;
    std::size_t request_count() const;
    // Waits until at least n requests were recorded; false when the time ran out.
    bool wait_for_requests(std::size_t n, std::chrono::milliseconds timeout) const;

  private:
    void accept_loop();
    void serve_connection(int socket);
    std::optional<RecordedRequest> read_request(int socket);
    ScriptedResponse next_response(const RecordedRequest& request);
    void play(int socket, const ScriptedResponse& response);
    // Sleeps for the duration, or until the server stops; false when it stopped.
    bool pause_for(std::chrono::milliseconds duration);
    // Waits until the client closes its end or the server stops.
    void wait_for_client_to_leave(int socket);
    // The same without reading what the client sends.
    void wait_without_reading(int socket);

    int listen_socket_ = -1;
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    std::deque<ScriptedResponse> queue_;
    Handler handler_;
    bool read_bodies_ = true;
    std::size_t releases_ = 0;  // `release` calls not yet taken by a held response
    std::vector<RecordedRequest> requests_;
    std::thread accept_thread_;
    std::vector<std::thread> connection_threads_;
};

// A loopback port on which nothing listens, for refused connections.
std::uint16_t unused_loopback_port();

}  // namespace testing_support
