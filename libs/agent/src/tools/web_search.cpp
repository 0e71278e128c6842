/*
 * Searches the web through the HTML result pages of one or two engines and returns a numbered list
 * as text. For each engine in turn, web_search_tool builds the request, fetch_page follows
 * redirects and reads the page, and the engine's own parser picks out the hits; the first engine
 * with a hit ends the search. An engine that fails or finds nothing only leaves a note, and the
 * last note is shown if none delivers. A stop ends the whole call.
 */
#include <fmt/format.h>

#include <functional>
#include <variant>

#include "agent/tools/tool_executor.hpp"
#include "agent/tools/web_tools.hpp"
#include "base/env.hpp"
#include "base/utf8.hpp"
#include "platform/html/document.hpp"
#include "platform/http/client.hpp"
#include "vantorel_core/text/text.hpp"

namespace agent {

using vantorel_core::ToolOutput;

namespace {

constexpr std::size_t page_limit = 10 * 1024 * 1024;
constexpr int redirect_limit = 5;

enum class Engine { DuckDuckGo, Bing };

const char* engine_name(Engine engine) { return engine == Engine::DuckDuckGo ? "duckduckgo" : "bing"; }

// Both parsers keep a hit only if it has a title and a URL; the snippet may be empty.
struct SearchHit {
    std::string title;
    std::string url;
    std::string snippet;
};

// A value in the settings wins over the environment variable, and the fallback serves when neither
// is there.
std::string setting_or(const std::string& value, const char* variable, const char* fallback) {
    if (!value.empty()) return value;
    return vantorel_core::env_var(variable).value_or(fallback);
}

// Encodes for a form body, where a space becomes a plus: "a b&c" gives "a+b%26c". The loop reads
// unsigned bytes because isalnum is undefined for negative values.
std::string form_encode(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '*') out += static_cast<char>(c);
        else if (c == ' ') out += '+';
        else out += fmt::format("%{:02X}", c);
    }
    return out;
}

// Percent-decoding into UTF-8 with U+FFFD for invalid sequences; '+' stays '+'.
std::string percent_decode(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A percent sign without two hex digits after it is kept as text: "%41%zz" gives "A%zz".
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            bytes += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            bytes += text[i];
        }
    }
    return vantorel_core::to_valid_utf8(bytes);
}

// Accepts the standard and the URL-safe alphabet and needs no padding; the first "=" ends the
// input, and any other character makes the whole text fail.
std::optional<std::string> decode_bing_base64(std::string_view text) {
    std::string out;
    std::uint32_t accumulator = 0;
    int bits = 0;
    for (char c : text) {
        int value;
        if (c >= 'A' && c <= 'Z') value = c - 'A';
        else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
        else if (c >= '0' && c <= '9') value = c - '0' + 52;
        else if (c == '+' || c == '-') value = 62;
        else if (c == '/' || c == '_') value = 63;
        else if (c == '=') break;
        else return std::nullopt;
        // Six bits come in per character, and a byte goes out once eight are there. "aHR0" gives
        // the values 26, 7, 17 and 52, which come out as "htt". Older bits shifted off the top are
        // already written.
        accumulator = (accumulator << 6) | static_cast<std::uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((accumulator >> bits) & 0xFF);
        }
    }
    return out;
}

// Stands for a page that was given up because the turn was stopped.
struct Stopped {};
using PageOrFailure = std::variant<std::string, std::string, Stopped>;  // page text, failure text, stopped

