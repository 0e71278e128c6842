#include "composer/composer_frame.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "composer/agent_chips.hpp"
#include "composer/approval_dock.hpp"
#include "composer/mcp_consent_card.hpp"
#include "composer/chip_clicks.hpp"
#include "composer/cli_notices.hpp"
#include "composer/cli_permission_prompt.hpp"
#include "composer/cli_question_card.hpp"
#include "composer/quick_replies.hpp"
#include "composer/send_queue.hpp"
#include "composer/slash_popovers.hpp"
#include "engine/prompt_submit.hpp"
#include "engine/slash_commands.hpp"
#include "listeners/listener_frame.hpp"
#include "handlers/pane_busy.hpp"
#include "handlers/sidebar_handlers.hpp"
#include "handlers/text_input_handlers.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/window.hpp"
#include "state/root_view.hpp"
#include "state/session_registry.hpp"
#include "state/typing_target.hpp"
#include "state/window_text.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "vantorel_core/text/text.hpp"
#include "widgets/answer_buttons.hpp"
#include "widgets/chat_chips.hpp"
#include "widgets/text_input.hpp"

namespace vantorel::composer {

namespace slot = frame::slot;

namespace {

namespace ui = platform::ui;
using frame::theme_color;
using handlers::Redraw;
using handlers::RootContext;
using shell::RootView;

// The status row's dots change every 4 update steps (200 ms) and repeat after four phases.
constexpr std::uint64_t kTicksPerDot = 4;
constexpr std::string_view kDots[] = {"", "·", "··", "···"};
constexpr float kInputMaxHeightPx = 160.0f;
constexpr float kInertOpacity = 0.4f;


ui::Div render_status_row(std::string text) {
    return ui::div()
        .flex()
        .flex_row()
        .items_center()
        .gap(ui::rems(0.25f))
        .padding(ui::Sides<ui::Length>{ui::px(0), ui::px(0), ui::px(0), ui::rems(0.25f)})
        .child(ui::text(std::move(text)).text_size(ui::rems(0.75f)).text_color(theme_color(slot::accent)));
}

// The one shape of the send, send-now and stop buttons: the accent shape, here in `background`.
ui::Div send_button_shape(ui::ElementId id, std::string_view label, std::size_t background) {
    return accent_button_shape(std::move(id), label).flex_none().bg(theme_color(background));
}

ui::Div render_send_controls(const RootView& view, bool busy, bool question, bool has_text,
                             const RootContext& cx) {
    const vantorel_core::Language lang = view.language;
    if (busy && !question) {
        ui::Div row = ui::div().flex().flex_row().items_center().gap(ui::rems(0.5f));
        const std::size_t pane = view.active_pane;
        const bool queued = pane < view.queued_text.size() && view.queued_text[pane].has_value();
        if (has_text || queued) {
            std::string label = std::string(vantorel_core::i18n_lookup(lang, "queue.send")) + " Ctrl↵";
            row = std::move(row).child(
                live_button(send_button_shape("send-now", std::move(label), slot::accent))
                    .on_click(handlers::listener<ui::ClickEvent>(
                        cx, Redraw::Yes,
                        [](RootView& v, const ui::ClickEvent&, ui::Window& w, RootContext&) {
                            engine::send_composer_now(v, w.app().clock().now());
                        })));
        }
        return std::move(row).child(
            live_button(send_button_shape("send", std::string(vantorel_core::i18n_lookup(lang, "common.stop")),
                                          slot::danger))
                .on_click(handlers::listener<ui::ClickEvent>(
                    cx, Redraw::Yes,
                    [](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext&) { v.stop_turn(); })));
    }
    ui::Div send =
        send_button_shape("send", std::string(vantorel_core::i18n_lookup(lang, "common.send")), slot::accent);
    if (!has_text)
        return std::move(send).opacity(kInertOpacity);
    // While a question card waits, the send answers it with the typed text.
    return live_button(std::move(send))
        .on_click(handlers::listener<ui::ClickEvent>(
            cx, Redraw::Yes,
            [](RootView& v, const ui::ClickEvent&, ui::Window& w, RootContext&) {
                engine::send_composer(v, w.app().clock().now());
            }));
}

ui::Div render_input_row(RootView& view, ui::Window& window, ui::Context<RootView>& cx, bool busy, bool question,
                         bool has_text) {
    ui::Div row = ui::div()
                      .flex()
                      .flex_row()
                      .relative_position()
                      .items_end()
                      .gap(ui::rems(0.5f))
                      .padding_x(ui::rems(0.75f))
                      .padding_y(ui::rems(0.5f))
                      .rounded(ui::rems(0.5f))
                      .bg(theme_color(slot::surface))
                      .border(1.0f, theme_color(view.input_focused ? slot::accent_fg : slot::border));
    // The window's text-input element covers the row, so the input method's window opens at the composer;
    // only while the composer has the focus and no palette, search bar or file picker takes the typing.
    if (shell::input_line_takes_typing(view))
        row = std::move(row).child(view.text_input_element(cx));
    const std::string_view placeholder = vantorel_core::i18n_lookup(view.language, "composer.placeholder");
    ui::Div box = ui::div()
                      .id("composer-input")
                      .flex_1()
                      .min_w(ui::px(0))
                      .flex()
                      .items_start()
                      .max_h(ui::px(kInputMaxHeightPx))
                      .overflow_y_scroll()
                      .child(dialogs::render_text_input(view, placeholder, window, cx, handlers::place_input_cursor))
                      .on_click(handlers::listener<ui::ClickEvent>(
                          cx, Redraw::Yes, [](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext&) {
                              handlers::focus_input(v);
                          }));
    return std::move(row).child(std::move(box)).child(render_send_controls(view, busy, question, has_text, cx));
}

}  // namespace

std::optional<std::string> composer_status_text(const RootView& view) {
    const std::size_t panes = std::max<std::size_t>(view.pane_roots.size(), 1);
    std::vector<std::pair<std::string_view, std::size_t>> groups;
    for (std::size_t pane = 0; pane < panes; ++pane) {
        if (pane == view.active_pane || !handlers::is_pane_busy(view, pane))
            continue;
        const std::string_view label = handlers::pane_agent_label(view, pane);
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == label; });
        if (group == groups.end()) {
            groups.emplace_back(label, 1);
        } else {
            ++group->second;
        }
    }
    if (groups.empty())
        return std::nullopt;
    std::string joined;
    for (const auto& [label, count] : groups) {
        if (!joined.empty())
            joined += " · ";
        joined += count == 1 ? vantorel_core::i18n_lookup_with(view.language, "status.responding", label)
                             : vantorel_core::i18n_lookup_with2(view.language, "status.responding_many", label,
                                                                std::to_string(count));
    }
    return "⟳ " + joined + std::string(kDots[(view.tick / kTicksPerDot) % std::size(kDots)]);
}

