/*
 * Turns HTML text into a picture of a given width. render_page parses the document, gathers style
 * text from the page and, if the network is allowed, from linked sheets, and splits it into rules.
 * It then builds a layout tree from the body, computes the layout at the requested width, and
 * paints into a picture as tall as the result. One budget with a single deadline is shared by the
 * sheet downloads and the tree building. Pages with too many tags or no root element give a blank
 * picture one pixel high.
 */
#include "quilldash/render.hpp"

#include <cmath>
#include <cstring>
#include <deque>
#include <unordered_map>

#include "quilldash/builder.hpp"
#include "quilldash/document.hpp"
#include "quilldash/links.hpp"
#include "quilldash/net.hpp"
#include "quilldash/paint.hpp"
#include "quilldash/text.hpp"
#include "base/utf8.hpp"
#include "vantorel_core/text/text.hpp"

namespace quilldash {

namespace layout = platform::layout;
using platform::html::Node;
using platform::html::NodeKind;

namespace {

constexpr std::uint8_t background[4] = {12, 13, 16, 255};
constexpr Rgb root_color{0xE6, 0xE6, 0xE6};
constexpr float root_font_size = 16;

// Fills every pixel with an opaque background, so the painter always has a solid colour to blend
// over.
PageImage blank_page(std::uint32_t width, std::uint32_t height) {
    PageImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(std::size_t{width} * height * 4);
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) std::memcpy(&image.pixels[i], background, 4);
    return image;
}

// Searches in document order with its own stack, so deep nesting does not use up the call stack.
// Children are pushed last first, which makes the first child the next one popped.
std::optional<Node> find_element(Node node, std::string_view name) {
    std::vector<Node> stack{node};
    while (!stack.empty()) {
        const Node current = stack.back();
        stack.pop_back();
        if (element_name(current) == name) return current;
        for (std::size_t i = current.child_count(); i > 0; --i) stack.push_back(current.child(i - 1));
    }
    return std::nullopt;
}

}  // namespace

std::optional<Node> find_body(Node node) { return find_element(node, "body"); }
std::optional<Node> find_first_div(Node node) { return find_element(node, "div"); }

// Same walk as find_element, but it visits the whole tree. Document order is kept because it sets
// the order of the parsed rules. Only text directly inside a style element is taken.
std::string collect_style_text(Node node) {
    std::string out;
    std::vector<Node> stack{node};
    while (!stack.empty()) {
        const Node current = stack.back();
        stack.pop_back();
        const bool is_style = element_name(current) == "style";
        for (std::size_t i = 0; is_style && i < current.child_count(); ++i)
            if (current.child(i).kind() == NodeKind::Text) out += current.child(i).text();
        for (std::size_t i = current.child_count(); i > 0; --i) stack.push_back(current.child(i - 1));
    }
    return out;
}

std::string strip_css_comments(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '/' && at + 1 < text.size() && text[at + 1] == '*') {
            // Searching from at + 2 keeps the star of the opening mark from also closing it. A
            // comment that is never closed drops the rest of the text.
            const std::size_t close = text.find("*/", at + 2);
            if (close == std::string_view::npos) break;
            at = close + 2;
            continue;
        }
        out += text[at++];
    }
    return out;
}

// Cuts the text at each closing brace and makes one rule per selector. "h1, .a { color: red }"
// gives a Tag rule named h1 and a Class rule named a, both holding "color: red". Pieces with no
// opening brace or no declarations are passed over.
std::vector<StyleRule> parse_style_rules(std::string_view text) {
    std::vector<StyleRule> rules;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('}', start);
        // The last piece may lack its brace. Setting end to the size makes start one larger than
        // it, which ends the loop.
        if (end == std::string_view::npos) end = text.size();
        const std::string_view piece = text.substr(start, end - start);
        start = end + 1;
        const std::size_t open = piece.find('{');
        if (open == std::string_view::npos) continue;
        const std::string_view declarations = vantorel_core::trim(piece.substr(open + 1));
        if (declarations.empty()) continue;
        std::string_view selectors = piece.substr(0, open);
        while (true) {
            const std::size_t comma = selectors.find(',');
            const std::string_view selector = vantorel_core::trim(selectors.substr(0, comma));
            if (!selector.empty()) {
                StyleRule rule;
                rule.declarations = std::string(declarations);
                if (selector == "*") {
                    rule.kind = SelectorKind::Universal;
                } else if (selector.front() == '#') {
                    rule.kind = SelectorKind::Id;
                    rule.name = std::string(selector.substr(1));
                } else if (selector.front() == '.') {
                    rule.kind = SelectorKind::Class;
                    rule.name = std::string(selector.substr(1));
                } else {
                    rule.kind = SelectorKind::Tag;
                    // Tag names are lowered to match in any case, while ids and classes keep
                    // theirs.
                    rule.name = vantorel_core::to_lower(selector);
                }
                rules.push_back(std::move(rule));
            }
            if (comma == std::string_view::npos) break;
            selectors.remove_prefix(comma + 1);
        }
    }
    return rules;
}

