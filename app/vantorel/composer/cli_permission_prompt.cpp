/*
 * Draws the card on which the user allows or denies a command-line agent's tool request, and the
 * notice shown when a changed permission mode is still pending during a running turn. Both read
 * the active pane's entry in per-pane lists of the root view and show nothing when that entry is
 * absent or empty. The card presents the front of the pane's queue, and its buttons hand a yes or
 * no to the root view. The queue itself is not changed while drawing.
 */
#include "composer/cli_permission_prompt.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "base/utf8.hpp"
#include "handlers/composer_handlers.hpp"
#include "listeners/listener_frame.hpp"
#include "handlers/pane_busy.hpp"
#include "state/root_view.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "vantorel_core/text/text.hpp"
#include "widgets/answer_buttons.hpp"

namespace vantorel::composer {

namespace slot = frame::slot;

namespace {

namespace ui = platform::ui;
using frame::theme_color;
using handlers::Redraw;
using handlers::RootContext;
using shell::RootView;

// The limit on how much of the request's input the card previews, given to first_chars.
constexpr std::size_t kPreviewChars = 220;

// The name put into the request line. A pane beyond the agent list, or one whose agent is neither
// of the two, gets the neutral "CLI".
std::string_view agent_name(const RootView& view, std::size_t pane) {
    if (pane < view.pane_agent.size()) {
        if (view.pane_agent[pane] == shell::PaneAgent::Claude) return "Claude";
        if (view.pane_agent[pane] == shell::PaneAgent::Codex) return "Codex";
    }
    return "CLI";
}

// Every occurrence of `from` replaced by `to`, as plain text; the inserted text is not searched again.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    // `from` must not be empty, since the search moves on by its length and would otherwise find
    // the same place forever. Replacing "{p}" by "Codex" in "{p}: {t}" finds a match at 0, appends
    // "Codex", sets start to 3 and ends by appending the rest, ": {t}".
    std::string out;
    std::size_t start = 0;
    for (std::size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, start)) {
        out.append(text.substr(start, at - start)).append(to);
        start = at + from.size();
    }
    // The tail after the last match; without any match start is still 0 and this copies the whole
    // text.
    out.append(text.substr(start));
    return out;
}

}  // namespace

ui::Div render_cli_permission_prompt(const RootView& view, const ui::Context<RootView>& cx) {
    const std::size_t pane = view.active_pane;
    if (pane >= view.pane_permission.size() || view.pane_permission[pane].waiting.empty())
        return ui::div();
    const shell::CliPermissionQueue& queue = view.pane_permission[pane];
    // A reference into the view's queue, not a copy: it is used only while this card is built, and
    // no listener captures it.
    const agent::BridgeEvent::PermissionRequest& request = queue.waiting.front();
    // The shown request is still in `waiting`, so the sum already counts it. With one answered and
    // two waiting, run is 3 and the position is built from 2 and 3. A lone request gives 1 and
    // shows no position.
    const vantorel_core::Language lang = view.language;
    // Of several requests at once, the one shown and how many there are: the others wait behind it.
    const std::size_t run = queue.answered + queue.waiting.size();
    std::optional<std::string> position;
    if (run > 1)
        position = vantorel_core::i18n_lookup_with2(lang, "perm.position", std::to_string(queue.answered + 1),
                                                    std::to_string(run));
    // The agent name goes in first, so a "{p}" inside the tool name stays as it is.
    const std::string line = replace_all(
        replace_all(vantorel_core::i18n_lookup(lang, "perm.request"), "{p}", agent_name(view, pane)), "{t}",
        request.tool_name);
    // A view into the request's input, copied into a string only when it is drawn.
    const std::string_view preview = vantorel_core::first_chars(request.input, kPreviewChars);

    // Makes the listener for either button; the two differ only in the flag they capture.
    auto answer = [](bool allow) {
        return [allow](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext&) { v.answer_cli_permission(allow); };
    };
    return ui::div()
        .flex()
        .flex_col()
        .gap(ui::rems(0.5f))
        .padding_x(ui::rems(0.75f))
        .padding_y(ui::rems(0.5f))
        .rounded(ui::rems(0.375f))
        .bg(theme_color(slot::selected))
        .border(1.0f, theme_color(slot::accent))
        .when(position.has_value(),
              [&](ui::Div card) {
                  return std::move(card).child(ui::div()
                                                   .id("cli-perm-position")
                                                   .text_size(ui::rems(0.75f))
                                                   .font_weight(ui::FontWeight::Semibold)
                                                   .text_color(theme_color(slot::accent))
                                                   .child(ui::text(*position)));
              })
        .child(ui::outside_text(line).text_size(ui::rems(0.75f)).text_color(theme_color(slot::text_secondary)))
        .when(!vantorel_core::trim(preview).empty(),
              [&](ui::Div card) {
                  // The trim only decides whether a preview is drawn, so that blank input leaves
                  // no empty line in the card. The text itself appears untrimmed and with its line
                  // breaks.
                  return std::move(card).child(ui::outside_text(std::string(preview), vantorel_core::LineBreaks::Keep)
                                                   .text_size(ui::rems(0.75f))
                                                   .text_color(theme_color(slot::text_muted)));
              })
        .child(ui::div()
                   .flex()
                   .flex_row()
                   .gap(ui::rems(0.5f))
                   .child(accept_answer_button("cli-perm-allow", vantorel_core::i18n_lookup(lang, "perm.approve"))
                              .on_click(handlers::listener<ui::ClickEvent>(cx, Redraw::Yes, answer(true))))
                   .child(deny_answer_button("cli-perm-deny", vantorel_core::i18n_lookup(lang, "perm.deny"))
                              .on_click(handlers::listener<ui::ClickEvent>(cx, Redraw::Yes, answer(false)))));
}

