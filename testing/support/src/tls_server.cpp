/*
 * Runs a small HTTPS server on a loopback port, on its own thread, so that a client can be tried
 * against different certificates. The certificates are made in memory once and shared between
 * servers; the constructor picks one by identity, binds a port and starts serve(), which handles
 * one connection at a time. A connection that completes its handshake has its request head
 * recorded and is sent one response, queued or default. mutex_ guards the queue, heads, counter
 * and flags that the test and server threads share.
 */
#include "testing/tls_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>

namespace testing_support {

namespace {

struct KeyAndCertificate {
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
};

// Builds one extension from OpenSSL's configuration text. The context names both certificates
// because "hash" is computed from the subject's public key and "keyid:always" is copied from the
// issuer's key identifier, so both must be set before the call.
void add_extension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (extension == nullptr) throw std::runtime_error("test certificate: bad extension");
    // Position -1 appends, and the certificate takes a copy, which is why the extension is freed
    // here.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// A certificate for `common_name`, signed by `issuer` (self-signed when null), valid from an hour ago for a day.
KeyAndCertificate make_certificate(const char* common_name, const KeyAndCertificate* issuer, const char* alt_names,
                                   long serial) {
    KeyAndCertificate made;
    made.key = EVP_EC_gen("P-256");
    made.certificate = X509_new();
    if (made.key == nullptr || made.certificate == nullptr) throw std::runtime_error("test certificate: no memory");
    // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(made.certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(made.certificate), serial);
    X509_gmtime_adj(X509_getm_notBefore(made.certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(made.certificate), 86400);
    X509_set_pubkey(made.certificate, made.key);
    X509_NAME* name = X509_get_subject_name(made.certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
    // A self-signed certificate is its own issuer, so its subject name has to be filled in before
    // it is copied as the issuer name.
    X509* issuer_certificate = issuer ? issuer->certificate : made.certificate;
    X509_set_issuer_name(made.certificate, X509_get_subject_name(issuer_certificate));
    if (issuer == nullptr) {
        add_extension(made.certificate, issuer_certificate, NID_basic_constraints, "critical,CA:TRUE");
        add_extension(made.certificate, issuer_certificate, NID_key_usage, "critical,keyCertSign,cRLSign");
        add_extension(made.certificate, issuer_certificate, NID_subject_key_identifier, "hash");
    } else {
        add_extension(made.certificate, issuer_certificate, NID_basic_constraints, "critical,CA:FALSE");
        add_extension(made.certificate, issuer_certificate, NID_key_usage, "critical,digitalSignature");
        add_extension(made.certificate, issuer_certificate, NID_ext_key_usage, "serverAuth");
        add_extension(made.certificate, issuer_certificate, NID_subject_alt_name, alt_names);
        add_extension(made.certificate, issuer_certificate, NID_authority_key_identifier, "keyid:always");
    }
    // Signing comes last because the signature covers the fields and extensions set above.
    // X509_sign returns the signature's length, so 0 is the failure value.
    if (X509_sign(made.certificate, issuer ? issuer->key : made.key, EVP_sha256()) == 0)
        throw std::runtime_error("test certificate: signing failed");
    return made;
}

struct Certificates {
    KeyAndCertificate authority, unknown_authority, loopback, dns_name, other_name, unknown;
    std::string authority_pem;

    Certificates() {
        authority = make_certificate("Vantorel Test Authority", nullptr, nullptr, 1);
        unknown_authority = make_certificate("Unknown Test Authority", nullptr, nullptr, 2);
        // The address goes in as an IP entry, since clients match a numeric host against IP
        // entries and not against DNS ones.
        loopback = make_certificate("127.0.0.1", &authority, "IP:127.0.0.1", 3);
        dns_name = make_certificate("quilldash.test", &authority, "DNS:quilldash.test", 4);
        other_name = make_certificate("other.test", &authority, "DNS:other.test", 5);
        // Same name and address as loopback but signed by the other authority, so a client that
        // trusts authority_pem has the issuer as its reason to refuse it.
        unknown = make_certificate("127.0.0.1", &unknown_authority, "IP:127.0.0.1", 6);
        BIO* out = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(out, authority.certificate);
        char* data = nullptr;
        // data points into the memory BIO's own buffer, so the text is copied out before BIO_free.
        long length = BIO_get_mem_data(out, &data);
        authority_pem.assign(data, static_cast<std::size_t>(length));
        BIO_free(out);
    }

    const KeyAndCertificate& of(TlsIdentity identity) const {
        switch (identity) {
            case TlsIdentity::Loopback: return loopback;
            case TlsIdentity::DnsName: return dns_name;
            case TlsIdentity::OtherName: return other_name;
            case TlsIdentity::UnknownAuthority: return unknown;
        }
        return loopback;
    }
};

// Made once per test program and kept until it exits.
const Certificates& certificates() {
    // Initialisation of a function-local static runs once even if several threads arrive together.
    // As the object is never deleted, references to it stay valid during program exit.
    static const Certificates* made = new Certificates();
    return *made;
}

}  // namespace

const std::string& test_authority_pem() { return certificates().authority_pem; }

struct TlsServer::Context {
    SSL_CTX* ssl = nullptr;
    ~Context() { SSL_CTX_free(ssl); }
};

TlsServer::TlsServer(TlsIdentity identity) {
    const KeyAndCertificate& identity_pair = certificates().of(identity);
    auto context = std::make_unique<Context>();
    context->ssl = SSL_CTX_new(TLS_server_method());
    // The certificate is set before the key because OpenSSL checks the key against the certificate
    // already loaded. The context takes its own references, so the shared pair stays usable by
    // further servers.
    if (context->ssl == nullptr || SSL_CTX_use_certificate(context->ssl, identity_pair.certificate) != 1 ||
        SSL_CTX_use_PrivateKey(context->ssl, identity_pair.key) != 1)
        throw std::runtime_error("test TLS server: bad identity");
    listen_socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (listen_socket_ < 0 || ::bind(listen_socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listen_socket_, 16) != 0)
        throw std::runtime_error("test TLS server: bind failed");
    // The address was bound with port 0, which lets the kernel choose a free port; getsockname
    // reads back the one it chose.
    socklen_t length = sizeof address;
    ::getsockname(listen_socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    context_ = context.release();
    // Started last, because serve() uses the listening socket and context_ as soon as it runs.
    thread_ = std::thread([this] { serve(); });
}

// The thread is joined before the socket is closed and the context deleted, since serve() uses
// both. An idle server notices stopping_ at its next poll timeout; a connection in progress is
// finished first, so destruction can wait on a slow client.
TlsServer::~TlsServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    thread_.join();
    ::close(listen_socket_);
    delete context_;
}

void TlsServer::enqueue(std::string response) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(response));
}

// The flag is read when a connection picks its response, so one already past that point still
// sends its close_notify.
void TlsServer::close_without_notify() {
    std::lock_guard lock(mutex_);
    notify_ = false;
}

std::vector<std::string> TlsServer::request_heads() const {
    std::lock_guard lock(mutex_);
    return heads_;
}

std::size_t TlsServer::connection_count() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

void TlsServer::serve() {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
        }
        pollfd waiting{listen_socket_, POLLIN, 0};
        // The 20 ms timeout brings the loop back to check stopping_ even when no client connects.
        if (::poll(&waiting, 1, 20) <= 0) continue;
        int socket = ::accept4(listen_socket_, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) continue;
        {
            std::lock_guard lock(mutex_);
            ++connections_;
        }
        serve_connection(socket);
        ::close(socket);
    }
}

