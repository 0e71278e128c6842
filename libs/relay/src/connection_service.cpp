#include "relay/connection_service.hpp"

#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>

#include <functional>
#include <optional>
#include <span>
#include <utility>

#include "relay/event_receive_async.hpp"
#include "relay/wire_codec.hpp"

namespace relay {
namespace {

using platform::p2p::BiStream;
using platform::p2p::Connection;
using platform::p2p::Handler;
using platform::p2p::Incoming;
using vantorel_core::Error;
using vantorel_core::Result;
using vantorel_core::Status;

std::string as_text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// One subscription: waits for the next broadcast event on the io_context, writes the frames of its session.
class Subscription : public std::enable_shared_from_this<Subscription> {
public:
    Subscription(BiStream stream, asio::io_context& io, std::shared_ptr<RelayEventBus> events, std::string session_id,
                 Handler<> done, std::function<bool()> still_admitted)
        : stream_(std::move(stream)),
          io_(io),
          events_(std::move(events)),
          receiver_(relay_subscribe(*events_)),
          session_id_(std::move(session_id)),
          done_(std::move(done)),
          still_admitted_(std::move(still_admitted)) {}

    void wait_next() {
        async_receive_relay_event(receiver_, io_.get_executor(),
                                  [self = shared_from_this()](RelayReceipt receipt) { self->on_receipt(std::move(receipt)); });
    }

private:
    void on_receipt(RelayReceipt receipt) {
        switch (receipt.kind) {
        case RelayReceipt::Kind::Lagged:
            // The lost events are gone; the phone is not told and the stream goes on with what is held.
            return wait_next();
        case RelayReceipt::Kind::Closed:
            return end();
        case RelayReceipt::Kind::Event:
            break;
        }
        if (receipt.event.session_id != session_id_) return wait_next();
        // A phone that lost its access since it subscribed (its owner signed out) gets no further event.
        if (still_admitted_ && !still_admitted_()) return end();
        stream_.write_all(as_text(frame_relay_event(receipt.event)), [self = shared_from_this()](Status written) {
            if (!written) return self->end();
            self->wait_next();
        });
    }

    void end() {
        stream_.finish([self = shared_from_this()](Status) {
            auto done = std::move(self->done_);
            if (done) done();
        });
    }

    BiStream stream_;
    asio::io_context& io_;
    std::shared_ptr<RelayEventBus> events_;
    RelayEventReceiver receiver_;
    std::string session_id_;
    Handler<> done_;
    std::function<bool()> still_admitted_;
};

// One connection, from the handshake to its close; it keeps itself alive through its pending completions.
class ConnectionTask : public std::enable_shared_from_this<ConnectionTask> {
public:
    ConnectionTask(Incoming incoming, RelayConnectionContext context, Handler<Status> done)
        : incoming_(std::move(incoming)), context_(std::move(context)), done_(std::move(done)) {}

    void start() {
        if (context_.bounds) count_as_unproven();
        incoming_->handshake([self = shared_from_this()](Result<Connection> connection) {
            self->incoming_.reset();
            if (!connection) return self->fail("connecting 실패: " + connection.error().message);
            self->connection_.emplace(std::move(connection).value());
            // A paired phone's key is known from the handshake on: no bound applies to it any more. Any
            // other key counts against the shares of unproven connections from now on.
            if (self->counted_) {
                if (self->context_.gate->is_paired(self->connection_->remote_node_id()))
                    self->stop_counting();
                else
                    self->context_.bounds->handshake_done(*self->counted_);
            }
            self->accept_stream();
        });
    }

private:
    void count_as_unproven() {
        const platform::p2p::ConnectionCloser closer = incoming_->closer();
        counted_ = context_.bounds->arrive(incoming_->remote_address().ip, [closer] {
            closer.close("closed to make room for newer connections of unknown peers");
        });
        first_request_timer_.emplace(*context_.io, context_.bounds->limits().first_request);
        // The wait holds only the closer: a task that ends destroys the timer, which cancels the wait.
        first_request_timer_->async_wait([closer](const asio::error_code& error) {
            if (!error) closer.close("no request within the time allowed to an unknown peer");
        });
    }

