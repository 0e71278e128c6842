#include <gtest/gtest.h>

#include "quilldash/net.hpp"

namespace quilldash {
namespace {

TEST(ParseUrl, Forms) {
    struct Case {
        const char* address;
        std::optional<ParsedUrl> url;
    };
    const Case cases[] = {
        {"http://example.com", ParsedUrl{"http", "example.com", 80, "/"}},
        {"https://example.com", ParsedUrl{"https", "example.com", 443, "/"}},
        {"HTTPS://Example.COM/a", ParsedUrl{"https", "Example.COM", 443, "/a"}},
        {"https://h:8443/p/q?x=1&y=2#frag", ParsedUrl{"https", "h", 8443, "/p/q?x=1&y=2"}},
        {"http://user:pass@bad@host/x", ParsedUrl{"http", "host", 80, "/x"}},
        {"http://host:0/", ParsedUrl{"http", "host", 0, "/"}},
        {"http://host:65535", ParsedUrl{"http", "host", 65535, "/"}},
        {"http://host:65536/", std::nullopt},
        {"http://host:99999999999999999999/", std::nullopt},
        {"http://example.com:abc/x", ParsedUrl{"http", "example.com:abc", 80, "/x"}},
        {"http://host:/x", ParsedUrl{"http", "host:", 80, "/x"}},
        {"http://host#frag/path", ParsedUrl{"http", "host", 80, "/"}},
        {"http:///path", std::nullopt},
        {"http://:80/", std::nullopt},
        {"http://user@/", std::nullopt},
        {"ftp://host/", std::nullopt},
        {"host/path", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        auto url = parse_url(c.address);
        EXPECT_EQ(url.has_value(), c.url.has_value()) << c.address;
        if (url && c.url) {
            EXPECT_EQ(url->scheme, c.url->scheme) << c.address;
            EXPECT_EQ(url->host, c.url->host) << c.address;
            EXPECT_EQ(url->port, c.url->port) << c.address;
            EXPECT_EQ(url->path, c.url->path) << c.address;
        }
    }
}

TEST(ResolveUrl, RedirectTargets) {
    struct Case {
        const char* base;
        const char* reference;
        const char* resolved;
    };
    const Case cases[] = {
        {"http://h/a/b", "c", "http://h/a/c"},
        {"http://h/", "c", "http://h/c"},
        {"http://h", "c", "http://h/c"},
        {"http://h/a/b", "", "http://h/a/"},
        {"https://h:8443/a/b", "//other/x", "https://other/x"},
        {"https://h:8443/a/b", "/x?q", "https://h:8443/x?q"},
        {"http://h:80/a", "/x", "http://h/x"},
        {"https://h:443/a", "x", "https://h/x"},
        {"http://h/a/b", "https://elsewhere/y", "https://elsewhere/y"},
        {"http://h/a/b", "../up", "http://h/a/../up"},
        {"not a url", "/x", "/x"},
    };
    for (const Case& c : cases) EXPECT_EQ(resolve_url(c.base, c.reference), c.resolved) << c.base << " + " << c.reference;
}

TEST(HeaderValue, Lookup) {
    const std::string head =
        "HTTP/1.1 200 OK\r\nContent-Type:  text/css \r\nX-Empty:\r\nno colon line\r\n  location : /next\r\n"
        "Set-Cookie: a=1\r\nset-cookie: b=2\nBare: lf";
    struct Case {
        const char* name;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {"content-type", "text/css"}, {"CONTENT-TYPE", "text/css"}, {"x-empty", ""}, {"location", "/next"},
        {"set-cookie", "a=1"},        {"bare", "lf"},               {"missing", std::nullopt},
        {"no colon line", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(header_value(head, c.name), c.value) << c.name;
}

TEST(DecodeChunked, Bodies) {
    struct Case {
        const char* name;
        std::string body;
        std::string decoded;
    };
    const Case cases[] = {
        {"two chunks", "3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n", "abcde"},
        {"extension", "3;name=value\r\nabc\r\n0\r\n\r\n", "abc"},
        {"capital hex", "A\r\n0123456789\r\n0\r\n\r\n", "0123456789"},
        {"small hex", "a\r\n0123456789\r\n0\r\n\r\n", "0123456789"},
        {"plus sign and spaces", " +3 \r\nabc\r\n0\r\n\r\n", "abc"},
        {"cut inside a chunk", "3\r\nabc\r\n8\r\nde", "abcde"},
        {"trailers ignored", "1\r\nx\r\n0\r\nTrailer: y\r\n\r\n", "x"},
        {"separator bytes skipped whatever they hold", "2\r\nabXY1\r\nc\r\n0\r\n\r\n", "abc"},
        {"bad size stops", "3\r\nabc\r\nzz\r\nmore\r\n", "abc"},
        {"empty size stops", "\r\nabc", ""},
        {"no line end", "3abc", ""},
        {"invalid utf-8 size line is empty", "\xff\r\nabc", ""},
        {"huge size takes the rest", "ffffffffffffffff\r\nrest", "rest"},
        {"overflowing size stops", "1ffffffffffffffff\r\nrest", ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(decode_chunked(c.body), c.decoded) << c.name;
}

TEST(ReadResponse, StatusAndBody) {
    struct Case {
        const char* name;
        std::string raw;
        std::optional<std::uint16_t> status;
        std::string body;
    };
    const Case cases[] = {
        {"content length shorter than body", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcde", 200, "abc"},
        {"content length longer than body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcde", 200, "abcde"},
        {"content length unreadable", "HTTP/1.1 200 OK\r\nContent-Length: 3x\r\n\r\nabcde", 200, "abcde"},
        {"content length plus", "HTTP/1.1 200 OK\r\nContent-Length: +2\r\n\r\nabcde", 200, "ab"},
        {"chunked any case", "HTTP/1.1 200 OK\r\nTransfer-Encoding: CHUNKED\r\n\r\n2\r\nab\r\n0\r\n\r\n", 200, "ab"},
        {"other coding before chunked is left alone",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n2\r\nab\r\n0\r\n\r\n", 200,
         "2\r\nab\r\n0\r\n\r\n"},
        {"chunked wins over content length",
         "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\n\r\n", 200, "ab"},
        {"no length reads to the end", "HTTP/1.0 204 No Content\r\n\r\n", 204, ""},
        {"status with plus", "HTTP/1.1 +302 Found\r\n\r\n", 302, ""},
        {"version not examined", "garbage 404\r\n\r\nx", 404, "x"},
        {"status above 65535", "HTTP/1.1 65536 Big\r\n\r\n", std::nullopt, ""},
        {"status not digits", "HTTP/1.1 2OO OK\r\n\r\n", std::nullopt, ""},
        {"no status piece", "HTTP/1.1\r\n\r\n", std::nullopt, ""},
        {"no empty line", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n", std::nullopt, ""},
        {"lone line feeds do not end the head", "HTTP/1.1 200 OK\n\nbody", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        auto response = read_response(c.raw);
        ASSERT_EQ(response.has_value(), c.status.has_value()) << c.name;
        if (response) {
            EXPECT_EQ(response->status, *c.status) << c.name;
            EXPECT_EQ(response->body, c.body) << c.name;
        }
    }
}

}  // namespace
}  // namespace quilldash
