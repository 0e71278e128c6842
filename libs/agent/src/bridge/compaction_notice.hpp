#pragma once
// The line shown in a pane when an agent has compacted its conversation.

#include <string>
#include <string_view>

namespace agent {

inline std::string compaction_notice(std::string_view trigger_suffix) {
    std::string text = "\n\n📦 대화를 압축했습니다";
    text += trigger_suffix;
    text += " — 이전 맥락을 요약해 컨텍스트를 줄였습니다.\n\n";
    return text;
}

}  // namespace agent
