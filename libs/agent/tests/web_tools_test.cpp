/*
 * Exercises the page fetch and web search tools end to end against HTTP servers inside the test
 * process, plus the URL parser, address guard and HTML-to-text step on their own. Each server test
 * scripts its replies first, by queue or by a handler keyed on the request target, then calls the
 * tool and compares the returned text, and often the recorded requests too. The tools report
 * failures as text in their output, so exact messages, some of them Korean, are part of what is
 * pinned. Calls that must reach a local server take their settings from loopback(), since the
 * default policy refuses 127.0.0.1.
 */
#include "agent/tools/web_tools.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include "agent/tools/tool_executor.hpp"

#include "testing/compress.hpp"
#include "testing/http_server.hpp"

namespace agent {
namespace {

using testing_support::HttpServer;
using testing_support::ScriptedResponse;

// Both timeouts are 30 s, well above the one second that the stop test allows. A fetch that
// ignored the stop and ended by timeout would therefore miss that bound instead of passing by
// luck.
WebToolSettings loopback() {
    WebToolSettings settings;
    settings.allow_loopback_for_tests = true;
    settings.connect_timeout = std::chrono::milliseconds(30000);
    settings.request_timeout = std::chrono::milliseconds(30000);
    return settings;
}

Json url_args(const std::string& url) { return Json::object({{"url", url}}); }

// A page that never comes, before its head or in the middle of its body, is given up once the turn is
// stopped: the call returns within a second of the stop, saying so.
TEST(WebFetch, AStopEndsTheWaitForASilentServer) {
    struct Case {
        const char* name;
        ScriptedResponse response;
    };
    // Both replies outlast the 30 s timeouts: the first holds its head back for 10 minutes, the
    // second sends a head and part of a paragraph, then goes quiet. They cover a stop while
    // waiting for the head and one while reading the body.
    const Case cases[] = {
        {"no head", ScriptedResponse::with_body(200, "", "text/html").delay_head(std::chrono::minutes(10))},
        {"body stalls", std::move(ScriptedResponse::streamed(200, "text/html").chunk("<p>par").stall())},
    };
    for (const Case& c : cases) {
        HttpServer server;
        server.enqueue(c.response);
        std::atomic<bool> stop{false};
        // Not atomic, yet free of a race: the stopper thread writes it, and this thread reads it
        // after join().
        std::optional<std::chrono::steady_clock::time_point> stopped_at;
        std::thread stopper([&] {
            // Waits until the request has arrived, so the stop falls inside the wait for the reply
            // and not before the connection is made.
            server.wait_for_requests(1, std::chrono::seconds(60));
            // Past the head, when there is one to come.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            // Taken before the flag is set, so the measured time covers the whole reaction to the
            // stop.
            stopped_at = std::chrono::steady_clock::now();
            stop.store(true);
        });
        const auto out = web_fetch_tool(url_args(server.url("/")), loopback(), [&] { return stop.load(); });
        // Read before join(), so the time spent joining the thread does not count against the one
        // second limit.
        const auto ended_at = std::chrono::steady_clock::now();
        stopper.join();
        EXPECT_EQ(out, vantorel_core::ToolOutput::failure(std::string(kStoppedCallText))) << c.name;
        EXPECT_LT(ended_at - *stopped_at, std::chrono::seconds(1)) << c.name;
    }
}

// Pins what the parser keeps: the scheme matches in any case, while the host keeps its spelling.
// User info is dropped, IPv6 brackets are stripped, and the host may end at "?" as well as "/". An
// empty port, or one above 65535 such as 99999, gives the default of the scheme. A missing host or
// another scheme gives nullopt.
TEST(WebFetch, UrlParsing) {
    struct Case {
        std::string url;
        std::optional<HttpTarget> expected;
    };
    const Case cases[] = {
        {"HTTPS://Host/", HttpTarget{"Host", true, 443}},
        {"ftp://host/", std::nullopt},
        {"http://", std::nullopt},
        {"http://user:pw@host:8080/x", HttpTarget{"host", false, 8080}},
        {"http://host:/", HttpTarget{"host", false, 80}},
        {"http://host:99999/", HttpTarget{"host", false, 80}},
        {"http://[::1]/", HttpTarget{"::1", false, 80}},
        {"http://[::1]:8080/", HttpTarget{"::1", false, 8080}},
        {"https://a.b?q=1", HttpTarget{"a.b", true, 443}},
        {"http:///path", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_http_url(c.url), c.expected) << c.url;
}

TEST(WebFetch, AddressGuard) {
    const std::pair<const char*, bool> cases[] = {
        {"127.0.0.1", true},      {"10.1.2.3", true},     {"100.64.1.1", true},    {"198.19.0.1", true},
        {"169.254.1.1", true},    {"172.31.0.1", true},   {"192.168.1.1", true},   {"0.1.2.3", true},
        {"192.0.0.5", true},      {"192.0.2.1", true},    {"198.51.100.7", true},  {"203.0.113.9", true},
        {"255.255.255.255", true}, {"::", true},          {"::1", true},           {"fd00::1", true},
        {"fe80::1", true},        {"::ffff:10.0.0.1", true}, {"::10.0.0.1", true}, {"64:ff9b::7f00:1", true},
        {"2002:c0a8:101::", true}, {"not an address", true},
        {"192.0.1.1", false},     {"224.0.0.1", false},   {"240.0.0.1", false},    {"8.8.8.8", false},
        {"ff02::1", false},       {"fec0::1", false},     {"2001:db8::1", false},  {"::8.8.8.8", false},
        {"64:ff9b::808:808", false}, {"2002:808:808::", false}, {"172.32.0.1", false}, {"2606:4700::1111", false},
    };
    for (const auto& [address, blocked] : cases) EXPECT_EQ(is_blocked_address(address), blocked) << address;
}

TEST(WebFetch, HtmlToText) {
    // Entities are decoded in a single pass, so "&amp;lt;" ends as "&lt;" and not "<". An entity
    // the converter does not know, or a surrogate such as &#xD800;, stays as written. A removed
    // script or comment still separates words, the title is left out, and four line breaks shrink
    // to one blank line.
    const std::pair<std::string, std::string> cases[] = {
        {"<p>a</p><p>b</p>", "a\n\nb"},
        {"<br><br><br>x", "x"},
        {"a &amp; b &lt;c&gt; &#65;&#x42;&nbsp;!", "a & b <c> AB !"},
        {"&copy; &#xD800; &amp;lt;", "&copy; &#xD800; &lt;"},
        {"<SCRIPT>x</script>y<!-- c -->z", "y z"},
        {"<html><head><title>T</title></head><body>body</body></html>", "body"},
        {"a \t\r b\n\n\n\nc", "a b\n\nc"},
        {"a&#xA0;b", "a\u00A0b"},
    };
    for (const auto& [html, text] : cases) EXPECT_EQ(html_to_text(html), text) << html;
}

TEST(WebFetch, RefusesLoopbackWithoutTheTestPolicy) {
    HttpServer server;
    // No settings are passed, so the default policy applies.
    auto out = web_fetch_tool(url_args(server.url("/")));
    EXPECT_TRUE(out.is_error);
    EXPECT_EQ(out.text, "사설/내부 주소 접근 차단: 127.0.0.1 → 127.0.0.1");
    // The refusal must come before anything is sent; an error after contact would leave a count of
    // 1.
    EXPECT_EQ(server.request_count(), 0u);
    // An object without the key and a value that is not an object both give the same message.
    EXPECT_EQ(web_fetch_tool(Json::object()).text, "url 누락");
    EXPECT_EQ(web_fetch_tool(Json::array()).text, "url 누락");
    EXPECT_EQ(web_fetch_tool(url_args("file:///etc/passwd")).text, "http(s) URL 만 지원합니다");
}

TEST(WebFetch, RedirectsContentTypesAndCaps) {
    HttpServer server;
    const std::string base = server.url("");
    const std::string port = std::to_string(server.port());
    server.set_handler([&](const testing_support::RecordedRequest& request) {
        const std::string& t = request.target;
        // Endless chain: /hop0 leads to /hop1 and so on, so the tool's own limit has to end it.
        if (t.rfind("/hop", 0) == 0) {
            int n = std::stoi(t.substr(4));
            return ScriptedResponse::with_body(302, "").header("Location", "/hop" + std::to_string(n + 1));
        }
        // Five redirects in total: /five to /r1, then /r1 up to /r5, which serves the page. That
        // is within the limit that the /hop chain exceeds.
        if (t == "/five") return ScriptedResponse::with_body(301, "").header("Location", "/r1");
        // The digit test keeps "/relative", which also starts with "/r", away from std::stoi,
        // which would throw on "elative".
        if (t.size() > 2 && t.rfind("/r", 0) == 0 && std::isdigit(static_cast<unsigned char>(t[2]))) {
            int n = std::stoi(t.substr(2));
            if (n < 5) return ScriptedResponse::with_body(302, "").header("Location", "/r" + std::to_string(n + 1));
            return ScriptedResponse::with_body(200, "<p>final</p>", "text/html");
        }
        if (t == "/ftp") return ScriptedResponse::with_body(302, "").header("Location", "ftp://h/x");
        if (t == "/relative") return ScriptedResponse::with_body(302, "").header("Location", "next.html");
        if (t == "/notmod") return ScriptedResponse::with_body(304, "");
        if (t == "/missing") return ScriptedResponse::with_body(404, "nope", "text/plain");
        if (t == "/pdf") return ScriptedResponse::with_body(200, "%PDF", "application/pdf");
        if (t == "/euckr") return ScriptedResponse::with_body(200, "<p>\xB0\xA1 x</p>", "Text/HTML; charset=EUC-KR");
        if (t == "/csv") return ScriptedResponse::with_body(200, "a,b\n", "text/csv");
        if (t == "/json") return ScriptedResponse::with_body(200, "{\"a\": 1}", "application/json");
        if (t == "/big") return ScriptedResponse::with_body(200, std::string(6 * 1024 * 1024, 'x'), "text/plain");
        if (t == "/empty") return ScriptedResponse::with_body(204, "", "");
        if (t == "/private") return ScriptedResponse::with_body(302, "").header("Location", "http://10.0.0.1/x");
        return ScriptedResponse::with_body(500, "unexpected");
    });
    const WebToolSettings settings = loopback();
    auto fetch = [&](const std::string& path) { return web_fetch_tool(url_args(base + path), settings); };

    // The heading carries the address where the redirects ended, /r5, not the one asked for.
    EXPECT_EQ(fetch("/five"), vantorel_core::ToolOutput::success("# " + base + "/r5\n\nfinal"));
    EXPECT_EQ(fetch("/hop0").text, "리다이렉트 6회 초과");
    EXPECT_EQ(fetch("/ftp").text, "리다이렉트(302) Location 처리 실패");
    // A Location without a leading slash is refused, while a path such as "/r1" is followed.
    EXPECT_EQ(fetch("/relative").text, "리다이렉트(302) Location 처리 실패");
    // A 304 has no Location here and ends in the same message as a redirect that cannot be
    // followed.
    EXPECT_EQ(fetch("/notmod").text, "리다이렉트(304) Location 처리 실패");
    EXPECT_EQ(fetch("/missing").text, "HTTP 404 — 페이지를 가져오지 못함");
    EXPECT_EQ(fetch("/pdf").text, "지원하지 않는 콘텐츠 타입(application/pdf) — HTML/JSON/텍스트만 읽습니다");
    // The declared charset is not converted: the two EUC-KR bytes are invalid UTF-8 and become one
    // U+FFFD. The mixed-case "Text/HTML" is still accepted as HTML.
    EXPECT_EQ(fetch("/euckr").text, "# " + base + "/euckr\n\n\uFFFD x");
    EXPECT_EQ(fetch("/csv").text, "# " + base + "/csv\n\na,b");
    EXPECT_EQ(fetch("/json").text, "# " + base + "/json\n\n{\"a\": 1}");
    // An empty body with no content type is a success that holds the heading alone.
    EXPECT_EQ(fetch("/empty"), vantorel_core::ToolOutput::success("# " + base + "/empty\n\n"));
    // Redirect targets pass the address guard too, and the loopback allowance does not open other
    // private ranges.
    EXPECT_EQ(fetch("/private").text, "사설/내부 주소 접근 차단: 10.0.0.1 → 10.0.0.1");
    const std::string big = fetch("/big").text;
    EXPECT_NE(big.find("bytes 생략"), std::string::npos);
    // Of the 6 MiB served, 5242880 bytes are read and 28000 kept, so the notice must report
    // 5214880 omitted.
    EXPECT_NE(big.find(std::to_string(5 * 1024 * 1024 - 28000)), std::string::npos);  // the 5 MiB cap, then the cut
    // The first recorded request is the one for /five, since that fetch ran first.
    auto headers = server.requests().front();
    EXPECT_EQ(headers.header("Accept"), "text/html,application/json,text/plain,*/*;q=0.8");
    EXPECT_EQ(headers.header("Accept-Language"), "en-US,en;q=0.9");
    EXPECT_EQ(headers.header("User-Agent"), web_user_agent());
}

// Pages served compressed are read decoded; the body bound counts decoded bytes and reading stops there;
// an encoding that cannot be decoded is an error that names it, never a text of replacement characters.
TEST(WebFetch, CompressedPagesAreDecoded) {
    const std::string page = "<html><body><h1>Title</h1><p>Body text, 한국어.</p></body></html>";
    // The marker begins exactly at byte 5242880, the first one past the bound. Such repetitive
    // text compresses to far less than 5 MiB, so a bound that counted compressed bytes would let
    // the marker and the 'b' run through.
    const std::string huge = std::string(5 * 1024 * 1024, 'a') + "PAST-THE-BOUND" + std::string(1024 * 1024, 'b');
    HttpServer server;
    server.set_handler([&](const testing_support::RecordedRequest& request) {
        const std::string& t = request.target;
        if (t == "/gzip")
            return ScriptedResponse::with_body(200, testing_support::gzip_compress(page), "text/html")
                .header("Content-Encoding", "gzip");
        if (t == "/deflate")
            return ScriptedResponse::with_body(200, testing_support::zlib_compress(page), "text/html")
                .header("Content-Encoding", "deflate");
        if (t == "/plain") return ScriptedResponse::with_body(200, page, "text/html");
        if (t == "/unknown")
            return ScriptedResponse::with_body(200, "\x1f\x9d\x90\x01\x02", "text/html").header("Content-Encoding", "compress");
        if (t == "/huge")
            return ScriptedResponse::with_body(200, testing_support::gzip_compress(huge), "text/plain")
                .header("Content-Encoding", "gzip");
        return ScriptedResponse::with_body(500, "unexpected");
    });
    const std::string base = server.url("");
    const WebToolSettings settings = loopback();
    const vantorel_core::ToolOutput plain = web_fetch_tool(url_args(base + "/plain"), settings);
    ASSERT_FALSE(plain.is_error) << plain.text;
    // Cuts off the "# url" heading and keeps the blank line after it, so the rest can be joined to
    // the heading of another path for comparison.
    const std::string page_text = plain.text.substr(plain.text.find("\n\n"));
    // Makes sure the reference text is right in itself; otherwise the decoded pages could match a
    // wrong one.
    ASSERT_NE(page_text.find("Body text, 한국어."), std::string::npos) << page_text;
    for (const char* path : {"/gzip", "/deflate"}) {
        EXPECT_EQ(web_fetch_tool(url_args(base + path), settings),
                  vantorel_core::ToolOutput::success("# " + base + path + page_text))
            << path;
    }
    const vantorel_core::ToolOutput unknown = web_fetch_tool(url_args(base + "/unknown"), settings);
    EXPECT_TRUE(unknown.is_error);
    EXPECT_NE(unknown.text.find("\"compress\""), std::string::npos) << unknown.text;

    const vantorel_core::ToolOutput bounded = web_fetch_tool(url_args(base + "/huge"), settings);
    ASSERT_FALSE(bounded.is_error) << bounded.text;
    EXPECT_EQ(bounded.text.find("PAST-THE-BOUND"), std::string::npos);
    // The marker could also be absent because shortening dropped it from the middle. The last
    // character settles it: text read past the bound would end in 'b'.
    EXPECT_EQ(bounded.text.back(), 'a') << "nothing past 5 MiB of decoded text is read";
    EXPECT_NE(bounded.text.find(std::to_string(5 * 1024 * 1024 - 28000)), std::string::npos);
    // Index 1 is the /gzip request, the second one sent after /plain.
    const auto offered = server.requests().at(1).header("Accept-Encoding");
    ASSERT_TRUE(offered);
    EXPECT_NE(offered->find("gzip"), std::string::npos) << *offered;
}

const char* const ddg_page = R"(<html><body>
  <div class="result"><a class="result__a" href="//duck/l/?uddg=https%3A%2F%2Fa%2Fx%3Fy%3D1+z&rut=abc">First</a>
    <a class="result__snippet">snippet one</a></div>
  <div class="web-result"><a class="result__a" href="//b/page"> Second </a></div>
  <div class="result"><a class="result__a" href="https://duck/y.js?ad=1">Ad</a></div>
  <div class="result"><a class="result__a" href="//h/l/?uddg=&rut=abc">Empty url</a></div>
  <div class="result"><a class="result__a" href="https://c/">Third</a><div class="result__snippet">three</div></div>
</body></html>)";

// Three results, two of them usable. The first link hides its target in u, as "a1" followed by
// Base64. The second has a "*" in that payload, so it cannot be decoded and the link itself is
// reported. The ftp link is dropped.
std::string bing_page(const std::string& domain) {
    // "aHR0cHM6Ly9jLw" is https://c/ in Base64 without padding.
    return R"(<ol><li class="b_algo"><h2><a href="https://www.)" + domain + R"(/ck/a?!&&p=1&u=a1aHR0cHM6Ly9jLw&ntb=1">Bing one</a></h2>
      <div class="b_caption"><p>caption</p></div></li>
      <li class="b_algo"><h2><a href="https://www.)" + domain + R"(/ck/a?u=a1a*bad&x=1">Broken payload</a></h2></li>
      <li class="b_algo"><h2><a href="ftp://nope">Not http</a></h2></li></ol>)";
}

// Gives each search test its own pair of servers, one for each engine, so queued replies and
// request counts never carry over from one test to the next.
class WebSearchTest : public ::testing::Test {
protected:
    HttpServer ddg;
    HttpServer bing;
    WebToolSettings settings = loopback();
    void SetUp() override {
        settings.duckduckgo_url = ddg.url("/html/");
        settings.bing_url = bing.url("/search");
        // Matches the domain that the fallback test passes to bing_page().
        settings.bing_domain = "bing.test";
    }
};

TEST_F(WebSearchTest, DuckDuckGoFirst) {
    ddg.enqueue(ScriptedResponse::with_body(200, ddg_page, "text/html"));
    auto out = web_search_tool(Json::parse(R"({"query":"a b 한"})"), settings);
    // A result without a snippet keeps its third line, which then holds just the indent.
    EXPECT_EQ(out, vantorel_core::ToolOutput::success("# \"a b 한\" — duckduckgo (3건)\n\n"
                                                      "1. First\n   https://a/x?y=1+z\n   snippet one\n\n"
                                                      "2. Second\n   https://b/page\n   \n\n"
                                                      "3. Third\n   https://c/\n   three"));
    EXPECT_EQ(bing.request_count(), 0u);
    auto request = ddg.requests().front();
    EXPECT_EQ(request.method, "POST");
    // Form encoding: spaces become "+", and 한 becomes its three UTF-8 bytes ED 95 9C.
    EXPECT_EQ(request.body, "q=a+b+%ED%95%9C&kl=us-en&kp=-2");
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_FALSE(request.header("Accept").has_value());
}

TEST_F(WebSearchTest, FallbackAfterABotChallenge) {
    // Both statuses must send the search on to the other engine, even though 202 is a success code
    // in HTTP. Each round queues one reply per server, so the second round starts with nothing
    // left over.
    for (int status : {429, 202}) {
        ddg.enqueue(ScriptedResponse::with_body(status, "", "text/html"));
        bing.enqueue(ScriptedResponse::with_body(200, bing_page("bing.test"), "text/html"));
        auto out = web_search_tool(Json::parse(R"({"query":"a b","max_results":2.5})"), settings);
        EXPECT_EQ(out.text, "# \"a b\" — bing (2건)\n\n1. Bing one\n   https://c/\n   caption\n\n"
                            "2. Broken payload\n   https://www.bing.test/ck/a?u=a1a*bad&x=1")
            << status;
    }
    // In the query string a space is written %20, unlike the "+" in the DuckDuckGo form body.
    EXPECT_EQ(bing.requests().back().target, "/search?q=a%20b&setlang=en");
}

TEST_F(WebSearchTest, AllEnginesFailed) {
    ddg.enqueue(ScriptedResponse::with_body(429, ""));
    bing.enqueue(ScriptedResponse::with_body(500, "down"));
    auto out = web_search_tool(Json::parse(R"({"query":"x"})"), settings);
    // Finding nothing is reported as an ordinary result, not as an error.
    EXPECT_FALSE(out.is_error);
    // Searching backwards from position 0 tests for a prefix; the cause that follows it is left
    // open.
    EXPECT_EQ(out.text.rfind("(검색 결과 없음 — bing: 요청 실패: ", 0), 0u) << out.text;
    // With both engines failing, the message names the last one tried.
    EXPECT_EQ(out.text.find("duckduckgo"), std::string::npos);

    ddg.enqueue(ScriptedResponse::with_body(200, "<p>nothing</p>", "text/html"));
    // A page that loads but holds no results reads "결과 없음", apart from the "요청 실패" of a failed
    // request.
    EXPECT_EQ(web_search_tool(Json::parse(R"({"query":"x","engine":"ddg"})"), settings).text,
              "(검색 결과 없음 — duckduckgo: 결과 없음. 다른 키워드/engine 으로 재시도하거나, 아는 URL 을 web_fetch 로 직접 읽으세요.)");
    EXPECT_EQ(web_search_tool(Json::array(), settings).text, "query 누락");
}

TEST_F(WebSearchTest, ResultLimits) {
    std::string many = "<html>";
    // Thirty results exceed the largest count expected below, 20, so the limit decides each count
    // and not the page.
    for (int i = 0; i < 30; ++i)
        many += "<div class=\"result\"><a class=\"result__a\" href=\"https://r/" + std::to_string(i) + "\">R" +
                std::to_string(i) + "</a></div>";
    // A handler, not a queue, because every case searches again. It refers to the local string,
    // which must outlive the calls.
    ddg.set_handler([&](const auto&) { return ScriptedResponse::with_body(200, many, "text/html"); });
    // Zero is raised to 1 and 50 is lowered to 20, while a negative number or a string falls back
    // to 8. The "BING" case still returns 3 results, though this test gives pages to the
    // DuckDuckGo server alone.
    const std::pair<const char*, std::string> cases[] = {
        {R"({"query":"q","max_results":0})", "(1건)"},   {R"({"query":"q","max_results":50})", "(20건)"},
        {R"({"query":"q","max_results":-3})", "(8건)"},  {R"({"query":"q","max_results":"5"})", "(8건)"},
        {R"({"query":"q","engine":"BING","max_results":3})", "(3건)"},
    };
    // The opening parenthesis in the expected text makes the count exact: "(1건)" cannot match
    // inside "(21건)".
    for (const auto& [args, count] : cases)
        EXPECT_NE(web_search_tool(Json::parse(args), settings).text.find(count), std::string::npos) << args;
}

}  // namespace
}  // namespace agent
