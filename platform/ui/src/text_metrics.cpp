#include "platform/ui/text_metrics.hpp"

#include <map>
#include <mutex>
#include <optional>
#include <string_view>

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

}  // namespace platform::ui
