// The offers about the command-line agents: install a missing one, or sign in to one that asked for a
// login. One card for the family; what differs comes from a table.

#include <cstdint>

#include "frame/frame_steps.hpp"
#include "handlers/frame_handlers.hpp"
#include "state/root_view.hpp"
#include "state/window_text.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "vantorel_core/cli/cli_kind.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "widgets/modal_backdrop.hpp"

namespace vantorel::frame {

namespace ui = platform::ui;

namespace {

using Answer = void (*)(shell::RootView&);

// What differs between the two cards: text keys, element ids, the command to show and the handlers
// for both buttons. The views and pointers own nothing, so they must refer to text that outlives
// the table, as the literals below do.
struct PromptKind {
    std::string_view prompt_key;
    std::string_view (*command)(std::uint8_t kind);
    const char* yes_id;
    std::string_view yes_key;
    const char* no_id;
    std::string_view no_key;
    Answer yes;
    Answer no;
};

// The lambda captures nothing, which lets it convert to the plain function pointer `Answer`; one
// with a capture would not compile here.
const PromptKind kInstallPrompt{
    "cli.install.prompt",
    handlers::cli_install_command,
    "cli-install-yes",
    "cli.install.yes",
    "cli-install-no",
    "common.no",
    [](shell::RootView& v) { handlers::accept_cli_install(v); },
    handlers::decline_cli_install,
};

// Turning this card down is worded as "later" where the install card says "no".
const PromptKind kLoginPrompt{
    "cli.login.prompt",
    handlers::cli_login_command,
    "cli-login-yes",
    "cli.login.yes",
    "cli-login-no",
    "common.later",
    [](shell::RootView& v) { handlers::accept_cli_login(v); },
    handlers::decline_cli_login,
};

// The handler is captured by value, so the listener stays usable after the card's builder has
// returned. The redraw lets the card disappear once the handler has changed the view's state.
handlers::FrameCallback<ui::ClickEvent> answer_listener(handlers::RootContext& cx, Answer answer) {
    return handlers::listener<ui::ClickEvent>(
        cx, handlers::Redraw::Yes,
        [answer](shell::RootView& v, const ui::ClickEvent&, ui::Window&, handlers::RootContext&) { answer(v); });
}

// Builds the card from top to bottom: the question with the agent's name, the command, then the
// two buttons. The view is only read here; changes happen in the handlers on a click.
ui::Div prompt_card(const shell::RootView& view, handlers::RootContext& cx, const PromptKind& kind,
                    std::uint8_t agent) {
    // Agent 0 is the first kind and every other number the second. A "none" value would therefore
    // show as the second agent, which is why the callers below rule it out first.
    const vantorel_core::CliKind cli = agent == 0 ? vantorel_core::CliKind::Claude : vantorel_core::CliKind::Codex;
    const vantorel_core::Language language = view.language;
    ui::Div yes = ui::div()
                      .id(kind.yes_id)
                      .padding_x(ui::rems(0.75f))
                      .padding_y(ui::rems(0.25f))
                      .rounded(ui::rems(0.375f))
                      .text_size(ui::rems(0.75f))
                      .cursor(ui::Cursor::PointingHand)
                      .on_click(answer_listener(cx, kind.yes))
                      .font_weight(ui::FontWeight::Semibold)
                      .bg(theme_color(slot::accent))
                      .text_color(theme_color(slot::accent_text))
                      .hover({.opacity = 0.85f})
                      .child(ui::text(shell::window_text(view, kind.yes_key)));
    ui::Div no = quiet_button(kind.no_id)
                     .on_click(answer_listener(cx, kind.no))
                     .child(ui::text(shell::window_text(view, kind.no_key)));
    // The "$ " marks a shell line for the reader. This string is for display alone: the handlers
    // receive just the view, not this text.
    std::string command = "$ ";
    command += kind.command(agent);
    return ui::div()
        .flex()
        .flex_col()
        .padding_y(ui::rems(0.5f))
        .padding_x(ui::rems(0.75f))
        .gap(ui::rems(0.5f))
        .rounded(ui::rems(0.375f))
        .bg(theme_color(slot::selected))
        .border(1, theme_color(slot::accent))
        .child(ui::div()
                   .text_size(ui::rems(0.75f))
                   .text_color(theme_color(slot::text_secondary))
                   .child(ui::text(vantorel_core::i18n_lookup_with(language, kind.prompt_key,
                                                                   vantorel_core::cli_display_name(cli)))))
        .child(ui::div()
                   .text_size(ui::rems(0.75f))
                   .text_color(theme_color(slot::text_muted))
                   .child(ui::text(std::move(command))))
        .child(ui::div().flex().flex_row().gap(ui::rems(0.5f)).child(std::move(yes)).child(std::move(no)));
}

}  // namespace

// Any value from `kNoCliAgent` upwards means there is nothing to offer, and no layer is returned.
Layer render_cli_install_prompt(shell::RootView& view, handlers::RootContext& cx) {
    if (view.cli_install_prompt >= shell::kNoCliAgent) return std::nullopt;
    return dialogs::modal_backdrop(prompt_card(view, cx, kInstallPrompt, view.cli_install_prompt));
}

// Works on a field and a limit of its own, independent of the install card, so one being open does
// not hold back the other.
Layer render_cli_login_prompt(shell::RootView& view, handlers::RootContext& cx) {
    if (view.cli_login_needed >= shell::kNoLoginNeeded) return std::nullopt;
    return dialogs::modal_backdrop(prompt_card(view, cx, kLoginPrompt, view.cli_login_needed));
}

}  // namespace vantorel::frame
