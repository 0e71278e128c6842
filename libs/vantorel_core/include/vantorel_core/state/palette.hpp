#pragma once
// The command palette's seven fixed window commands. The query is matched against the built-in Korean label
// and against the title shown in the window's language, a command ranking by the better of the two scores;
// the rows show the texts "palette.<key>.title" and "palette.<key>.hint" of the window's language. A row's
// index is its action code.

#include <array>
#include <cstddef>
#include <string_view>

namespace vantorel_core {

struct PaletteCommand {
    std::string_view label;  // the built-in text a query is matched against
    std::string_view hint;
    std::string_view key;        // names the row's UI texts
    std::string_view title_key;  // "palette.<key>.title", the shown title, matched too
};

inline constexpr std::array<PaletteCommand, 7> kPaletteCommands = {{
    {"새 세션", "현재 프로젝트에 세션 생성", "new_session", "palette.new_session.title"},
    {"프로젝트 열기", "폴더 선택", "open_project", "palette.open_project.title"},
    {"터미널 토글", "하단 터미널 패널", "toggle_terminal", "palette.toggle_terminal.title"},
    {"사이드 패널 토글", "Files/Review/Todo", "toggle_side", "palette.toggle_side.title"},
    {"변경사항 리뷰", "git diff", "review", "palette.review.title"},
    {"설정 열기", "환경설정", "settings", "palette.settings.title"},
    {"세션 포크", "현재 세션 복제", "fork", "palette.fork.title"},
}};

// Action codes given by AppState::run_palette_selection.
enum PaletteAction : std::size_t {
    kPaletteNewSession = 0,
    kPaletteOpenProject = 1,
    kPaletteToggleTerminal = 2,
    kPaletteToggleSidePanel = 3,
    kPaletteReview = 4,
    kPaletteOpenSettings = 5,
    kPaletteForkSession = 6,
    kPaletteNothingRan = 7,
};

}  // namespace vantorel_core
