/*
 * Turns a text into a box of coloured squares: the encoder yields a matrix, qr_rows cuts it into
 * rows, and qr_module_rows makes a flex row of each.
 */
#include "widgets/qr_code_grid.hpp"

#include "widgets/qr_encoder.hpp"

namespace vantorel::dialogs {

namespace ui = platform::ui;

std::vector<ui::Element> qr_module_rows(std::vector<std::vector<std::uint8_t>> rows) {
    // Fixed colours, not theme slots, so that no theme can invert or tint the code a scanner
    // reads.
    const ui::Color light = ui::rgb(0xffffff);
    const ui::Color dark = ui::rgb(0x000000);
    std::vector<ui::Element> elements;
    elements.reserve(rows.size());
    for (const auto& row : rows) {
        std::vector<ui::Element> modules;
        modules.reserve(row.size());
        for (std::uint8_t module : row) {
            modules.push_back(ui::div()
                                  .flex_none()
                                  .w(ui::px(kQrModulePx))
                                  .h(ui::px(kQrModulePx))
                                  .bg(module == 0 ? light : dark));
        }
        elements.push_back(ui::div().flex().flex_row().children(std::move(modules)));
    }
    return elements;
}

ui::Div qr_code_box(std::string_view text) {
    auto code = encode_qr(text);
    // The encoder's error message is dropped here, so the caller gets only the empty element.
    if (!code) return ui::div();
    // A code 21 modules wide needs 21 * 6 + 2 * 24 = 174 px across.
    return ui::div()
        .flex()
        .flex_col()
        .bg(ui::rgb(0xffffff))
        .p(ui::px(kQrQuietPaddingPx))
        .children(qr_module_rows(qr_rows(*code)));
}

}  // namespace vantorel::dialogs
