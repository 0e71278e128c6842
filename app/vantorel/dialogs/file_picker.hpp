#pragma once
// The file picker: a layer over the window with a search row and the project files that best match its
// query, each shown as its name beside its folder, the highlighted one marked by an accent bar. Keys and
// typed text reach it through the window's key dispatcher and text input; a click on a row opens that file.
// Like the palette, the layer lets the pointer through to the window beneath it.

#include <cstddef>
#include <string>
#include <vector>

#include "listeners/listener_frame.hpp"
#include "platform/ui/element.hpp"

namespace vantorel::dialogs {

// The whole layer, built anew in every frame in which the picker is open. Changes nothing of the view.
platform::ui::Div render_file_picker(shell::RootView& root, handlers::RootContext& cx);

// One row per match, in order: the file name (never cut) and its folder (cut with an ellipsis when it does
// not fit; empty for a file at the project root). `selection` is the highlighted position.
std::vector<platform::ui::Element> render_file_picker_rows(const std::vector<std::string>& matches,
                                                           std::size_t selection, handlers::RootContext& cx);

}  // namespace vantorel::dialogs
