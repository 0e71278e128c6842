/*
 * Turns an element and its descendants into two parallel structures: nodes in the layout tree and
 * a tree of render boxes that refer to them by node id. Each element's style is computed first;
 * hidden elements, pictures and preformatted text then become leaves at once. The others are built
 * in block mode, with one child box per element child, or in inline mode, as a row of leaves cut
 * from their text. Colour, font size and decoration lines pass down the recursion, while the text
 * records that leaves are measured by collect in the shared target.
 */
#include "quilldash/builder.hpp"

#include <algorithm>

#include "quilldash/cascade.hpp"
#include "quilldash/css.hpp"
#include "quilldash/document.hpp"
#include "quilldash/images.hpp"
#include "text_walk.hpp"
#include "vantorel_core/text/text.hpp"

namespace quilldash {

namespace layout = platform::layout;
using platform::html::Node;
using platform::html::NodeKind;

namespace {

// Asked of an element's children only: a child with one of these tags gets no box and has no say
// in whether its parent is in block or inline mode.
bool is_skipped_tag(std::string_view name) {
    static constexpr std::string_view skipped[] = {"head",  "meta",   "link",     "style",
                                                   "title", "script", "noscript", "template"};
    return std::find(std::begin(skipped), std::end(skipped), name) != std::end(skipped);
}

// A plain substring test: on declaration text it matches property names and values alike.
bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Lets "display: flex" and "display:flex" be found by one search. Only the space character goes;
// tabs and line feeds stay.
std::string without_spaces(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

// The list marker of an li: a bullet under ul, its 1-based number among the li children under ol.
std::optional<std::string> list_marker(Node element) {
    std::optional<Node> parent = element.parent();
    if (!parent) return std::nullopt;
    const std::optional<std::string> parent_name = element_name(*parent);
    if (parent_name == "ul") return std::string("\u2022");
    if (parent_name != "ol") return std::nullopt;
    // The count includes the element itself before the loop stops, and siblings other than li
    // don't advance it: the third li gives "3." even with other nodes in between.
    int position = 0;
    for (std::size_t i = 0; i < parent->child_count(); ++i) {
        const Node sibling = parent->child(i);
        if (element_name(sibling) == "li") ++position;
        if (sibling == element) break;
    }
    return std::to_string(position) + ".";
}

// One run becomes one leaf: a forced line break, a chip (a run with a background or border colour)
// or a plain word.
RenderBox text_leaf(LayoutTarget target, const InlineRun& run) {
    if (run.line_break) {
        layout::Style style;
        // A full-width item of no height fills a line of the wrapping row by itself, so the run
        // after it starts on a new line without extra space between.
        style.width = layout::Dimension::fraction(1.0f);
        style.height = layout::Dimension::px(0);
        RenderBox box;
        box.node = target.tree.new_leaf(style, nullptr);
        return box;
    }
    const bool chip = run.background || run.border_color;
    layout::Style style;
    if (chip) {
        // The order is left, right, top, bottom: 4 px of margin on the right only, then padding of
        // 8 px at the sides and 3 px above and below.
        style.margin = {layout::Dimension::px(0), layout::Dimension::px(4), layout::Dimension::px(0),
                        layout::Dimension::px(0)};
        style.padding = {layout::Dimension::px(8), layout::Dimension::px(8), layout::Dimension::px(3),
                         layout::Dimension::px(3)};
        if (run.border_color) style.border = {1, 1, 1, 1};
    }
    // The leaf's context is the address of this record, so the record has to stay in place for as
    // long as the tree is measured.
    TextMeasure& measure = target.measures.emplace_back();
    // A plain word carries the space that followed it in the source, in the face of the text it stood in; a
    // chip keeps its margin instead.
    const bool spaced = !chip && run.space_after;
    measure.text = spaced ? run.text + " " : run.text;
    measure.font_size = run.font_size;
    measure.line_height = run.line_height;
    measure.bold = run.bold;
    measure.monospace = run.monospace;
    // Set only when the space's face differs from the word's; left empty, the space counts as part
    // of the word's own face.
    if (spaced && *run.space_after != TextFace{run.font_size, run.bold, run.monospace})
        measure.space_face = run.space_after;
    RenderBox box;
    box.node = target.tree.new_leaf(style, &measure);
    // Uses the measured text, trailing space included, so that what is painted matches the room
    // laid out for it.
    box.text = BoxText{measure.text, run.font_size, run.color, run.bold};
    box.line_height = run.line_height;
    box.lines = run.lines;
    if (spaced) box.space_lines = run.space_lines;
    box.monospace = run.monospace;
    if (chip) {
        box.background = run.background;
        box.background_alpha = run.background_alpha;
        box.border_color = run.border_color;
    }
    return box;
}

// `around` are the lines of the elements around `element`: an element's lines reach the text of every element
// inside it, as a browser draws an ancestor's underline across its descendants' text.
RenderBox build(Node element, LayoutTarget target, const std::vector<StyleRule>& rules, Rgb color, float font_size,
                TextLines around, bool allow_network, int depth) {
    // The raw text is kept beside the parsed style because the choice of mode and of wrapping
    // below searches it.
    const std::string declarations = compute_element_style(element, rules);
    ElementStyle style = parse_declarations(declarations, color, font_size);
    const TextLines lines = around | style.text_lines;
    if (style.hidden) {
        RenderBox box;
        // The parent adds a node for every child box, so a hidden element still needs one, here
        // with default style and no content.
        box.node = target.tree.new_leaf(layout::Style{}, nullptr);
        return box;
    }
    const std::string name = element_name(element).value_or(std::string());
    if (name == "img") return make_img_leaf(target.tree, element, style, allow_network, target.budget);
    if (name == "svg") return make_svg_leaf(target.tree, element, style, target.budget);
    if (name == "pre") {
        std::string content = element_text(element);
        // Line feeds are cut from both ends, inner ones stay: "\n\na\nb\n" becomes "a\nb". If
        // nothing is left, find_last_not_of gives npos, which plus 1 wraps to 0, and erasing from
        // 0 is valid on an empty string.
        const std::size_t first = content.find_first_not_of('\n');
        content = first == std::string::npos ? std::string() : content.substr(first);
        content.erase(content.find_last_not_of('\n') + 1);
        TextMeasure& measure = target.measures.emplace_back(TextMeasure{content, style.font_size, style.line_height,
                                                                        style.bold, true, std::nullopt});
        RenderBox box = element_box(style, target.tree.new_leaf(to_layout_style(style), &measure));
        box.text = BoxText{std::move(content), style.font_size, style.color, style.bold};
        box.line_height = style.line_height;
        box.monospace = true;
        return box;
    }

    std::vector<Node> retained;
    bool block = false;
    bool has_text = false;
    for (std::size_t i = 0; i < element.child_count(); ++i) {
        const Node child = element.child(i);
        if (child.kind() == NodeKind::Element) {
            const std::string child_name = child.name();
            if (is_skipped_tag(child_name)) continue;
            retained.push_back(child);
            // A single child that isn't inline is enough to put the whole element in block mode.
            if (!is_inline_tag(child_name)) block = true;
        } else if (child.kind() == NodeKind::Text) {
            if (!vantorel_core::trim(child.text()).empty()) has_text = true;
        }
    }

    // A written flex-direction or display:flex keeps the parsed style. Without either, a block
    // child forces a column, so two p elements in a div stack; the record's default direction is a
    // row. Inline mode is left for elements with only text or inline children.
    bool block_mode = false;
    if (contains(declarations, "flex-direction")) {
        block_mode = true;
    } else {
        const bool flex = contains(without_spaces(declarations), "display:flex");
        if (block || flex) {
            block_mode = true;
            if (!flex) {
                style.display = layout::Display::Flex;
                style.flex_direction = layout::FlexDirection::Column;
            }
        } else if (!has_text && retained.empty()) {
            // Nothing to lay out inside, but the element keeps its own size and paint.
            return element_box(style, target.tree.new_leaf(to_layout_style(style), nullptr));
        }
    }

    if (block_mode) {
        // Only block mode recurses, so this check bounds the recursion: at the limit the element
        // becomes a leaf and its children aren't built.
        if (depth >= max_block_depth) return element_box(style, target.tree.new_leaf(to_layout_style(style), nullptr));
        std::vector<RenderBox> children;
        children.reserve(retained.size());
        for (const Node child : retained)
            children.push_back(build(child, target, rules, style.color, style.font_size, lines, allow_network, depth + 1));
        const layout::NodeId node = target.tree.new_node(to_layout_style(style));
        // Nodes are added in the order of the boxes, so box.children and the node's children
        // correspond one to one.
        for (const RenderBox& child : children) target.tree.add_child(node, child.node);
        RenderBox box = element_box(style, node);
        box.children = std::move(children);
        return box;
    }

    // Inline mode: a wrapping row of one leaf per word, chip and line break.
    layout::Style container = to_layout_style(style);
    // The row is set whatever the element's own display says. Any "nowrap" in the declarations
    // stops wrapping, that of white-space as well as of flex-wrap.
    container.display = layout::Display::Flex;
    container.flex_direction = layout::FlexDirection::Row;
    container.flex_wrap = contains(declarations, "nowrap") ? layout::FlexWrap::NoWrap : layout::FlexWrap::Wrap;
    // The element's own text starts from its own tag's face and lines, as an inline child's does.
    std::vector<InlineRun> runs = collect_inline_runs(element, rules, style.color, style.font_size, style.bold,
                                                      lines, is_monospace_tag(name), style.line_height);
    if (name == "li") {
        if (std::optional<std::string> marker = list_marker(element)) {
            // The marker goes in as the first run and so shares the first line with the words; its
            // space_after makes text_leaf turn "3." into "3. ".
            InlineRun run;
            run.text = std::move(*marker);
            run.font_size = style.font_size;
            run.line_height = style.line_height;
            run.bold = style.bold;
            run.color = style.color;
            run.space_after = TextFace{run.font_size, run.bold, false};  // the marker stands apart from the words
            runs.insert(runs.begin(), std::move(run));
        }
    }
    std::vector<RenderBox> leaves;
    leaves.reserve(runs.size());
    for (const InlineRun& run : runs) leaves.push_back(text_leaf(target, run));
    const layout::NodeId node = target.tree.new_node(container);
    for (const RenderBox& leaf : leaves) target.tree.add_child(node, leaf.node);
    RenderBox box = element_box(style, node);
    box.children = std::move(leaves);
    return box;
}

}  // namespace

RenderBox build_layout_tree(Node element, LayoutTarget target, const std::vector<StyleRule>& rules,
                            Rgb inherited_color, float inherited_font_size, bool allow_network) {
    // The root starts at depth 0 with no decoration lines from around it.
    return build(element, target, rules, inherited_color, inherited_font_size, TextLines{}, allow_network, 0);
}

// Joins the text with nothing in between and white space as it stands. The predicate asks only
// whether a node has children, so is_skipped_tag plays no part here.
std::string element_text(Node node) {
    std::string out;
    detail::for_each_text_node(
        node, [](Node child) { return child.child_count() > 0; }, [&](Node text) { out += text.text(); });
    return out;
}

}  // namespace quilldash
