/*
 * Plays scripted HTTP/1.1 answers on a loopback port, including broken, slow and endless ones. One
 * thread accepts connections and gives each its own thread, which reads a single request, records
 * it, picks a response, plays it step by step and closes the socket. mutex_ guards the state
 * shared with the test's threads, and changed_ announces new requests, releases and shutdown.
 * Loops that wait on a socket poll for 20 ms at a time and then look at stopping_, so that the
 * destructor can join them.
 */
#include "testing/http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace testing_support {

namespace {

// Folds only A to Z, independent of the locale, which suits header names and the Expect value.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Returns a view into the caller's text, so that text must outlive the result. A carriage return
// is dropped at the end only.
std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// send may take only part of the bytes, so the rest is offered again until none is left.
// MSG_NOSIGNAL turns a departed client into a false result instead of a SIGPIPE that would end the
// test program.
bool send_all(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

const char* reason_phrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

// The size is written in hexadecimal: 26 bytes of data become "1a", a line break, the data and
// another line break. Empty data gives "0\r\n\r\n", the same bytes that end a chunked body, so a
// client would take it as the end.
std::string chunk_frame(std::string_view data) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    return std::string(size) + std::string(data) + "\r\n";
}

}  // namespace

// The first match wins when a header is repeated; the others can still be found in headers.
std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (equals_ignoring_ascii_case(key, name))
            return value;
    return std::nullopt;
}

// play() adds the Content-Length and sends head and body together. It returns straight after, so
// steps added to such a response are not played.
ScriptedResponse ScriptedResponse::with_body(int status, std::string body, std::string content_type) {
    ScriptedResponse response;
    response.mode_ = Mode::Fixed;
    response.status_ = status;
    response.body_ = std::move(body);
    if (!content_type.empty())
        response.headers_.emplace_back("Content-Type", std::move(content_type));
    return response;
}

// The head goes out first and the added steps supply the body. An empty content type leaves the
// header out.
ScriptedResponse ScriptedResponse::streamed(int status, std::string content_type) {
    ScriptedResponse response;
    response.mode_ = Mode::Chunked;
    response.status_ = status;
    if (!content_type.empty())
        response.headers_.emplace_back("Content-Type", std::move(content_type));
    return response;
}

ScriptedResponse ScriptedResponse::hang_up() {
    ScriptedResponse response;
    response.mode_ = Mode::NoResponse;
    return response;
}

// The given bytes take the place of the whole head, so the status line is up to the caller. Steps
// may follow, and no final chunk is added after them.
ScriptedResponse ScriptedResponse::raw_response(std::string bytes) {
    ScriptedResponse response;
    response.mode_ = Mode::Raw;
    response.body_ = std::move(bytes);
    return response;
}

// The bytes go out without chunk framing, over and over, so steps added after this one are not
// reached.
ScriptedResponse& ScriptedResponse::repeat_forever(std::string bytes) {
    steps_.push_back({StepKind::Repeat, std::move(bytes)});
    return *this;
}

