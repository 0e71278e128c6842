#include "composer/mcp_consent_card.hpp"

#include "handlers/mcp_consent.hpp"
#include "state/root_view.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "vantorel_core/text/visible_text.hpp"
#include "widgets/answer_buttons.hpp"

namespace vantorel::composer {

namespace slot = frame::slot;

namespace {

namespace ui = platform::ui;
using frame::theme_color;
using handlers::Redraw;
using handlers::RootContext;
using shell::RootView;

// An argument as a shell would need it written to stay one argument.
std::string quoted_argument(const std::string& argument) {
    const bool plain = !argument.empty() && argument.find_first_of(" \t'\"\\$`;&|<>()*?[]#~") == std::string::npos;
    if (plain)
        return vantorel_core::shown_text(argument);
    std::string quoted = "'";
    for (char c : argument)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return vantorel_core::shown_text(quoted + "'");
}

}  // namespace

std::string mcp_launch_text(const agent::McpLaunch& launch, vantorel_core::Language language) {
    std::string text = "• " + vantorel_core::shown_text(launch.config.name) + "\n$ ";
    text += launch.program ? quoted_argument(launch.program->string())
                           : vantorel_core::i18n_lookup_with(language, "mcp.ask.not_found",
                                                             vantorel_core::shown_text(launch.config.command));
    for (const std::string& argument : launch.config.args)
        text += " " + quoted_argument(argument);
    for (const auto& [name, value] : launch.config.env)
        text += "\n" + vantorel_core::shown_text(name) + "=" + vantorel_core::shown_text(value);
    return text;
}

std::optional<ui::Div> render_mcp_consent_card(const RootView& view, const RootContext& cx) {
    const agent::McpProjectServers* question = handlers::shown_mcp_question(view);
    if (question == nullptr)
        return std::nullopt;
    const vantorel_core::Language lang = view.language;
    auto answer = [](bool allow) {
        return [allow](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext&) {
            handlers::answer_mcp_question(v, allow);
        };
    };
    ui::Div card = ui::div()
                       .id("mcp-consent")
                       .flex()
                       .flex_col()
                       .gap(ui::rems(0.5f))
                       .p(ui::rems(0.75f))
                       .rounded(ui::rems(0.5f))
                       .bg(theme_color(slot::surface))
                       .border(1.0f, theme_color(slot::warning))
                       .child(ui::text(vantorel_core::i18n_lookup_with(lang, "mcp.ask.title",
                                                                       vantorel_core::shown_text(question->root.string())))
                                  .text_size(ui::rems(0.75f))
                                  .text_color(theme_color(slot::text_muted)));
    for (const agent::McpLaunch& launch : question->launches)
        card = std::move(card).child(ui::div()
                                         .padding_x(ui::rems(0.5f))
                                         .padding_y(ui::rems(0.25f))
                                         .rounded(ui::rems(0.375f))
                                         .bg(theme_color(slot::panel))
                                         .text_size(ui::rems(0.75f))
                                         .text_color(theme_color(slot::text))
                                         .child(ui::text(mcp_launch_text(launch, lang))));
    return std::move(card).child(
        ui::div()
            .flex()
            .flex_row()
            .items_center()
            .gap(ui::rems(0.5f))
            .child(accept_answer_button("mcp-allow", vantorel_core::i18n_lookup(lang, "mcp.ask.allow"))
                       .on_click(handlers::listener<ui::ClickEvent>(cx, Redraw::Yes, answer(true))))
            .child(refuse_answer_button("mcp-deny", vantorel_core::i18n_lookup(lang, "mcp.ask.refuse"))
                       .on_click(handlers::listener<ui::ClickEvent>(cx, Redraw::Yes, answer(false)))));
}

}  // namespace vantorel::composer
