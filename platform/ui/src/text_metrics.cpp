/*
 * Measures short texts on their own: the advance of one monospace digit, the width of a label on
 * one line, and the bytes of a text's first grapheme. The two width functions each keep a mutex, a
 * cache and a shaper for the whole process, and hold the lock while shaping, so concurrent callers
 * wait their turn.
 */
#include "platform/ui/text_metrics.hpp"

#include <pango/pango.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/utf8.hpp"

#include "text_system.hpp"

namespace platform::ui {

float monospace_advance(float font_size) {
    static std::mutex mutex;
    static std::map<float, float> known;
    const std::lock_guard lock(mutex);
    if (const auto found = known.find(font_size); found != known.end())
        return found->second;
    // Shaped as every window shapes text (the same resolution and unhinted metrics).
    static TextSystem text;
    TextStyle style;
    style.font_size = font_size;
    style.family = FontFamily::Mono;
    style.white_space = WhiteSpace::NoWrap;
    constexpr std::string_view sample = "0000000000";
    const float advance = text.shape(sample, nullptr, 0, style, std::nullopt)->width / static_cast<float>(sample.size());
    known.emplace(font_size, advance);
    return advance;
}

float sans_text_width(std::string_view text, float font_size) {
    static std::mutex mutex;
    static std::map<std::pair<std::string, float>, float> known;
    const std::lock_guard lock(mutex);
    // The key owns its bytes, as the entry outlives the caller's view.
    std::pair<std::string, float> key{std::string(text), font_size};
    if (const auto found = known.find(key); found != known.end()) return found->second;
    static TextSystem shaper;
    TextStyle style;
    style.font_size = font_size;
    style.white_space = WhiteSpace::NoWrap;
    const float width = shaper.shape(text, nullptr, 0, style, std::nullopt)->width;
    // The labels of a window are few; the table stays small.
    if (known.size() > 4096) known.clear();
    // The size is checked before this insert, so the table can reach 4097 entries before the next
    // new label empties it.
    known.emplace(std::move(key), width);
    return width;
}

std::string_view first_grapheme(std::string_view text) {
    if (text.empty()) return text;
    // A grapheme of a label is a few code points: the first 64 bytes hold it.
    const std::string_view head = text.substr(0, vantorel_core::floor_char_boundary(text, std::min<std::size_t>(text.size(), 64)));
    const int chars = static_cast<int>(vantorel_core::char_count(head));
    // One entry for each position around the characters, both ends included: 3 characters need 4.
    std::vector<PangoLogAttr> attrs(static_cast<std::size_t>(chars) + 1);
    pango_get_log_attrs(head.data(), static_cast<int>(head.size()), -1, pango_language_get_default(), attrs.data(),
                        chars + 1);
    std::size_t at = 0;
    // Position 0 would give an empty result. For "e", a combining acute (2 bytes) and "x",
    // position 1 is no cursor position but 2 is, so 3 bytes return.
    for (int i = 1; i <= chars; ++i) {
        at = vantorel_core::next_char_boundary(head, at);
        if (attrs[static_cast<std::size_t>(i)].is_cursor_position) return head.substr(0, at);
    }
    return head;
}

}  // namespace platform::ui
