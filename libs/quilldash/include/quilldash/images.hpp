#pragma once
// Pictures of a page: raster images (PNG, JPEG, GIF, WebP) and SVG decoded into straight RGBA, and the two
// picture leaves of the layout tree, img and inline svg, with their stand-ins when no picture can be made.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/html/document.hpp"
#include "platform/layout/tree.hpp"
#include "quilldash/boxes.hpp"
#include "quilldash/net.hpp"
#include "quilldash/style.hpp"

namespace quilldash {

// A picture wider or higher than this, or larger than `max_picture_pixels` in all, is no picture.
constexpr std::uint32_t max_picture_side = 16384;
constexpr std::uint64_t max_picture_pixels = 16777216;
// All the decoded pictures of one page together hold at most this many pixels; later ones are no picture.
constexpr std::uint64_t max_page_picture_pixels = 64u * 1024 * 1024;

// Asked with a picture's size in pixels, read from its header (or, for SVG, the size it is drawn at) before any
// pixel is decoded or drawn: whether to go on. Refused, there is no picture.
using PictureGate = std::function<bool(std::uint32_t width, std::uint32_t height)>;

// What the pictures and loads of one page may still use: decoded pixels, and the loader's settings with the
// one deadline of all the page's loads, which also ends the decoding and drawing of its pictures.
struct PageBudget {
    std::uint64_t picture_pixels = max_page_picture_pixels;
    FetchSettings fetch;

    // Whether a picture of width × height may still be made: the deadline has not passed and its pixels fit,
    // which are then taken from the budget.
    bool admit_picture(std::uint32_t width, std::uint32_t height);
};

// A raster picture by its content, else the same bytes as SVG markup; with a gate, decoded only when the gate
// admits its size.
std::optional<DecodedImage> decode_image(std::string_view bytes, const PictureGate& admit = {});
// SVG markup drawn at its own size, scaled up so that its shorter side reaches 128 px (at most 8 times); with a
// gate, drawn only when the gate admits that size.
std::optional<DecodedImage> render_svg_markup(std::string_view bytes, const PictureGate& admit = {});
// The serialised markup of an svg element, with the SVG namespace added when no "xmlns" appears in it.
std::string inline_svg_markup(platform::html::Node svg);
// That markup drawn as above.
std::optional<DecodedImage> render_inline_svg(platform::html::Node svg, const PictureGate& admit = {});
// The "d" text and stroke colour of the first path element (depth first) that has a "d".
std::optional<std::pair<std::string, Rgb>> find_svg_path(platform::html::Node node);

// The first attribute whose local name equals `name` without regard to ASCII case; names of 5 to 7 bytes only.
std::optional<std::string> element_attr_ci(platform::html::Node node, std::string_view name);
// A width or height attribute: trailing "px" removed, white space trimmed, a number.
std::optional<float> parse_number_attribute(std::string_view text);
// Base64 with the standard alphabet; tab, line feed, carriage return, space and "=" are skipped anywhere.
std::optional<std::string> decode_base64(std::string_view text);

// The paint settings of an element's own box, copied from its style.
RenderBox element_box(const ElementStyle& style, platform::layout::NodeId node);

// The leaf of an img element: its picture from a data address or, with `allow_network`, an http(s) address,
// sized by its attributes or its picture; a grey 40 × 40 tile when there is no picture. Both picture leaves are
// replaced elements: the size they are given is also their narrowest. With a page budget, its loads keep the
// page's deadline, and a picture past the deadline or no longer fitting the budget is neither decoded nor
// shown.
RenderBox make_img_leaf(platform::layout::LayoutTree& tree, platform::html::Node element, const ElementStyle& style,
                        bool allow_network, PageBudget* budget = nullptr);
// The leaf of an inline svg element: its rasterised picture, else a polyline through the numbers of its first
// path, else an empty box. The picture counts against the page budget as an img's does.
RenderBox make_svg_leaf(platform::layout::LayoutTree& tree, platform::html::Node element, const ElementStyle& style,
                        PageBudget* budget = nullptr);

}  // namespace quilldash
