#pragma once
// Environment variables as the stores read them: a value that is not valid UTF-8 counts as unset,
// an empty value counts as set.

#include <optional>
#include <string>

namespace vantorel_core {

std::optional<std::string> env_var(const char* name);

}  // namespace vantorel_core
