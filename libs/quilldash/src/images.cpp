// Raster decoding and the img and svg leaves.
#include "quilldash/images.hpp"

#include <stb_image.h>
#include <webp/decode.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "quilldash/css.hpp"
#include "quilldash/document.hpp"
#include "quilldash/net.hpp"
#include "platform/html/serialize.hpp"
#include "vantorel_core/text/text.hpp"
#include "words.hpp"

namespace quilldash {

using platform::html::Node;

namespace {

// The sides are tested before the product, so the 64-bit multiplication works on small numbers. A
// negative int cast by a caller arrives as a huge value and fails the side limit.
bool within_bounds(std::uint64_t width, std::uint64_t height) {
    return width > 0 && height > 0 && width <= max_picture_side && height <= max_picture_side &&
           width * height <= max_picture_pixels;
}

// substr cuts at the end of the text, so a text shorter than the prefix just compares unequal.
bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Bytes 4 to 7 hold the size of the container and are not compared. The length test must come
// first, since substr throws when it starts beyond the end.
bool is_webp(std::string_view bytes) {
    return bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WEBP";
}

// Lets only PNG, JPEG and GIF through to stb_image, which can read more formats than these. No
// signature contains a zero byte, so the literals convert to views at full length.
bool is_stb_format(std::string_view bytes) {
    return starts_with(bytes, "\x89PNG\r\n\x1a\n") || starts_with(bytes, "\xff\xd8\xff") ||
           starts_with(bytes, "GIF87a") || starts_with(bytes, "GIF89a");
}

// nullopt: the decoder could not read the bytes; an empty optional inside: read, but over the bounds or not
// admitted by the gate (asked with the header's size, before anything is decoded).
std::optional<std::optional<DecodedImage>> decode_raster(std::string_view bytes, const PictureGate& admit) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (is_webp(bytes)) {
        int width = 0, height = 0;
        // Reads the header only, so the size is known before any memory is spent on pixels.
        if (WebPGetInfo(data, bytes.size(), &width, &height) == 0) return std::nullopt;
        if (!within_bounds(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height)) ||
            (admit && !admit(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height))))
            return std::optional<DecodedImage>{};
        std::uint8_t* pixels = WebPDecodeRGBA(data, bytes.size(), &width, &height);
        if (pixels == nullptr) return std::nullopt;
        DecodedImage image;
        image.width = static_cast<std::uint32_t>(width);
        image.height = static_cast<std::uint32_t>(height);
        // Four bytes per pixel. Starting with size_t keeps the product from being computed in 32
        // bits.
        image.pixels.assign(pixels, pixels + std::size_t{image.width} * image.height * 4);
        // The pixels were copied above; the library's buffer has to go back through its own free
        // function.
        WebPFree(pixels);
        return std::optional<DecodedImage>{std::move(image)};
    }
    // stb_image takes the length as an int, so larger input is refused before the cast.
    if (!is_stb_format(bytes) || bytes.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    const int length = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    if (stbi_info_from_memory(data, length, &width, &height, &channels) == 0) return std::nullopt;
    if (!within_bounds(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height)) ||
        (admit && !admit(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height))))
        return std::optional<DecodedImage>{};
    // The final 4 asks for RGBA whatever the file holds. `channels` reports the count in the file
    // and must not be used for the buffer size.
    std::uint8_t* pixels = stbi_load_from_memory(data, length, &width, &height, &channels, 4);
    if (pixels == nullptr) return std::nullopt;
    DecodedImage image;
    image.width = static_cast<std::uint32_t>(width);
    image.height = static_cast<std::uint32_t>(height);
    image.pixels.assign(pixels, pixels + std::size_t{image.width} * image.height * 4);
    stbi_image_free(pixels);
    return std::optional<DecodedImage>{std::move(image)};
}

