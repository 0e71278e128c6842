#include "agent/tools/result_cut.hpp"

#include <gtest/gtest.h>

namespace agent {
namespace {

TEST(CutHeadTail, KeepsShortTextsAndCutsOnCharacterBoundaries) {
    const std::string short_text(30000, 'a');
    EXPECT_EQ(cut_head_tail(short_text), short_text);

    // 19999 ASCII bytes and then a 3-byte character across the 20000 boundary.
    std::string text = std::string(19999, 'h') + "한" + std::string(20000, 'm') + "한" + std::string(7998, 't');
    const std::string cut = cut_head_tail(text);
    const std::string marker_start = "\n\n…[중간 ";
    const std::size_t marker = cut.find(marker_start);
    ASSERT_NE(marker, std::string::npos);
    EXPECT_EQ(cut.substr(0, marker), std::string(19999, 'h'));  // the cut character is not split
    // The tail starts after the character that straddles length - 8000.
    EXPECT_EQ(cut.substr(cut.size() - 7998), std::string(7998, 't'));
    const std::size_t omitted = text.size() - 19999 - 7998;
    EXPECT_NE(cut.find("중간 " + std::to_string(omitted) + " bytes 생략"), std::string::npos);
}

}  // namespace
}  // namespace agent
