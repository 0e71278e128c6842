#pragma once
// White-space splitting shared by the CSS parser and the cascade (Unicode White_Space).

#include <string_view>
#include <vector>

namespace quilldash::detail {

// The non-empty pieces between runs of white space.
std::vector<std::string_view> split_words(std::string_view text);

}  // namespace quilldash::detail
