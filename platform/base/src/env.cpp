/*
 * Copies an environment variable's value out of the storage getenv points to, so later environment
 * changes leave the result intact.
 */
#include "base/env.hpp"

#include <cstdlib>

#include "base/utf8.hpp"

namespace vantorel_core {

std::optional<std::string> env_var(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    std::string text(value);
    if (!is_valid_utf8(text)) return std::nullopt;
    return text;
}

}  // namespace vantorel_core
