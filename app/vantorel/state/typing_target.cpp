/*
 * Both answers rest on the one field that focused_field names, so they cannot both be true for the
 * same state.
 */
#include "state/typing_target.hpp"

#include "vantorel_core/state/app_state.hpp"

namespace vantorel::shell {

bool editor_is_active(const vantorel_core::AppState& state) {
    return state.focused_field() == vantorel_core::FocusedField::Editor;
}

bool input_line_takes_typing(const vantorel_core::AppState& state) {
    return state.input_focused && state.focused_field() == vantorel_core::FocusedField::Composer;
}

}  // namespace vantorel::shell
