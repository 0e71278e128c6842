#pragma once
// Text of a page render: the per-render text system (its own font map and context, families "sans-serif" and
// "monospace", weights 400 and 700) and the measuring of text leaves. A text is laid out 2000 px wide and
// wraps there; every laid-out line counts exactly font size × line-height factor.

#include <memory>
#include <optional>
#include <string>

#include "platform/layout/tree.hpp"

namespace quilldash {

// The face a text is set in: size, weight and family.
struct TextFace {
    float font_size = 16;
    bool bold = false;
    bool monospace = false;
    bool operator==(const TextFace&) const = default;
};

// The context of a text leaf: what to measure and how.
struct TextMeasure {
    std::string text;
    float font_size = 16;
    float line_height = 1.25f;  // 0 or less means 1.25
    bool bold = false;
    bool monospace = false;
    // The face of the one space that ends `text`, when it is not the text's own: the space after a run of
    // inline code, say, stands in the text around the code and is as wide as a space of that text.
    std::optional<TextFace> space_face;
};

// One render's fonts; never shared between renders or threads.
class TextSystem {
public:
    TextSystem();
    ~TextSystem();
    TextSystem(const TextSystem&) = delete;
    TextSystem& operator=(const TextSystem&) = delete;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// The factor a line-height multiplier stands for: itself when above 0, else 1.25.
float line_height_factor(float line_height);

// The natural size of a text leaf, its width unrounded; (0, 0) without a context.
platform::layout::Size measure_text(const TextMeasure* measure, TextSystem& system);

// What the layout engine is told of a text leaf: its natural size and, for a word that ends in a space, that
// space's width (in the space's face), which may hang past the end of the line the word ends, as a browser
// lets a line's last space hang.
platform::layout::MeasureOutput measure_leaf(const TextMeasure* measure, TextSystem& system);

}  // namespace quilldash
