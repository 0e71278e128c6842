#pragma once
// Text shaping with Pango: layouts cached by content, style and wrap width, so an unchanged frame shapes
// nothing.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ui/text.hpp"

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoContext PangoContext;
typedef struct _PangoFontMap PangoFontMap;

namespace platform::ui {

struct ShapedText {
    PangoLayout* layout = nullptr;
    std::string text;  // the bytes the layout holds (offsets refer to them)
    float width = 0, height = 0;
    float baseline = 0;
    float line_height = 0;
    std::optional<float> wrap_width;
    bool ellipsized = false;  // the text did not fit and ends in "…"
    // What decides the pixels besides `text`: the runs, and the style and wrap width as one key.
    std::vector<TextRun> runs;
    std::uint64_t look = 0;
    // Every pixel the layout may touch, relative to its origin: the ink and logical rectangles together.
    Bounds reach;
    ~ShapedText();
};

struct TextLayoutState {
    std::string text;
    std::vector<TextRun> runs;
    std::uint64_t serial =
        0;  // identity for the shaping cache; a StyledText never changes after construction
    std::shared_ptr<ShapedText> painted;
    Bounds bounds;
};

class TextSystem {
  public:
    TextSystem();
    ~TextSystem();
    TextSystem(const TextSystem&) = delete;
    TextSystem& operator=(const TextSystem&) = delete;

    // `runs` may be null (plain text); `identity` (nonzero) replaces hashing the text for styled texts.
    // A wrap width of 0 lays the text out one word per line (its min-content width).
    std::shared_ptr<ShapedText> shape(std::string_view text, const std::vector<TextRun>* runs,
                                      std::uint64_t identity, const TextStyle& style,
                                      std::optional<float> wrap_width);
    // Drops layouts no frame used since the previous sweep.
    void end_frame();
    std::size_t shape_count() const { return shape_count_; }
    std::size_t cached_count() const { return cache_.size(); }

  private:
    struct Entry {
        std::shared_ptr<ShapedText> shaped;
        std::uint64_t last_frame = 0;
    };
    PangoFontMap* font_map_ = nullptr;
    PangoContext* context_ = nullptr;
    std::unordered_map<std::uint64_t, Entry> cache_;
    std::uint64_t frame_ = 1;
    std::size_t shape_count_ = 0;
};

std::uint64_t hash_combine(std::uint64_t seed, std::uint64_t value);

}  // namespace platform::ui
