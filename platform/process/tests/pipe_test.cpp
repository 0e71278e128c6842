/*
 * Tests BufferedReader and read_to_end against in-memory sources instead of real pipes. The two
 * ByteReader classes decide how many bytes a read gives, so line ends fall at chosen places within
 * and between reads. The line tests read until a length of zero, which stands for the end of the
 * input, and compare the collected lines; the others check exact counts, an early end and a full
 * drain.
 */
#include "platform/process/pipe.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace platform::process {
namespace {

// Hands out a text in pieces of at most `chunk` bytes, as a pipe does under load.
class ChunkedText final : public ByteReader {
  public:
    ChunkedText(std::string text, std::size_t chunk) : text_(std::move(text)), chunk_(chunk) {}
    Outcome<std::size_t> read_some(char* buffer, std::size_t size) override {
        // The smallest of the caller's room, the chunk and what is left. Once the text is used up
        // this is 0, which marks the end of the input: 4 bytes in chunks of 3 come as 3, 1, then
        // 0.
        const std::size_t n = std::min({size, chunk_, text_.size() - at_});
        text_.copy(buffer, n, at_);
        at_ += n;
        return n;
    }

  private:
    std::string text_;
    std::size_t chunk_;
    std::size_t at_ = 0;
};

std::vector<std::string> all_lines(const std::string& text, std::size_t chunk, std::size_t buffer) {
    BufferedReader reader(std::make_unique<ChunkedText>(text, chunk), buffer);
    std::vector<std::string> lines;
    for (;;) {
        std::string line;
        auto n = reader.read_line(line);
        EXPECT_TRUE(n.ok());
        // An empty line still counts its line feed, so its length is 1 and 0 can only mean the
        // end.
        if (!n.ok() || *n == 0)
            return lines;
        EXPECT_EQ(*n, line.size());
        lines.push_back(line);
    }
}

TEST(BufferedReaderTest, ReadsLinesWithTheirLineFeedsWhateverTheChunking) {
    // Longer than either buffer size below, so the line has to be put together from several fills.
    const std::string long_line = std::string(20000, 'x') + "\n";
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"a\nb\n", {"a\n", "b\n"}},
        {"a\r\nb", {"a\r\n", "b"}},
        {"\n\n", {"\n", "\n"}},
        {long_line + "tail", {long_line, "tail"}},
    };
    for (const auto& c : cases) {
        for (std::size_t chunk : {1u, 3u, 8192u}) {
            for (std::size_t buffer : {2u, 8192u}) {
                EXPECT_EQ(all_lines(c.text, chunk, buffer), c.lines)
                    << "text of " << c.text.size() << " bytes, chunk " << chunk << ", buffer " << buffer;
            }
        }
    }
}

TEST(BufferedReaderTest, ReadsExactCountsAfterLinesAndFailsOnAnEarlyEnd) {
    // In pieces of 4 bytes the fifth holds the end of the 19-byte header and the "\r" of the blank
    // line, so bytes read past one line must be kept for the next call, whether that asks for a
    // line or a count.
    BufferedReader reader(std::make_unique<ChunkedText>("Content-Length: 5\r\n\r\nhello{}", 4), 8);
    std::string header;
    ASSERT_TRUE(reader.read_line(header).ok());
    EXPECT_EQ(header, "Content-Length: 5\r\n");
    std::string blank;
    ASSERT_TRUE(reader.read_line(blank).ok());
    EXPECT_EQ(blank, "\r\n");
    std::string body;
    ASSERT_TRUE(reader.read_exact(5, body).ok());
    EXPECT_EQ(body, "hello");
    std::string rest;
    // Only 2 of the 3 bytes asked for remain: the call fails, yet those 2 are handed over in
    // `rest`.
    auto short_read = reader.read_exact(3, rest);
    EXPECT_FALSE(short_read.ok());
    EXPECT_EQ(rest, "{}");
}

// A line of `length` bytes without its line feed, then the rest: produced as it is read, never held whole.
class LongLineThen final : public ByteReader {
  public:
    LongLineThen(std::size_t length, std::string rest) : left_(length), rest_(std::move(rest)) {}
    Outcome<std::size_t> read_some(char* buffer, std::size_t size) override {
        // A read that still gives part of the long line stops at its end, so the line feed in
        // `rest` comes with a later read.
        if (left_ > 0) {
            const std::size_t n = std::min(size, left_);
            std::fill_n(buffer, n, 'x');
            left_ -= n;
            return n;
        }
        const std::size_t n = std::min(size, rest_.size() - at_);
        rest_.copy(buffer, n, at_);
        at_ += n;
        return n;
    }

  private:
    std::size_t left_;
    std::string rest_;
    std::size_t at_ = 0;
};

TEST(BufferedReaderTest, ALineLongerThanTheLimitIsDroppedAndTheNextOneRead) {
    struct Case {
        const char* name;
        std::size_t long_line;  // bytes before the first line feed
        std::string rest;
        std::vector<std::string> lines;  // "<dropped>" for a dropped line
    };
    // The limit of 100 counts the line feed: 99 + 1 bytes fit, 100 + 1 do not. In the last case no
    // line feed ever comes, and the input still counts as one dropped line before the end.
    const Case cases[] = {
        {"at the limit with its line feed over it", 100, "\nnext\n", {"<dropped>", "next\n"}},
        {"one under the limit with its line feed", 99, "\nnext\n", {std::string(99, 'x') + "\n", "next\n"}},
        {"far over the limit", 1 << 20, "\na\nb", {"<dropped>", "a\n", "b"}},
        {"over the limit up to the end", 5000, "", {"<dropped>"}},
    };
    for (const Case& c : cases) {
        BufferedReader reader(std::make_unique<LongLineThen>(c.long_line, c.rest), 64);
        std::vector<std::string> lines;
        for (;;) {
            // A fresh string each round, so the capacity checked below comes from this line alone.
            std::string line;
            auto read = reader.read_line_within(line, 100);
            ASSERT_TRUE(read.ok()) << c.name;
            if (read->length == 0)
                break;
            // Memory stays near the limit: the dropped line never grew the text past it.
            EXPECT_LE(line.capacity(), 256u) << c.name;
            if (read->too_long) {
                EXPECT_TRUE(line.empty()) << c.name;
            }
            lines.push_back(read->too_long ? "<dropped>" : line);
        }
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

TEST(ReadToEndTest, KeepsEverything) {
    // At most 777 bytes a read means at least 129 reads with data.
    ChunkedText source(std::string(100000, 'y'), 777);
    Drained drained = read_to_end(source);
    EXPECT_EQ(drained.bytes.size(), 100000u);
    EXPECT_FALSE(drained.error.has_value());
}

}  // namespace
}  // namespace platform::process