// Counts each '<' followed by an ASCII letter without parsing, so "<div><p></p>" gives 2. A match
// inside a comment or script counts as well.
std::size_t count_start_tags(std::string_view html) {
    std::size_t count = 0;
    for (std::size_t i = 0; i + 1 < html.size(); ++i) {
        const char next = html[i + 1];
        if (html[i] == '<' && ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z'))) ++count;
    }
    return count;
}

PageImage render_page(std::string_view html, std::uint32_t width, bool allow_network) {
    return render_page(html, width, allow_network, PageSettings{});
}

PageImage render_page(std::string_view html, std::uint32_t width, bool allow_network, const PageSettings& settings) {
    PageBudget budget{settings.picture_pixels, settings.fetch};
    // Fixed once, before any download, so all fetches of the page draw on the same allowance of
    // time instead of each getting its own.
    budget.fetch.deadline.at = budget.fetch.deadline.now() + settings.load_time;
    if (width == 0) width = 1;
    // Only the picture is capped: layout below still uses the requested width, and whatever falls
    // beyond the cap is cut off by the painter.
    const std::uint32_t picture_width = std::min(width, max_page_side);
    // The parser's work and the tree's depth grow with the tags; the pages this renders have a few dozen.
    if (count_start_tags(html) > max_start_tags) return blank_page(picture_width, 1);

    const platform::html::Document doc = platform::html::Document::parse(vantorel_core::to_valid_utf8(html));
    const Node document = doc.document_node();
    std::optional<Node> root = find_body(document);
    if (!root) root = find_first_div(document);
    if (!root) return blank_page(picture_width, 1);

    std::string style_text = collect_style_text(document);
    if (allow_network) {
        std::vector<std::string> links;
        collect_stylesheet_links(document, links);
        for (const std::string& link : links) {
            // A sheet that cannot be fetched is left out and the page is rendered without it.
            // Linked sheets follow the page's own style text whatever their place in the document.
            if (std::optional<std::string> sheet = fetch_resource(link, 4, budget.fetch)) {
                style_text += '\n';
                style_text += vantorel_core::to_valid_utf8(*sheet);
            }
        }
    }
    // Comments go first, since a brace inside one would otherwise split a rule.
    const std::vector<StyleRule> rules = parse_style_rules(strip_css_comments(style_text));

    TextSystem fonts;
    layout::LayoutTree tree;
    // A deque because the layout keeps pointers to these entries as measuring contexts, and adding
    // at the end of a deque does not move earlier ones.
    std::deque<TextMeasure> measures;
    const RenderBox box =
        build_layout_tree(*root, LayoutTarget{tree, measures, &budget}, rules, root_color, root_font_size, allow_network);

    // The root is forced to the full page width, replacing any width its styles gave it. This must
    // come before the layout is computed.
    layout::Style root_style = tree.style(box.node);
    root_style.width = layout::Dimension::px(static_cast<float>(width));
    tree.set_style(box.node, root_style);
    // A text leaf has one natural size whatever room it is offered, so each leaf is shaped once per render
    // however often the engine asks.
    std::unordered_map<const void*, layout::MeasureOutput> measured;
    tree.set_measure_function([&fonts, &measured](const layout::MeasureInput&, void* context) {
        auto found = measured.find(context);
        if (found == measured.end())
            found = measured.emplace(context, measure_leaf(static_cast<const TextMeasure*>(context), fonts)).first;
        return found->second;
    });
    // The height is left open, so the content decides how tall the page becomes.
    tree.compute_layout(box.node, layout::AvailableSpace::definite(static_cast<float>(width)),
                        layout::AvailableSpace::max_content());

    // Rounded up so a partly filled last row still gets a pixel: 120.2 becomes 121. NaN and
    // oversized heights are sorted out below before the cast, which would be undefined for them.
    const float laid_height = std::ceil(tree.layout(box.node).height);
    std::uint32_t height = std::isnan(laid_height) || laid_height <= 0 ? 0
                           : laid_height >= static_cast<float>(max_page_side) ? max_page_side
                                                                              : static_cast<std::uint32_t>(laid_height);
    if (height == 0) height = 1;
    PageImage image = blank_page(picture_width, height);
    // Declared after fonts and so destroyed before it, as its keys are font addresses.
    GlyphCache cache;
    // The root sits at (0, 0): its margins neither move it nor add to the picture.
    const layout::Layout& placed = tree.layout(box.node);
    // paint_node adds the root's own position again, so passing its negative brings the root to
    // (0, 0).
    paint_node(box, -placed.x, -placed.y, tree, fonts, cache, image, 1.0f);
    return image;
}

}  // namespace quilldash
