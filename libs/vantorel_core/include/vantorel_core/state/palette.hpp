#pragma once
// The command palette's seven fixed window commands. The query is matched against the built-in Korean
// labels whatever the UI language; the rows show the texts "palette.<key>.title" and "palette.<key>.hint"
// of the window's language. A row's index is its action code.

#include <array>
#include <cstddef>
#include <string_view>

namespace vantorel_core {

struct PaletteCommand {
    std::string_view label;  // the text a query is matched against
    std::string_view hint;
    std::string_view key;  // names the row's UI texts
};

inline constexpr std::array<PaletteCommand, 7> kPaletteCommands = {{
    {"새 세션", "현재 프로젝트에 세션 생성", "new_session"},
    {"프로젝트 열기", "폴더 선택", "open_project"},
    {"터미널 토글", "하단 터미널 패널", "toggle_terminal"},
    {"사이드 패널 토글", "Files/Review/Todo", "toggle_side"},
    {"변경사항 리뷰", "git diff", "review"},
    {"설정 열기", "환경설정", "settings"},
    {"세션 포크", "현재 세션 복제", "fork"},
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
