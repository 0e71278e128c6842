#pragma once
/* What the screen model reads of libvterm's state beyond its public interface. The build compiles
 * libvterm 0.3.3 itself (cmake/libvterm.cmake), so its internal state is known: reading it, rather than
 * tracking a copy of it beside libvterm, keeps the model's idea of the screen exactly libvterm's. */

#include <stdint.h>
#include <vterm.h>

#ifdef __cplusplus
extern "C" {
#endif

/* libvterm's own judgement of a code point: the cells it advances the cursor by (0, 1 or 2; -1 for
 * the controls) and whether it adds the code point to the cell before it. A combining code point
 * written in the same write as its character adds its width to that character's; written in a write
 * of its own, it adds none. */
int vantorel_vterm_width(uint32_t code_point);
int vantorel_vterm_is_combining(uint32_t code_point);

/* What the text written next meets. */
typedef struct {
    VTermPos cursor;
    int at_phantom;      /* past the row's last cell, waiting to wrap with the next character */
    int autowrap;        /* DECAWM */
    int row_width;       /* the cells of the cursor's row (half the columns on a double-width row) */
    int gl_is_table;     /* GL holds a 94-character table (line drawing, UK), not ASCII or UTF-8 */
    int gl_is_utf8;      /* GL decodes UTF-8 (until a designation): a write that begins with ASCII is
                          * decoded past its ASCII; with any other set libvterm stops at the first
                          * byte from 0x80 on and decodes the rest in a call of its own */
    int single_shift;    /* SS2 or SS3 waits for the next character */
    /* The last glyph libvterm put, which a mark written now may join, and a repeat repeats: its code
     * points (at most VTERM_MAX_CHARS_PER_CELL of them), its width and where it was put. */
    uint32_t glyph[VTERM_MAX_CHARS_PER_CELL];
    int glyph_length;
    int glyph_width;
    VTermPos glyph_pos;
    int glyph_row_width; /* the cells of the glyph's row */
} VantorelTextState;

void vantorel_vterm_text_state(VTerm* vt, VantorelTextState* out);

/* The character sets designated to G0 to G3 ('B' ASCII, '0' line drawing, 'A' UK, 'u' UTF-8) and
 * the ones shifted into GL and GR. */
typedef struct {
    char sets[4];
    int gl;
    int gr;
} VantorelCharsets;

void vantorel_vterm_charsets(VTerm* vt, VantorelCharsets* out);

/* After a resize: brings what libvterm keeps of the old size inside the new one. libvterm moves the
 * cursor inside, but restores a saved cursor where it was saved, and keeps margins that may now begin
 * past the screen's end; either would let the next character land outside the screen's cells. */
void vantorel_vterm_fit_to_size(VTerm* vt);

#ifdef __cplusplus
}
#endif
