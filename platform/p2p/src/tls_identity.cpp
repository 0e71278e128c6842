/*
 * Builds the certificate credentials that TLS sessions run with, and turns a peer's certificate
 * back into a node id. Three builders each return a shared credential with the caller's verify
 * callback installed: one signs a fresh certificate with the node key, one loads a PEM pair, and
 * one holds no certificate. Once a peer has sent its certificates, the raw Ed25519 key is read out
 * of the first, and those 32 bytes are its node id.
 */
#include "tls_identity.hpp"

#include <gnutls/abstract.h>
#include <gnutls/x509.h>

#include <sodium.h>

#include <ctime>

namespace platform::p2p {
namespace {

std::string gnutls_text(const char* what, int code) { return std::string(what) + ": " + gnutls_strerror(code); }

}  // namespace

TlsCredential::TlsCredential() { gnutls_certificate_allocate_credentials(&credential_); }
TlsCredential::~TlsCredential() {
    if (credential_) gnutls_certificate_free_credentials(credential_);
}

Result<std::shared_ptr<TlsCredential>> node_credential(const SecretKey& key, PeerCheck check) {
    using Made = Result<std::shared_ptr<TlsCredential>>;
    // The id is the Ed25519 public key derived from the secret seed, so it serves below both as
    // the public half of the key pair and as the certificate's name.
    const NodeId id = node_id_of(key);
    gnutls_x509_privkey_t private_key = nullptr;
    gnutls_x509_crt_t certificate = nullptr;
    // Both handles start null, so this frees just what exists when a step fails. It does not reset
    // them, so each path may run it once.
    auto cleanup = [&] {
        if (certificate) gnutls_x509_crt_deinit(certificate);
        if (private_key) gnutls_x509_privkey_deinit(private_key);
    };
    int rc = gnutls_x509_privkey_init(&private_key);
    if (rc < 0) return cleanup(), Made(Error{gnutls_text("key", rc)});
    gnutls_datum_t public_part{const_cast<unsigned char*>(id.data()), static_cast<unsigned>(id.size())};
    gnutls_datum_t secret_part{const_cast<unsigned char*>(key.data()), static_cast<unsigned>(key.size())};
    // An Ed25519 public key is a single value, passed as x; there is no y, hence the null.
    rc = gnutls_x509_privkey_import_ecc_raw(private_key, GNUTLS_ECC_CURVE_ED25519, &public_part, nullptr, &secret_part);
    if (rc < 0) return cleanup(), Made(Error{gnutls_text("Ed25519 key import", rc)});

    rc = gnutls_x509_crt_init(&certificate);
    if (rc < 0) return cleanup(), Made(Error{gnutls_text("certificate", rc)});
    // The certificate only carries the key: nobody checks its names, dates or signature chain, but TLS peers
    // expect a well-formed one.
    const std::string name = "CN=" + node_id_text(id);
    unsigned char serial[16];
    randombytes_buf(serial, sizeof serial);
    // A DER integer is signed and a serial must be positive: a first byte of 0xff becomes 0x7f.
    serial[0] &= 0x7f;
    const std::time_t now = std::time(nullptr);
    // Signing comes last because the signature covers every field set before it. The chain stops
    // at the first failure and leaves its code in rc for the message.
    if ((rc = gnutls_x509_crt_set_version(certificate, 3)) < 0 ||
        (rc = gnutls_x509_crt_set_serial(certificate, serial, sizeof serial)) < 0 ||
        (rc = gnutls_x509_crt_set_activation_time(certificate, now - 24 * 3600)) < 0 ||
        (rc = gnutls_x509_crt_set_expiration_time(certificate, now + 3650L * 24 * 3600)) < 0 ||
        (rc = gnutls_x509_crt_set_dn(certificate, name.c_str(), nullptr)) < 0 ||
        (rc = gnutls_x509_crt_set_issuer_dn(certificate, name.c_str(), nullptr)) < 0 ||
        (rc = gnutls_x509_crt_set_key(certificate, private_key)) < 0 ||
        (rc = gnutls_x509_crt_sign2(certificate, certificate, private_key, GNUTLS_DIG_SHA512, 0)) < 0)
        return cleanup(), Made(Error{gnutls_text("self-signed certificate", rc)});

    auto credential = std::make_shared<TlsCredential>();
    rc = gnutls_certificate_set_x509_key(credential->get(), &certificate, 1, private_key);
    // GnuTLS allows both handles to be freed once the credential has taken them, so one cleanup
    // serves success and failure alike.
    cleanup();
    if (rc < 0) return Made(Error{gnutls_text("certificate credential", rc)});
    gnutls_certificate_set_verify_function(credential->get(), check);
    return credential;
}

Result<std::shared_ptr<TlsCredential>> foreign_credential(const ForeignCredential& foreign, PeerCheck check) {
    auto credential = std::make_shared<TlsCredential>();
    gnutls_datum_t cert{reinterpret_cast<unsigned char*>(const_cast<char*>(foreign.certificate_pem.data())),
                        static_cast<unsigned>(foreign.certificate_pem.size())};
    gnutls_datum_t key{reinterpret_cast<unsigned char*>(const_cast<char*>(foreign.key_pem.data())),
                       static_cast<unsigned>(foreign.key_pem.size())};
    // The key type is not checked here, so an ECDSA pair loads as well as an Ed25519 one; it is
    // the peer that may refuse it.
    const int rc = gnutls_certificate_set_x509_key_mem(credential->get(), &cert, &key, GNUTLS_X509_FMT_PEM);
    if (rc < 0) return Result<std::shared_ptr<TlsCredential>>(Error{gnutls_text("foreign credential", rc)});
    gnutls_certificate_set_verify_function(credential->get(), check);
    return credential;
}

Result<std::shared_ptr<TlsCredential>> keyless_credential(PeerCheck check) {
    // A client using this has no certificate to present when asked, while the callback still
    // judges the server.
    auto credential = std::make_shared<TlsCredential>();
    gnutls_certificate_set_verify_function(credential->get(), check);
    return credential;
}

Result<NodeId> peer_node_id(gnutls_session_t session) {
    unsigned count = 0;
    // The list belongs to the session and must not be freed here. Its entries are DER, with the
    // peer's own certificate first.
    const gnutls_datum_t* chain = gnutls_certificate_get_peers(session, &count);
    if (chain == nullptr || count == 0) return Result<NodeId>(Error{"the peer presented no certificate"});
    gnutls_x509_crt_t certificate = nullptr;
    gnutls_x509_crt_init(&certificate);
    struct Release {
        gnutls_x509_crt_t c;
        ~Release() { gnutls_x509_crt_deinit(c); }
    } release{certificate};
    if (gnutls_x509_crt_import(certificate, &chain[0], GNUTLS_X509_FMT_DER) < 0)
        return Result<NodeId>(Error{"the peer's certificate is malformed"});
    // Tested before the raw read so that a peer with another key type gets this message, which the
    // endpoint tests look for.
    if (gnutls_x509_crt_get_pk_algorithm(certificate, nullptr) != GNUTLS_PK_EDDSA_ED25519)
        return Result<NodeId>(Error{"the peer's key is not Ed25519"});
    gnutls_ecc_curve_t curve{};
    gnutls_datum_t x{}, y{};
    // The size check guards the fixed 32-byte copy below. x and y start out null, so freeing them
    // is harmless when the call fails before filling them.
    if (gnutls_x509_crt_get_pk_ecc_raw(certificate, &curve, &x, &y) < 0 || curve != GNUTLS_ECC_CURVE_ED25519 ||
        x.size != 32) {
        gnutls_free(x.data);
        gnutls_free(y.data);
        return Result<NodeId>(Error{"the peer's Ed25519 key cannot be read"});
    }
    NodeId id;
    std::copy(x.data, x.data + 32, id.begin());
    gnutls_free(x.data);
    gnutls_free(y.data);
    return id;
}

}  // namespace platform::p2p
