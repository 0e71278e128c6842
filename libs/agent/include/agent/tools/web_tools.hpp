#pragma once
// The two web tools of the built-in agent: web_fetch (one http(s) page as readable text, private and
// internal addresses refused) and web_search (result pages of DuckDuckGo and Bing read with selectors).

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantorel_core/protocol/tool_source.hpp"

namespace agent {

using Json = vantorel_core::Json;

struct HttpTarget {
    std::string host;
    bool https = false;
    std::uint16_t port = 80;

    bool operator==(const HttpTarget&) const = default;
};

// The host and port of an http or https URL; a bracketed IPv6 literal with a port ("[::1]:8080") is split.
std::optional<HttpTarget> parse_http_url(std::string_view url);
// True for private, loopback, link-local and other internal addresses (IPv4 or IPv6 text), and for IPv6
// forms that embed such an IPv4 address (mapped, compatible, NAT64, 6to4). Text that is no address is blocked.
bool is_blocked_address(std::string_view address);
// HTML to plain text by the fixed regular-expression passes.
std::string html_to_text(std::string_view html);

// Settings of the web tools that tests change. No argument of a tool reaches them.
struct WebToolSettings {
    std::chrono::milliseconds connect_timeout{15'000};
    std::chrono::milliseconds request_timeout{30'000};
    // Admits 127.0.0.0/8 for the loopback tests; never set in the program.
    bool allow_loopback_for_tests = false;
    std::string duckduckgo_url;  // empty: the built-in address (or VANTOREL_SEARCH_DDG_URL)
    std::string bing_url;        // empty: the built-in address (or VANTOREL_SEARCH_BING_URL)
    std::string bing_domain;     // empty: "bing.com" (or VANTOREL_SEARCH_BING_DOMAIN)
};

// The browser-like User-Agent both tools send.
std::string web_user_agent();

// Both ask `stop` (the turn's stop) at least every 100 ms while they wait on the network; once it says
// so the request is given up and the result is kStoppedCallText.
vantorel_core::ToolOutput web_fetch_tool(const Json& arguments, const WebToolSettings& settings = {},
                                         const std::function<bool()>& stop = {});
vantorel_core::ToolOutput web_search_tool(const Json& arguments, const WebToolSettings& settings = {},
                                          const std::function<bool()>& stop = {});

}  // namespace agent
