#include "sidebar/terminal_tabs.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/utf8.hpp"
#include "handlers/terminal_panel.hpp"
#include "state/root_view.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"

namespace vantorel::sidebar {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;

namespace {

// The Tango terminal palette: black, red, green, yellow, blue, magenta, cyan, white, then their bright forms.
constexpr std::array<std::uint32_t, 16> kBaseColors = {
    0x000000, 0xCC0000, 0x4E9A06, 0xC4A000, 0x3465A4, 0x75507B, 0x06989A, 0xD3D7CF,
    0x555753, 0xEF2929, 0x8AE234, 0xFCE94F, 0x729FCF, 0xAD7FA8, 0x34E2E2, 0xEEEEEC,
};

ui::Color opaque(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f, 1.0f};
}

std::uint32_t cube_level(std::uint32_t level) { return level == 0 ? 0 : 40 * level + 55; }

// Pango takes a foreground alpha of 0 for an opaque one.
constexpr ui::Color kUnseen{0.0f, 0.0f, 0.0f, 1.0f / 255.0f};

ui::TextRun unseen_base() {
    ui::TextRun run;
    run.end = 1;
    run.color = kUnseen;
    return run;
}

// The accents and other marks of the combining diacritical blocks, which every script's letters take.
bool is_diacritic(char32_t cp) {
    return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x1DC0 && cp <= 0x1DFF) ||
           (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE20 && cp <= 0xFE2F);
}

// Where the diacritics after a wide character begin in its text; the text's size when there are none, or
// when any other mark follows (a jamo vowel, a variation selector), which shapes with its character.
std::size_t diacritics_start(std::string_view text) {
    const std::size_t glyph = vantorel_core::decode_char_at(text, 0).length;
    for (std::size_t at = glyph; at < text.size();) {
        const vantorel_core::DecodedChar mark = vantorel_core::decode_char_at(text, at);
        if (mark.length == 0 || !is_diacritic(mark.code_point)) return text.size();
        at += mark.length;
    }
    return glyph;
}

// A wide character in its two cells. Its diacritics are drawn apart, over the middle of the character: the
// faces that draw wide characters mostly lack them, and a mark from another face is placed after the
// character rather than over it. The monospace face places them over a letter of its own, so they are
// shaped on an 'o' that is drawn all but transparent (a mark alone would be shaped on a dotted circle).
ui::Element render_wide_cell(const TerminalRun& run, float cell_width) {
    ui::Div box = ui::div().flex_none().w(ui::px(2 * cell_width)).text_color(terminal_run_color(run.color));
    const std::size_t marks = run.text.size() > 4 ? diacritics_start(run.text) : run.text.size();
    if (marks == run.text.size()) return std::move(box).child(ui::text(run.text));
    return std::move(box)
        .relative_position()
        .child(ui::text(run.text.substr(0, marks)))
        .child(ui::div()
                   .absolute()
                   .top(ui::px(0))
                   .left(ui::px(cell_width / 2))
                   .w(ui::px(cell_width))
                   .child(ui::styled_text(ui::StyledText("o" + run.text.substr(marks), {unseen_base()}))));
}

}  // namespace

ui::Color terminal_run_color(const terminal::TerminalColor& color) {
    switch (color.kind) {
        case terminal::TerminalColor::Kind::Default:
            return theme_color(slot::text_secondary);
        case terminal::TerminalColor::Kind::Rgb: return opaque(color.red, color.green, color.blue);
        case terminal::TerminalColor::Kind::Indexed: break;
    }
    const std::uint32_t index = color.index;
    if (index < 16) {
        const std::uint32_t packed = kBaseColors[index];
        return opaque(packed >> 16, (packed >> 8) & 0xff, packed & 0xff);
    }
    if (index < 232) {
        const std::uint32_t v = index - 16;
        return opaque(cube_level(v / 36), cube_level((v % 36) / 6), cube_level(v % 6));
    }
    const std::uint32_t grey = 8 + 10 * (index - 232);
    return opaque(grey, grey, grey);
}

std::vector<ui::Element> render_terminal_tabs(const shell::RootView& view, const handlers::RootContext& cx) {
    std::vector<ui::Element> tabs;
    tabs.reserve(view.terminal_tabs.size());
    for (std::size_t i = 0; i < view.terminal_tabs.size(); ++i) {
        const bool active = i == view.active_terminal_tab;
        ui::Div tab =
            ui::div()
                .flex()
                .flex_row()
                .items_center()
                .gap(ui::rems(0.25f))
                .padding_x(ui::rems(0.5f))
                .padding_y(ui::rems(0.25f))
                .rounded(ui::rems(0.375f))
                .text_size(ui::rems(0.75f))
                .text_color(theme_color(active ? slot::text : slot::text_muted))
                .when(active, [](ui::Div d) { return std::move(d).bg(theme_color(slot::selected)); });
        tab = std::move(tab)
                  .child(ui::div()
                             .id({"term", i})
                             .child(ui::text(view.terminal_tabs[i]))
                             .on_click(handlers::listener<ui::ClickEvent>(
                                 cx, handlers::Redraw::Yes,
                                 [i](shell::RootView& v, const ui::ClickEvent&, ui::Window&,
                                     handlers::RootContext&) { handlers::select_terminal_tab(v, i); })))
                  .child(ui::div()
                             .id({"term-close", i})
                             .text_color(theme_color(slot::text_faint))
                             .hover({.text_color = theme_color(slot::text)})
                             .child(ui::text("✕"))
                             .on_click(handlers::listener<ui::ClickEvent>(
                                 cx, handlers::Redraw::Yes,
                                 [i](shell::RootView& v, const ui::ClickEvent&, ui::Window&,
                                     handlers::RootContext&) { handlers::close_terminal_tab(v, i); })));
        tabs.push_back(std::move(tab));
    }
    return tabs;
}

bool is_ascii_run(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f;
    });
}

std::size_t terminal_run_cells(const TerminalRun& run) {
    if (run.wide) return 2;
    return is_ascii_run(run.text) ? run.text.size() : 1;
}

std::vector<ui::Element> render_terminal_rows(const std::vector<TerminalRun>& runs, float cell_width) {
    std::vector<ui::Element> texts;
    texts.reserve(runs.size());
    for (const TerminalRun& run : runs) {
        if (run.wide) {
            texts.push_back(render_wide_cell(run, cell_width));
            continue;
        }
        texts.push_back(ui::div()
                            .flex_none()
                            .w(ui::px(cell_width * static_cast<float>(terminal_run_cells(run))))
                            .text_color(terminal_run_color(run.color))
                            .child(ui::text(run.text)));
    }
    return texts;
}

}  // namespace vantorel::sidebar