// The view-box size of an svg element; 24 × 24 without one, 100 × 40 for one that is not four numbers.
std::pair<float, float> view_box_size(Node svg) {
    const std::optional<std::string> view_box = element_attr_ci(svg, "viewBox");
    if (!view_box) return {24, 24};
    std::vector<float> numbers;
    for (std::string_view piece : detail::split_words(*view_box))
        if (auto n = parse_css_number(piece)) numbers.push_back(*n);
    if (numbers.size() != 4) return {100, 40};
    auto at_least_one = [](float v) { return std::isnan(v) || v < 1 ? 1.0f : v; };
    return {at_least_one(numbers[2]), at_least_one(numbers[3])};
}

// Blanks out the command letters, so the path becomes a plain list of coordinate pairs: "M4 12L20
// 12" gives (4, 12) and (20, 12). What the commands mean is lost, and the control points of a
// curve become points like the others. A last number without a partner is dropped.
std::vector<std::pair<float, float>> path_points(std::string data) {
    for (char& c : data)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ',') c = ' ';
    std::vector<float> numbers;
    for (std::string_view piece : detail::split_words(data))
        if (auto n = parse_css_number(piece)) numbers.push_back(*n);
    std::vector<std::pair<float, float>> points;
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) points.emplace_back(numbers[i], numbers[i + 1]);
    return points;
}

}  // namespace

// SVG is tried only when the raster decoders could not read the bytes. A raster picture that was
// read but refused for its size returns empty at once.
std::optional<DecodedImage> decode_image(std::string_view bytes, const PictureGate& admit) {
    if (auto raster = decode_raster(bytes, admit)) return std::move(*raster);
    return render_svg_markup(bytes, admit);
}

std::string inline_svg_markup(Node svg) {
    std::string markup = platform::html::serialize(svg);
    // Inline svg in HTML may leave out the namespace, but standalone SVG markup needs it. It is
    // added to the first "<svg" unless "xmlns" already appears somewhere in the markup.
    if (!(markup.size() > 4 && markup.find("xmlns") != std::string::npos)) {
        const std::size_t at = markup.find("<svg");
        if (at != std::string::npos) markup.replace(at, 4, "<svg xmlns=\"http://www.w3.org/2000/svg\"");
    }
    return markup;
}

std::optional<DecodedImage> render_inline_svg(Node svg, const PictureGate& admit) {
    return render_svg_markup(inline_svg_markup(svg), admit);
}

// Finds the first path in document order that has data. The explicit stack keeps deep nesting off
// the call stack.
std::optional<std::pair<std::string, Rgb>> find_svg_path(Node node) {
    std::vector<Node> stack{node};
    while (!stack.empty()) {
        const Node current = stack.back();
        stack.pop_back();
        if (element_name(current) == "path") {
            if (std::optional<std::string> d = element_attr(current, "d")) {
                std::optional<Rgb> stroke;
                if (auto text = element_attr(current, "stroke")) stroke = parse_color(*text);
                // The default blue also stands in for a stroke that is not a readable colour, such
                // as "none".
                return std::pair{std::move(*d), stroke.value_or(Rgb{106, 167, 255})};
            }
            continue;  // a path without data: its children are not searched
        }
        // Pushed last to first, so that the first child is popped next and document order holds.
        for (std::size_t i = current.child_count(); i > 0; --i) stack.push_back(current.child(i - 1));
    }
    return std::nullopt;
}

// Compares names without regard to ASCII case, for names like "viewBox" whose case may differ in
// the document. The first match wins.
std::optional<std::string> element_attr_ci(Node node, std::string_view name) {
    // Only names of five to seven characters are looked up, which covers "width", "height" and
    // "viewBox". For a name of another length the range has to be widened, or the result is
    // nullopt even when the attribute is there.
    if (name.size() < 5 || name.size() > 7 || !node.is_element()) return std::nullopt;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < node.attribute_count(); ++i) {
        const platform::html::Attribute attr = node.attribute_at(i);
        if (attr.name.size() != name.size()) continue;
        bool same = true;
        for (std::size_t j = 0; j < name.size() && same; ++j) same = lower(attr.name[j]) == lower(name[j]);
        if (same) return std::string(attr.value);
    }
    return std::nullopt;
}