void TlsServer::serve_connection(int socket) {
    // A client that stops talking cannot hold the server past these limits.
    timeval limit{30, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    SSL* ssl = SSL_new(context_->ssl);
    SSL_set_fd(ssl, socket);
    // A client that rejects the certificate typically ends up here: it is counted in
    // connection_count() but leaves no entry in request_heads() and uses up no queued response.
    // The error queue belongs to the thread, so it is emptied before the next connection.
    if (SSL_accept(ssl) != 1) {
        SSL_free(ssl);
        ERR_clear_error();
        return;
    }
    std::string head;
    char buffer[4096];
    // Reads up to the blank line that ends the head, which may be split across reads. A request
    // body is not waited for.
    while (head.find("\r\n\r\n") == std::string::npos) {
        int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n <= 0) break;
        head.append(buffer, static_cast<std::size_t>(n));
    }
    std::string response = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    bool notify = true;
    {
        std::lock_guard lock(mutex_);
        // If the client stopped before the blank line, find returns npos and substr keeps
        // everything received. Recording before the response is written means a client that has
        // its answer can already find its request in request_heads().
        heads_.push_back(head.substr(0, head.find("\r\n\r\n")));
        if (!queue_.empty()) {
            response = std::move(queue_.front());
            queue_.pop_front();
        }
        notify = notify_;
    }
    std::size_t written = 0;
    while (written < response.size()) {
        int n = SSL_write(ssl, response.data() + written, static_cast<int>(response.size() - written));
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    // Sends close_notify without waiting for the client's own. When it is left out, the client
    // sees the connection end without TLS's closing message, as if cut short.
    if (notify) SSL_shutdown(ssl);
    SSL_free(ssl);
    ERR_clear_error();
}

}  // namespace testing_support
