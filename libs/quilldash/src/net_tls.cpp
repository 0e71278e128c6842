// TLS for the page loader: OpenSSL over our own TCP stream, with built-in trust anchors.
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <mutex>

#include "quilldash/net.hpp"
#include "trust_anchors.hpp"

namespace quilldash {

namespace {

SSL_CTX* as_context(void* context) { return static_cast<SSL_CTX*>(context); }

// The state one TLS connection's I/O object keeps: the stream and whether it has ended.
struct StreamState {
    // Both pointers are borrowed from the running tls_exchange call and must stay valid until its
    // SSL object is freed.
    platform::net::TcpStream* stream;
    const FetchSettings* settings;  // its deadline ends the handshake and the reading alike
    bool eof = false;
};

// Returns 1 with the number of bytes taken, which may be fewer than offered, or 0 on failure. As
// no retry flag is set, OpenSSL treats a failure as final and does not ask for another try.
int stream_write(BIO* bio, const char* data, size_t length, size_t* written) {
    BIO_clear_retry_flags(bio);
    auto* state = static_cast<StreamState*>(BIO_get_data(bio));
    if (state->settings->deadline.passed()) return 0;
    state->stream->set_write_timeout(state->settings->deadline.cut(state->settings->io_timeout));
    const long n = state->stream->write_some(std::string_view(data, length));
    if (n <= 0) return 0;
    *written = static_cast<size_t>(n);
    return 1;
}

int stream_read(BIO* bio, char* data, size_t length, size_t* read) {
    BIO_clear_retry_flags(bio);
    auto* state = static_cast<StreamState*>(BIO_get_data(bio));
    long n = 0;
    // Once the deadline has passed the socket is not touched; n stays 0 and the stream is reported
    // as ended.
    if (!state->settings->deadline.passed()) {
        state->stream->set_read_timeout(state->settings->deadline.cut(state->settings->io_timeout));
        n = state->stream->read_some(data, length);
    }
    if (n <= 0) {
        // The end of the stream, an error or a time-out: no more bytes will come either way.
        state->eof = true;
        return 0;
    }
    *read = static_cast<size_t>(n);
    return 1;
}

long stream_ctrl(BIO* bio, int command, long, void*) {
    auto* state = static_cast<StreamState*>(BIO_get_data(bio));
    switch (command) {
    // The handshake flushes its output through this command and fails on a result that is not
    // positive. There is no buffer here, so there is nothing to do.
    case BIO_CTRL_FLUSH: return 1;
    // OpenSSL asks this after a failed read. Together with SSL_OP_IGNORE_UNEXPECTED_EOF, the
    // answer 1 lets a bare close count as the end of the data.
    case BIO_CTRL_EOF: return state != nullptr && state->eof ? 1 : 0;
    default: return 0;
    }
}

int stream_create(BIO* bio) {
    // OpenSSL refuses reads and writes on a BIO that is not marked as initialised.
    BIO_set_init(bio, 1);
    return 1;
}

// Built on first use and then shared by the connections for the life of the process, so a new BIO
// type index is taken once and not per connection.
BIO_METHOD* stream_method() {
    static BIO_METHOD* method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "quilldash stream");
        BIO_meth_set_write_ex(m, stream_write);
        BIO_meth_set_read_ex(m, stream_read);
        BIO_meth_set_ctrl(m, stream_ctrl);
        BIO_meth_set_create(m, stream_create);
        return m;
    }();
    return method;
}