// "24px" and "24 px" both give 24; a percentage gives nullopt, and the callers then use their
// fallback size.
std::optional<float> parse_number_attribute(std::string_view text) {
    while (text.size() >= 2 && text.substr(text.size() - 2) == "px") text.remove_suffix(2);
    return parse_css_number(vantorel_core::trim(text));
}

// White space and "=" are skipped wherever they stand, and any other character outside the
// alphabet fails the whole text. An empty text gives an empty string, not nullopt.
std::optional<std::string> decode_base64(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        int value;
        if (c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '=') continue;
        if (c >= 'A' && c <= 'Z') value = c - 'A';
        else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
        else if (c >= '0' && c <= '9') value = c - '0' + 52;
        else if (c == '+') value = 62;
        else if (c == '/') value = 63;
        else return std::nullopt;
        // Six bits go in per character and a byte comes out once eight are waiting; `count` is the
        // number still waiting. For "TW" the values 19 and 22 make 1238 with 12 bits, and 1238 >>
        // 4 is 77, "M", with 4 bits left. Bits already written move out at the top and are masked
        // off, and those left at the end are dropped.
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    return out;
}

// Copies what is needed to paint the box; sizes and spacing reach the layout tree through
// to_layout_style instead. The picture and the polyline are added by the leaf functions.
RenderBox element_box(const ElementStyle& style, platform::layout::NodeId node) {
    RenderBox box;
    box.background_alpha = style.background_alpha;
    box.opacity = style.opacity;
    box.box_shadow = style.box_shadow;
    box.border_top = style.border_top;
    box.border_right = style.border_right;
    box.border_bottom = style.border_bottom;
    box.border_left = style.border_left;
    box.background = style.background;
    box.border_color = style.border_color;
    box.border_radius = style.border_radius;
    box.node = node;
    return box;
}

// Charges the picture to the page before it is decoded. The comparison comes before the
// subtraction, so the unsigned budget cannot wrap, and a refusal takes nothing from it.
bool PageBudget::admit_picture(std::uint32_t width, std::uint32_t height) {
    const std::uint64_t pixels = std::uint64_t{width} * height;
    if (pixels > picture_pixels || fetch.deadline.passed()) return false;
    picture_pixels -= pixels;
    return true;
}

namespace {

// The picture `make` decodes or draws through the page's gate: nothing once the deadline has passed, and
// nothing decoded when its size no longer fits the budget. Pixels admitted for a picture that then fails to
// decode go back to the budget.
template <class Make>
std::optional<DecodedImage> within_budget(PageBudget* budget, Make&& make) {
    // Without a budget the gate is empty, which decode_raster takes as no limit beyond its fixed
    // bounds.
    if (budget == nullptr) return make(PictureGate{});
    if (budget->fetch.deadline.passed()) return std::nullopt;
    std::uint64_t admitted = 0;
    std::optional<DecodedImage> picture = make([&](std::uint32_t width, std::uint32_t height) {
        if (!budget->admit_picture(width, height)) return false;
        admitted = std::uint64_t{width} * height;
        return true;
    });
    // If the gate refused the picture or was never asked, `admitted` is still 0 and nothing is
    // given back.
    if (!picture) budget->picture_pixels += admitted;
    return picture;
}

}  // namespace