ScriptedResponse& ScriptedResponse::header(std::string name, std::string value) {
    headers_.emplace_back(std::move(name), std::move(value));
    return *this;
}
// Counts before the first byte, for raw responses as well. A second call replaces the first
// duration instead of adding to it.
ScriptedResponse& ScriptedResponse::delay_head(std::chrono::milliseconds duration) {
    head_delay_ = duration;
    return *this;
}
ScriptedResponse& ScriptedResponse::chunk(std::string data) {
    steps_.push_back({StepKind::Chunk, std::move(data)});
    return *this;
}
// Each line travels as its own chunk. An empty line becomes a lone "\n", which is how an event
// stream marks the end of an event.
ScriptedResponse& ScriptedResponse::sse_line(std::string line) {
    return chunk(std::move(line) + "\n");
}
// Bypasses the chunk framing, so in a streamed response the caller must supply valid framing or
// mean to break it.
ScriptedResponse& ScriptedResponse::raw(std::string bytes) {
    steps_.push_back({StepKind::Raw, std::move(bytes)});
    return *this;
}
ScriptedResponse& ScriptedResponse::delay(std::chrono::milliseconds duration) {
    steps_.push_back({StepKind::Delay, {}, duration});
    return *this;
}
// Goes silent but keeps the connection open until the client leaves or the server stops; later
// steps are not played.
ScriptedResponse& ScriptedResponse::stall() {
    steps_.push_back({StepKind::Stall, {}});
    return *this;
}
// Pauses the script here until release() is called; each hold uses up one release.
ScriptedResponse& ScriptedResponse::hold() {
    steps_.push_back({StepKind::Hold, {}});
    return *this;
}
// Ends the connection without the final chunk, so the client sees a chunked body cut short.
ScriptedResponse& ScriptedResponse::close_abruptly() {
    steps_.push_back({StepKind::Close, {}});
    return *this;
}
ScriptedResponse& ScriptedResponse::reset() {
    steps_.push_back({StepKind::Reset, {}});
    return *this;
}

HttpServer::HttpServer() {
    listen_socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_socket_ < 0)
        throw std::runtime_error("test server: socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, so servers in parallel tests don't collide.
    // getsockname then reads back the choice for url().
    address.sin_port = 0;
    if (::bind(listen_socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listen_socket_, 64) != 0) {
        ::close(listen_socket_);
        throw std::runtime_error("test server: bind failed");
    }
    socklen_t length = sizeof address;
    ::getsockname(listen_socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, because the thread uses the listening socket as soon as it runs.
    accept_thread_ = std::thread([this] { accept_loop(); });
}

// The flag is set under the mutex so that no waiter can test it, miss the change and then sleep
// through the notification. The accept thread is joined first because it alone adds to
// connection_threads_; after that the list can be walked without the lock. The listening socket is
// closed once nothing polls it.
HttpServer::~HttpServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    accept_thread_.join();
    for (std::thread& thread : connection_threads_)
        thread.join();
    ::close(listen_socket_);
}

std::string HttpServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

// Responses are handed out in the order queued, one for each request read. While a handler is set
// the queue is left untouched.
void HttpServer::enqueue(ScriptedResponse response) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(response));
}

void HttpServer::set_handler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

// Releases are counted, so one given before the script reaches its hold is not lost. Everyone is
// woken because waiters with different conditions share changed_.
void HttpServer::release() {
    {
        std::lock_guard lock(mutex_);
        ++releases_;
    }
    changed_.notify_all();
}

std::vector<RecordedRequest> HttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t HttpServer::request_count() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

// Counts all requests since the server started, not just new ones, so it returns true at once if n
// have already arrived. False means the timeout passed first.
bool HttpServer::wait_for_requests(std::size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= n; });
}

void HttpServer::refuse_to_read_bodies() {
    std::lock_guard lock(mutex_);
    read_bodies_ = false;
}

void HttpServer::accept_loop() {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
        }
        pollfd waiting{listen_socket_, POLLIN, 0};
        if (::poll(&waiting, 1, 20) <= 0)
            continue;
        int socket = ::accept4(listen_socket_, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        // The vector is shared state, so it grows under the lock. Finished threads stay in it
        // until the destructor joins them.
        std::lock_guard lock(mutex_);
        connection_threads_.emplace_back([this, socket] { serve_connection(socket); });
    }
}