    // The peer showed a paired key or a valid code, or the task ends: it no longer counts against the bounds.
    void stop_counting() {
        first_request_timer_.reset();
        if (counted_) context_.bounds->leave(*counted_);
        counted_.reset();
    }

    void accept_stream() {
        connection_->accept_bi([self = shared_from_this()](Result<BiStream> stream) {
            if (!stream) return self->fail("accept_bi 실패: " + stream.error().message);
            self->stream_.emplace(std::move(stream).value());
            self->read_request();
        });
    }

    void read_request() {
        stream_->read_to_end(relay_request_limit, [self = shared_from_this()](Result<std::string> bytes) {
            if (!bytes) return self->fail("요청 read 실패: " + bytes.error().message);
            self->first_request_timer_.reset();
            self->handle(bytes.value());
        });
    }

    // Whatever goes wrong while one phone's request is handled ends that connection only, never a worker of
    // the node's runtime (an exception escaping a completion would end the whole program).
    void handle(const std::string& bytes) {
        try {
            answer(bytes);
        } catch (const std::exception& error) {
            fail(std::string("요청 처리 실패: ") + error.what());
        }
    }

    void answer(const std::string& bytes) {
        auto request = decode_relay_request(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        if (!request) return finish_task(Status(request.error()));
        const bool paired = context_.gate->admit(connection_->remote_node_id(), request->pair_code);
        if (paired) stop_counting();

        if (auto* subscribe = std::get_if<RelayRequest::Subscribe>(&request->body)) {
            if (!paired) {
                // No frame for a phone that is not paired: the stream just ends.
                return stream_->finish([self = shared_from_this()](Status) { self->wait_for_close(); });
            }
            return stream_relay_events(std::move(*stream_), *context_.io, context_.events,
                                       std::move(subscribe->session_id),
                                       [self = shared_from_this()] { self->wait_for_close(); },
                                       [gate = context_.gate, phone = connection_->remote_node_id()] {
                                           return gate->is_paired(phone);
                                       });
        }

        RelayResponse response =
            paired ? relay_request_dispatch(*context_.handler, std::move(request).value())
                   : RelayResponse{RelayResponse::Error{
                         context_.gate->refusal(connection_->remote_node_id()).value_or(std::string(relay_unpaired_text))}};
        stream_->write_all(as_text(encode_relay_response(response)), [self = shared_from_this()](Status written) {
            if (!written) return self->fail("응답 write 실패: " + written.error().message);
            self->stream_->finish([self](Status finished) {
                if (!finished) return self->fail("finish 실패: " + finished.error().message);
                self->wait_for_close();
            });
        });
    }

    void wait_for_close() {
        context_.events.reset();
        connection_->closed([self = shared_from_this()](std::string) { self->finish_task(Status::success()); });
    }

    void fail(std::string text) { finish_task(Status(Error{std::move(text)})); }

    // Releases the streams, the connection (closing it if still open) and the event sender, then reports.
    void finish_task(Status outcome) {
        stop_counting();
        stream_.reset();
        connection_.reset();
        context_.events.reset();
        auto done = std::move(done_);
        if (done) done(std::move(outcome));
    }

    std::optional<Incoming> incoming_;
    RelayConnectionContext context_;
    Handler<Status> done_;
    std::optional<Connection> connection_;
    std::optional<BiStream> stream_;
    std::optional<std::uint64_t> counted_;  // its number in the bounds while it counts as unproven
    std::optional<asio::steady_timer> first_request_timer_;
};

}  // namespace

void serve_relay_connection(Incoming incoming, RelayConnectionContext context, Handler<Status> done) {
    std::make_shared<ConnectionTask>(std::move(incoming), std::move(context), std::move(done))->start();
}

void stream_relay_events(BiStream stream, asio::io_context& io, std::shared_ptr<RelayEventBus> events,
                         std::string session_id, Handler<> done, std::function<bool()> still_admitted) {
    std::make_shared<Subscription>(std::move(stream), io, std::move(events), std::move(session_id), std::move(done),
                                   std::move(still_admitted))
        ->wait_next();
}

}  // namespace relay
