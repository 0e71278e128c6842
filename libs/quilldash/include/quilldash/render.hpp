#pragma once
// The page renderer's entry: one HTML document and a width give a picture whose height follows the content.
// Nothing is kept between calls; no failure is reported, every failure gives a fallback picture.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/html/document.hpp"
#include "quilldash/boxes.hpp"
#include "quilldash/images.hpp"
#include "quilldash/net.hpp"
#include "quilldash/style.hpp"

namespace quilldash {

// The picture's size limit on either side; a wider page or a taller layout is cut there.
constexpr std::uint32_t max_page_side = 16384;
// A document with more start tags than this is not parsed: it gets the width × 1 fallback picture.
constexpr std::size_t max_start_tags = 20000;

// What one page's loads and pictures may use together.
struct PageSettings {
    FetchSettings fetch;                         // the loader's settings; its deadline is set per page
    std::chrono::milliseconds load_time{15000};  // for all the page's loads together, from the render's start
    std::uint64_t picture_pixels = max_page_picture_pixels;
};

// Renders `html` at `width` px (0 counts as 1). With `allow_network`, linked style sheets and http(s) images
// are fetched; without it nothing is. Every load of the page ends within one shared load time, and its
// pictures share one budget of decoded pixels.
PageImage render_page(std::string_view html, std::uint32_t width, bool allow_network);
PageImage render_page(std::string_view html, std::uint32_t width, bool allow_network, const PageSettings& settings);

// The first element named "body" (or "div") in depth-first order, the node itself first.
std::optional<platform::html::Node> find_body(platform::html::Node node);
std::optional<platform::html::Node> find_first_div(platform::html::Node node);
// The text of every style element below the node, in document order, nothing in between.
std::string collect_style_text(platform::html::Node node);
// Drops every /* … */ comment; an unclosed one takes the rest of the text.
std::string strip_css_comments(std::string_view text);
// Simple selectors only: "*", "#id", ".class" and tag names, one rule per selector of a list.
std::vector<StyleRule> parse_style_rules(std::string_view text);
// "<" followed by an ASCII letter.
std::size_t count_start_tags(std::string_view html);

}  // namespace quilldash