std::optional<std::string> waiting_elsewhere_text(const RootView& view) {
    const std::optional<shell::WaitingRequest> waiting = shell::request_waiting_elsewhere(view);
    if (!waiting) return std::nullopt;
    std::string text;
    if (waiting->agent.empty()) {
        const std::string label = vantorel_core::shown_session_label(waiting->session, view.language);
        text = vantorel_core::i18n_lookup_with(view.language, "status.waiting_session", label);
    } else {
        text = std::string(vantorel_core::i18n_lookup(view.language, "status.waiting_pane"));
        if (const std::size_t at = text.find("{p}"); at != std::string::npos)
            text.replace(at, 3, std::to_string(waiting->pane.value_or(0) + 1));
        if (const std::size_t at = text.find("{v}"); at != std::string::npos) text.replace(at, 3, waiting->agent);
    }
    if (waiting->other_window) text += " · " + std::string(vantorel_core::i18n_lookup(view.language, "status.other_window"));
    return text;
}

ui::Div render_composer(RootView& view, ui::Window& window, ui::Context<RootView>& cx) {
    const std::size_t pane = view.active_pane;
    const bool builtin = handlers::is_builtin_pane(view, pane);
    const bool busy = handlers::is_pane_busy(view, pane);
    const bool question = pane < view.pane_question.size() && view.pane_question[pane].has_value();
    const bool has_text = !vantorel_core::trim(view.input).empty();

    ui::Div root = ui::div().flex().flex_col().relative_position().p(ui::rems(0.75f)).gap(ui::rems(0.5f)).flex_shrink(0);
    auto add = [&root](ui::Div block) { root = std::move(root).child(std::move(block)); };

    // 1. The built-in agent's approval dock (a pending command on a built-in pane).
    if (std::optional<ui::Div> dock = render_approval_dock(view, window, cx))
        add(std::move(*dock));
    // 1b. The question about the project's MCP servers, asked whatever the permission mode.
    if (std::optional<ui::Div> card = render_mcp_consent_card(view, window, cx))
        add(std::move(*card));
    // 2. The command-line permission prompt.
    if (pane < view.pane_permission.size() && !view.pane_permission[pane].waiting.empty())
        add(render_cli_permission_prompt(view, cx));
    // 3. The question card.
    if (question)
        add(render_cli_question_card(view, cx));
    // 4. The other busy panes.
    if (std::optional<std::string> status = composer_status_text(view))
        add(render_status_row(std::move(*status)));
    // 4b. A request that waits outside the active pane: named, and a click shows where it waits.
    if (std::optional<std::string> waiting = waiting_elsewhere_text(view))
        add(render_status_row(std::move(*waiting))
                .id("waiting-elsewhere")
                .cursor(ui::Cursor::PointingHand)
                .on_click(handlers::listener<ui::ClickEvent>(
                    cx, Redraw::Yes, [](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext&) {
                        if (std::optional<shell::WaitingRequest> request = shell::request_waiting_elsewhere(v))
                            handlers::go_to_waiting_request(v, *request);
                    })));
    // 4a. Why a built-in pane without a folder does not send: its exchange would be stored nowhere.
    if (builtin && !engine::pane_can_send(view, pane))
        add(ui::div()
                .id("composer-no-folder")
                .padding(ui::Sides<ui::Length>{ui::px(0), ui::px(0), ui::px(0), ui::rems(0.25f)})
                .child(ui::text(shell::window_text(view, "composer.no_folder"))
                           .text_size(ui::rems(0.75f))
                           .text_color(theme_color(slot::text_muted))));
    // 5. The resume notice (the user stopped the pane's command-line turn; the pane is idle).
    if (std::optional<ui::Div> notice = panes::render_cli_resume_notice(view, cx))
        add(std::move(*notice));
    // 6. The permission re-run notice: a mode chosen during the running turn reaches only the next one.
    if (std::optional<ui::Div> notice = render_permission_rerun_notice(view, cx))
        add(std::move(*notice));
    // 7. Quick replies: the question card takes their place, and they wait for the turn's end.
    if (!question && !busy) {
        if (std::optional<ui::Div> replies = render_quick_replies(view, cx))
            add(std::move(*replies));
    }
    // 8. The toolbar row: the left group (mode picker or model chips, divider, provider chips) at one end,
    //    the permission-mode chip at the other.
    //    The chips keep their one line and their size: where the composer is too narrow for both ends, the
    //    permission-mode chip moves onto a second line, still at the right end; the left group wraps its
    //    own chips only where it alone is wider than the composer.
    add(ui::div()
            .flex()
            .flex_row()
            .flex_wrap()
            .items_center()
            .justify_between()
            .gap_x(ui::rems(0.5f))
            .gap_y(ui::rems(0.25f))
            .whitespace_nowrap()
            .child(render_agent_chips(view, cx))
            .child(render_permission_mode_chip(view, cx)));
    // 9. The command-line agents' update notices (the update list is not empty).
    if (std::optional<ui::Div> notices = panes::render_cli_update_notices(view, cx))
        add(std::move(*notices));
    // 10. The queued message.
    if (std::optional<ui::Div> queue = render_queue_row(view, cx))
        add(std::move(*queue));
    // 11. Suggestions: built-in pane, idle, suggestions present.
    const bool suggesting = builtin && !busy && !view.suggestions.empty();
    if (suggesting) {
        ui::Div row = ui::div()
                          .flex()
                          .flex_row()
                          .flex_wrap()
                          .items_center()
                          .gap(ui::rems(0.5f))
                          .child(ui::text(shell::window_text(view, "suggest.label"))
                                     .text_size(ui::rems(0.75f))
                                     .text_color(theme_color(slot::text_faint)));
        for (std::size_t i = 0; i < view.suggestions.size(); ++i)
            row = std::move(row).child(conversation::render_suggestion_chips(i, view.suggestions[i],
                                                                            send_suggestion_click(cx, view.suggestions[i])));
        add(std::move(row));
    }
    // 12. File references, while no suggestion row takes their place.
    if (!suggesting && !view.mentioned_files.empty()) {
        ui::Div row = ui::div().flex().flex_row().items_center().gap(ui::rems(0.25f));
        for (std::size_t i = 0; i < view.mentioned_files.size(); ++i)
            row = std::move(row).child(conversation::render_context_chips(i, view.mentioned_files[i],
                                                                         remove_reference_click(cx, i)));
        add(std::move(row));
    }
    // 13. The input row.
    add(render_input_row(view, window, cx, busy, question, has_text));
    // 14-16. The popovers: the built-in slash commands, the command-line agent's commands, the file mentions.
    for (ui::Element& popover : render_composer_popovers(view, cx))
        root = std::move(root).child(std::move(popover));
    return root;
}

}  // namespace vantorel::composer
