#include "updater/version.hpp"

#include <limits>

namespace updater {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// An unsigned decimal number; 0 when the part is empty, holds anything but digits or does not fit.
std::uint64_t read_part(std::string_view part) {
    if (part.empty()) return 0;
    std::uint64_t value = 0;
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    for (char c : part) {
        if (c < '0' || c > '9') return 0;
        auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (max - digit) / 10) return 0;
        value = value * 10 + digit;
    }
    return value;
}

// The text without blanks around it, leading "v"s and the tag from the first "-" or "+".
std::string_view version_core(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    while (!text.empty() && text.front() == 'v') text.remove_prefix(1);
    if (auto tag = text.find_first_of("-+"); tag != std::string_view::npos) text = text.substr(0, tag);
    return text;
}

// A part `read_part` takes as it stands: digits only, not empty, within 64 bits.
bool readable_part(std::string_view part) {
    if (part.empty()) return false;
    for (char c : part)
        if (c < '0' || c > '9') return false;
    return read_part(part) != 0 || part.find_first_not_of('0') == std::string_view::npos;
}

}  // namespace

bool is_readable_version(std::string_view text) {
    text = version_core(text);
    std::size_t start = 0;
    for (int part = 0; part < 3; ++part) {
        auto dot = text.find('.', start);
        if (!readable_part(text.substr(start, dot == std::string_view::npos ? dot : dot - start))) return false;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return true;
}

VersionTriple parse_version(std::string_view text) {
    text = version_core(text);

    // The first three dot-separated parts; further parts are ignored.
    std::uint64_t parts[3] = {0, 0, 0};
    std::size_t start = 0;
    for (std::uint64_t& part : parts) {
        auto dot = text.find('.', start);
        part = read_part(text.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return {parts[0], parts[1], parts[2]};
}

}  // namespace updater
