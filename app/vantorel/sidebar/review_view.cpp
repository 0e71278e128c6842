/*
 * Builds the elements for a list of changed files and for the diff of one of them.
 * render_review_body chooses by the view's state: with no path open it gives either an empty-state
 * message or the list of files, and with a path open it hands over to diff_view. Both lists are
 * virtual: they get a row count and a callback, and the callback builds a row only when the list
 * asks for its index. The scroll states and the keys that tell when to reset them live in
 * RootView, so they outlast the elements, which are built anew on each call. Clicks go through
 * listeners that change the view and ask for a redraw.
 */
#include "sidebar/review_view.hpp"

#include <fmt/core.h>
#include <utility>

#include "file_tree/file_tree.hpp"
#include "handlers/side_panel_handlers.hpp"
#include "platform/ui/label_style.hpp"
#include "platform/ui/list.hpp"
#include "platform/ui/window.hpp"
#include "style/row_style.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "widgets/chat_chips.hpp"
#include "widgets/diff_split_cell.hpp"

namespace vantorel::sidebar {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;
using handlers::Redraw;
using handlers::RootContext;
using shell::RootView;
using vantorel_core::DiffLineKind;

namespace {

// A changed file as a row names it: its file name, shown safely whatever characters it holds; a rename
// or copy names where it came from too.
std::string shown_entry_name(const vantorel_core::NumstatEntry& entry) {
    // Each name goes through shown_name on its own and the arrow is added afterwards. A move from
    // a/old.cpp to b/new.cpp reads "old.cpp → new.cpp"; the folders are dropped on both sides.
    std::string name = file_tree::shown_name(conversation::chip_file_name(entry.path));
    if (entry.old_path.empty()) return name;
    return file_tree::shown_name(conversation::chip_file_name(entry.old_path)) + " → " + name;
}

// The added and removed counts as one unit, shared by the file rows and the too-large notice: 12
// added and 3 removed lines give "+12" and "-3". It neither shrinks nor wraps, so in a narrow
// panel the file name beside it is what gives way.
ui::Div counts(const vantorel_core::NumstatEntry& entry) {
    return ui::div()
        .flex()
        .flex_row()
        .items_center()
        .gap(ui::rems(0.25f))
        .flex_none()
        .whitespace_nowrap()
        .child(ui::div().text_color(theme_color(slot::diff_added)).child(ui::text(fmt::format("+{}", entry.added))))
        .child(ui::div().text_color(theme_color(slot::danger)).child(ui::text(fmt::format("-{}", entry.removed))));
}

// In place of a diff too large to show: the notice and the file's counts.
ui::Div too_large_notice(const RootView& view) {
    // The entry is optional in the view. Without one a default-constructed entry stands in, so the
    // notice can still be built.
    const vantorel_core::NumstatEntry entry = view.review_entry.value_or(vantorel_core::NumstatEntry{});
    return ui::div()
        .id("review-too-large")
        .flex()
        .flex_row()
        .items_center()
        .justify_between()
        .gap(ui::rems(0.5f))
        .padding_x(ui::rems(0.5f))
        .padding_y(ui::rems(0.5f))
        .text_size(ui::rems(0.75f))
        .text_color(theme_color(slot::text_muted))
        .child(ui::div().child(ui::text(std::string(vantorel_core::i18n_lookup(view.language, "review.too_large")))))
        .child(counts(entry));
}

// In place of a diff git did not give in time: the notice, never an empty diff.
ui::Div unknown_diff_notice(const RootView& view) {
    return ui::div()
        .id("review-diff-unknown")
        .padding_x(ui::rems(0.5f))
        .padding_y(ui::rems(0.5f))
        .text_size(ui::rems(0.75f))
        .text_color(theme_color(slot::text_muted))
        .child(ui::text(std::string(vantorel_core::i18n_lookup(view.language, "review.unknown"))));
}

// One line of the unified layout: a marker column of fixed width, then the text. The marker is an
// element of its own, so the text starts at the same x whether the line is added, removed or
// context.
ui::Div unified_row(const vantorel_core::DiffLine& line) {
    // These starting values are the ones a context line keeps. A hunk header changes only the
    // colour and so keeps the blank marker.
    std::size_t colour = slot::text_muted;
    const char* marker = " ";
    switch (line.kind) {
        case DiffLineKind::Context: break;
        case DiffLineKind::Added:
            colour = slot::diff_added, marker = "+";
            break;
        case DiffLineKind::Removed:
            colour = slot::danger, marker = "-";
            break;
        case DiffLineKind::HunkHeader:
            colour = slot::text_faint;
            break;
    }
    // An empty source line is drawn as a single space, so its row still holds text to lay out. The
    // text column may shrink below its content width (minimum 0), which keeps a long line from
    // forcing the row wider than the panel.
    return ui::div()
        .w_full()
        .flex()
        .flex_row()
        .items_start()
        .padding_x(ui::rems(0.5f))
        .text_size(ui::rems(0.75f))
        .text_color(theme_color(colour))
        .child(ui::div().w(ui::px(8)).flex_none().child(ui::text(marker)))
        .child(ui::div().min_w(ui::px(0)).child(ui::outside_text(line.text.empty() ? " " : line.text)));
}

// One row of the side-by-side layout, taken from the pairs that pair_diff_lines makes: either a
// header over the full width or two cells with a divider between them.
ui::Div split_row(const vantorel_core::DiffRow& row) {
    // A header row returns before the cells are touched, so left and right matter only when header
    // is unset.
    if (row.header)
        return ui::div()
            .w_full()
            .padding_x(ui::rems(0.5f))
            .text_size(ui::rems(0.75f))
            .text_color(theme_color(slot::text_faint))
            .child(ui::outside_text(*row.header));
    // Stretch gives both cells and the one-pixel divider the height of the taller side, so the
    // divider has no gaps where one side is shorter.
    return ui::div()
        .w_full()
        .flex()
        .flex_row()
        .items(platform::layout::AlignItems::Stretch)
        .child(dialogs::diff_split_cell(row.left, row.left_changed, "−", theme_color(slot::danger),
                                        theme_color(slot::diff_removed_bg)))
        .child(ui::div().w(ui::px(1)).flex_none().bg(theme_color(slot::border)))
        .child(dialogs::diff_split_cell(row.right, row.right_changed, "＋", theme_color(slot::diff_added),
                                        theme_color(slot::diff_added_bg)));
}

// The open diff: a header with the back and layout buttons, the notices that apply, and the
// virtual list of rows. The rows are made afresh from review_diff on each call and handed to the
// list's callback, which owns them from then on and doesn't depend on review_diff staying
// unchanged.
ui::Div diff_view(RootView& view, const RootContext& cx) {
    // Only the vector of the chosen layout is filled. count() and review_diff_row look at is_split
    // first, so the flag has to match the vector that was set.
    DiffRows rows;
    rows.is_split = view.diff_split;
    if (rows.is_split)
        rows.split = std::make_shared<const std::vector<vantorel_core::DiffRow>>(
            vantorel_core::pair_diff_lines(view.review_diff));
    else
        rows.unified = std::make_shared<const std::vector<vantorel_core::DiffLine>>(view.review_diff);
    // Needs review_path to be set; render_review_body gets here only after ruling out the case
    // without one.
    const std::string& path = *view.review_path;
    // The stored entry names the file only while its path equals the open one. Otherwise the name
    // comes from the path alone, without a rename's old name, so an entry for another file can't
    // label this diff.
    const std::string shown = view.review_entry && view.review_entry->path == path
                                  ? shown_entry_name(*view.review_entry)
                                  : file_tree::shown_name(conversation::chip_file_name(path));
    // The list state outlives the frame, so it is reset only when the key changes; resetting on
    // every frame would discard the state the list keeps between frames. The count must be read
    // here, before rows is moved into the list callback below.
    const std::uint64_t key = diff_list_reset_key(rows.count(), rows.is_split, path);
    if (key != view.diff_list_key) {
        view.diff_list_state.reset(rows.count());
        view.diff_list_key = key;
    }

    ui::Div header = ui::div()
                         .flex()
                         .flex_row()
                         .items_center()
                         .justify_between()
                         .child(ui::div()
                                    .id("review-back")
                                    .flex()
                                    .flex_row()
                                    .min_w(ui::px(0))
                                    .items_center()
                                    .gap(ui::rems(0.25f))
                                    .padding_x(ui::rems(0.5f))
                                    .padding_y(ui::rems(0.25f))
                                    .rounded(ui::rems(0.375f))
                                    .text_size(ui::rems(0.75f))
                                    .text_color(theme_color(slot::text_secondary))
                                    .hover({.background = theme_color(slot::hover)})
                                    .child(ui::truncate(ui::div()).child(
                                        ui::outside_text(fmt::format("‹ {}", shown))))
                                    .on_click(handlers::listener<ui::ClickEvent>(
                                        cx, Redraw::Yes,
                                        [](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext&) {
                                            // Closing is left to the handler. The body goes back
                                            // to the file list once review_path is unset, since
                                            // that is what render_review_body tests.
                                            handlers::close_review_diff(v);
                                        })))
                         .child(ui::div()
                                    .id("diff-mode")
                                    .flex_none()
                                    .whitespace_nowrap()
                                    .padding_x(ui::rems(0.5f))
                                    .padding_y(ui::rems(0.25f))
                                    .rounded(ui::rems(0.375f))
                                    .text_size(ui::rems(0.75f))
                                    .text_color(theme_color(slot::text_muted))
                                    .hover({.background = theme_color(slot::hover),
                                            .text_color = theme_color(slot::text_secondary)})
                                    .child(ui::text(std::string(vantorel_core::i18n_lookup(
                                        view.language, view.diff_split ? "review.unified" : "review.split"))))
                                    .on_click(handlers::listener<ui::ClickEvent>(
                                        cx, Redraw::Yes,
                                        [](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext&) {
                                            // The button's label names the layout the click leads
                                            // to, not the one on show: "review.unified" while
                                            // diff_split is set, "review.split" otherwise.
                                            handlers::toggle_diff_split(v);
                                        })));
    // The column and the list in it both take the free height from a basis of 0 and may shrink to
    // 0. Without that minimum a long list would push the column past the panel instead of
    // scrolling inside it. The two notices are tested separately, and the list follows them in
    // either case.
    return ui::div()
        .flex()
        .flex_col()
        .flex_grow(1)
        .flex_shrink(1)
        .flex_basis(ui::px(0))
        .min_h(ui::px(0))
        .child(std::move(header))
        .when(view.review_diff_too_large, [&](ui::Div d) { return std::move(d).child(too_large_notice(view)); })
        .when(!view.review_diff_known, [&](ui::Div d) { return std::move(d).child(unknown_diff_notice(view)); })
        .child(ui::list(view.diff_list_state,
                        [rows = std::move(rows)](std::size_t index) { return review_diff_row(rows, index); })
                   .flex_grow(1)
                   .flex_shrink(1)
                   .flex_basis(ui::px(0))
                   .min_h(ui::px(0)));
}

}  // namespace

// Counts only the vector of the active layout; one that was never set counts as zero rows.
std::size_t DiffRows::count() const {
    if (is_split) return split ? split->size() : 0;
    return unified ? unified->size() : 0;
}

// Worked example: 40 unified rows and a 10-byte path give 40 + 0 + 10000030 = 10000070; the same
// call with split set gives 10000071. The widening to 64 bits comes before the multiplication, so
// the product isn't cut to a narrower size_t.
std::uint64_t diff_list_reset_key(std::size_t rows, bool split, std::string_view path) {
    return static_cast<std::uint64_t>(rows) + (split ? 1u : 0u) + static_cast<std::uint64_t>(path.size()) * 1000003u;
}

ui::Div review_diff_row(const DiffRows& rows, std::size_t index) {
    // Diff lines are source code: the monospace face keeps their indentation in columns.
    if (rows.is_split) {
        // A missing vector or an index past its end yields an empty element, so a list that asks
        // for a row it no longer has does not read out of bounds.
        if (!rows.split || index >= rows.split->size()) return ui::div();
        return split_row((*rows.split)[index]).font_family(ui::FontFamily::Mono);
    }
    if (!rows.unified || index >= rows.unified->size()) return ui::div();
    return unified_row((*rows.unified)[index]).font_family(ui::FontFamily::Mono);
}

// Called by the list for one index at a time. It reads the view through the root handle instead of
// holding a reference to it, because the list calls back after render_review_body has returned.
ui::Div render_review_row(std::size_t index, const handlers::RootHandle& root) {
    std::optional<vantorel_core::NumstatEntry> file;
    // The entry is copied out so that the row can be built after the update ends. An index past
    // the end leaves file unset, and the row is then empty.
    root.update([&](RootView& view, RootContext&) {
        if (index < view.review_files.size()) file = view.review_files[index];
    });
    if (!file) return ui::div();
    // The name and the counts read *file before the click listener at the end of the chain moves
    // it away; keep the listener last.
    return ui::div()
        .id({"review", index})
        .flex()
        .flex_row()
        .items_center()
        .justify_between()
        .cursor(ui::Cursor::PointingHand)
        .gap(ui::rems(0.5f))
        .padding_x(ui::rems(0.5f))
        .padding_y(ui::rems(0.25f))
        .rounded(ui::rems(0.375f))
        .text_size(ui::rems(0.75f))
        .hover({.background = theme_color(slot::hover)})
        // Names in one folder often differ only at their end: the middle gives way.
        .child(ui::truncate_middle(ui::div())
                   .text_color(theme_color(slot::text_secondary))
                   .child(ui::outside_text(shown_entry_name(*file))))
        .child(counts(*file))
        .on_click(handlers::listener<ui::ClickEvent>(
            root, Redraw::Yes,
            [entry = std::move(*file)](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext&) {
                // The listener carries its own entry, not the index, so a click opens the file the
                // row shows even if review_files has changed since the row was built.
                handlers::open_review_diff(v, entry);
            }));
}

// The states are tested in a fixed order: no path and no files gives a message, no path with files
// gives the list, and an open path gives the diff even when the file list is empty.
ui::Div render_review_body(RootView& view, const RootContext& cx) {
    // A list git has not given yet is being read, and one it could not give in time is unknown: neither
    // is "no changed files".
    if (!view.review_path && view.review_files.empty()) {
        // A running read is checked first, because until it ends review_changes_known can't settle
        // whether the empty list is real.
        if (view.project_loads.reading_changes(view.project_root))
            return empty_state(view.language, "…", "search.running");
        return view.review_changes_known ? empty_state(view.language, "✓", "review.empty")
                                         : empty_state(view.language, "?", "review.unknown");
    }
    if (!view.review_path) {
        // Only the rows in view are built, however many files changed; a new list keeps the reader's place.
        if (view.review_files.size() != view.review_list_key) {
            // The key is the number of files: going from 12 to 15 resets the list state to 15
            // rows, while a frame that still has 15 leaves it alone.
            view.review_list_state.reset_keeping_position(view.review_files.size());
            view.review_list_key = view.review_files.size();
        }
        // The callback holds a weak handle, so the list doesn't keep the root view alive through
        // it.
        return ui::list(view.review_list_state,
                        [root = cx.weak_entity()](std::size_t index) { return render_review_row(index, root); })
            .flex_grow(1)
            .flex_shrink(1)
            .flex_basis(ui::px(0))
            .min_h(ui::px(0));
    }
    // Reached only with review_path set, which diff_view relies on when it dereferences it.
    return diff_view(view, cx);
}

}  // namespace vantorel::sidebar
