#pragma once
// The records of a laid-out page: one box per element or text leaf, the pictures they show and the
// finished page picture.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/layout/tree.hpp"
#include "quilldash/style.hpp"

namespace quilldash {

struct BoxText {
    std::string text;
    float font_size = 0;
    Rgb color;
    bool bold = false;
    bool operator==(const BoxText&) const = default;
};

// The stand-in drawing of an inline svg that could not be rasterised: a line through the points, in view-box
// units.
struct Polyline {
    std::vector<std::pair<float, float>> points;
    Rgb stroke;
    float view_box_width = 1;
    float view_box_height = 1;
    bool operator==(const Polyline&) const = default;
};

// Straight (not premultiplied) R, G, B, A bytes, rows top to bottom.
struct DecodedImage {
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const DecodedImage&) const = default;
};

struct RenderBox {
    std::vector<RenderBox> children;  // in the order of the layout node's children
    std::optional<BoxText> text;
    std::optional<Polyline> polyline;
    std::optional<DecodedImage> image;
    std::optional<float> background_alpha;
    std::optional<float> opacity;
    std::optional<BoxShadow> box_shadow;
    std::optional<BorderSide> border_top, border_right, border_bottom, border_left;
    std::optional<Rgb> background;
    std::optional<Rgb> border_color;
    float border_radius = 0;
    float line_height = 0;  // multiplier of the text's font size; 0 without text
    bool hidden = false;
    // The lines drawn along the text.
    TextLines lines;
    // The lines that run on under the space that ends the text, to the next box when that one is on the same
    // line: those of the text the space stands in.
    TextLines space_lines;
    bool monospace = false;
    platform::layout::NodeId node = 0;
};

// A rendered page: width × height pixels of straight R, G, B, A bytes, every alpha 255.
struct PageImage {
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 1;
    std::uint32_t height = 1;
};

}  // namespace quilldash
