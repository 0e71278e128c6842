#pragma once
// Who may use the relay: the application decides, once per request, whether the phone behind a connection
// (known by the key it proved in the handshake) is paired, or pairs now with the code it presents.

#include <optional>
#include <string>

#include "platform/p2p/identity.hpp"

namespace relay {

class RelayPairingGate {
public:
    virtual ~RelayPairingGate() = default;
    // True when the phone may be served. Called from several connection tasks at once.
    virtual bool admit(const platform::p2p::NodeId& phone, const std::optional<std::string>& pair_code) = 0;
    // True when the phone is paired already, before it sends anything; never spends a code.
    virtual bool is_paired(const platform::p2p::NodeId& phone) = 0;
    // The error text a phone that was not admitted is answered with; none gives the plain "not paired" one.
    virtual std::optional<std::string> refusal(const platform::p2p::NodeId&) { return std::nullopt; }
};

}  // namespace relay