// The picture comes from a base64 data URL or, if allowed, from the network. When neither yields
// one, the leaf is still made, as a placeholder box.
RenderBox make_img_leaf(platform::layout::LayoutTree& tree, Node element, const ElementStyle& style,
                        bool allow_network, PageBudget* budget) {
    const std::string src = element_attr(element, "src").value_or(std::string());
    std::optional<DecodedImage> picture;
    const std::size_t comma = src.find(',');
    // "data:image" is ten characters long, so the comma must lie behind it. "base64" is looked for
    // only in the part before the comma, not in the data.
    if (comma != std::string::npos && comma >= 10 && starts_with(src, "data:image") &&
        src.substr(0, comma).find("base64") != std::string::npos) {
        picture = within_budget(budget, [&](const PictureGate& admit) -> std::optional<DecodedImage> {
            std::optional<std::string> bytes = decode_base64(std::string_view(src).substr(comma + 1));
            if (!bytes) return std::nullopt;
            return decode_image(*bytes, admit);
        });
    } else if (allow_network && (starts_with(src, "http://") || starts_with(src, "https://"))) {
        if (std::optional<std::string> body = fetch_resource(src, 4, budget ? budget->fetch : FetchSettings{}))
            picture = within_budget(budget, [&](const PictureGate& admit) { return decode_image(*body, admit); });
    }

    // The attribute goes first, then the side of the decoded picture, then 40, so a missing
    // picture without attributes takes 40 × 40.
    auto side = [&](const char* attribute, std::uint32_t picture_side) {
        if (auto text = element_attr(element, attribute))
            if (auto n = parse_number_attribute(*text)) return *n;
        return picture ? static_cast<float>(picture_side) : 40.0f;
    };
    platform::layout::Style layout_style = to_layout_style(style);
    // Replaces the width and height that to_layout_style took over from the style.
    layout_style.width = platform::layout::Dimension::px(side("width", picture ? picture->width : 0));
    layout_style.height = platform::layout::Dimension::px(side("height", picture ? picture->height : 0));

    // A replaced element: the size it was given is also its narrowest, so a flex row never squeezes it.
    RenderBox box = element_box(style, tree.new_leaf(layout_style, nullptr, platform::layout::Measured::Replaced));
    if (!picture && !box.background) box.background = Rgb{42, 44, 50};
    // Moved only now, because the sizes and the placeholder test above still read it.
    box.image = std::move(picture);
    return box;
}

// Draws the svg as a picture if it can, and otherwise falls back to the outline of its first path.
RenderBox make_svg_leaf(platform::layout::LayoutTree& tree, Node element, const ElementStyle& style,
                        PageBudget* budget) {
    const auto [view_width, view_height] = view_box_size(element);
    auto side = [&](const char* attribute, float fallback) {
        if (auto text = element_attr_ci(element, attribute))
            if (auto n = parse_number_attribute(*text)) return *n;
        return fallback;
    };
    const float box_width = side("width", view_width);
    const float box_height = side("height", view_height);

    platform::layout::Style layout_style = to_layout_style(style);
    if (std::optional<DecodedImage> picture =
            within_budget(budget, [&](const PictureGate& admit) { return render_inline_svg(element, admit); })) {
        // A size set in the style wins here; the attribute or view-box size only fills a side left
        // at auto.
        if (style.width.kind == StyleLength::Kind::Auto) layout_style.width = platform::layout::Dimension::px(box_width);
        if (style.height.kind == StyleLength::Kind::Auto)
            layout_style.height = platform::layout::Dimension::px(box_height);
        RenderBox box = element_box(style, tree.new_leaf(layout_style, nullptr, platform::layout::Measured::Replaced));
        box.image = std::move(picture);
        return box;
    }
    // Without a picture the layout keeps just the sizes from the style.
    RenderBox box = element_box(style, tree.new_leaf(layout_style, nullptr, platform::layout::Measured::Replaced));
    if (std::optional<std::pair<std::string, Rgb>> path = find_svg_path(element)) {
        Polyline polyline;
        polyline.points = path_points(std::move(path->first));
        polyline.stroke = path->second;
        // The points are in view-box units, so the size of the view box goes with them for scaling
        // to the box.
        polyline.view_box_width = view_width;
        polyline.view_box_height = view_height;
        box.polyline = std::move(polyline);
    }
    return box;
}

}  // namespace quilldash
