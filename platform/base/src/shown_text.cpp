#include "base/shown_text.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <cstdio>

#include "base/utf8.hpp"

namespace vantorel_core {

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

// Appends how the character at `at` is shown; false when it shows as itself (nothing is appended then).
// `length` is the character's length in bytes, 0 for a byte that is not UTF-8.
bool append_replacement(std::string& shown, std::string_view text, std::size_t at, std::size_t length,
                        LineBreaks line_breaks) {
    if (length == 0) {
        append_utf8(shown, U'\uFFFD');
        return true;
    }
    const char32_t c = decode_char_at(text, at).code_point;
    if ((c == '\n' || c == '\t') && line_breaks == LineBreaks::Keep) return false;
    if (c < 0x20) {
        append_utf8(shown, U'\u2400' + c);  // the Control Pictures block
    } else if (c == 0x7F) {
        append_utf8(shown, U'\u2421');
    } else if (hides_itself(c)) {
        char mark[16];
        std::snprintf(mark, sizeof mark, "[U+%04X]", static_cast<unsigned>(c));
        shown += mark;
    } else {
        return false;
    }
    return true;
}

// Walks the text, appending each character as shown and calling `replaced(original_start, original_end,
// shown_start, shown_end)` after each one that was replaced.
template <class OnReplaced>
std::string build_shown(std::string_view text, LineBreaks line_breaks, OnReplaced replaced) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += static_cast<char>(byte);
            ++at;
            continue;
        }
        const std::size_t length = utf8_sequence_length(text, at);
        const std::size_t step = length == 0 ? 1 : length;
        const std::size_t shown_start = shown.size();
        if (append_replacement(shown, text, at, length, line_breaks)) {
            replaced(at, at + step, shown_start, shown.size());
        } else {
            shown.append(text.substr(at, step));
        }
        at += step;
    }
    return shown;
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
    return build_shown(text, line_breaks, [](std::size_t, std::size_t, std::size_t, std::size_t) {});
}

ShownText::ShownText(std::string_view text, LineBreaks line_breaks) {
    if (shows_as_is(text, line_breaks)) {
        text_ = std::string(text);
        return;
    }
    text_ = build_shown(text, line_breaks,
                        [this](std::size_t start, std::size_t end, std::size_t shown_start, std::size_t shown_end) {
                            shifts_.push_back({start, end, shown_start, shown_end});
                        });
}

std::size_t ShownText::shown_offset(std::size_t original) const {
    // The last replaced character that ends at or before the offset fixes the distance from there on.
    const auto after = std::upper_bound(shifts_.begin(), shifts_.end(), original,
                                        [](std::size_t at, const Shift& shift) { return at < shift.original_end; });
    std::size_t shown = original;
    if (after != shifts_.begin()) {
        const Shift& last = *std::prev(after);
        shown = last.shown_end + (original - last.original_end);
    }
    return std::min(shown, text_.size());
}

std::size_t ShownText::original_offset(std::size_t shown) const {
    const auto after = std::upper_bound(shifts_.begin(), shifts_.end(), shown,
                                        [](std::size_t at, const Shift& shift) { return at < shift.shown_end; });
    // Inside a replacement: its character's start.
    if (after != shifts_.end() && shown > after->shown_start) return after->original_start;
    if (after == shifts_.begin()) return shown;
    const Shift& last = *std::prev(after);
    return last.original_end + (shown - last.shown_end);
}

}  // namespace vantorel_core
