#include "vantorel_core/text/visible_text.hpp"

#include <utf8proc.h>

#include <cstdio>

#include "base/utf8.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel_core {

bool has_visible_char(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = utf8_sequence_length(text, at);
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

namespace {

// The characters that change how the text around them is ordered or drawn while drawing nothing themselves.
bool hides_itself(char32_t c) {
    if ((c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029) return true;
    if (c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0) return true;
    if (utf8proc_category(static_cast<utf8proc_int32_t>(c)) != UTF8PROC_CATEGORY_CF) return false;
    // Format characters that build what is drawn: the joiners of emoji and of Indic and Arabic scripts, the
    // tags of subdivision flags and the number signs that draw their own mark.
    if (c == 0x200C || c == 0x200D || (c >= 0xE0020 && c <= 0xE007F)) return false;
    if ((c >= 0x0600 && c <= 0x0605) || c == 0x06DD || c == 0x070F || c == 0x0890 || c == 0x0891 || c == 0x08E2 ||
        c == 0x110BD || c == 0x110CD)
        return false;
    return true;
}

}  // namespace

bool shows_as_is(std::string_view text, LineBreaks line_breaks) {
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x20 && byte < 0x7F) {
            ++at;
            continue;
        }
        const std::size_t length = utf8_sequence_length(text, at);
        if (length == 0) return false;
        const char32_t c = decode_char_at(text, at).code_point;
        at += length;
        if ((c == '\n' || c == '\t') && line_breaks == LineBreaks::Keep) continue;
        if (c < 0x20 || c == 0x7F || hides_itself(c)) return false;
    }
    return true;
}

std::string shown_text(std::string_view text, LineBreaks line_breaks) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8_sequence_length(text, at);
        if (length == 0) {
            append_utf8(shown, U'\uFFFD');
            ++at;
            continue;
        }
        const char32_t c = decode_char_at(text, at).code_point;
        at += length;
        if ((c == '\n' || c == '\t') && line_breaks == LineBreaks::Keep) {
            shown += static_cast<char>(c);
        } else if (c < 0x20) {
            append_utf8(shown, U'\u2400' + c);  // the Control Pictures block
        } else if (c == 0x7F) {
            append_utf8(shown, U'\u2421');
        } else if (hides_itself(c)) {
            char mark[16];
            std::snprintf(mark, sizeof mark, "[U+%04X]", static_cast<unsigned>(c));
            shown += mark;
        } else {
            append_utf8(shown, c);
        }
    }
    return shown;
}

}  // namespace vantorel_core
