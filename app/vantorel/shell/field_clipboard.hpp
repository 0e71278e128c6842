#pragma once
// Cut, copy and paste in any text field of the window (the editor, the composer, the palette's, search
// bar's and file picker's queries, the project tree's name field), each through the field's one edit
// operation (`AppState::edit_field`). Pasted text gets LF line ends only; every field but the editor drops
// line breaks at both ends of it, so a pasted block does not send or leave empty lines by itself, and a
// one-line field takes each inner line break as a blank. A paste that would put a character no file name may
// hold into the name field is refused, and so is a text the clipboard refuses: the toast says why.

#include "vantorel_core/state/app_state.hpp"

namespace platform::ui {
class PlatformServices;
}

namespace vantorel::shell {

class RootView;

// The field's selection on the clipboard. False, with the clipboard left alone, when nothing is selected.
bool copy_field_selection(RootView& view, vantorel_core::FocusedField field,
                          platform::ui::PlatformServices& services);
// The selection to the clipboard, then out of the field (a read-only file keeps it). False when nothing was
// selected or the clipboard did not take it.
bool cut_field_selection(RootView& view, vantorel_core::FocusedField field,
                         platform::ui::PlatformServices& services);
// The clipboard's text in place of the field's selection. False when the clipboard holds no text or the
// field takes none (a read-only file, no open file).
bool paste_into_field(RootView& view, vantorel_core::FocusedField field,
                      platform::ui::PlatformServices& services);

}  // namespace vantorel::shell
