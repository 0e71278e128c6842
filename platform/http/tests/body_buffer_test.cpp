/*
 * Feeds a BodyBuffer bodies cut at varied sizes, and mixes line reads with byte reads, to check
 * that neither the cuts nor the kind of read changes what comes out.
 */
#include "body_buffer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::http {
namespace {

// Every line of `body` as read_line hands them out, the body arriving in pieces of `piece` bytes.
std::vector<std::string> lines_in_pieces(const std::string& body, std::size_t piece) {
    BodyBuffer buffer;
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < body.size(); at += piece) {
        buffer.append(std::string_view(body).substr(at, piece));
        while (auto line = buffer.next_line()) lines.push_back(*line);
    }
    // Bytes left without a line feed are the last line. A body ending in a line feed leaves
    // nothing unread and gets no extra empty line.
    if (buffer.unread() > 0) lines.push_back(buffer.take_last_line());
    return lines;
}

TEST(BodyBuffer, LinesDoNotDependOnWhereTheBodyIsCut) {
    struct Case {
        std::string body;
        std::vector<std::string> lines;
    };
    // Just one carriage return goes with the line feed, so "x\r\r\n" gives "x\r"; one at the very
    // end goes too.
    const Case cases[] = {
        {"a\nbb\r\nccc", {"a", "bb", "ccc"}},
        {"\n\r\n\n", {"", "", ""}},
        {"last\r", {"last"}},
        {"x\r\r\ny\n", {"x\r", "y"}},
        {"data: " + std::string(300, 'z') + "\n\ndata: [DONE]\n", {"data: " + std::string(300, 'z'), "", "data: [DONE]"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        for (std::size_t piece = 1; piece <= c.body.size() + 1; ++piece)
            EXPECT_EQ(lines_in_pieces(c.body, piece), c.lines) << c.body << " in pieces of " << piece;
    }
}

TEST(BodyBuffer, PiecesAndLinesShareOneReadPosition) {
    BodyBuffer buffer;
    buffer.append("head\r\nbody bytes\nend");
    EXPECT_EQ(buffer.next_line(), "head");
    EXPECT_EQ(buffer.take_some(5), "body ");
    EXPECT_EQ(buffer.next_line(), "bytes");
    EXPECT_FALSE(buffer.next_line().has_value());
    EXPECT_EQ(buffer.take_some(100), "end");
    EXPECT_EQ(buffer.unread(), 0u);
    buffer.append("\n");
    EXPECT_EQ(buffer.next_line(), "");
    // The total counts what was appended, read or not: 20 bytes first, then 1.
    EXPECT_EQ(buffer.total(), 21u);
}

}  // namespace
}  // namespace platform::http