// Returns nothing when the client leaves early, the server stops, or bodies are not to be read;
// the caller then just closes the socket.
std::optional<RecordedRequest> HttpServer::read_request(int socket) {
    std::string data;
    std::size_t head_end = std::string::npos;
    char buffer[8192];
    // Appends whatever arrives next to data, waiting as long as needed. False means shutdown, an
    // error or a client that closed.
    auto receive_more = [&]() -> bool {
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (stopping_)
                    return false;
            }
            pollfd waiting{socket, POLLIN, 0};
            int ready = ::poll(&waiting, 1, 20);
            if (ready < 0)
                return false;
            if (ready == 0)
                continue;
            ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
            if (got <= 0)
                return false;
            data.append(buffer, static_cast<std::size_t>(got));
            return true;
        }
    };
    // The head may arrive in pieces, and even the blank line can be split between two reads, so
    // the search covers all data so far.
    while ((head_end = data.find("\r\n\r\n")) == std::string::npos)
        if (!receive_more())
            return std::nullopt;

    RecordedRequest request;
    // This view points into data, which may move when more is received. Whatever is needed from
    // the head has to be copied into request before the body is read.
    std::string_view head(data.data(), head_end);
    std::size_t line_end = head.find("\r\n");
    std::string_view request_line = head.substr(0, line_end);
    std::size_t first_space = request_line.find(' ');
    std::size_t second_space = request_line.find(' ', first_space + 1);
    request.method = std::string(request_line.substr(0, first_space));
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters from
    // position 4, "/a".
    request.target = std::string(request_line.substr(first_space + 1, second_space - first_space - 1));
    std::size_t position = line_end == std::string_view::npos ? head.size() : line_end + 2;
    while (position < head.size()) {
        std::size_t next = head.find("\r\n", position);
        if (next == std::string_view::npos)
            next = head.size();
        std::string_view line = head.substr(position, next - position);
        std::size_t colon = line.find(':');
        if (colon != std::string_view::npos)
            request.headers.emplace_back(std::string(trim(line.substr(0, colon))),
                                         std::string(trim(line.substr(colon + 1))));
        // After the last line next equals the head's size, so this steps past the end and stops
        // the loop.
        position = next + 2;
    }

    bool read_bodies = true;
    {
        std::lock_guard lock(mutex_);
        read_bodies = read_bodies_;
    }
    if (!read_bodies) {
        {
            // Recorded here because the empty result returned below keeps serve_connection from
            // doing so. The recorded body is empty.
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        changed_.notify_all();
        wait_without_reading(socket);
        return std::nullopt;
    }

    std::size_t content_length = 0;
    // The body's length comes from Content-Length alone; without that header the body is taken as
    // empty.
    if (auto length = request.header("Content-Length"))
        content_length = std::stoul(*length);
    // A client that sends this header may hold its body back until it hears the interim answer, so
    // the reply has to come before the loop below.
    if (auto expect = request.header("Expect"); expect && equals_ignoring_ascii_case(*expect, "100-continue"))
        send_all(socket, "HTTP/1.1 100 Continue\r\n\r\n");
    std::size_t body_start = head_end + 4;
    // The subtraction cannot go below zero, since data already contains the blank line that ends
    // at body_start.
    while (data.size() - body_start < content_length)
        if (!receive_more())
            return std::nullopt;
    request.body = data.substr(body_start, content_length);
    return request;
}

ScriptedResponse HttpServer::next_response(const RecordedRequest& request) {
    // The handler is copied under the lock but called after it is released, so it may call methods
    // such as enqueue() or requests() without deadlocking on mutex_.
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        handler = handler_;
        if (!handler && !queue_.empty()) {
            ScriptedResponse response = std::move(queue_.front());
            queue_.pop_front();
            return response;
        }
    }
    if (handler)
        return handler(request);
    // An unexpected request gets a visible 500 instead of hanging the client.
    return ScriptedResponse::with_body(500, "no scripted response", "text/plain");
}

// True means the full time passed; false means the server is stopping and the caller should give
// up. The wait ends early on shutdown.
bool HttpServer::pause_for(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    return !changed_.wait_for(lock, duration, [&] { return stopping_; });
}

void HttpServer::wait_for_client_to_leave(int socket) {
    char buffer[1024];
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
        }
        pollfd waiting{socket, POLLIN, 0};
        int ready = ::poll(&waiting, 1, 20);
        if (ready < 0)
            return;
        if (ready == 0)
            continue;
        // Bytes the client still sends are read and thrown away; only its closing or an error ends
        // the wait.
        if (::recv(socket, buffer, sizeof buffer, 0) <= 0)
            return;
    }
}