std::optional<ui::Div> render_permission_rerun_notice(const RootView& view, const ui::Context<RootView>& cx) {
    const std::size_t pane = view.active_pane;
    // All three conditions matter: the list must reach the pane, a mode label must be pending, and
    // the turn must still be running. When the turn ends the notice goes, even if the label is
    // still set. The dereference of the label below relies on this check.
    if (pane >= view.pane_cli_mode_pending.size() || !view.pane_cli_mode_pending[pane] ||
        !handlers::is_pane_busy(view, pane))
        return std::nullopt;
    const vantorel_core::Language lang = view.language;
    // The button's listener uses Redraw::No and calls notify itself, so a redraw is asked for only
    // when rerun_last_message reports success.
    return ui::div()
        .flex()
        .flex_row()
        .items_center()
        .gap(ui::rems(0.5f))
        .padding(ui::Sides<ui::Length>{ui::px(0), ui::px(0), ui::px(0), ui::rems(0.25f)})
        .child(ui::text(vantorel_core::i18n_lookup_with(lang, "perm.rerun.notice", *view.pane_cli_mode_pending[pane]))
                   .text_size(ui::rems(0.75f))
                   .text_color(theme_color(slot::text_faint)))
        .child(ui::div()
                   .id("perm-rerun")
                   .padding_x(ui::rems(0.5f))
                   .padding_y(ui::rems(0.25f))
                   .rounded(ui::rems(0.375f))
                   .text_size(ui::rems(0.75f))
                   .font_weight(ui::FontWeight::Medium)
                   .bg(theme_color(slot::selected))
                   .border(1.0f, theme_color(slot::border))
                   .text_color(theme_color(slot::text_secondary))
                   .cursor(ui::Cursor::PointingHand)
                   .hover({.background = theme_color(slot::hover), .text_color = theme_color(slot::text)})
                   .child(ui::text(std::string(vantorel_core::i18n_lookup(lang, "perm.rerun.action"))))
                   .on_click(handlers::listener<ui::ClickEvent>(
                       cx, Redraw::No, [](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext& rcx) {
                           // Without a user message nothing is queued or stopped, and nothing is redrawn.
                           if (handlers::rerun_last_message(v)) rcx.notify();
                       })));
}

}  // namespace vantorel::composer
