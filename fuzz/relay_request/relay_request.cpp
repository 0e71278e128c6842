// A phone's request bytes, verified and decoded as the relay node does before it answers; whatever decodes
// must hold only valid UTF-8 texts, since they go on to the panes and the session store.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <variant>

#include "relay/wire_codec.hpp"
#include "base/utf8.hpp"

namespace {

void require_text(std::string_view text) {
    if (!vantorel_core::is_valid_utf8(text)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto request = relay::decode_relay_request(std::span<const std::uint8_t>(data, size));
    if (!request) {
        if (request.error().message != "request 파싱 실패" || request.error().causes.empty()) std::abort();
        return 0;
    }
    std::visit(
        [](const auto& body) {
            if constexpr (requires { body.session_id; }) require_text(body.session_id);
            if constexpr (requires { body.text; }) require_text(body.text);
            if constexpr (requires { body.permission_id; }) require_text(body.permission_id);
        },
        request->body);
    if (request->pair_code) {
        if (request->pair_code->empty()) std::abort();
        require_text(*request->pair_code);
    }
    return 0;
}
