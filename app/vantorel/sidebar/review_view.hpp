#pragma once
// The Review tab of the side panel: the project's changed files with their line counts, and the diff of
// one of them, unified or side by side, in a virtual list.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "listeners/listener_frame.hpp"
#include "platform/ui/element.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/text/diff.hpp"

namespace vantorel::sidebar {

// The rows of one frame's diff list, shared with the row builder; `split` is empty in the unified layout.
struct DiffRows {
    std::shared_ptr<const std::vector<vantorel_core::DiffLine>> unified;
    std::shared_ptr<const std::vector<vantorel_core::DiffRow>> split;
    bool is_split = false;
    std::size_t count() const;
};

// The key the diff list is reset on: rows + split + path bytes × 1000003, wrapping.
std::uint64_t diff_list_reset_key(std::size_t rows, bool split, std::string_view path);

// The row builder of the diff list: row `index` of `rows`, an empty element past the end.
platform::ui::Div review_diff_row(const DiffRows& rows, std::size_t index);

// The change list's row `index`: the file's name and counts, read from the view when the list builds it
// (only rows in view are built); an empty element past the end.
platform::ui::Div render_review_row(std::size_t index, const handlers::RootHandle& root);

// The whole Review body for this frame (may reset the diff list).
platform::ui::Div render_review_body(shell::RootView& view, const handlers::RootContext& cx);

}  // namespace vantorel::sidebar
