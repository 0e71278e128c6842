// The UI layer's performance targets: layout of a 10,000-node tree under 5 ms; a full headless frame of a
// 500-message timeline with about 3,000 elements in view under 8 ms, allocating nothing per element beyond
// the tree itself; and re-rendering an unchanged timeline without shaping any text.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "platform/layout/tree.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/headless.hpp"
#include "platform/ui/list.hpp"
#include "../support/allocation_counter.hpp"

namespace {

using namespace platform;

struct FakeWords {
    // Width the text would take on one unwrapped line, in layout pixels; measure_words derives
    // both the wrapped width and the height from it.
    float width;
};

// Stands in for text shaping, so the benchmark times the layout code and not a font. The limit is
// the known width if there is one, else a definite available width, else the text's own width,
// which gives a single line. A text 400 wide under a limit of 150 needs ceil(400 / 150) = 3 lines
// and measures 150 by 54.
layout::MeasureOutput measure_words(const layout::MeasureInput& in, void* context) {
    const auto* words = static_cast<const FakeWords*>(context);
    float limit = in.known_width                     ? *in.known_width
                  : in.available_width.is_definite() ? in.available_width.value
                                                     : words->width;
    // The inner max keeps a zero limit from dividing by zero, and the outer one gives an empty
    // text the height of one line.
    float lines = std::max(1.0f, std::ceil(words->width / std::max(1.0f, limit)));
    return {{std::min(words->width, limit), lines * 18}, 14.0f};
}

// 10,000 boxes: 100 message-like rows, each a header and a column of wrapped lines with text leaves.
void BM_Layout10000Nodes(benchmark::State& state) {
    layout::LayoutTree tree;
    tree.set_measure_function(measure_words);
    // One entry for each text leaf. The leaves keep pointers into this vector, so it must not grow
    // or move while the tree is in use.
    std::vector<FakeWords> words(100 * 33);
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Spreads the widths over 40 to 439 in a fixed pattern, so every run lays out the same
        // tree: entry 11 gets 40 + 407 % 400 = 47.
        words[i].width = 40.0f + static_cast<float>((i * 37) % 400);
    }
    std::size_t nodes = 0;
    for (auto _ : state) {
        // Rebuilding happens inside the timed loop, so the result covers creating the nodes as
        // well as computing their layout.
        tree.clear();
        layout::Style column;
        column.flex_direction = layout::FlexDirection::Column;
        column.width = layout::Dimension::px(1440);
        layout::NodeId root = tree.new_node(column);
        std::size_t w = 0;
        for (int m = 0; m < 100; ++m) {
            layout::Style message = column;
            // The copy of the column style brings the root's fixed 1440 width with it; this resets
            // it so a message is sized by its parent.
            message.width = layout::Dimension::automatic();
            message.padding = {layout::Dimension::px(8), layout::Dimension::px(8), layout::Dimension::px(8),
                               layout::Dimension::px(8)};
            message.row_gap = 4;
            layout::NodeId msg = tree.new_node(message);
            tree.add_child(root, msg);
            layout::Style row;
            row.align_items = layout::AlignItems::Center;
            row.column_gap = 6;
            for (int l = 0; l < 33; ++l) {
                layout::NodeId line = tree.new_node(row);
                tree.add_child(msg, line);
                layout::Style grow;
                grow.flex_grow = 1;
                grow.flex_shrink = 1;
                // The pointer comes back to measure_words as its context. w restarts at 0 in each
                // iteration and reaches 3,300, the size of the vector, so each leaf has its own
                // entry.
                tree.add_child(line, tree.new_leaf(grow, &words[w++ % words.size()]));
                layout::Style icon;
                icon.width = layout::Dimension::px(16);
                icon.height = layout::Dimension::px(16);
                tree.add_child(line, tree.new_node(icon));
            }
        }
        tree.compute_layout(root, layout::AvailableSpace::definite(1440),
                            layout::AvailableSpace::max_content());
        // One root plus 100 messages of 1 + 33 * 3 nodes makes 10,001.
        nodes = tree.node_count();
        benchmark::DoNotOptimize(tree.layout(root));
    }
    state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_Layout10000Nodes)->Unit(benchmark::kMillisecond);

struct Timeline {
    // Kept in the entity rather than created in render, so the list's state carries over from one
    // frame to the next.
    ui::ListState list{500, ui::ListAlignment::Bottom, 0};
    // Running count for the latest render: render resets it, then token and message add to it as
    // the list asks for items.
    std::size_t elements = 0;

    ui::Div token(std::size_t m, std::size_t l, std::size_t t) {
        elements += 2;  // the box and its text
        static const char* const words[] = {"fn", "let", "x", "=", "42;", "if", "ok", "{", "}", "->"};
        // The word depends only on the three indexes, so a rebuilt message has the same texts as
        // before and the re-render benchmark compares like with like. For m = 2, l = 1, t = 3 the
        // index is 26 % 10 = 6, "ok".
        return ui::div().padding_x(ui::px(1)).child(ui::text(words[(m + l * 3 + t * 7) % 10]));
    }