// Accepts up to 253 characters in labels of 1 to 63 letters, digits, hyphens or underscores.
// "a..b" and ".a" fail on an empty label, while one trailing dot, as in "a.b.", passes because the
// last label is not checked after the loop.
bool is_dns_name(const std::string& host) {
    if (host.empty() || host.size() > 253) return false;
    std::size_t label = 0;
    for (std::size_t i = 0; i < host.size(); ++i) {
        const char c = host[i];
        if (c == '.') {
            if (label == 0) return false;
            label = 0;
            continue;
        }
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == '-' || c == '_';
        // The label counter grows only for an allowed character; the 64th in one label fails.
        if (!allowed || ++label > 63) return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<const TlsClientConfig> TlsClientConfig::with_anchors(std::string_view pem_anchors) {
    return make(pem_anchors, true);
}

// Builds a client context that trusts the certificates in the PEM text. With require_anchors, text
// that yields no certificate gives null; without it, the context is made anyway and its handshakes
// fail verification.
std::shared_ptr<const TlsClientConfig> TlsClientConfig::make(std::string_view pem_anchors, bool require_anchors) {
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (context == nullptr) return nullptr;
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    // With this mode the handshake fails when the peer's chain does not lead to a trusted
    // certificate. Matching the host is a separate check that tls_exchange sets for each
    // connection.
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    // A peer that closes without the close notification ends the stream like a clean close.
    SSL_CTX_set_options(context, SSL_OP_IGNORE_UNEXPECTED_EOF);
    X509_STORE* store = SSL_CTX_get_cert_store(context);
    // The memory BIO reads the caller's bytes in place, so pem_anchors has to stay valid until
    // BIO_free.
    BIO* input = BIO_new_mem_buf(pem_anchors.data(), static_cast<int>(pem_anchors.size()));
    int anchors = 0;
    // The reader returns null at the end of the text and also at a block it cannot parse, so
    // certificates after such a block are not loaded.
    while (X509* certificate = PEM_read_bio_X509(input, nullptr, nullptr, nullptr)) {
        if (X509_STORE_add_cert(store, certificate) == 1) ++anchors;
        // The store holds its own reference to an added certificate, so this one is released in
        // either case.
        X509_free(certificate);
    }
    BIO_free(input);
    // The loop ends by a failed read, which leaves an entry in OpenSSL's error queue; left there,
    // it could mislead a later SSL_get_error on this thread.
    ERR_clear_error();
    if (anchors == 0 && require_anchors) {
        SSL_CTX_free(context);
        return nullptr;
    }
    // The new object owns the context from here on, and its destructor frees it.
    return std::shared_ptr<const TlsClientConfig>(new TlsClientConfig(context));
}

TlsClientConfig::~TlsClientConfig() { SSL_CTX_free(as_context(context_)); }

const TlsClientConfig& tls_client_config() {
    static std::once_flag once;
    static std::shared_ptr<const TlsClientConfig> shared;
    std::call_once(once, [] {
        // Without readable anchors no peer can be verified, so every TLS load fails, as it should.
        shared = TlsClientConfig::make(detail::public_trust_anchors(), false);
    });
    if (!shared) std::abort();  // the TLS library could not make a context at all
    return *shared;
}

std::optional<std::string> tls_exchange(platform::net::TcpStream socket, const std::string& host,
                                        std::string_view request, const TlsClientConfig& config,
                                        std::size_t max_bytes, const FetchSettings& settings) {
    platform::net::ResolvedAddress literal;
    const bool is_ip = platform::net::parse_address(host, literal);
    // The host must be a numeric address or a well-formed name, since the certificate is checked
    // against it below.
    if (!is_ip && !is_dns_name(host)) return std::nullopt;

    SSL* ssl = SSL_new(as_context(config.native()));
    if (ssl == nullptr) return std::nullopt;
    StreamState state{&socket, &settings};
    BIO* bio = BIO_new(stream_method());
    BIO_set_data(bio, &state);
    // The SSL object takes over the BIO for both directions, so SSL_free releases it and no
    // BIO_free belongs here.
    SSL_set_bio(ssl, bio, bio);
    bool configured;
    // A numeric host is matched against the addresses in the certificate and sends no server name,
    // as that extension carries DNS names. A named host sets both the server name and the name to
    // verify. Either must be in place before SSL_connect; if setting it fails, no handshake is
    // tried.
    if (is_ip) {
        configured = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str()) == 1;
    } else {
        configured = SSL_set_tlsext_host_name(ssl, host.c_str()) == 1 && SSL_set1_host(ssl, host.c_str()) == 1;
    }

    std::optional<std::string> result;
    if (configured && SSL_connect(ssl) == 1) {
        bool written = true;
        std::size_t sent = 0;
        while (sent < request.size()) {
            size_t n = 0;
            if (SSL_write_ex(ssl, request.data() + sent, request.size() - sent, &n) == 1 && n > 0) {
                sent += n;
                continue;
            }
            const int error = SSL_get_error(ssl, 0);
            if (error == SSL_ERROR_WANT_WRITE || error == SSL_ERROR_WANT_READ) continue;
            written = false;
            break;
        }
        if (written) {
            std::string response;
            bool too_long = false;
            char buffer[16384];
            for (;;) {
                size_t n = 0;
                // A close, an error and the deadline all end the loop here, and the bytes received
                // so far become the result, as in plain_exchange.
                if (SSL_read_ex(ssl, buffer, sizeof buffer, &n) != 1 || n == 0) break;
                // Exceeding the limit discards the whole response; a truncated one is not
                // returned.
                if (n > max_bytes - response.size()) {
                    too_long = true;
                    break;
                }
                response.append(buffer, n);
            }
            if (!too_long && !response.empty()) result = std::move(response);
        }
    }
    // Must run while state and socket still exist, because the BIO released here points to them.
    SSL_free(ssl);
    ERR_clear_error();
    return result;
}

}  // namespace quilldash
