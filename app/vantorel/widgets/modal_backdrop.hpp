#pragma once
// The layer behind every modal dialog of a main window: a scrim over the whole window that keeps the pointer
// from everything underneath, with a fixed-width panel centred on it.

#include "platform/ui/element.hpp"

namespace vantorel::dialogs {

// The panel's width, px: it stays the same at every font size.
inline constexpr float kModalPanelWidthPx = 460.0f;

// The dialog body goes into the panel and brings its own padding and layout. A click on the scrim does
// nothing: only the dialog's own controls close it.
platform::ui::Div modal_backdrop(platform::ui::Div body);

// The box of a dialog's or card's title line: small semibold text in the main text colour. The caller adds
// the text.
platform::ui::Div dialog_title();

}  // namespace vantorel::dialogs
