#include "conversation/find_urls.hpp"
#include "vantorel_core/text/text.hpp"

#include <algorithm>
#include <array>

namespace vantorel::handlers {

namespace {

// Entries must be lower case and at most six letters, as the lookup lowers its key and turns
// longer labels away.
constexpr std::array<std::string_view, 43> kTopLevelDomains = {
    "com", "net", "org", "io",  "ai", "dev", "co", "app", "gg", "me", "xyz",    "info", "biz", "tv", "cc",
    "sh",  "so",  "to",  "ly",  "fm", "run", "cloud", "tech", "site", "online", "gov", "edu", "kr", "jp",
    "cn",  "uk",  "us",  "de",  "fr", "eu",  "in", "ca", "au", "ru", "br", "es", "it", "nl"};

bool is_label_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

bool is_known_top_level_domain(std::string_view label) {
    // Keeps the copy below within its six bytes; "online" just fits.
    if (label.size() > 6) return false;
    char lower[6];
    for (std::size_t i = 0; i < label.size(); ++i) lower[i] = vantorel_core::ascii_lower(label[i]);
    const std::string_view key(lower, label.size());
    return std::find(kTopLevelDomains.begin(), kTopLevelDomains.end(), key) != kTopLevelDomains.end();
}

// A host of at least two non-empty labels of letters, digits and "-", the last one a known domain.
bool is_bare_host(std::string_view host) {
    std::size_t labels = 0;
    std::string_view last;
    std::size_t at = 0;
    for (;;) {
        const std::size_t dot = host.find('.', at);
        const std::string_view label = host.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at);
        // Turns away "a..com" for its empty label and "a_b.com" for the underscore.
        if (label.empty() || !std::all_of(label.begin(), label.end(), is_label_char)) return false;
        ++labels;
        last = label;
        if (dot == std::string_view::npos) break;
        at = dot + 1;
    }
    return labels >= 2 && is_known_top_level_domain(last);
}

}  // namespace

bool is_link_trailing_punctuation(char c) {
    switch (c) {
    case '.': case ',': case ';': case ':': case '!': case '?':
    case ')': case ']': case '}': case '>': case '"': case '\'':
        return true;
    default:
        return false;
    }
}

std::optional<std::string> find_urls(std::string_view word) {
    while (!word.empty() && is_link_trailing_punctuation(word.back())) word.remove_suffix(1);
    if (word.starts_with("http://") || word.starts_with("https://")) return std::string(word);
    if (word.find('@') != std::string_view::npos) return std::nullopt;
    if (word.size() > 4 && vantorel_core::ascii_lower(word[0]) == 'w' && vantorel_core::ascii_lower(word[1]) == 'w' && vantorel_core::ascii_lower(word[2]) == 'w' &&
        word[3] == '.')
        return "https://" + std::string(word);
    // The label rules apply up to the first slash: "site.dev/a_b" passes on "site.dev", and the
    // path stays in the returned URL.
    const std::string_view host = word.substr(0, word.find('/'));
    if (host.find('.') == std::string_view::npos || !is_bare_host(host)) return std::nullopt;
    return "https://" + std::string(word);
}

}  // namespace vantorel::handlers
