#pragma once
// A TLS server on 127.0.0.1 for tests of TLS clients. The certificates are made when first needed (no key is
// kept on disk): a test authority, server certificates it signs for 127.0.0.1 and for other names, and one for
// 127.0.0.1 signed by an authority no client trusts. Each connection reads one request head and gets the next
// queued response bytes; the connection then ends with or without the TLS close notification.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

enum class TlsIdentity {
    Loopback,          // for IP 127.0.0.1, signed by the test authority
    DnsName,           // for the DNS name "quilldash.test", signed by the test authority
    OtherName,         // for the DNS name "other.test" only, signed by the test authority
    UnknownAuthority,  // for IP 127.0.0.1, signed by an authority nobody trusts
};

// The test authority's certificate in PEM form.
const std::string& test_authority_pem();

class TlsServer {
  public:
    explicit TlsServer(TlsIdentity identity);
    ~TlsServer();  // stops accepting and joins the thread
    TlsServer(const TlsServer&) = delete;
    TlsServer& operator=(const TlsServer&) = delete;

    std::uint16_t port() const { return port_; }

    // Bytes written after the next request head; without one, a small 200 answer.
    void enqueue(std::string response);
    // End connections by closing the socket without the close notification.
    void close_without_notify();

    // The request heads received over completed handshakes, in order.
    std::vector<std::string> request_heads() const;
    // Connections accepted, handshake or not.
    std::size_t connection_count() const;

  private:
    void serve();
    void serve_connection(int socket);

    struct Context;
    Context* context_ = nullptr;
    int listen_socket_ = -1;
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;
    bool stopping_ = false;
    bool notify_ = true;
    std::deque<std::string> queue_;
    std::vector<std::string> heads_;
    std::size_t connections_ = 0;
    std::thread thread_;
};

}  // namespace testing_support
