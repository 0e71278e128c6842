#include "testing/relay_phone.hpp"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <flatbuffers/flatbuffers.h>

#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

#include "relay_messages_generated.h"

namespace testing_support {

using platform::p2p::BiStream;
using platform::p2p::Connection;
using vantorel_core::Result;
using vantorel_core::Status;

namespace {

constexpr auto generous = std::chrono::seconds(60);
constexpr std::size_t read_limit = 64u << 20;

template <class T>
std::optional<T> wait_for(std::future<T>& future, std::chrono::milliseconds wait = generous) {
    if (future.wait_for(wait) != std::future_status::ready) return std::nullopt;
    return future.get();
}

template <class T>
struct Promised {
    std::shared_ptr<std::promise<T>> promise = std::make_shared<std::promise<T>>();
    std::future<T> future = promise->get_future();
    platform::p2p::Handler<T> handler() {
        return [p = promise](T value) { p->set_value(std::move(value)); };
    }
};

std::string text_of(const flatbuffers::String* s) { return s == nullptr ? std::string() : s->str(); }

const char* response_word(relay::PermissionDecision decision) {
    switch (decision) {
    case relay::PermissionDecision::Approve: return "approve";
    case relay::PermissionDecision::Always: return "always";
    case relay::PermissionDecision::Reject: return "reject";
    }
    return "reject";
}

}  // namespace

std::string encode_relay_request(const relay::RelayRequest& request) {
    flatbuffers::FlatBufferBuilder fbb;
    std::uint8_t kind = 0;
    std::string session_id, text, permission_id, response;
    std::visit(
        [&](const auto& body) {
            using Body = std::decay_t<decltype(body)>;
            if constexpr (std::is_same_v<Body, relay::RelayRequest::History>) {
                kind = 1;
                session_id = body.session_id;
            } else if constexpr (std::is_same_v<Body, relay::RelayRequest::Send>) {
                kind = 2;
                session_id = body.session_id;
                text = body.text;
            } else if constexpr (std::is_same_v<Body, relay::RelayRequest::Permission>) {
                kind = 3;
                session_id = body.session_id;
                permission_id = body.permission_id;
                response = response_word(body.decision);
            } else if constexpr (std::is_same_v<Body, relay::RelayRequest::Subscribe>) {
                kind = 4;
                session_id = body.session_id;
            }
        },
        request.body);
    auto root = relay::wire::CreateRelayRequestDirect(fbb, kind, session_id.c_str(), text.c_str(),
                                                      permission_id.c_str(), response.c_str(),
                                                      request.pair_code ? request.pair_code->c_str() : nullptr);
    fbb.Finish(root);
    return std::string(reinterpret_cast<const char*>(fbb.GetBufferPointer()), fbb.GetSize());
}

std::optional<relay::RelayResponse> decode_relay_response(const std::string& bytes) {
    flatbuffers::Verifier verifier(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    if (bytes.empty() || !verifier.VerifyBuffer<relay::wire::RelayResponse>(nullptr)) return std::nullopt;
    const auto* answer = flatbuffers::GetRoot<relay::wire::RelayResponse>(bytes.data());
    switch (answer->kind()) {
    case 0: {
        relay::RelayResponse::Sessions rows;
        if (answer->sessions())
            for (const auto* row : *answer->sessions())
                rows.sessions.push_back({text_of(row->id()), text_of(row->title()), text_of(row->project()),
                                         row->updated_at(), row->activity_at()});
        return relay::RelayResponse{rows};
    }
    case 1: {
        relay::RelayResponse::History history;
        if (answer->messages())
            for (const auto* message : *answer->messages()) {
                relay::RelayMessage m;
                m.id = text_of(message->id());
                m.role = message->role();
                if (message->parts())
                    for (const auto* part : *message->parts())
                        m.parts.push_back({text_of(part->type()), text_of(part->text()),
                                           part->meta() ? std::optional<std::string>(part->meta()->str())
                                                        : std::nullopt});
                history.messages.push_back(std::move(m));
            }
        return relay::RelayResponse{history};
    }
    case 2: return relay::RelayResponse{relay::RelayResponse::Ok{}};
    case 3: return relay::RelayResponse{relay::RelayResponse::Error{text_of(answer->error())}};
    default: return std::nullopt;
    }
}

std::optional<relay::RelayEvent> decode_relay_event(const std::string& bytes) {
    flatbuffers::Verifier verifier(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    if (!verifier.VerifyBuffer<relay::wire::RelayEvent>(nullptr)) return std::nullopt;
    const auto* event = flatbuffers::GetRoot<relay::wire::RelayEvent>(bytes.data());
    relay::RelayEvent out;
    out.session_id = text_of(event->session_id());
    out.text = text_of(event->text());
    out.kind = event->kind();
    if (event->permission_id() || event->detail())
        out.permission = relay::RelayPermissionPrompt{text_of(event->permission_id()), text_of(event->detail())};
    return out;
}

struct FakePhone::Runtime {
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
    std::vector<std::thread> threads;
    std::shared_ptr<platform::p2p::Endpoint> endpoint;
};

FakePhone::FakePhone(platform::p2p::SecretKey key, std::string local_ip) : runtime_(std::make_unique<Runtime>()) {
    platform::p2p::EndpointConfig config;
    config.secret_key = key;
    config.alpn_protocols = {"vantorel/relay/1"};
    config.bind_addresses = {{std::move(local_ip), 0}};
    auto bound = platform::p2p::Endpoint::bind(runtime_->io, std::move(config));
    if (!bound) throw std::runtime_error("test phone bind: " + bound.error().message);
    runtime_->endpoint = bound.value();
    for (int i = 0; i < 2; ++i) runtime_->threads.emplace_back([this] { runtime_->io.run(); });
}

FakePhone::~FakePhone() {
    runtime_->endpoint->close();
    runtime_->endpoint.reset();
    runtime_->work.reset();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!runtime_->io.stopped() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    runtime_->io.stop();
    for (auto& t : runtime_->threads) t.join();
}

platform::p2p::NodeId FakePhone::id() const { return runtime_->endpoint->node_id(); }

struct FakePhone::Session::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<BiStream> stream;
    std::optional<std::future<Result<BiStream>>> pending_open;
    std::shared_future<std::string> closed;
    // The subscription reader's buffer and whether its stream has ended.
    bool reading = false;
    std::string buffer;
    bool ended = false;

    void pump(std::shared_ptr<State> self) {
        stream->read_some([self](Result<std::optional<std::string>> piece) {
            std::lock_guard lock(self->mutex);
            if (!piece || !piece.value()) {
                self->ended = true;
            } else {
                self->buffer += *piece.value();
            }
            self->changed.notify_all();
            if (!self->ended) self->pump(self);
        });
    }
};

std::unique_ptr<FakePhone::Session> FakePhone::connect(const RelayNodeAddress& node) {
    auto session = std::unique_ptr<Session>(new Session());
    session->state_ = std::make_shared<Session::State>();
    platform::p2p::ConnectOptions options;
    options.address = node.address;
    options.expected_node_id = node.node_id;
    options.alpn = "vantorel/relay/1";
    Promised<Result<Connection>> connected;
    runtime_->endpoint->connect(options, connected.handler());
    auto result = wait_for(connected.future);
    if (!result) {
        session->error_ = "connect did not complete";
    } else if (!*result) {
        session->error_ = result->error().message;
    } else {
        session->connection_ = std::make_shared<Connection>(std::move(result->value()));
        Promised<std::string> closed;
        session->connection_->closed(closed.handler());
        session->state_->closed = closed.future.share();
    }
    return session;
}

FakePhone::Session::~Session() { close(); }

void FakePhone::Session::close() {
    if (connection_) connection_->close();
}

bool FakePhone::Session::open_stream() {
    open_stream_pending();
    return stream_granted(generous);
}

void FakePhone::Session::open_stream_pending() {
    Promised<Result<BiStream>> opened;
    connection_->open_bi(opened.handler());
    state_->pending_open = std::move(opened.future);
}

bool FakePhone::Session::stream_granted(std::chrono::milliseconds wait) {
    if (!state_->pending_open) return state_->stream.has_value();
    if (state_->pending_open->wait_for(wait) != std::future_status::ready) return false;
    auto result = state_->pending_open->get();
    state_->pending_open.reset();
    if (!result) {
        error_ = result.error().message;
        return false;
    }
    state_->stream.emplace(std::move(result.value()));
    return true;
}

bool FakePhone::Session::write(const std::string& bytes, bool finish) {
    Promised<Status> written;
    state_->stream->write_all(bytes, written.handler());
    auto w = wait_for(written.future);
    if (!w || !*w) return false;
    if (!finish) return true;
    Promised<Status> finished;
    state_->stream->finish(finished.handler());
    auto f = wait_for(finished.future);
    return f && *f;
}

RelayReply FakePhone::Session::read_to_end() {
    RelayReply reply;
    Promised<Result<std::string>> read;
    state_->stream->read_to_end(read_limit, read.handler());
    auto r = wait_for(read.future);
    if (!r || !*r) {
        reply.stream_failed = true;
        return reply;
    }
    reply.bytes = r->value();
    return reply;
}

std::optional<relay::RelayEvent> FakePhone::Session::next_event(std::chrono::milliseconds wait) {
    std::unique_lock lock(state_->mutex);
    if (!state_->reading) {
        state_->reading = true;
        lock.unlock();
        state_->pump(state_);
        lock.lock();
    }
    auto frame_ready = [&] {
        if (state_->buffer.size() < 4) return false;
        std::uint32_t length = 0;
        std::memcpy(&length, state_->buffer.data(), 4);  // little-endian on every machine this runs on
        return state_->buffer.size() >= 4 + static_cast<std::size_t>(length);
    };
    if (!state_->changed.wait_for(lock, wait, [&] { return frame_ready() || state_->ended; })) return std::nullopt;
    if (!frame_ready()) return std::nullopt;
    std::uint32_t length = 0;
    std::memcpy(&length, state_->buffer.data(), 4);
    std::string frame = state_->buffer.substr(4, length);
    state_->buffer.erase(0, 4 + static_cast<std::size_t>(length));
    return decode_relay_event(frame);
}

bool FakePhone::Session::stream_ended(std::chrono::milliseconds wait) {
    std::unique_lock lock(state_->mutex);
    if (!state_->reading) {
        state_->reading = true;
        lock.unlock();
        state_->pump(state_);
        lock.lock();
    }
    return state_->changed.wait_for(lock, wait, [&] { return state_->ended; });
}

bool FakePhone::Session::wait_closed(std::chrono::milliseconds wait) {
    return state_->closed.valid() && state_->closed.wait_for(wait) == std::future_status::ready;
}

RelayReply FakePhone::exchange(const RelayNodeAddress& node, const std::string& bytes, bool finish) {
    auto session = connect(node);
    RelayReply reply;
    if (!session->ok()) {
        reply.connect_error = session->error();
        return reply;
    }
    if (!session->open_stream() || !session->write(bytes, finish)) {
        reply.stream_failed = true;
        return reply;
    }
    reply = session->read_to_end();
    session->close();
    return reply;
}

}  // namespace testing_support
