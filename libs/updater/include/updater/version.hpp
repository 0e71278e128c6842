#pragma once
// Release versions reduced to a triple of numbers, compared major first.

#include <compare>
#include <cstdint>
#include <string_view>

namespace updater {

struct VersionTriple {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;

    auto operator<=>(const VersionTriple&) const = default;
};

// Reads "v1.2.3-beta+build" as (1, 2, 3). Never fails: a missing or unreadable part counts as 0.
VersionTriple parse_version(std::string_view text);

}  // namespace updater
