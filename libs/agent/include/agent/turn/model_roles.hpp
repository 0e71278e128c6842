#pragma once
// Model choice by role: every gateway call of a pane is made with a client built for its model mode.

#include <string>
#include <string_view>

#include "agent/gateway/gateway_client.hpp"

namespace agent {

// The gateway base: VANTOREL_RELAY when it is set and valid UTF-8 (even when empty), else the built-in
// default; trailing '/' characters removed. Read anew on every call.
std::string gateway_base_url();

// "architect" → the pro model with effort "max", "logic" → the pro model with effort "high", any other
// text → the default model without effort (compared exactly, case included).
GatewayClient hosted_client_for_role(std::string_view role, std::string token);

}  // namespace agent
