#pragma once
// Closing the file open in the editor pane ("editor-close", Ctrl+W and Escape), and the check every action
// that would drop the open document goes through: unsaved edits are dropped only when the user asks twice.

#include <cstdint>
#include <string_view>

namespace vantorel_core {
struct EditorDoc;
}

namespace vantorel::shell {
class RootView;
}

namespace vantorel::handlers {

// Update-loop steps (50 ms each) within which the same action, tried again, drops unsaved edits: 3 s.
inline constexpr std::uint64_t kDiscardRepeatSteps = 60;

// The action names the guard tells apart. Opening a file adds the file's path to its name, so opening
// another file than the one tried first asks again.
inline constexpr std::string_view kCloseAction = "close";
inline constexpr std::string_view kQuitAction = "quit";

// An editable document whose text differs from the text last opened or saved.
bool holds_unsaved_text(const vantorel_core::EditorDoc& doc);

// Whether `action` may drop the open document now. Yes when no file is open or it holds no unsaved text;
// with unsaved text only when the same action was refused within kDiscardRepeatSteps update steps and the
// document is shown (its window shows the workbench, where the editor is). A refusal shows the toast
// "editor.unsaved_discard" with the file's name, remembers the action, its step and the document, and
// brings a hidden document into view, so a repeat never drops an edit the user could not see.
bool may_drop_open_file(shell::RootView& view, std::string_view action);
// The same check for the open file of `holder` (none: nothing to drop), which may be another window: the
// refusal's toast and the remembered action are `view`'s.
bool may_drop_document(shell::RootView& view, shell::RootView* holder, std::string_view action);

// Drops the open file with its unsaved changes and gives the keyboard back to the composer.
void close_editor_file(shell::RootView& view);

// Closes the open file as the close keys and the Close button do: through `may_drop_open_file`. True when
// the file was closed (or none was open).
bool request_close_editor_file(shell::RootView& view);

}  // namespace vantorel::handlers
