#include "agent/tools/tool_arguments.hpp"

namespace agent {

namespace {

const Json* member(const Json& arguments, std::string_view key) {
    if (!arguments.is_object()) return nullptr;
    auto found = arguments.find(key);
    return found == arguments.end() ? nullptr : &*found;
}

}  // namespace

const std::string* text_argument(const Json& arguments, std::string_view key) {
    const Json* value = member(arguments, key);
    return value && value->is_string() ? value->get_ptr<const std::string*>() : nullptr;
}

std::optional<std::uint64_t> integer_argument(const Json& arguments, std::string_view key) {
    const Json* value = member(arguments, key);
    if (!value) return std::nullopt;
    // The parser keeps non-negative integer literals unsigned; fractions, exponents and numbers too
    // large for 64 bits become floating point. A value built in code may be a signed integer.
    if (value->is_number_unsigned()) return value->get<std::uint64_t>();
    if (value->is_number_integer() && value->get<std::int64_t>() >= 0)
        return static_cast<std::uint64_t>(value->get<std::int64_t>());
    return std::nullopt;
}

bool bool_argument(const Json& arguments, std::string_view key) {
    const Json* value = member(arguments, key);
    return value && value->is_boolean() && value->get<bool>();
}

}  // namespace agent
