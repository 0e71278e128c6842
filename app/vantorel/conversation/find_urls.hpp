#pragma once
// The link rule for one word of message text: a web address written out, a "www." host, or a bare host name
// under a known top-level domain. E-mail addresses are no links.

#include <optional>
#include <string>
#include <string_view>

namespace vantorel::handlers {

// The URL to open for `word` (a piece of text without white space), or none. Trailing punctuation
// (. , ; : ! ? ) ] } > " ') is not part of the link; bare hosts get "https://" in front.
std::optional<std::string> find_urls(std::string_view word);

// Whether `c` is one of the twelve trailing characters that never end a link.
bool is_link_trailing_punctuation(char c);

}  // namespace vantorel::handlers
