#pragma once
// SipHash-1-3 (one compression round, three finalisation rounds) with two 64-bit keys.

#include <cstdint>
#include <string_view>

namespace vantorel_core {

std::uint64_t siphash13(std::uint64_t key0, std::uint64_t key1, std::string_view bytes);

}  // namespace vantorel_core
