// The listener frame: listeners made for a window's root view act on it, redraw when asked, do nothing once
// the window is gone, and the follow-ups they share (toast, clipboard).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "handlers/follow_ups.hpp"
#include "listeners/listener_frame.hpp"
#include "handlers_root_host.hpp"
#include "platform/ui/list.hpp"
#include "platform/ui/window.hpp"
#include "state/shared_slot.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::handlers {
namespace {

using namespace std::chrono_literals;
using platform::ui::Bounds;
using platform::ui::ClickEvent;
using platform::ui::Context;
using platform::ui::Div;
using platform::ui::div;
using platform::ui::MouseButton;
using platform::ui::MouseDownEvent;
using platform::ui::Point;
using platform::ui::px;
using platform::ui::text;
using platform::ui::Window;
using testing::RootHost;

// A button whose click listener stores the captured index as the root view's slash selection.
Div index_button(RootContext& cx, Redraw redraw, std::size_t index) {
    // The index is captured by value because the listener runs long after this function has
    // returned. The id pairs "pick" with the same index, so a test can click one particular row.
    return div().id({"pick", index}).size(px(40)).on_click(listener<ClickEvent>(
        cx, redraw,
        [index](RootView& view, const ClickEvent&, Window&, RootContext&) { view.cli_slash_selection = index; }));
}

// One choice of Redraw together with the growth in the window's notify count that a single click
// must cause.
struct RedrawCase {
    const char* name;
    Redraw redraw;
    std::uint64_t notifies;
};
// Printed by its case's name in test names and failure messages, not as the struct's bytes.
[[maybe_unused]] void PrintTo(const RedrawCase& c, std::ostream* out) { *out << c.name; }

class ListenerRedraw : public ::testing::TestWithParam<RedrawCase> {};

// Two buttons come from the same function and the second is clicked. Listeners that shared one
// index could not be told apart by a single button; here a stored 1 would show the mix-up.
TEST_P(ListenerRedraw, TheActionChangesTheRootViewAndTheFrameRedrawsOnlyWhenTheCallSiteAsked) {
    const RedrawCase& c = GetParam();
    RootHost host([&](RootView&, Window&, RootContext& cx) {
        return div().flex_row().child(index_button(cx, c.redraw, 1)).child(index_button(cx, c.redraw, 2));
    });
    // Read after the host is built, so notifications from setting up the window are left out and
    // the difference below belongs to the click alone.
    const std::uint64_t before = host.window->window().notify_count();
    host.window->click({{"pick", 2}});
    EXPECT_EQ(host.view().cli_slash_selection, 2u) << "the listener of row 2 carries its own index";
    EXPECT_EQ(host.window->window().notify_count() - before, c.notifies);
}

// The lambda turns each row's name into the test's suffix. GoogleTest wants these suffixes unique
// and made of plain letters and digits, so a new row needs a name without blanks or dashes.
INSTANTIATE_TEST_SUITE_P(Choices, ListenerRedraw,
                         ::testing::Values(RedrawCase{"Yes", Redraw::Yes, 1}, RedrawCase{"No", Redraw::No, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A copy of the listener is kept past the life of its window and then called by hand. Neither its
// action nor a redraw may follow, not even in the window that is still open.
TEST(ListenerFrame, AListenerOfAClosedWindowDoesNothingAndShowsNothing) {
    int ran = 0;
    // Filled while the root view is drawn, and filled again at each later drawing, so it holds the
    // listener of the latest one.
    FrameCallback<ClickEvent> kept;
    auto host = std::make_unique<RootHost>([&](RootView&, Window&, RootContext& cx) {
        // Redraw::Yes is chosen on purpose: with Redraw::No an unchanged notify count at the end
        // would prove nothing about the closed window.
        kept = listener<ClickEvent>(cx, Redraw::Yes, [&ran](RootView& view, const ClickEvent&, Window&, RootContext&) {
            ++ran;
            show_toast(view, "toast.copied");
        });
        return div().id("button").size(px(40)).on_click(kept);
    });
    // A second window of the same application stays open and must not be disturbed.
    platform::ui::WindowOptions options;
    options.bounds = Bounds{{0, 0}, {100, 100}};
    // This window draws an empty div without listeners, so nothing in its own content asks for a
    // redraw during the test.
    auto other = host->app.open_window(options, [](Window&, platform::ui::App&) {
        return platform::ui::AnyView{[](Window&) { return div(); }, 0};
    });
    // Must come before the dereference of `other` on the next line, which needs a window that did
    // open.
    ASSERT_TRUE(other.ok());
    Window& other_window = *host->app.window(*other);

    // Closing alone is not enough: the turn that follows has to run before the root view can be
    // expected to be gone.
    host->window->window().close();
    host->app.run_turn();  // the loop turn after a close drops the closed window
    ASSERT_FALSE(host->root.upgrade().has_value()) << "closing the window released its root view";

    // Taken after the close and its loop turn, so whatever those did to the other window is not
    // blamed on the call below.
    const std::uint64_t notifies = other_window.notify_count();
    // The window passed in is alive, so the argument gives the listener no hint that its own root
    // view has gone; it has to find that out for itself.
    kept(ClickEvent{}, other_window);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(other_window.notify_count(), notifies);
}

// Two promises fix the order between the threads: `release` holds the worker back until the first
// drawing has been checked, and `finished` tells the test that the answer is stored. The result
// reaches the view only through the slot and the refresh loop.
TEST(ListenerFrame, AListenerThatStartsAThreadReturnsAtOnceAndTheResultArrivesThroughTheSlot) {
    // Shared ownership, because the worker's closure, the refresh step and the test each hold the
    // slot. The optional stays empty until the worker stores its answer, which is how the refresh
    // step tells "not yet" from a result.
    auto slot = std::make_shared<shell::SharedSlot<std::optional<std::string>>>();
    std::promise<void> release;
    // A shared_future can be copied into the worker's closure; a plain future could only be moved
    // there, and a listener may run more than once.
    std::shared_future<void> released = release.get_future().share();
    // The worker holds this by reference, so the test has to wait for it before leaving. A promise
    // takes one value, so a second click on "fetch" would make set_value throw.
    std::promise<void> finished;
    std::future<void> thread_done = finished.get_future();

    RootHost host([&](RootView& view, Window&, RootContext& cx) {
        return div()
            .child(div().id("fetch").size(px(40)).on_click(listener<ClickEvent>(
                cx, Redraw::Yes, [&](RootView& v, const ClickEvent&, Window&, RootContext&) {
                    // Written on the listener's own turn before the worker starts, so the redraw
                    // that follows the listener shows "waiting".
                    v.toast = "waiting";
                    shell::installed_window_services().start_thread([slot, released, &finished] {
                        released.wait();  // the listener has long returned by now
                        // The store has to come before set_value: once the test wakes from its
                        // wait, the answer must already be in the slot.
                        slot->store(std::string("answer"));
                        finished.set_value();
                    });
                })))
            .child(div().id("status").child(text(view.toast)));
    });
    // Needed before the click. The worker blocks until `release` is set, which happens only after
    // the click has returned, so a body run in place would wait forever.
    host.use_real_threads();
    // The update loop's part: the next step copies the slot into the view.
    shell::spawn_ui_refresh_loop(host.app, host.root, [slot](RootView& view, RootContext& cx) {
        if (std::optional<std::string> answer = slot->load()) {
            view.toast = *answer;
            cx.notify();
        }
    });

    host.window->click({"fetch"});
    // The worker is still held back here, so this text cannot be the answer arriving early.
    EXPECT_EQ(host.window->element({"status"}).text, "waiting") << "drawn as the action left it";

    release.set_value();
    // The 30 seconds are an upper bound for a worker that hangs, not a pause: the wait ends as
    // soon as the promise is set.
    ASSERT_EQ(thread_done.wait_for(30s), std::future_status::ready);
    // The clock moves on only after the answer is known to be stored, so the refresh loop's next
    // step has something to find.
    host.window->advance_clock(60ms);
    EXPECT_EQ(host.window->element({"status"}).text, "answer");
}

// The second toast must set the counter back to its full value. From 12 steps left, leaving it
// alone would give 12 and adding to it would give 52, and the last check tells both from the
// expected 40.
TEST(ListenerFrame, ASecondToastReplacesTheFirstAndStartsItsFortyStepsAgain) {
    RootHost host([](RootView& view, Window&, RootContext& cx) {
        // `cx` is held by reference since the helper is used only during this drawing. The key is
        // copied into the listener as a pointer, which must therefore point to a string that
        // outlives the drawing, as the literals below do.
        auto toast_button = [&cx](const char* id, const char* key) {
            return div().id(id).size(px(40)).on_click(listener<ClickEvent>(
                cx, Redraw::Yes,
                [key](RootView& v, const ClickEvent&, Window&, RootContext&) { show_toast(v, key); }));
        };
        Div root = div().flex_row().child(toast_button("copy", "toast.copied")).child(toast_button("close", "common.close"));
        // The toast element exists only while steps remain, so finding "toast" after a click also
        // proves that the counter was set.
        if (view.toast_frames > 0) root = std::move(root).child(div().id("toast").child(text(view.toast)));
        return root;
    });
    // Set before the first click, so that the toast's text is looked up in Korean.
    host.with_view([](RootView& view, RootContext&) { view.language = vantorel_core::Language::from_code("ko"); });

    host.window->click({"copy"});
    EXPECT_EQ(host.window->element({"toast"}).text, "복사됨") << "the key's text in the window's language";
    EXPECT_EQ(host.view().toast_frames, kToastFrames);

    // Stands in for the passing of time without moving the clock: 40 - 28 = 12 steps left.
    host.with_view([](RootView& view, RootContext&) { view.toast_frames = 12; });  // 28 steps later
    host.window->click({"close"});
    // The expected text is looked up rather than spelled out, so a reworded translation does not
    // break the test; it still has to differ from the first toast's.
    EXPECT_EQ(host.window->element({"toast"}).text, vantorel_core::i18n_lookup(host.view().language, "common.close"));
    EXPECT_EQ(host.view().toast_frames, kToastFrames);
}

// One press at a window position. `calls` serves twice: as the number of times the listener runs
// and as the number of redraws it asks for.
struct PressCase {
    const char* name;
    Point at;
    MouseButton button;
    int calls;
};
// Printed by its case's name in test names and failure messages, not as the struct's bytes.
[[maybe_unused]] void PrintTo(const PressCase& c, std::ostream* out) { *out << c.name; }

class LeftPressListener : public ::testing::TestWithParam<PressCase> {};

// "target" spans 0..200 × 0..100; "cover", a later sibling drawn over its right half, is a scrim that keeps
// the pointer from what lies under it.
TEST_P(LeftPressListener, AnswersOnlyTheLeftButtonOverItsOwnHitArea) {
    // The listener asks for Redraw::Yes, so a press that got as far as the frame's redraw without
    // running the action would still show in the notify count.
    const PressCase& c = GetParam();
    int calls = 0;
    RootHost host([&](RootView&, Window&, RootContext& cx) {
        return div()
            .relative_position()
            .size_full()
            .child(div().id("target").absolute().top(px(0)).left(px(0)).w(px(200)).h(px(100)).on_mouse_down(
                MouseButton::Left, listener<MouseDownEvent>(cx, Redraw::Yes,
                                                            [&calls](RootView&, const MouseDownEvent& e, Window&,
                                                                     RootContext&) {
                                                                // Checked inside the listener as well, so that the
                                                                // event passed on agrees with the button the
                                                                // listener was registered for.
                                                                EXPECT_EQ(e.button, MouseButton::Left);
                                                                ++calls;
                                                            })))
            .child(div().id("cover").absolute().top(px(0)).left(px(100)).w(px(100)).h(px(100)).occlude());
    });
    const std::uint64_t before = host.window->window().notify_count();
    host.window->mouse_down(c.at, c.button);
    // Completes the press. Only the press has a listener, so the release must add neither a call
    // nor a redraw.
    host.window->mouse_up(c.at, c.button);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(host.window->window().notify_count() - before, static_cast<std::uint64_t>(c.calls))
        << "a listener whose conditions fail does not even redraw";
}

INSTANTIATE_TEST_SUITE_P(
    Presses, LeftPressListener,
    ::testing::Values(PressCase{"LeftOnTarget", {50, 50}, MouseButton::Left, 1},
                      PressCase{"RightOnTarget", {50, 50}, MouseButton::Right, 0},
                      PressCase{"MiddleOnTarget", {50, 50}, MouseButton::Middle, 0},
                      PressCase{"LeftOnTheCoveringElement", {150, 50}, MouseButton::Left, 0},
                      PressCase{"LeftOutside", {300, 300}, MouseButton::Left, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// State of a second entity, separate from the root view, so that it can be updated while the root
// view's own update is under way.
struct Other {
    int value = 0;
};

// A listener runs inside an update of the root view. The update nested in it may change and notify
// the other entity, but notifications and deferred work wait until the outer update ends. The
// counters are read at both moments to show the difference.
TEST(ListenerFrame, ANestedUpdateOfAnotherEntityLeavesTheFlushToTheEndOfTheListener) {
    int deferred_ran = 0;
    std::uint64_t notifies_inside = 0;
    // Starts at -1 so that a listener that did not run at all cannot pass for one that saw 0
    // deferred calls.
    int deferred_inside = -1;
    // Empty at first, because the entity can be made only once the host's app exists, while the
    // listener that uses it is written with the host. It has to be filled before the click.
    std::optional<platform::ui::Entity<Other>> other;
    RootHost host([&](RootView&, Window&, RootContext& cx) {
        return div().id("go").size(px(40)).on_click(
            listener<ClickEvent>(cx, Redraw::Yes, [&](RootView&, const ClickEvent&, Window& window, RootContext&) {
                other->update([&](Other& o, Context<Other>& inner) {
                    ++o.value;
                    inner.notify();
                    window.app().defer([&] { ++deferred_ran; });
                });
                // Read after the nested update has returned but with the listener still running; a
                // flush at the end of the nested update would already show here.
                notifies_inside = window.notify_count();
                deferred_inside = deferred_ran;
            }));
    });
    other = host.app.new_entity<Other>();
    const std::uint64_t before = host.window->window().notify_count();
    host.window->click({"go"});
    EXPECT_EQ(notifies_inside, before) << "the nested update flushed nothing";
    EXPECT_EQ(deferred_inside, 0);
    // One notification comes from the other entity and one from Redraw::Yes, yet the count rises
    // by 1, not by 2.
    EXPECT_EQ(host.window->window().notify_count() - before, 1u) << "two notifications, one flush";
    EXPECT_EQ(deferred_ran, 1);
    EXPECT_EQ(other->read().value, 1);
}

TEST(ListenerFrameDeathTest, AnActionThatUpdatesItsOwnRootViewAgainStopsTheProgram) {
    // The "threadsafe" style runs the test program afresh for the child process instead of relying
    // on a bare fork, which matters where other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            RootHost host([](RootView&, Window&, RootContext& cx) {
                return div().id("bad").size(px(40)).on_click(listener<ClickEvent>(
                    cx, Redraw::Yes, [](RootView&, const ClickEvent&, Window&, RootContext& root_cx) {
                        // The frame is already updating the root view when the action runs, and
                        // the weak entity leads back to that same view. The view passed in as a
                        // parameter is the one an action has to change.
                        root_cx.weak_entity().update([](RootView& view, RootContext&) { view.help_open = true; });
                    }));
            });
            host.window->click({"bad"});
        },
        "update of entity vantorel::shell::RootView started while the same entity is being updated");
}

// What is dragged. Its type ties both ends together: on_drag and on_drop are each given Chip.
struct Chip {
    std::string path;
};

// Each kind of listener writes a line to one shared log, so a single comparison checks both that
// it was reached and in what order.
TEST(ListenerFrame, KeyActionDropWheelAndListScrollListenersReachTheRootView) {
    std::vector<std::string> log;
    RootHost host(
        [&](RootView& view, Window& window, RootContext& cx) {
            // Made at the first drawing and kept in the view. A new handle at each drawing would
            // leave the focus given below on one that is no longer tracked.
            if (!view.focus_handle.valid()) view.focus_handle = window.new_focus_handle();
            // Listeners copy this small helper, which itself holds only a reference to the log, so
            // the log must outlive the host; it is declared first for that reason.
            auto note = [&log](std::string entry) { log.push_back(std::move(entry)); };
            return div()
                .size_full()
                .flex_row()
                .track_focus(view.focus_handle)
                .on_key_down(listener<platform::ui::KeyDownEvent>(
                    cx, Redraw::Yes,
                    [note](RootView&, platform::ui::KeyDownEvent& e, Window&, RootContext&) { note("key " + e.key()); }))
                .on_action("vantorel::CloseWindow",
                           action_listener(cx, Redraw::Yes, [note](RootView&, Window&, RootContext&) { note("close"); }))
                .child(div().id("chip").size(px(40)).on_drag<Chip>(
                    Chip{"a.txt"}, [](const Chip& c) { return div().child(text(c.path)); }))
                .child(div().id("drop").size(px(80)).on_drop<Chip>(drop_listener<Chip>(
                    cx, Redraw::Yes,
                    [note](RootView&, const Chip& c, Window&, RootContext&) { note("drop " + c.path); })))
                .child(div().id("wheel").size(px(80)).on_scroll_wheel(listener<platform::ui::ScrollWheelEvent>(
                    cx, Redraw::No, [note](RootView&, const platform::ui::ScrollWheelEvent& e, Window&, RootContext&) {
                        // The cast drops the decimals, so a delta of 3 is logged as "wheel 3" and
                        // not as "wheel 3.000000".
                        note("wheel " + std::to_string(static_cast<int>(e.delta.y)));
                    })))
                .child(platform::ui::list(view.timeline_list_state,
                                          [](std::size_t i) { return div().id({"row", i}).h(px(30)); })
                           .id("timeline")
                           .w(px(100))
                           .h(px(90)));
        },
        platform::ui::Size{400, 200});
    host.with_view([&](RootView& view, RootContext& cx) {
        // Twenty rows of 30 px make 600 px in a list 90 px high, so there are rows out of view to
        // scroll to.
        view.timeline_list_state.reset(20);
        // The handler belongs to the list's state and not to the element, so it is set once here
        // rather than at each drawing. Its listener receives no window.
        view.timeline_list_state.set_scroll_handler(list_scroll_listener(
            cx, Redraw::Yes, [&log](RootView&, const platform::ui::ListScrollEvent& e, RootContext&) {
                log.push_back("list " + std::to_string(e.first_visible));
            }));
    });
    host.redraw();
    // The key and action listeners sit on the element that tracks this handle, so it needs the
    // focus before the first key is pressed.
    host.window->window().focus(host.view().focus_handle);
    host.window->run_until_idle();

    host.window->key_down("x");
    // Bound only after "x" was pressed; the next key press is the one that has to turn into the
    // action.
    host.app.bind_key("ctrl-w", "vantorel::CloseWindow");
    host.window->key_down("ctrl-w");
    host.window->drag({"chip"}, {"drop"});
    host.window->scroll_wheel(host.window->center_of({"wheel"}), {0, 3});
    host.window->scroll_wheel(host.window->center_of({"timeline"}), {0, 300});

    // ctrl-w appears twice: the key listener logs "key w" first, then the bound action logs
    // "close". The list's entry is matched by its start alone, leaving open which row ends up
    // first.
    EXPECT_THAT(log, ::testing::ElementsAre("key x", "key w", "close", "drop a.txt", "wheel 3",
                                            ::testing::StartsWith("list ")));
}

TEST(ListenerFrame, TheClipboardFollowUpWritesOnePlainTextEntry) {
    RootHost host([](RootView&, Window&, RootContext& cx) {
        return div().id("copy").size(px(40)).on_click(listener<ClickEvent>(
            cx, Redraw::Yes, [](RootView& view, const ClickEvent&, Window& window, RootContext&) {
                // A line break and Korean letters go in together, and the check below expects the
                // same string back, so neither may be split or converted on the way.
                write_clipboard(view, window.app().services(), "첫 줄\nsecond line");
                show_toast(view, "toast.copied");
            }));
    });
    host.window->click({"copy"});
    EXPECT_EQ(host.backend->fake_services().clipboard, std::optional<std::string>("첫 줄\nsecond line"));
    // No language was set on this view, and the expected text is the English one.
    EXPECT_EQ(host.view().toast, "Copied");
}

}  // namespace
}  // namespace vantorel::handlers
