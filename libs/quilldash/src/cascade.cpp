/*
 * Works out the style text of an HTML element and turns its inline content into a flat list of
 * styled runs. compute_element_style joins the built-in declarations of the tag, the matching
 * rules and the style attribute into one string, weakest first, and relies on parse_declarations
 * letting a later declaration replace an earlier one. collect_inline_runs walks the children
 * recursively, styles inline elements the same way, and hands the text state down in an
 * InlineContext while the runs gather in one shared vector.
 */
#include "quilldash/cascade.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "quilldash/css.hpp"
#include "quilldash/document.hpp"
#include "text_walk.hpp"
#include "words.hpp"

namespace quilldash {

using platform::html::Node;
using platform::html::NodeKind;

namespace {

// Inline elements nested deeper than this below the element whose runs are collected add nothing, so no
// document can exhaust the stack.
constexpr int max_inline_depth = 512;

// Names are compared exactly, so the tag must come in lower case. The result views static text and
// outlives the call; a tag without an entry gives an empty view.
std::string_view tag_defaults(std::string_view tag) {
    struct Defaults {
        std::string_view tag;
        std::string_view declarations;
    };
    static constexpr std::string_view form_control =
        "padding:9px 11px; background:#15161a; border:#3a3d44; border-radius:8px; color:#9aa0a6; margin:4px 0";
    // These strings go through the same parser as author styles and use its short forms:
    // "border:#2a2c33" names a colour only, as "border" sets 1 px by itself. A "tr" is a flex row
    // whose cells, with "flex:1" and "min-width:0", share the width by equal factors and not by
    // content.
    static constexpr Defaults table[] = {
        {"a", "color:#3b82f6; text-decoration:underline"},
        {"b", "font-weight:bold"},
        {"strong", "font-weight:bold"},
        {"u", "text-decoration:underline"},
        {"ins", "text-decoration:underline"},
        {"s", "text-decoration:line-through"},
        {"p", "margin:10px 0"},
        {"ul", "margin:10px 0"},
        {"ol", "margin:10px 0"},
        {"pre", "margin:10px 0"},
        {"figure", "margin:10px 0"},
        {"li", "margin:3px 0"},
        {"h1", "font-size:32px; margin:16px 0; font-weight:bold"},
        {"h2", "font-size:26px; margin:14px 0; font-weight:bold"},
        {"h3", "font-size:21px; margin:12px 0; font-weight:bold"},
        {"h4", "font-size:18px; margin:10px 0; font-weight:bold"},
        {"h5", "font-size:15px; margin:9px 0; font-weight:bold"},
        {"h6", "font-size:13px; margin:8px 0; font-weight:bold"},
        {"hr", "height:1px; background:#3a3d44; margin:12px 0"},
        {"blockquote", "margin:10px 0; border-left:3px solid #3a3d44; padding:2px 0 2px 14px"},
        {"tr", "display:flex; flex-direction:row"},
        {"td", "flex:1; min-width:0; padding:8px; border:#2a2c33"},
        {"th", "flex:1; min-width:0; padding:8px; font-weight:bold; border:#2a2c33; background:#1b1d22"},
        {"input", form_control},
        {"select", form_control},
        {"textarea", form_control},
        {"button",
         "padding:9px 16px; background:#2a2d35; border-radius:8px; color:#e6e6e6; text-align:center; margin:4px 0; "
         "font-weight:bold"},
    };
    for (const Defaults& entry : table)
        if (entry.tag == tag) return entry.declarations;
    return {};
}

// The text state an inline element passes to its content. It is built by position in two places,
// so a change in the order of the fields must be made there too.
struct InlineContext {
    Rgb color;
    float font_size;
    bool bold;
    TextLines lines;
    bool monospace;
    float line_height;
};

TextFace face_of(const InlineContext& context) { return {context.font_size, context.bold, context.monospace}; }

// A space in the text of `context` follows the last run.
void space_after_last(std::vector<InlineRun>& runs, const InlineContext& context) {
    // `runs` must hold at least one run here; both callers make sure of that.
    runs.back().space_after = face_of(context);
    runs.back().space_lines = context.lines;
}

// Appends in document order. A word becomes one run, and the white space between words is kept as
// a mark on the run before it, so a stretch of any length counts as a single space.
void append_runs(Node element, const std::vector<StyleRule>& rules, const InlineContext& context, int depth,
                 std::vector<InlineRun>& runs) {
    const std::size_t count = element.child_count();
    for (std::size_t i = 0; i < count; ++i) {
        const Node child = element.child(i);
        if (child.kind() == NodeKind::Text) {
            const std::string_view text = child.text();
            // The words are views into `text`, which lets the pointer comparisons below tell
            // whether white space stands before the first word or after the last.
            const std::vector<std::string_view> words = detail::split_words(text);
            // White space at the start of the text (or a text of white space only) parts it from the run before.
            if (!runs.empty() && !text.empty() && (words.empty() || words.front().data() != text.data()))
                space_after_last(runs, context);
            for (std::string_view word : words) {
                InlineRun run;
                run.text = std::string(word);
                run.font_size = context.font_size;
                run.line_height = context.line_height;
                run.bold = context.bold;
                run.lines = context.lines;
                run.monospace = context.monospace;
                run.color = context.color;
                runs.push_back(std::move(run));
                // In "one two" the first word ends before the text does and gets a space, while
                // "two" ends with it and gets none, so a following element joins on directly. In
                // "one two " both get one.
                if (word.data() + word.size() != text.data() + text.size()) space_after_last(runs, context);
            }
            continue;
        }
        if (child.kind() != NodeKind::Element) continue;
        const std::string tag = child.name();
        // Handled before the inline check, because "br" is also in that list and would be treated
        // as an element without text.
        if (tag == "br") {
            InlineRun run;
            run.font_size = 0;
            run.line_height = 1.25f;
            run.line_break = true;
            run.color = Rgb{0, 0, 0};
            runs.push_back(std::move(run));
            continue;
        }
        // An element that is not inline is left out together with all its content.
        if (!is_inline_tag(tag)) continue;
        // Starting from the context's color and size is what makes them inherit. The line height
        // is not passed in, so it comes from the element's own style.
        const ElementStyle style = parse_declarations(compute_element_style(child, rules), context.color, context.font_size);
        // Bold, monospace and the decoration lines only add up: inside a bold element,
        // "font-weight:normal" still gives bold text.
        const InlineContext inner{style.color,
                                  style.font_size,
                                  context.bold || style.bold,
                                  context.lines | style.text_lines,
                                  context.monospace || is_monospace_tag(tag),
                                  style.line_height};
        // An element with a background or border becomes one run holding its whole text, so that
        // it can be painted as one piece. The styles of elements nested in it are not looked at.
        if (style.background || style.border_color) {
            std::string text = collapsed_text_content(child);
            if (text.empty()) continue;
            InlineRun run;
            run.text = std::move(text);
            run.background_alpha = style.background_alpha;
            run.background = style.background;
            run.border_color = style.border_color;
            run.font_size = inner.font_size;
            run.line_height = inner.line_height;
            run.bold = inner.bold;
            run.lines = inner.lines;
            run.monospace = inner.monospace;
            run.color = inner.color;
            runs.push_back(std::move(run));
            continue;
        }
        if (depth < max_inline_depth) append_runs(child, rules, inner, depth + 1, runs);
    }
}

}  // namespace

// For a "b" element with style "color:red" and a matching rule "font-size:20px" the result is
// "font-weight:bold;font-size:20px;color:red".
std::string compute_element_style(Node node, const std::vector<StyleRule>& rules) {
    const std::string tag = element_name(node).value_or(std::string());
    const std::optional<std::string> class_attr = element_attr(node, "class");
    // Views into `class_attr`, which must stay alive and unchanged while they are in use.
    const std::vector<std::string_view> classes =
        class_attr ? detail::split_words(*class_attr) : std::vector<std::string_view>{};
    const std::optional<std::string> id = element_attr(node, "id");

    std::vector<const StyleRule*> matched;
    for (const StyleRule& rule : rules) {
        bool matches = false;
        switch (rule.kind) {
        case SelectorKind::Universal: matches = true; break;
        case SelectorKind::Tag: matches = rule.name == tag; break;
        case SelectorKind::Class:
            matches = std::find(classes.begin(), classes.end(), rule.name) != classes.end();
            break;
        case SelectorKind::Id: matches = id && *id == rule.name; break;
        }
        if (matches) matched.push_back(&rule);
    }
    // Relies on the SelectorKind enumerators rising from the weakest selector to the strongest.
    // The sort has to be stable so that, among rules of one kind, the later one in the sheet still
    // comes last and wins.
    std::stable_sort(matched.begin(), matched.end(),
                     [](const StyleRule* a, const StyleRule* b) { return a->kind < b->kind; });

    std::string out(tag_defaults(tag));
    // The separators keep the last declaration of one source from running into the first of the
    // next. Extra ones do no harm, since parse_declarations skips pieces without a colon.
    out += ';';
    for (const StyleRule* rule : matched) {
        out += rule->declarations;
        out += ';';
    }
    if (auto style = element_attr(node, "style")) out += *style;
    return out;
}

// The style of `element` itself is not computed here; the caller passes it as the starting state.
// The result is empty when no text, "br" or painted inline element is found.
std::vector<InlineRun> collect_inline_runs(Node element, const std::vector<StyleRule>& rules, Rgb color,
                                           float font_size, bool bold, TextLines lines, bool monospace,
                                           float line_height) {
    std::vector<InlineRun> runs;
    append_runs(element, rules, InlineContext{color, font_size, bold, lines, monospace, line_height}, 0, runs);
    return runs;
}

bool is_monospace_tag(std::string_view tag) {
    return tag == "tt" || tag == "kbd" || tag == "var" || tag == "code" || tag == "samp";
}

bool is_inline_tag(std::string_view tag) {
    // The size has to match the number of names: with too few, the rest would be empty views and
    // an empty tag would count as inline.
    static constexpr std::array<std::string_view, 26> inline_tags = {
        "a",    "b",    "i",    "s",    "u",    "em",   "tt",   "br",   "sub",  "sup",   "big",   "bdi",    "bdo",
        "kbd",  "var",  "span", "code", "abbr", "mark", "time", "cite", "font", "samp", "small", "label", "strong",
    };
    return std::find(inline_tags.begin(), inline_tags.end(), tag) != inline_tags.end();
}

// Puts one space before every word but the first, also where two text nodes meet, so "x<b>y</b>"
// gives "x y". White space at either end is dropped.
std::string collapsed_text_content(Node node) {
    std::string out;
    detail::for_each_text_node(
        node, [](Node child) { return child.kind() == NodeKind::Element; },
        [&](Node text) {
            for (std::string_view word : detail::split_words(text.text())) {
                if (!out.empty()) out += ' ';
                out += word;
            }
        });
    return out;
}

}  // namespace quilldash
