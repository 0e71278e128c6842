/*
 * Matches a JSON message to a request by its integer id; strings, fractions and missing ids do not
 * match.
 */
#include "vantorel_core/protocol/json_rpc.hpp"

namespace vantorel_core {

bool is_response_to(const Json& message, std::uint64_t id) {
    if (!message.is_object()) return false;
    auto found = message.find("id");
    if (found == message.end()) return false;
    if (found->is_number_unsigned()) return found->get<std::uint64_t>() == id;
    // The sign is checked before the cast, which would turn -1 into the largest 64-bit value.
    if (found->is_number_integer())
        return found->get<std::int64_t>() >= 0 && static_cast<std::uint64_t>(found->get<std::int64_t>()) == id;
    return false;
}

}  // namespace vantorel_core
