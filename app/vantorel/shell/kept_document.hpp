#pragma once
// An open document's edits that the program's end could not write (the file changed on disk since it was
// opened, the write was refused): a recovery copy beside the settings, one per window, and the start that
// opens it again.

namespace vantorel::shell {

class RootView;

// When the window's open document still holds unsaved text, writes its recovery copy (and logs so).
void keep_unwritten_document(const RootView& view);

// A start: the window's recovery copy, when there is one, is opened in the editor with the kept text,
// unsaved, over the file as the edit found it (so a change made on disk since is warned of at the first
// save), and the window says so; the copy is then removed (a later end keeps the text again if it is still
// unsaved).
void take_kept_document(RootView& view);

}  // namespace vantorel::shell
