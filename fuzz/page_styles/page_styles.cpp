// The page renderer's CSS and cascade on any input: the declaration and colour parsers on the raw text, then
// the same bytes as an HTML document whose elements get their cascade and inline runs.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/html/document.hpp"
#include "quilldash/cascade.hpp"
#include "quilldash/css.hpp"

namespace {

void visit(platform::html::Node root, const std::vector<quilldash::StyleRule>& rules) {
    std::vector<platform::html::Node> stack{root};
    while (!stack.empty()) {
        platform::html::Node node = stack.back();
        stack.pop_back();
        if (node.is_element()) {
            const std::string declarations = quilldash::compute_element_style(node, rules);
            const quilldash::ElementStyle style =
                quilldash::parse_declarations(declarations, quilldash::Rgb{230, 230, 230}, 16);
            (void)quilldash::to_layout_style(style);
            (void)quilldash::collect_inline_runs(node, rules, style.color, style.font_size, style.bold,
                                                 style.text_lines, false, style.line_height);
            (void)quilldash::collapsed_text_content(node);
        }
        for (std::size_t i = node.child_count(); i > 0; --i) stack.push_back(node.child(i - 1));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)quilldash::parse_declarations(text, quilldash::Rgb{230, 230, 230}, 16);
    (void)quilldash::parse_color(text);
    (void)quilldash::parse_rgba_alpha(text);

    // A rule of every kind, with the input as its declarations, so the cascade has something to match.
    const std::vector<quilldash::StyleRule> rules = {
        {quilldash::SelectorKind::Universal, "", std::string(text.substr(0, 64))},
        {quilldash::SelectorKind::Tag, "span", "background:#222"},
        {quilldash::SelectorKind::Class, "x", "color:red; text-decoration:underline"},
        {quilldash::SelectorKind::Id, "y", "font-size:20px"},
    };
    platform::html::Document doc = platform::html::Document::parse(text);
    visit(doc.document_node(), rules);
    return 0;
}
