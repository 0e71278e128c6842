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

// Whether `parse_version` reads the text as a version rather than falling back to 0: after the blanks, the
// leading "v"s and the tag, each of its first three dot-separated parts that is there is a decimal number
// that fits 64 bits ("1", "v2.0.1-rc1" are; "", "latest", "1..2" and "18446744073709551616" are not).
bool is_readable_version(std::string_view text);

}  // namespace updater
