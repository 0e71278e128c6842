#pragma once
// Metrics of the faces text is drawn in, for a layout that needs them before its text is laid out.

namespace platform::ui {

// The advance of one character of the monospace face at `font_size` px, as a text in that face is laid
// out: the width of a cell of a character grid.
float monospace_advance(float font_size);

}  // namespace platform::ui
