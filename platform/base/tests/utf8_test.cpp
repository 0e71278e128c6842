#include "base/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vantorel_core {
namespace {

struct SequenceCase {
    std::string_view bytes;
    std::size_t length;
};

TEST(Utf8, SequenceLengthAcceptsOnlyWellFormedSequences) {
    const SequenceCase cases[] = {
        {"a", 1},
        {"\xC3\xA9", 2},
        {"\xEA\xB0\x80", 3},
        {"\xF0\x9F\x98\x80", 4},
        {"\xF4\x8F\xBF\xBF", 4},  // U+10FFFF, the last code point
        {"\xC0\xAF", 0},          // overlong '/'
        {"\xC1\xBF", 0},          // overlong
        {"\xE0\x9F\xBF", 0},      // overlong three-byte form
        {"\xF0\x8F\xBF\xBF", 0},  // overlong four-byte form
        {"\xED\xA0\x80", 0},      // a surrogate
        {"\xF4\x90\x80\x80", 0},  // above U+10FFFF
        {"\xF5\x80\x80\x80", 0},
        {"\x80", 0},              // a lone continuation byte
        {"\xC3", 0},              // cut short
        {"\xE2\x82", 0},
        {"\xC3(", 0},             // a lead byte without its continuation
        {"\xFF", 0},
    };
    for (const SequenceCase& c : cases) {
        EXPECT_EQ(utf8_sequence_length(c.bytes, 0), c.length) << testing::PrintToString(std::string(c.bytes));
    }
}

TEST(Utf8, SequenceLengthLooksOnlyAtTheGivenOffset) {
    const std::string_view text = "x\xC3\xA9\xC3";
    EXPECT_EQ(utf8_sequence_length(text, 1), 2u);
    EXPECT_EQ(utf8_sequence_length(text, 2), 0u);
    EXPECT_EQ(utf8_sequence_length(text, 3), 0u);  // the text ends inside the sequence
}

TEST(Utf8, ValidityAgreesWithTheSequences) {
    EXPECT_TRUE(is_valid_utf8("plain \xEA\xB0\x80 text \xF0\x9F\x98\x80"));
    EXPECT_FALSE(is_valid_utf8("surrogate \xED\xA0\x80"));
    EXPECT_EQ(valid_utf8_prefix("ab\xC3\xA9\xC3"), 4u);
}

}  // namespace
}  // namespace vantorel_core