void HttpServer::wait_without_reading(int socket) {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
        }
        // POLLIN is left out on purpose of this wait: unread body bytes must not end it. They stay
        // in the socket's buffer, so a large upload eventually stalls.
        pollfd waiting{socket, POLLRDHUP, 0};
        if (::poll(&waiting, 1, 20) != 0)
            return;  // the client hung up, or the socket failed
    }
}

void HttpServer::play(int socket, const ScriptedResponse& response) {
    using Mode = ScriptedResponse::Mode;
    using StepKind = ScriptedResponse::StepKind;
    if (response.mode_ == Mode::NoResponse)
        return;
    if (response.head_delay_.count() > 0 && !pause_for(response.head_delay_))
        return;

    // A raw response sends its bytes here and goes on to the steps; the head built next is not
    // sent for it.
    if (response.mode_ == Mode::Raw && !send_all(socket, response.body_))
        return;
    std::string head =
        "HTTP/1.1 " + std::to_string(response.status_) + " " + reason_phrase(response.status_) + "\r\n";
    for (const auto& [name, value] : response.headers_)
        head += name + ": " + value + "\r\n";
    if (response.mode_ == Mode::Fixed)
        head += "Content-Length: " + std::to_string(response.body_.size()) + "\r\n";
    else
        head += "Transfer-Encoding: chunked\r\n";
    head += "Connection: close\r\n\r\n";
    if (response.mode_ == Mode::Fixed) {
        send_all(socket, head + response.body_);
        return;
    }
    if (response.mode_ != Mode::Raw && !send_all(socket, head))
        return;
    for (const auto& step : response.steps_) {
        switch (step.kind) {
            case StepKind::Chunk:
                if (!send_all(socket, chunk_frame(step.data)))
                    return;
                break;
            case StepKind::Raw:
                if (!send_all(socket, step.data))
                    return;
                break;
            case StepKind::Delay:
                if (!pause_for(step.duration))
                    return;
                break;
            case StepKind::Stall:
                wait_for_client_to_leave(socket);
                return;
            case StepKind::Hold: {
                std::unique_lock lock(mutex_);
                // The lock is given up while waiting and held again on return, so testing and
                // lowering the count is one action and two held connections cannot use the same
                // release.
                changed_.wait(lock, [&] { return stopping_ || releases_ > 0; });
                if (stopping_)
                    return;
                --releases_;
                break;
            }
            case StepKind::Close:
                return;
            case StepKind::Reset: {
                // Lingering switched on with a time of 0 makes the close in serve_connection send
                // a reset instead of an orderly end.
                linger hard{1, 0};
                ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                return;
            }
            case StepKind::Repeat:
                // Left only when the server stops or a send fails, usually because the client has
                // gone.
                for (;;) {
                    {
                        std::lock_guard lock(mutex_);
                        if (stopping_)
                            return;
                    }
                    if (!send_all(socket, step.data))
                        return;
                }
        }
    }
    // Reached only when every step has run to its end; the early returns above leave a chunked
    // body without its closing chunk.
    if (response.mode_ != Mode::Raw)
        send_all(socket, "0\r\n\r\n");
}

void HttpServer::serve_connection(int socket) {
    if (auto request = read_request(socket)) {
        {
            std::lock_guard lock(mutex_);
            // Recorded before a response is chosen or sent, so wait_for_requests() can return
            // while the answer is still on its way, and a handler finds its own request in the
            // list.
            requests_.push_back(*request);
        }
        changed_.notify_all();
        play(socket, next_response(*request));
    }
    ::close(socket);
}

// The kernel picks the port and the probe is closed again, so nothing reserves it afterwards. It
// suits tests that need a connection to be refused.
std::uint16_t unused_loopback_port() {
    int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

}  // namespace testing_support
