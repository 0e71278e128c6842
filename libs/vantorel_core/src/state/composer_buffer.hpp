#pragma once
// Lends the composer's fields of an AppState to an EditBuffer for the length of one operation, so the
// composer runs the edit buffer's own operations instead of a second copy of them. The fields are swapped
// in and swapped back when the loan ends, also when the operation throws.

#include <utility>

#include "vantorel_core/state/app_state.hpp"

namespace vantorel_core {

class LentComposerBuffer {
  public:
    explicit LentComposerBuffer(AppState& state) : state_(state) { swap_fields(); }
    ~LentComposerBuffer() { swap_fields(); }
    LentComposerBuffer(const LentComposerBuffer&) = delete;
    LentComposerBuffer& operator=(const LentComposerBuffer&) = delete;

    EditBuffer& buffer() { return buffer_; }
    EditBuffer* operator->() { return &buffer_; }

  private:
    void swap_fields() {
        using std::swap;
        swap(state_.input, buffer_.text);
        swap(state_.input_marked_range, buffer_.marked_range);
        swap(state_.input_undo_stack, buffer_.undo_stack);
        swap(state_.input_redo_stack, buffer_.redo_stack);
        swap(state_.input_selection_start, buffer_.selection_start);
        swap(state_.input_selection_end, buffer_.selection_end);
        swap(state_.input_cursor_at_start, buffer_.cursor_at_start);
    }

    AppState& state_;
    EditBuffer buffer_;
};

}  // namespace vantorel_core
