#include "quilldash/links.hpp"

#include "quilldash/document.hpp"
#include "vantorel_core/text/text.hpp"

namespace quilldash {

void collect_stylesheet_links(platform::html::Node node, std::vector<std::string>& out) {
    // Document order with an explicit stack, so deep documents cannot exhaust the call stack.
    std::vector<platform::html::Node> stack{node};
    while (!stack.empty()) {
        const platform::html::Node current = stack.back();
        stack.pop_back();
        if (element_name(current) == "link") {
            const std::string rel = vantorel_core::to_lower(element_attr(current, "rel").value_or(std::string()));
            const std::optional<std::string> href = element_attr(current, "href");
            if (rel.find("stylesheet") != std::string::npos && href && href->size() > 6 &&
                (href->rfind("http://", 0) == 0 || href->rfind("https://", 0) == 0))
                out.push_back(*href);
        }
        // Children are pushed last to first, so the first child is popped next and its whole
        // subtree is visited before its siblings.
        for (std::size_t i = current.child_count(); i > 0; --i) stack.push_back(current.child(i - 1));
    }
}

}  // namespace quilldash
