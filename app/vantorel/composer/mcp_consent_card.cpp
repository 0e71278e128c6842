/*
 * Builds the composer's card that asks whether a project's MCP servers may start, and the text
 * that describes each launch. The card takes the pending question from the view, turns each of its
 * launches into a block of text with the program, arguments and environment, and puts the allow
 * and refuse buttons below the list. Nothing is kept between frames: the question and the focused
 * button are read from the view on each call, and a click passes the answer to the handlers.
 */
#include "composer/mcp_consent_card.hpp"

#include "handlers/mcp_consent.hpp"
#include "platform/ui/window.hpp"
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
using shell::McpAnswerFocus;
using shell::RootView;

// An argument as a shell would need it written to stay one argument.
std::string quoted_argument(const std::string& argument) {
    // An empty argument counts as not plain and comes out as '', since unquoted it would vanish
    // from the line. The test runs on the raw argument, before shown_text, so the quoting depends
    // on the real content.
    const bool plain = !argument.empty() && argument.find_first_of(" \t'\"\\$`;&|<>()*?[]#~") == std::string::npos;
    if (plain)
        return vantorel_core::shown_text(argument);
    std::string quoted = "'";
    // Inside single quotes a shell has no escape for a single quote, so each one closes the
    // quoting, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    for (char c : argument)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return vantorel_core::shown_text(quoted + "'");
}

}  // namespace

// A server "files" with program /usr/bin/node, argument "my dir" and variable A=1 gives three
// lines: "• files", "$ /usr/bin/node 'my dir'" and "A=1".
std::string mcp_launch_text(const agent::McpLaunch& launch, vantorel_core::Language language) {
    std::string text = "• " + vantorel_core::shown_text(launch.config.name) + "\n$ ";
    // Shows the program held in the launch, not the configured command; that command appears only
    // in the not-found message, when there is no program. Arguments and environment follow in both
    // cases.
    text += launch.program ? quoted_argument(launch.program->string())
                           : vantorel_core::i18n_lookup_with(language, "mcp.ask.not_found",
                                                             vantorel_core::shown_text(launch.config.command));
    for (const std::string& argument : launch.config.args)
        text += " " + quoted_argument(argument);
    for (const auto& [name, value] : launch.config.env)
        text += "\n" + vantorel_core::shown_text(name) + "=" + vantorel_core::shown_text(value);
    return text;
}

// Returns nullopt when no question is to be shown, and render_composer then adds no block.
std::optional<ui::Div> render_mcp_consent_card(const RootView& view, const ui::Window& window, const RootContext& cx) {
    const agent::McpProjectServers* question = handlers::shown_mcp_question(view);
    if (question == nullptr)
        return std::nullopt;
    const vantorel_core::Language lang = view.language;
    // The handler captures only the bool, not the question pointer, so a click that comes after
    // this frame works on the view as it is then.
    auto answer = [](bool allow) {
        return [allow](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext&) {
            handlers::answer_mcp_question(v, allow);
        };
    };
    // The button that has the keys shows a ring, so the keyboard's answer is seen before it is given.
    const auto with_focus = [&](ui::Div button, McpAnswerFocus which) {
        if (view.mcp_answer_focus != which) return button;
        return std::move(button).border(2.0f, theme_color(slot::accent));
    };
    // Shrinking with a minimum height of zero lets the list become smaller than its content, which
    // is what makes it scroll once the card reaches its maximum height. The notes and the button
    // row are flex_none and keep their size.
    ui::Div list = ui::div().id("mcp-consent-list").flex().flex_col().gap(ui::rems(0.5f)).overflow_y_scroll()
                       .flex_shrink(1).min_h(ui::px(0));
    for (const agent::McpLaunch& launch : question->launches)
        list = std::move(list).child(ui::div()
                                         .flex_none()
                                         .padding_x(ui::rems(0.5f))
                                         .padding_y(ui::rems(0.25f))
                                         .rounded(ui::rems(0.375f))
                                         .bg(theme_color(slot::panel))
                                         .text_size(ui::rems(0.75f))
                                         .text_color(theme_color(slot::text))
                                         .child(ui::text(mcp_launch_text(launch, lang))));
    const auto small_note = [](std::string text) {
        return ui::div().flex_none().child(
            ui::text(std::move(text)).text_size(ui::rems(0.75f)).text_color(theme_color(slot::text_muted)));
    };
    // At most half the window: however many servers the file names, the answer and the message field
    // stay in view, and the list scrolls.
    return ui::div()
        .id("mcp-consent")
        .flex()
        .flex_col()
        .gap(ui::rems(0.5f))
        .p(ui::rems(0.75f))
        .rounded(ui::rems(0.5f))
        .bg(theme_color(slot::surface))
        .border(1.0f, theme_color(slot::warning))
        .max_h(ui::px(window.viewport_size().height / 2.0f))
        .min_h(ui::px(0))
        .child(small_note(vantorel_core::i18n_lookup_with(lang, "mcp.ask.title",
                                                          vantorel_core::shown_text(question->root.string()))))
        .child(std::move(list))
        .child(small_note(vantorel_core::i18n_lookup_with(lang, "mcp.ask.start_folder",
                                                          vantorel_core::shown_text(question->start_folder.string()))))
        .child(ui::div()
                   .flex()
                   .flex_row()
                   .flex_none()
                   .items_center()
                   .gap(ui::rems(0.5f))
                   .child(with_focus(accept_answer_button("mcp-allow", vantorel_core::i18n_lookup(lang, "mcp.ask.allow")),
                                     McpAnswerFocus::Allow)
                              .on_click(handlers::listener<ui::ClickEvent>(cx, Redraw::Yes, answer(true))))
                   .child(with_focus(refuse_answer_button("mcp-deny", vantorel_core::i18n_lookup(lang, "mcp.ask.refuse")),
                                     McpAnswerFocus::Refuse)
                              .on_click(handlers::listener<ui::ClickEvent>(cx, Redraw::Yes, answer(false)))));
}

}  // namespace vantorel::composer
