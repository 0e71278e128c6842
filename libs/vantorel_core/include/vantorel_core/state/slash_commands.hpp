#pragma once
// The built-in slash commands of the composer's popup. Typing "/" and part of a name or a title lists the
// matching rows (AppState::slash_matches); accepting one runs its core part (AppState::run_builtin_slash).

#include <array>
#include <cstddef>
#include <string_view>

namespace vantorel_core {

// A row's built-in title and description are matched; the popup shows the texts of `title_key` and
// `description_key` in the window's language.
struct SlashCommand {
    std::string_view name;
    std::string_view title;
    std::string_view description;
    std::string_view title_key;
    std::string_view description_key;
};

inline constexpr std::array<SlashCommand, 6> kSlashCommands = {{
    {"new", "새 세션", "현재 프로젝트에 새 세션 생성", "slash.new.title", "slash.new.desc"},
    {"compact", "대화 압축", "컨텍스트를 요약해 토큰 절약", "slash.compact.title", "slash.compact.desc"},
    {"mcp", "MCP 서버", "설정된 MCP 서버·툴 보기 (.vantorel/mcp.json)", "slash.mcp.title", "slash.mcp.desc"},
    {"clear", "대화 비우기", "타임라인 초기화", "slash.clear.title", "slash.clear.desc"},
    {"review", "변경사항 리뷰", "git diff 를 리뷰 패널로", "slash.review.title", "slash.review.desc"},
    {"fork", "세션 포크", "현재 세션을 복제", "slash.fork.title", "slash.fork.desc"},
}};

// How many messages stay visible after the conversation is compacted.
inline constexpr std::size_t kMessagesKeptByCompact = 6;

}  // namespace vantorel_core
