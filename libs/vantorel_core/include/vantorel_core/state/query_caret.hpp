#pragma once
// The caret of a one-line text field whose text is a member of its own (a query, the project tree's name
// field), and where it stands over that text, for the views that draw the field.

#include <cstddef>
#include <string_view>

#include "vantorel_core/state/edit_buffer.hpp"
#include "vantorel_core/state/snapshot_stack.hpp"

namespace vantorel_core {

// The caret, selection and undo history of a one-line field; its text and composition are the field's own
// members. The text may be set as a whole from outside (cleared when its layer opens): a caret that finds
// the text changed since it last edited it goes to the text's end (`known_size`).
struct QueryCaret {
    SnapshotStack undo_stack;
    SnapshotStack redo_stack;
    std::size_t selection_start = 0;
    std::size_t selection_end = 0;
    bool cursor_at_start = false;
    std::size_t known_size = 0;
    bool operator==(const QueryCaret&) const = default;
};

// The caret's selection over `text` as it is now: at the text's end when the text was set from outside
// since the caret last edited it, else inside the text on character boundaries, start before end.
ByteRange query_selection(std::string_view text, const QueryCaret& caret);

}  // namespace vantorel_core