// Returns an empty page, not a failure, for a redirect without Location, a body that cannot be
// read or one that is not UTF-8. The caller then finds no hits in it and moves on to the next
// engine.
PageOrFailure fetch_page(platform::http::Request request, const WebToolSettings& settings,
                         const std::function<bool()>& stop) {
    request.user_agent = web_user_agent();
    request.timeouts.connect = settings.connect_timeout;
    request.timeouts.total = settings.request_timeout;
    request.cancelled = stop;
    for (int redirects = 0;; ++redirects) {
        // Passed without a move, because after a redirect the same request is changed and sent
        // again.
        auto sent = platform::http::send(request);
        if (!sent && sent.error().kind == platform::http::ErrorKind::Cancelled) return Stopped{};
        // Page and failure text have the same type, so the alternative has to be chosen by index.
        if (!sent) return PageOrFailure(std::in_place_index<1>, fmt::format("요청 실패: {}", sent.error().description));
        platform::http::Response& response = sent.value();
        const int status = response.status();
        // A 202 would otherwise pass as a success and its body be read as results, so it is caught
        // here along with 429.
        if (status == 429 || status == 202) return PageOrFailure(std::in_place_index<1>, "봇 챌린지(일시 차단)");
        if (status >= 400)
            return PageOrFailure(std::in_place_index<1>, fmt::format("요청 실패: HTTP status {}", status));
        if (status >= 300 && status < 400) {
            auto location = response.header("location");
            if (!location) return PageOrFailure(std::in_place_index<0>, std::string());
            // Five redirects are followed; the sixth is a failure.
            if (redirects >= redirect_limit)
                return PageOrFailure(std::in_place_index<1>, "요청 실패: too many redirects");
            std::string next = *location;
            // The double slash is tested first because it also begins with a single one.
            if (next.rfind("//", 0) == 0) next = "https:" + next;
            else if (next.rfind("/", 0) == 0) {
                auto target = parse_http_url(request.url);
                if (!target) return PageOrFailure(std::in_place_index<1>, "요청 실패: bad redirect");
                next = fmt::format("{}://{}:{}{}", target->https ? "https" : "http", target->host, target->port, next);
            }
            request.url = next;
            // The next hop is a GET without a body, so a search form is not posted again to the
            // redirect's target.
            request.method = "GET";
            request.body.clear();
            continue;
        }
        auto body = response.read_to_end(page_limit);
        if (!body && body.error().kind == platform::http::ErrorKind::Cancelled) return Stopped{};
        if (!body || !vantorel_core::is_valid_utf8(body.value())) return PageOrFailure(std::in_place_index<0>, std::string());
        return PageOrFailure(std::in_place_index<0>, std::move(body.value()));
    }
}

// The text must be a valid selector, since the result is dereferenced without a test; the callers
// pass fixed literals.
platform::html::Selector selector(const char* text) { return *platform::html::Selector::parse(text); }

std::vector<SearchHit> duckduckgo_hits(const platform::html::Document& page, std::size_t max_results) {
    // Parsed on the first call and shared by later ones.
    static const auto blocks = selector("div.result, div.web-result");
    static const auto link = selector("a.result__a");
    static const auto snippet = selector(".result__snippet");
    std::vector<SearchHit> hits;
    for (const auto& block : page.select(blocks)) {
        // Counts kept hits only, so blocks skipped below do not use up the limit.
        if (hits.size() >= max_results) break;
        auto a = block.select_first(link);
        if (!a) continue;
        auto href = a->attribute("href");
        if (!href || href->empty() || href->find("y.js") != std::string::npos) continue;
        std::string url;
        // The real address may be wrapped in this parameter, percent-encoded and ended by the next
        // ampersand: "uddg=a%2Fb&x=1" gives "a/b".
        if (auto at = href->find("uddg="); at != std::string::npos) {
            std::string value = href->substr(at + 5);
            value = value.substr(0, value.find('&'));
            url = percent_decode(value);
        } else if (href->rfind("//", 0) == 0) {
            url = "https://" + href->substr(2);
        } else {
            url = *href;
        }
        SearchHit hit{std::string(vantorel_core::trim(a->text())), std::string(vantorel_core::trim(url)), {}};
        if (auto s = block.select_first(snippet)) hit.snippet = std::string(vantorel_core::trim(s->text()));
        if (hit.title.empty() || hit.url.empty()) continue;
        hits.push_back(std::move(hit));
    }
    return hits;
}

std::vector<SearchHit> bing_hits(const platform::html::Document& page, std::size_t max_results,
                                 const std::string& domain) {
    static const auto blocks = selector("li.b_algo");
    static const auto link = selector("h2 a");
    static const auto caption = selector(".b_caption p, p.b_lineclamp2, .b_caption");
    std::vector<SearchHit> hits;
    for (const auto& block : page.select(blocks)) {
        if (hits.size() >= max_results) break;
        auto a = block.select_first(link);
        if (!a) continue;
        const std::string href = a->attribute("href").value_or("");
        std::string url = href;
        if (href.find(domain + "/ck/") != std::string::npos) {
            // Both markers are five characters long, so the offset of 5 below fits either and
            // leaves the base64 text.
            std::size_t at = href.find("&u=a1");
            if (at == std::string::npos) at = href.find("?u=a1");
            if (at != std::string::npos) {
                std::string payload = href.substr(at + 5);
                payload = payload.substr(0, payload.find('&'));
                auto decoded = decode_bing_base64(payload);
                // If the payload does not decode to text that begins with "http", the link as
                // found on the page is kept.
                if (decoded && vantorel_core::is_valid_utf8(*decoded) && decoded->rfind("http", 0) == 0) url = *decoded;
            }
        }
        SearchHit hit{std::string(vantorel_core::trim(a->text())), std::string(vantorel_core::trim(url)), {}};
        if (auto s = block.select_first(caption)) hit.snippet = std::string(vantorel_core::trim(s->text()));
        // Relative links and other schemes are dropped here, which duckduckgo_hits does not do.
        if (hit.title.empty() || hit.url.size() < 4 || hit.url.rfind("http", 0) != 0) continue;
        hits.push_back(std::move(hit));
    }
    return hits;
}