    // Each call adds 1 + 8 * (1 + 25 * 2) + 8 = 417 to the count, so seven calls after a reset
    // give 1 + 7 * 417 = 2,920. Keep the additions in step with the boxes when changing the
    // markup.
    ui::Div message(std::size_t m) {
        auto lines = ui::div()
                         .flex_col()
                         .font_family(ui::FontFamily::Mono)
                         .text_size(ui::px(11))
                         .line_height(ui::px(13));
        elements += 1;
        for (std::size_t l = 0; l < 8; ++l) {
            auto line = ui::div().flex_row().flex_wrap();
            ++elements;
            for (std::size_t t = 0; t < 25; ++t) {
                line = std::move(line).child(token(m, l, t));
            }
            lines = std::move(lines).child(std::move(line));
        }
        elements += 8;
        return ui::div()
            .id(ui::ElementId("message", m))
            .flex_col()
            .p(ui::px(6))
            .gap(ui::px(4))
            .hover({ui::rgb(0xf5f5f5)})
            .child(ui::div()
                       .flex_row()
                       .gap(ui::px(6))
                       .items_center()
                       .child(ui::div().size(ui::px(14)).rounded_full().bg(ui::rgb(0x2e90fa)))
                       .child(ui::div().font_weight(ui::FontWeight::Semibold).child(ui::text("assistant")))
                       .child(ui::div()
                                  .text_color(ui::rgb(0x888888))
                                  .child(ui::text("12:0" + std::to_string(m % 10)))))
            .child(std::move(lines));
    }

    ui::Div render(ui::Window&, ui::Context<Timeline>&) {
        elements = 1;
        return ui::div()
            .size_full()
            .bg(ui::rgb(0xffffff))
            .text_size(ui::px(13))
            .child(ui::list(list, [this](std::size_t i) { return message(i); }).size_full());
    }
};

// Members are initialized in declaration order, which matters here: the app needs the backend, and
// the entity needs the app. The window pointer doesn't own anything.
struct TimelineWindow {
    std::shared_ptr<ui::HeadlessBackend> backend = std::make_shared<ui::HeadlessBackend>();
    ui::App app{backend};
    ui::Entity<Timeline> timeline = app.new_entity<Timeline>();
    ui::Window* window = nullptr;

    TimelineWindow() {
        ui::WindowOptions options;
        options.bounds = ui::Bounds{{0, 0}, {1440, 900}};
        auto handle = app.open_window(options, [&](ui::Window&, ui::App& a) { return a.view(timeline); });
        window = app.window(*handle);
        // These frames run before either benchmark starts its loop, so first-time work stays out
        // of the timings and the counters.
        for (int i = 0; i < 3; ++i) {  // warm the caches
            window->refresh();
            window->draw();
        }
    }
};

void BM_TimelineFrame(benchmark::State& state) {
    TimelineWindow tw;
    std::size_t allocs = 0, frames = 0;
    for (auto _ : state) {
        // Reading the counter right around refresh and draw leaves out allocations made elsewhere
        // in the loop.
        std::size_t before = bench_support::allocation_count();
        tw.window->refresh();
        tw.window->draw();
        allocs += bench_support::allocation_count() - before;
        ++frames;
    }
    // Read after the loop, this is the count of the last frame alone, while allocs is a sum over
    // all frames. That is why allocs is divided by frames first: 6,000 allocations in 2 frames of
    // 3,000 elements are 1 per element.
    double elements = static_cast<double>(tw.timeline.read().elements);
    state.counters["elements_built"] = elements;
    state.counters["items_in_view"] = static_cast<double>(tw.timeline.read().list.rendered_item_count());
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
    state.counters["allocs_per_element"] =
        static_cast<double>(allocs) / static_cast<double>(frames) / elements;
}
BENCHMARK(BM_TimelineFrame)->Unit(benchmark::kMillisecond);

void BM_TimelineRerenderShapesNoText(benchmark::State& state) {
    TimelineWindow tw;
    // Taken after the constructor's warm-up draws, so the shaping they did is not charged to the
    // measured frames.
    std::size_t shaped_before = tw.window->text_shape_count();
    std::size_t frames = 0;
    for (auto _ : state) {
        tw.window->refresh();
        tw.window->draw();
        ++frames;
    }
    // The figure is only reported; a value above zero does not make the run fail.
    state.counters["texts_shaped_per_frame"] =
        static_cast<double>(tw.window->text_shape_count() - shaped_before) / static_cast<double>(frames);
}
BENCHMARK(BM_TimelineRerenderShapesNoText)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, so it has to stay outside the unnamed namespace.
BENCHMARK_MAIN();
