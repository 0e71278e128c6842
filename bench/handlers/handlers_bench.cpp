// A main window's timeline frame with the root view's listeners attached: the 500-message, ~3,000-element
// headless frame of the UI layer's benchmark, drawn by a root view whose every message carries a click
// listener and a copy button made through the listener frame. The frame target is the same, under 8 ms;
// the listeners hold the weak root handle and a few small copies, so they add a small, fixed number of
// allocations per message and none per element.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "../support/allocation_counter.hpp"
#include "../support/bench_window.hpp"
#include "handlers/follow_ups.hpp"
#include "listeners/listener_frame.hpp"
#include "platform/ui/list.hpp"
#include "state/root_view.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::handlers::listener;
using vantorel::handlers::Redraw;
using vantorel::handlers::RootContext;
using vantorel::handlers::RootHandle;
using vantorel::handlers::RootView;

constexpr std::size_t kMessages = 500;

struct Timeline {
    ui::ListState list{kMessages, ui::ListAlignment::Bottom, 0};
    std::size_t elements = 0;
    std::size_t listeners = 0;

    ui::Div token(std::size_t m, std::size_t l, std::size_t t) {
        elements += 2;
        static const char* const words[] = {"fn", "let", "x", "=", "42;", "if", "ok", "{", "}", "->"};
        return ui::div().padding_x(ui::px(1)).child(ui::text(words[(m + l * 3 + t * 7) % 10]));
    }

    ui::Div message(const RootHandle& root, std::size_t m) {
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
        elements += 9;
        listeners += 2;
        return ui::div()
            .id(ui::ElementId("message", m))
            .flex_col()
            .p(ui::px(6))
            .gap(ui::px(4))
            .hover({ui::rgb(0xf5f5f5)})
            .on_click(listener<ui::ClickEvent>(root, Redraw::Yes,
                                               [m](RootView& view, const ui::ClickEvent&, ui::Window&,
                                                   RootContext&) { view.search_selection = m; }))
            .child(
                ui::div()
                    .flex_row()
                    .gap(ui::px(6))
                    .items_center()
                    .child(ui::div().size(ui::px(14)).rounded_full().bg(ui::rgb(0x2e90fa)))
                    .child(ui::div().font_weight(ui::FontWeight::Semibold).child(ui::text("assistant")))
                    .child(
                        ui::div()
                            .id(ui::ElementId("copy-msg", m))
                            .text_color(ui::rgb(0x888888))
                            .on_click(listener<ui::ClickEvent>(
                                root, Redraw::Yes,
                                [m](RootView& view, const ui::ClickEvent&, ui::Window& window, RootContext&) {
                                    if (m < view.messages.size())
                                        vantorel::handlers::write_clipboard(view, window.app().services(),
                                                                            view.messages[m].text);
                                    vantorel::handlers::show_toast(view, "toast.copied");
                                }))
                            .child(ui::text("12:0" + std::to_string(m % 10)))))
            .child(std::move(lines));
    }

    ui::Div render(RootContext& cx) {
        elements = 1;
        listeners = 0;
        // The rows are built while the list lays out, after this render's context is gone: they make their
        // listeners from the root handle.
        return ui::div()
            .size_full()
            .bg(ui::rgb(0xffffff))
            .text_size(ui::px(13))
            .child(ui::list(list, [this, root = cx.weak_entity()](std::size_t i) {
                       return message(root, i);
                   }).size_full());
    }
};

// A root view on a throw-away configuration and data folder.
struct ListenerWindow {
    bench_support::BenchFolder folder;
    Timeline timeline;
    bench_support::RootWindow win;
    ui::Window* window = nullptr;

    ListenerWindow() {
        // Nothing outside the process: no account service, no sampler, no update or version check.
        vantorel::shell::WindowServices services = bench_support::offline_window_services();
        vantorel::shell::install_window_services(std::move(services));

        win.open({1440, 900},
                 [this](RootView&, ui::Window&, RootContext& cx) { return timeline.render(cx); });
        window = &win.window();
        for (int i = 0; i < 3; ++i)
            win.frame();
    }
};

void BM_TimelineFrameWithRootListeners(benchmark::State& state) {
    ListenerWindow rw;
    std::size_t allocs = 0, frames = 0;
    for (auto _ : state) {
        std::size_t before = bench_support::allocation_count();
        rw.window->refresh();
        rw.window->draw();
        allocs += bench_support::allocation_count() - before;
        ++frames;
    }
    const double per_frame = static_cast<double>(allocs) / static_cast<double>(frames);
    state.counters["elements_built"] = static_cast<double>(rw.timeline.elements);
    state.counters["listeners"] = static_cast<double>(rw.timeline.listeners);
    state.counters["items_in_view"] = static_cast<double>(rw.timeline.list.rendered_item_count());
    state.counters["allocs_per_frame"] = per_frame;
    state.counters["allocs_per_element"] = per_frame / static_cast<double>(rw.timeline.elements);
}
BENCHMARK(BM_TimelineFrameWithRootListeners)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
