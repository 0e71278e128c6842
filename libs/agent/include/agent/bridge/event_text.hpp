#pragma once
// Text helpers of the window's side of the command-line agents: keeping a pane message that receives
// agent output bounded, and reading one string argument of a tool call even from incomplete input.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "agent/bridge/json_text.hpp"

namespace agent {

// A pane message longer than this many bytes keeps only its tail behind kOutputCutMarker.
inline constexpr std::size_t kPaneMessageMaxBytes = 32768;
// The most bytes of the kept tail (the marker makes up the rest).
inline constexpr std::size_t kPaneMessageTailBytes = 32690;
// 78 bytes, line feed included.
inline constexpr std::string_view kOutputCutMarker = "⟦…앞부분 생략 — 출력이 너무 길어 성능을 위해 잘림⟧\n";

// Leaves a text of at most kPaneMessageMaxBytes as it is; a longer one becomes the marker and its last
// kPaneMessageTailBytes at most, starting after the first line feed of that tail (at the tail's first
// character boundary when it holds none).
void truncate_tool_output(std::string& text);

// The string value of `key`: from the parsed input when it is an object holding a string there,
// otherwise read out of the raw text (the first quoted key, a colon, a quoted value with \n, \t and
// \<c> escapes; a value cut off by the end of the text gives what was read).
std::optional<std::string> json_string_field(const std::optional<Json>& parsed, std::string_view raw,
                                             std::string_view key);

}  // namespace agent
