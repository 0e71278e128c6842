/*
 * Turns calls on the public handles into work on a connection's strand or on the shared endpoint
 * core. Endpoint calls go straight to the core, while Incoming, Connection and BiStream capture
 * the connection in a closure and dispatch it, so the connection outlives the call even if the
 * handle goes first. An Incoming becomes a Connection through its handshake. Dropping an Incoming
 * or a Connection that still holds its core closes the connection.
 */
#include "platform/p2p/endpoint.hpp"

#include <asio/dispatch.hpp>

#include "cores.hpp"

namespace platform::p2p {

std::string SocketAddress::text() const {
    if (ip.find(':') != std::string::npos) return "[" + ip + "]:" + std::to_string(port);
    return ip + ":" + std::to_string(port);
}

// Receiving starts only once every address is bound; on a failure the core is dropped together
// with the sockets it had already opened.
Result<std::shared_ptr<Endpoint>> Endpoint::bind(asio::io_context& io, EndpointConfig config) {
    auto core = std::make_shared<EndpointCore>(io, std::move(config));
    if (auto bound = core->bind_sockets(); !bound) return Result<std::shared_ptr<Endpoint>>(Error{bound.error().message});
    core->start();
    return std::make_shared<Endpoint>(core);
}

Endpoint::~Endpoint() {
    if (core_) core_->close();
}
NodeId Endpoint::node_id() const { return core_->node_id(); }
std::vector<SocketAddress> Endpoint::local_addresses() const { return core_->local_addresses(); }
void Endpoint::accept(Handler<std::optional<Incoming>> done) { core_->accept(std::move(done)); }
void Endpoint::connect(ConnectOptions options, Handler<Result<Connection>> done) {
    core_->connect(std::move(options), std::move(done));
}
void Endpoint::close() { core_->close(); }

Incoming& Incoming::operator=(Incoming&& other) noexcept {
    if (this != &other) {
        // The old attempt moves into a temporary whose destructor closes it; assigning over core_
        // directly would release it without a close.
        Incoming gone(std::move(*this));
        core_ = std::move(other.core_);
    }
    return *this;
}

Incoming::~Incoming() {
    if (core_) asio::dispatch(core_->strand(), [c = core_] { c->close("the attempt was not taken"); });
}

SocketAddress Incoming::remote_address() const {
    return {core_->remote_endpoint().address().to_string(), core_->remote_endpoint().port()};
}

ConnectionCloser Incoming::closer() const { return ConnectionCloser(core_); }

void ConnectionCloser::close(const std::string& reason) const {
    // The closer does not keep the connection alive, and does nothing once it is gone.
    auto core = core_.lock();
    if (!core) return;
    asio::dispatch(core->strand(), [core, reason] { core->close(reason); });
}

void Incoming::handshake(Handler<Result<Connection>> done) {
    // Taking core_ out leaves this handle empty, so its destructor does not close the attempt now
    // being completed. It also means handshake can be called only once.
    auto core = std::move(core_);
    auto& strand = core->strand();
    asio::dispatch(strand, [core, done = std::move(done)]() mutable {
        core->wait_handshake([done = std::move(done)](Result<std::shared_ptr<ConnectionCore>> result) mutable {
            if (result)
                done(Result<Connection>(Connection(result.value())));
            else
                done(Result<Connection>(Error{result.error().message}));
        });
    });
}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        Connection gone(std::move(*this));
        core_ = std::move(other.core_);
    }
    return *this;
}

Connection::~Connection() { close(); }

void Connection::close() {
    if (!core_) return;
    // Emptying core_ makes a second close, or the destructor after a close, do nothing. The strand
    // reference is taken before core moves into the closure, which then keeps the strand's owner
    // alive.
    auto core = std::move(core_);
    auto& strand = core->strand();
    asio::dispatch(strand, [c = std::move(core)] { c->close("the connection was closed locally"); });
}

NodeId Connection::remote_node_id() const { return core_->remote_node_id(); }
std::string Connection::alpn() const { return core_->alpn(); }

void Connection::accept_bi(Handler<Result<BiStream>> done) {
    asio::dispatch(core_->strand(), [c = core_, done = std::move(done)]() mutable { c->accept_bi(std::move(done)); });
}
void Connection::open_bi(Handler<Result<BiStream>> done) {
    asio::dispatch(core_->strand(), [c = core_, done = std::move(done)]() mutable { c->open_bi(std::move(done)); });
}
void Connection::closed(Handler<std::string> done) {
    asio::dispatch(core_->strand(), [c = core_, done = std::move(done)]() mutable { c->wait_closed(std::move(done)); });
}

void BiStream::read_to_end(std::size_t limit, Handler<Result<std::string>> done) {
    asio::dispatch(core_->strand(), [c = core_, id = id_, limit, done = std::move(done)]() mutable {
        // The core's read serves both kinds of reading: a limit with the first handler reads to
        // the end, no limit with the second handler reads what is there.
        c->read(id, limit, std::move(done), {});
    });
}
void BiStream::read_some(Handler<Result<std::optional<std::string>>> done) {
    asio::dispatch(core_->strand(), [c = core_, id = id_, done = std::move(done)]() mutable {
        c->read(id, std::nullopt, {}, std::move(done));
    });
}
void BiStream::write_all(std::string bytes, Handler<Status> done) {
    asio::dispatch(core_->strand(), [c = core_, id = id_, bytes = std::move(bytes), done = std::move(done)]() mutable {
        c->write(id, std::move(bytes), std::move(done));
    });
}
void BiStream::finish(Handler<Status> done) {
    asio::dispatch(core_->strand(), [c = core_, id = id_, done = std::move(done)]() mutable {
        c->finish(id, std::move(done));
    });
}

}  // namespace platform::p2p
