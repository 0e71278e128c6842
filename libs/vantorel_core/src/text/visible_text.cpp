/*
 * Tells whether a text has a character that draws something, stopping at the first. Controls,
 * format characters, unassigned code points and separators are passed over, so a text of
 * zero-width spaces counts as blank, and so does an empty one.
 */
#include "vantorel_core/text/visible_text.hpp"

#include <utf8proc.h>

#include "base/utf8.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel_core {

bool has_visible_char(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = utf8_sequence_length(text, at);
        // A length of zero would leave at where it is and loop for ever; such bytes count as
        // visible.
        if (length == 0) return true;
        const char32_t c = decode_char_at(text, at).code_point;
        at += length;
        switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
            case UTF8PROC_CATEGORY_CC:
            case UTF8PROC_CATEGORY_CF:
            case UTF8PROC_CATEGORY_CS:
            case UTF8PROC_CATEGORY_CN:
            case UTF8PROC_CATEGORY_ZS:
            case UTF8PROC_CATEGORY_ZL:
            case UTF8PROC_CATEGORY_ZP:
                continue;
            default:
                // Letters that draw nothing: the Hangul fillers and the blank Braille pattern.
                if (is_white_space(c) || c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0 || c == 0x2800)
                    continue;
                return true;
        }
    }
    return false;
}

}  // namespace vantorel_core