std::string result_text(const std::string& query, Engine engine, const std::vector<SearchHit>& hits) {
    std::string out = fmt::format("# \"{}\" — {} ({}건)\n\n", query, engine_name(engine), hits.size());
    for (std::size_t i = 0; i < hits.size(); ++i)
        out += fmt::format("{}. {}\n   {}\n   {}\n\n", i + 1, hits[i].title, hits[i].url, hits[i].snippet);
    // An empty snippet in the last hit leaves its indentation behind, so spaces go as well as line
    // breaks.
    while (!out.empty() && (out.back() == ' ' || out.back() == '\n' || out.back() == '\t' || out.back() == '\r'))
        out.pop_back();
    return out;
}

}  // namespace

ToolOutput web_search_tool(const Json& arguments, const WebToolSettings& settings, const std::function<bool()>& stop) {
    auto query_it = arguments.is_object() ? arguments.find("query") : arguments.end();
    if (!arguments.is_object() || query_it == arguments.end() || !query_it->is_string())
        return ToolOutput::failure("query 누락");
    const std::string query = query_it->get<std::string>();
    std::size_t max_results = 8;
    // A negative, fractional or non-numeric value leaves the default of 8. Others are held between
    // 1 and 20: 0 becomes 1 and 50 becomes 20.
    if (auto m = arguments.find("max_results"); m != arguments.end() && (m->is_number_unsigned() ||
                                                                         (m->is_number_integer() && m->get<std::int64_t>() >= 0))) {
        const std::uint64_t value = m->is_number_unsigned() ? m->get<std::uint64_t>() : static_cast<std::uint64_t>(m->get<std::int64_t>());
        max_results = value == 0 ? 1 : value > 20 ? 20 : static_cast<std::size_t>(value);
    }
    std::vector<Engine> order{Engine::DuckDuckGo, Engine::Bing};
    // A name not known here is no error: both engines stay in their order.
    if (auto e = arguments.find("engine"); e != arguments.end() && e->is_string()) {
        const std::string& name = e->get_ref<const std::string&>();
        if (name == "duckduckgo" || name == "ddg") order = {Engine::DuckDuckGo};
        else if (name == "bing") order = {Engine::Bing};
    }
    const std::string ddg_url = setting_or(settings.duckduckgo_url, "VANTOREL_SEARCH_DDG_URL", "https://html.duckduckgo.com/html/");
    const std::string bing_url = setting_or(settings.bing_url, "VANTOREL_SEARCH_BING_URL", "https://www.bing.com/search");
    const std::string bing_domain = setting_or(settings.bing_domain, "VANTOREL_SEARCH_BING_DOMAIN", "bing.com");

    std::string note;
    for (Engine engine : order) {
        platform::http::Request request;
        if (engine == Engine::DuckDuckGo) {
            request.method = "POST";
            request.url = ddg_url;
            request.headers = {{"Accept-Language", "en-US,en;q=0.9"},
                               {"Content-Type", "application/x-www-form-urlencoded"}};
            request.body = "q=" + form_encode(query) + "&kl=us-en&kp=-2";
        } else {
            request.url = bing_url + "?q=" + vantorel_core::percent_encode_strict(query) + "&setlang=en";
            request.headers = {{"Accept-Language", "en-US,en;q=0.9"}};
        }
        // Asked before each engine, so a stop during the first one's work keeps the second from
        // being contacted.
        if (stop && stop()) return ToolOutput::failure(std::string(kStoppedCallText));
        PageOrFailure page = fetch_page(std::move(request), settings, stop);
        if (page.index() == 2) return ToolOutput::failure(std::string(kStoppedCallText));
        if (page.index() == 1) {
            note = fmt::format("{}: {}", engine_name(engine), std::get<1>(page));
            continue;
        }
        auto document = platform::html::Document::parse(std::get<0>(page));
        auto hits = engine == Engine::DuckDuckGo ? duckduckgo_hits(document, max_results)
                                                 : bing_hits(document, max_results, bing_domain);
        if (hits.empty()) {
            note = fmt::format("{}: 결과 없음", engine_name(engine));
            continue;
        }
        return ToolOutput::success(result_text(query, engine, hits));
    }
    // Finding nothing still counts as success, and the text tells the model how to go on. The note
    // is set by then, as each engine that did not return has left one.
    return ToolOutput::success(fmt::format(
        "(검색 결과 없음 — {}. 다른 키워드/engine 으로 재시도하거나, 아는 URL 을 web_fetch 로 직접 읽으세요.)", note));
}

}  // namespace agent
