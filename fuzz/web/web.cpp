// A fetched page: the whole input through html_to_text; then its first line as a selector and the rest as
// the page, parsed and queried with that selector and with the ones the search tool reads result pages by.

#include <cstdint>
#include <optional>
#include <string>

#include "agent/tools/web_tools.hpp"
#include "fuzz_input.hpp"
#include "platform/html/document.hpp"

namespace {

void query(const platform::html::Document& page, const platform::html::Selector& selector) {
    for (const auto& element : page.select(selector)) {
        (void)element.tag();
        (void)element.attribute("href");
        (void)element.has_class("result");
        (void)element.text();
        (void)element.select_first(selector);
        for (auto up = element.parent(); up; up = up->parent()) (void)selector.matches(*up);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantorel_fuzz::FuzzInput input(data, size);
    (void)agent::html_to_text(input.rest());

    const std::string_view selector_text = input.take_line();
    const auto page = platform::html::Document::parse(input.rest());
    if (auto selector = platform::html::Selector::parse(selector_text)) query(page, *selector);
    static const char* const fixed[] = {"div.result, div.web-result", "a.result__a", ".result__snippet",
                                        "li.b_algo", "h2 a", ".b_caption p, p.b_lineclamp2, .b_caption"};
    for (const char* text : fixed) query(page, *platform::html::Selector::parse(text));
    return 0;
}
