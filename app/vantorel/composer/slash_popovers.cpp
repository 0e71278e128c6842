#include "composer/slash_popovers.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "composer/chip_clicks.hpp"
#include "file_tree/file_tree.hpp"
#include "state/root_view.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "vantorel_core/cli/cli_kind.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "widgets/chat_chips.hpp"
#include "platform/ui/label_style.hpp"

namespace vantorel::composer {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;
using shell::PaneAgent;

namespace {

// The popovers stand over the composer's input row, at its left edge.
constexpr float kAboveComposerBottom = 84;
constexpr float kFromComposerLeft = 12;

PaneAgent active_agent(const shell::RootView& view) {
    return view.active_pane < view.pane_agent.size() ? view.pane_agent[view.active_pane] : PaneAgent::Builtin;
}

// The frame the three popovers share: `width` wide where the composer has the room, else as wide as the
// composer less the same margin on its other side, so the popover's right edge always shows.
ui::Div popover_frame(ui::Length width) {
    return ui::div()
        .w(width)
        .flex_shrink(1)
        .min_w(ui::px(0))
        .overflow_hidden()
        .bg(theme_color(slot::panel))
        .border(1, theme_color(slot::border))
        .rounded(ui::rems(0.5f))
        .p(ui::rems(0.25f))
        .flex()
        .flex_col();
}

// Places a popover over the composer's input row, in the room between the composer's margins. The room
// itself takes no pointer events, so what lies beside a narrow popover stays clickable.
ui::Element placed_over_composer(ui::Div popover) {
    return ui::div()
        .absolute()
        .bottom(ui::px(kAboveComposerBottom))
        .left(ui::px(kFromComposerLeft))
        .right(ui::px(kFromComposerLeft))
        .flex()
        .flex_row()
        .items_end()
        .child(std::move(popover))
        .into_element();
}

ui::Div cli_slash_row(const handlers::RootContext& cx, std::size_t index, const std::string& candidate,
                      bool selected) {
    return ui::div()
        .id({"cli-slash", index})
        .padding_y(ui::rems(0.25f))
        .padding_x(ui::rems(0.5f))
        .rounded(ui::rems(0.375f))
        .cursor(ui::Cursor::PointingHand)
        .hover({.background = theme_color(slot::hover)})
        .when(selected,
              [](ui::Div d) {
                  return std::move(d).bg(theme_color(slot::selected)).text_color(theme_color(slot::text));
              })
        .child(ui::truncate(ui::div())
                   .text_size(ui::rems(0.75f))
                   .text_color(theme_color(slot::text_secondary))
                   .child(ui::text("/" + candidate)))
        .on_click(handlers::listener<ui::ClickEvent>(
            cx, handlers::Redraw::Yes,
            [candidate](shell::RootView& root, const ui::ClickEvent&, ui::Window&, handlers::RootContext&) {
                // The trailing blank closes the popover; the command is sent as any other message.
                root.set_input("/" + candidate + " ");
                root.cli_slash_selection = 0;
            }));
}

}  // namespace

ui::Element render_slash_popover(const shell::RootView& view, const handlers::RootContext& cx) {
    if (active_agent(view) != PaneAgent::Builtin)
        return nullptr;
    const std::vector<std::size_t> matches = view.slash_matches();
    if (matches.empty())
        return nullptr;
    const std::size_t selected = std::min(view.slash_selection, matches.size() - 1);
    ui::Div popover = popover_frame(ui::px(340));
    for (std::size_t position = 0; position < matches.size(); ++position)
        popover = std::move(popover).child(
            conversation::render_slash_rows(position, matches[position], selected, view.language,
                                            run_slash_row_click(cx, position)));
    return placed_over_composer(std::move(popover));
}

ui::Element render_mention_popover(const shell::RootView& view, const handlers::RootContext& cx) {
    const std::optional<std::string> query = view.mention_query();
    if (!query)
        return nullptr;
    const std::optional<std::vector<std::string>> answer =
        view.project_file_matches(*query, shell::kMentionMatchLimit);
    if (!answer) {
        // The whole project is still being searched: the list says so rather than show a part's matches.
        return placed_over_composer(popover_frame(ui::relative(1)).child(
            ui::truncate(ui::div())
                .id("at-searching")
                .text_size(ui::rems(0.75f))
                .text_color(theme_color(slot::text_faint))
                .padding_y(ui::rems(0.25f))
                .padding_x(ui::rems(0.5f))
                .child(ui::text(std::string(vantorel_core::i18n_lookup(view.language, "search.running"))))));
    }
    const std::vector<std::string>& files = *answer;
    if (files.empty())
        return nullptr;
    // File names and paths run long: the list takes the composer's whole width, so that a row shows as much
    // of both as the pane has room for.
    ui::Div popover = popover_frame(ui::relative(1));
    for (std::size_t i = 0; i < files.size(); ++i)
        popover = std::move(popover).child(
            conversation::render_mention_rows(i, files[i], insert_mention_click(cx, files[i])));
    return placed_over_composer(std::move(popover));
}

RowWindow cli_slash_row_window(std::size_t count, std::size_t selected) {
    const std::size_t first = selected >= kCliSlashRowWindow - 1 ? selected - (kCliSlashRowWindow - 1) : 0;
    return {first, std::min(count, first + kCliSlashRowWindow)};
}

ui::Element render_cli_slash_popover(const shell::RootView& view, const handlers::RootContext& cx) {
    const PaneAgent agent = active_agent(view);
    if (agent == PaneAgent::Builtin)
        return nullptr;
    const std::vector<std::string> candidates = view.slash_candidates();
    if (candidates.empty())
        return nullptr;
    const std::size_t selected = std::min(view.cli_slash_selection, candidates.size() - 1);
    const std::string agent_label(vantorel_core::cli_display_name(static_cast<vantorel_core::CliKind>(agent)));

    ui::Div popover = popover_frame(ui::px(280))
                          .id("cli-slash-popover")
                          .max_h(ui::px(300))
                          .overflow_y_scroll()
                          .child(ui::truncate(ui::div())
                                     .text_size(ui::rems(0.75f))
                                     .text_color(theme_color(slot::text_faint))
                                     .padding_y(ui::rems(0.25f))
                                     .padding_x(ui::rems(0.5f))
                                     .child(ui::text(vantorel_core::i18n_lookup_with(
                                         view.language, "composer.cli_commands", agent_label))));
    const RowWindow rows = cli_slash_row_window(candidates.size(), selected);
    for (std::size_t i = rows.first; i < rows.last; ++i)
        popover = std::move(popover).child(cli_slash_row(cx, i, candidates[i], i == selected));
    return placed_over_composer(std::move(popover));
}

std::vector<ui::Element> render_composer_popovers(const shell::RootView& view, const handlers::RootContext& cx) {
    std::vector<ui::Element> popovers;
    auto keep = [&](ui::Element popover) {
        if (popover) popovers.push_back(std::move(popover));
    };
    keep(render_slash_popover(view, cx));
    keep(render_cli_slash_popover(view, cx));
    keep(render_mention_popover(view, cx));
    return popovers;
}

}  // namespace vantorel::composer
