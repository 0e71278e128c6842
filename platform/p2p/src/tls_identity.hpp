#pragma once
// The TLS side of a node identity: a self-signed Ed25519 certificate made from the node key, and the check
// that reads the peer's Ed25519 key out of the certificate it presented.

#include <gnutls/gnutls.h>

#include <memory>
#include <string>

#include "platform/p2p/endpoint.hpp"

namespace platform::p2p {

class TlsCredential {
public:
    TlsCredential();
    ~TlsCredential();
    TlsCredential(const TlsCredential&) = delete;
    TlsCredential& operator=(const TlsCredential&) = delete;
    gnutls_certificate_credentials_t get() const { return credential_; }

private:
    gnutls_certificate_credentials_t credential_ = nullptr;
};

// The verify function every credential carries: it hands the peer's certificate list to the connection.
// `peer_check` is what the connection behind the session decides: 0 to go on, negative to fail.
using PeerCheck = int (*)(gnutls_session_t session);

Result<std::shared_ptr<TlsCredential>> node_credential(const SecretKey& key, PeerCheck check);
Result<std::shared_ptr<TlsCredential>> foreign_credential(const ForeignCredential& foreign, PeerCheck check);
Result<std::shared_ptr<TlsCredential>> keyless_credential(PeerCheck check);

// The Ed25519 key of the first certificate the peer presented, or why there is none.
Result<NodeId> peer_node_id(gnutls_session_t session);

// TLS 1.3 only, as QUIC requires.
inline constexpr const char* quic_tls_priority =
    "%DISABLE_TLS13_COMPAT_MODE:NORMAL:-VERS-ALL:+VERS-TLS1.3:-CIPHER-ALL:+AES-128-GCM:+AES-256-GCM:"
    "+CHACHA20-POLY1305:-GROUP-ALL:+GROUP-X25519:+GROUP-SECP256R1:+GROUP-SECP384R1";

}  // namespace platform::p2p
