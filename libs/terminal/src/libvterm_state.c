/*
 * Answers questions about code points and copies parts of libvterm's internal state into structs
 * the caller owns. The text-state and charset readers name character sets through one shared
 * helper. Only the resize function writes to existing state; it compares against the rows and
 * columns held there, so libvterm must have taken the new size first.
 */
#include "libvterm_state.h"

#include "vterm_internal.h"

int vantorel_vterm_width(uint32_t code_point) {
    return vterm_unicode_width(code_point);
}

int vantorel_vterm_is_combining(uint32_t code_point) {
    return vterm_unicode_is_combining(code_point);
}

/* Identifies a set by comparing its pointer with libvterm's own table entries; any set not
   matched, not just ASCII, comes out as 'B'. */
static char designation_of(const VTermEncoding* encoding) {
    if (encoding == vterm_lookup_encoding(ENC_SINGLE_94, '0'))
        return '0';
    if (encoding == vterm_lookup_encoding(ENC_SINGLE_94, 'A'))
        return 'A';
    if (encoding == vterm_lookup_encoding(ENC_UTF8, 'u'))
        return 'u';
    return 'B';
}

void vantorel_vterm_text_state(VTerm* vt, VantorelTextState* out) {
    const VTermState* state = vterm_obtain_state(vt);
    out->cursor = state->pos;
    out->at_phantom = state->at_phantom;
    out->autowrap = state->mode.autowrap;
    out->row_width = THISROWWIDTH(state);
    /* The locked GL set; a pending single shift is reported separately below. */
    const char gl = designation_of(state->encoding[state->gl_set].enc);
    out->gl_is_table = gl == '0' || gl == 'A';
    out->gl_is_utf8 = gl == 'u';
    out->single_shift = state->gsingle_set != 0;
    int length = 0;
    while (length < VTERM_MAX_CHARS_PER_CELL && (size_t)length < state->combine_chars_size &&
           state->combine_chars[length] != 0) {
        out->glyph[length] = state->combine_chars[length];
        ++length;
    }
    /* Clears what an earlier call may have left in a reused struct. */
    for (int i = length; i < VTERM_MAX_CHARS_PER_CELL; ++i)
        out->glyph[i] = 0;
    out->glyph_length = length;
    out->glyph_width = state->combine_width;
    out->glyph_pos = state->combine_pos;
    out->glyph_row_width = ROWWIDTH(state, state->combine_pos.row);
}

void vantorel_vterm_charsets(VTerm* vt, VantorelCharsets* out) {
    const VTermState* state = vterm_obtain_state(vt);
    for (int set = 0; set < 4; ++set)
        out->sets[set] = designation_of(state->encoding[set].enc);
    out->gl = state->gl_set;
    out->gr = state->gr_set;
}

void vantorel_vterm_fit_to_size(VTerm* vt) {
    VTermState* state = vterm_obtain_state(vt);
    /* Rows count from 0: a saved row 30 on 24 rows becomes 23. */
    if (state->saved.pos.row >= state->rows)
        state->saved.pos.row = state->rows - 1;
    if (state->saved.pos.col >= state->cols)
        state->saved.pos.col = state->cols - 1;
    /* The bottom is exclusive, so one equal to the top leaves no rows; -1 means unset. */
    if (state->scrollregion_top >= state->rows ||
        (state->scrollregion_bottom > -1 && state->scrollregion_bottom <= state->scrollregion_top)) {
        state->scrollregion_top = 0;
        state->scrollregion_bottom = -1;
    }
    if (state->scrollregion_left >= state->cols ||
        (state->scrollregion_right > -1 && state->scrollregion_right <= state->scrollregion_left)) {
        state->scrollregion_left = 0;
        state->scrollregion_right = -1;
    }
}
