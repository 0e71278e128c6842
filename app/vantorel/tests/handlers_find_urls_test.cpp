#include "conversation/find_urls.hpp"

#include <gtest/gtest.h>

namespace vantorel::handlers {
namespace {

TEST(FindUrls, Words) {
    struct Case {
        const char* word;
        std::optional<std::string> url;
    };
    const std::vector<Case> cases = {
        {"example.com,", "https://example.com"},
        {"example.com).", "https://example.com"},
        {"https://a.b/c).", "https://a.b/c"},
        {"http://localhost:8080/x", "http://localhost:8080/x"},
        {"WWW.Example.ORG", "https://WWW.Example.ORG"},
        {"www.x", "https://www.x"},
        {"www.", std::nullopt},
        {"me@example.com", std::nullopt},
        {"me@example.com).", std::nullopt},
        {"example.zz", std::nullopt},
        {"docs.rs.io/path/x", "https://docs.rs.io/path/x"},
        {"Example.COM", "https://Example.COM"},
        {"a..com", std::nullopt},
        {".com", std::nullopt},
        {"host.com:8080", std::nullopt},
        {"...", std::nullopt},
        {"HTTP://x.org", std::nullopt},
        {"ünï.com", std::nullopt},
        {"my-site.co.uk", "https://my-site.co.uk"},
        {"com", std::nullopt},
        {"", std::nullopt},
    };
    // The quotes keep the empty word visible in a failure message, and EXPECT lets the later rows
    // still run.
    for (const Case& c : cases) EXPECT_EQ(find_urls(c.word), c.url) << '"' << c.word << '"';
}

}  // namespace
}  // namespace vantorel::handlers
