#pragma once
// Helpers for the tests of the account: an access token built from chosen claims.

#include <string>
#include <string_view>

#include "base/base64.hpp"

namespace vantorel::testing {

// An access token whose claims are `payload` (not signed: only its claims are read).
inline std::string token_with(std::string_view payload) {
    std::string text = vantorel_core::encode_base64(payload);
    for (char& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
    while (!text.empty() && text.back() == '=') text.pop_back();
    return "h." + text + ".s";
}

}  // namespace vantorel::testing
