// The application object: entities and effects, the executor and timers, windows, actions and services.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "harness.hpp"

namespace platform::ui {
namespace {

using namespace std::chrono_literals;

// The view most window tests draw. Its text shows the value, and a click adds one and notifies, so
// a test can follow an update from the input through the entity to the drawn element.
struct Counter {
    int value = 0;
    Div render(Window&, Context<Counter>& cx) {
        return div()
            .id("count")
            .child(text(std::to_string(value)))
            .on_click(
                cx.listener<ClickEvent>([](Counter& c, const ClickEvent&, Window&, Context<Counter>& cx) {
                    ++c.value;
                    cx.notify();
                }));
    }
};

// The order of the members matters: the backend is built first because the app is constructed from
// it, and the app is destroyed before the fixture lets go of its share.
struct Fixture {
    std::shared_ptr<HeadlessBackend> backend = std::make_shared<HeadlessBackend>();
    App app{backend};
};

TEST(Application, OpenWindowIsSynchronousAndListenersUpdateTheirEntity) {
    Fixture f;
    auto counter = f.app.new_entity<Counter>();
    auto handle = f.app.open_window({}, [&](Window&, App& app) { return app.view(counter); });
    ASSERT_TRUE(handle.ok());
    TestWindow w(f.app, *f.backend, *handle);
    EXPECT_EQ(w.window().frame_count(), 1u) << "the first frame is drawn before open_window returns";
    EXPECT_EQ(w.element({"count"}).text, "0");
    w.click({"count"});
    EXPECT_EQ(w.element({"count"}).text, "1");
    EXPECT_EQ(w.window().notify_count(), 1u);
    // Each margin is half of what is left over: (1920 - 1440) / 2 = 240 and (1080 - 900) / 2 = 90.
    EXPECT_EQ(f.backend->opened_window_options().front().bounds, (Bounds{{240, 90}, {1440, 900}}))
        << "centred on the 1920 × 1080 fake display";
}

TEST(Application, WindowsWithoutADisplayGetTheDefaultRectangle) {
    Fixture f;
    // With no display there is no area to centre in, so the window keeps its default size and goes
    // to the origin.
    f.backend->fake_services().displays.clear();
    auto counter = f.app.new_entity<Counter>();
    ASSERT_TRUE(f.app.open_window({}, [&](Window&, App& app) { return app.view(counter); }).ok());
    EXPECT_EQ(f.backend->opened_window_options().front().bounds, (Bounds{{0, 0}, {1440, 900}}));
}

TEST(Application, AFailedWindowOpenIsAnErrorValueAndARetryWorks) {
    Fixture f;
    f.backend->fail_next_window_opens(1);
    auto counter = f.app.new_entity<Counter>();
    auto first = f.app.open_window({}, [&](Window&, App& app) { return app.view(counter); });
    EXPECT_FALSE(first.ok());
    // The failed attempt must leave no half-opened window behind in the app's count.
    EXPECT_EQ(f.app.window_count(), 0u);
    auto second = f.app.open_window({}, [&](Window&, App& app) { return app.view(counter); });
    EXPECT_TRUE(second.ok());
    EXPECT_EQ(f.app.window_count(), 1u);
}

// Two entities notify at different depths and a callback is deferred from the inner update. Checks
// inside the outer update see no effect yet; once it returns, the window has been notified once
// and the callback has run once.
TEST(Application, NotificationsAreFlushedOnceAtTheEndOfTheOutermostUpdate) {
    Fixture f;
    auto counter = f.app.new_entity<Counter>();
    auto handle = f.app.open_window({}, [&](Window&, App& app) { return app.view(counter); });
    TestWindow w(f.app, *f.backend, *handle);
    auto other = f.app.new_entity<Counter>();
    int deferred_ran = 0;
    counter.update([&](Counter& c, Context<Counter>& cx) {
        c.value = 5;
        cx.notify();
        other.update([&](Counter&, Context<Counter>& inner) {
            inner.notify();
            f.app.defer([&] { ++deferred_ran; });
        });
        EXPECT_EQ(w.window().notify_count(), 0u) << "nothing flushed inside the update";
        EXPECT_EQ(deferred_ran, 0);
    });
    EXPECT_EQ(w.window().notify_count(), 1u);
    EXPECT_EQ(deferred_ran, 1);
    w.run_until_idle();
    EXPECT_EQ(w.element({"count"}).text, "5");
}

struct ReenteredView {
    int value = 0;
};

TEST(ApplicationDeathTest, AnUpdateOfAnEntityAlreadyBeingUpdatedStopsTheProgramNamingItsType) {
    // Runs the death test's child by starting the test binary anew instead of only forking, which
    // is the dependable way when threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Fixture f;
            auto view = f.app.new_entity<ReenteredView>();
            view.update([&](ReenteredView&, Context<ReenteredView>& cx) {
                // The second update goes through a weak handle to the entity whose update is still
                // on the stack, so the ban has to hold for that route as well.
                cx.weak_entity().update([](ReenteredView& v, Context<ReenteredView>&) { ++v.value; });
            });
        },
        "update of entity platform::ui::\\(anonymous namespace\\)::ReenteredView started while the same "
        "entity is being updated");
}

// The counterpart of the death test: nesting updates of different entities and repeating updates
// of one entity are both allowed. `first` gains one inside the nested call and one after it.
// `second` gains one in the nested call, none in the update that throws and one in the last, so
// both end at 2.
TEST(Application, AnUpdateMayFollowAnotherOfTheSameEntityAndMayNestOthers) {
    Fixture f;
    auto first = f.app.new_entity<ReenteredView>();
    auto second = f.app.new_entity<ReenteredView>();
    first.update([&](ReenteredView& a, Context<ReenteredView>&) {
        ++a.value;
        second.update([&](ReenteredView& b, Context<ReenteredView>&) {
            ++b.value;
            first.downgrade().upgrade();  // taking a handle is no update
        });
    });
    first.update([](ReenteredView& a, Context<ReenteredView>&) { ++a.value; });
    // An update that ends by an exception leaves the entity free for the next one.
    EXPECT_THROW(second.update([](ReenteredView&, Context<ReenteredView>&) -> int { throw std::runtime_error("x"); }),
                 std::runtime_error);
    second.update([](ReenteredView& b, Context<ReenteredView>&) { ++b.value; });
    EXPECT_EQ(first.read().value, 2);
    EXPECT_EQ(second.read().value, 2);
}

TEST(Application, WeakHandlesDoNothingOnceTheEntityIsGone) {
    Fixture f;
    // Declared outside the inner scope so that it outlives the only strong handle, which is gone
    // at the closing brace.
    WeakEntity<Counter> weak;
    {
        auto counter = f.app.new_entity<Counter>();
        weak = counter.downgrade();
        // The result tells whether the entity was still there and the callback ran.
        EXPECT_TRUE(weak.update([](Counter& c, Context<Counter>&) { ++c.value; }));
        EXPECT_EQ(weak.upgrade()->read().value, 1);
    }
    EXPECT_FALSE(weak.upgrade().has_value());
    EXPECT_FALSE(weak.update([](Counter& c, Context<Counter>&) { ++c.value; }));
}

// From a start at 0 the timers are due at 50, 20 and 10 ms, and the one at 20 is cancelled. At 49
// ms only "10" has run. At 69 ms "50" and "re-armed" have followed, in the order they were due and
// not the order they were set.
TEST(Application, TimersRunWhenTheClockReachesThemInOrder) {
    Fixture f;
    std::vector<std::string> ran;
    f.app.set_timeout(50ms, [&] { ran.push_back("50"); });
    TimerId cancelled = f.app.set_timeout(20ms, [&] { ran.push_back("cancelled"); });
    f.app.set_timeout(10ms, [&] {
        ran.push_back("10");
        // Due at 60 ms, counted from the moment its parent ran at 10. Had the parent seen the
        // clock at 49 already, this would be due at 99 and missing from the last check.
        f.app.set_timeout(50ms, [&] { ran.push_back("re-armed"); });  // the update loop's pattern
    });
    f.app.executor().cancel(cancelled);
    f.app.spawn([&] { ran.push_back("task"); });
    // Running until idle carries out the spawned task but does not move the fake clock, so no
    // timer fires here.
    f.backend->run_until_idle(f.app);
    EXPECT_EQ(ran, std::vector<std::string>{"task"});
    f.backend->advance(f.app, 49ms, 1ms);
    EXPECT_EQ(ran, (std::vector<std::string>{"task", "10"}));
    f.backend->advance(f.app, 20ms, 1ms);
    EXPECT_EQ(ran, (std::vector<std::string>{"task", "10", "50", "re-armed"}));
}

TEST(Application, ACloseRequestRunsTheWindowsCloseAction) {
    Fixture f;
    int asked = 0;
    auto counter = f.app.new_entity<Counter>();
    WindowOptions options;
    // Names the action that a close request runs in place of closing the window.
    options.close_action = "vantorel::CloseWindow";
    f.app.on_action("vantorel::CloseWindow", [&](App&) { ++asked; });
    auto handle = f.app.open_window(options, [&](Window&, App& app) { return app.view(counter); });
    f.app.window(*handle)->handle_close_request();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f.app.window_count(), 1u) << "the action decides whether the window closes";

    // Without a close action the request closes the window itself: the count goes from 1 to 2 on
    // opening and back to 1.
    auto plain = f.app.open_window({}, [&](Window&, App& app) { return app.view(counter); });
    f.app.window(*plain)->handle_close_request();
    EXPECT_EQ(f.app.window_count(), 1u);
}

TEST(Application, QuitRunsTheQuitCallbacksAndEndsTheLoop) {
    Fixture f;
    std::vector<std::string> ran;
    f.app.on_quit([&](App&) { ran.push_back("saved"); });
    f.app.run([&](App& app) {
        ran.push_back("launched");
        // Quits from inside the loop, so run() returns and the checks below it are reached; the
        // quit callback adds "saved" after "launched".
        app.set_timeout(0ms, [&app] { app.quit(); });
    });
    EXPECT_EQ(ran, (std::vector<std::string>{"launched", "saved"}));
    EXPECT_TRUE(f.app.quitting());
}

// A worker's wake never blocks it, even when the loop is busy and the wake pipe is full, and the loop drains
// the wakes and still ends when asked.
TEST(Application, AWakeFromAWorkerNeverBlocksItAndTheLoopStillEnds) {
    auto backend = std::make_shared<HeadlessBackend>(RealTime{});
    App app{backend};
    constexpr int kWakes = 200'000;  // far more than a pipe holds
    std::atomic<int> woken{0};
    // The first half wakes an app whose loop has not started, so the pipe fills up and stays full.
    std::thread early([&] {
        for (int i = 0; i < kWakes; ++i, ++woken) app.wake();
    });
    early.join();  // a blocking write would hang here: nothing reads the pipe yet
    ASSERT_EQ(woken.load(), kWakes);
    int turns = 0;
    std::thread during;
    // Turns of its own while the worker wakes it, then the loop ends.
    std::function<void()> step = [&] {
        if (++turns < 50) {
            // Sets itself again on turns 1 to 49 and quits on turn 50. The timers hold copies of
            // `step`, whose body refers to the local one, so that has to live until run() returns.
            app.set_timeout(0ms, step);
        } else {
            app.quit();
        }
    };
    app.run([&](App& running) {
        // The second half competes with a running loop, which has to drain wakes and still get to
        // its timers.
        during = std::thread([&] {
            for (int i = 0; i < kWakes; ++i, ++woken) running.wake();
        });
        running.set_timeout(0ms, step);
    });
    // The worker may still be sending wakes after the loop has ended, and those must not block it
    // either. Together the two threads count 2 × 200,000 = 400,000 wakes.
    during.join();
    EXPECT_EQ(woken.load(), 2 * kWakes);
    EXPECT_EQ(turns, 50);
    EXPECT_TRUE(app.quitting());
}

TEST(Services, FakesRecordWhatTheApplicationAsked) {
    Fixture f;
    FakeServices& s = f.backend->fake_services();
    // The answer is queued beforehand, and the fake hands it to the next folder request.
    s.folder_answers.push_back(std::string("/home/me/project"));
    std::optional<std::string> picked;
    // Kept apart from `picked`, because an empty optional alone could not tell an answer without a
    // folder from no answer at all.
    bool answered = false;
    f.app.services().pick_folder({"프로젝트 폴더 선택", std::string("/home/me")},
                                 [&](std::optional<std::string> p) {
                                     answered = true;
                                     picked = std::move(p);
                                 });
    EXPECT_FALSE(answered) << "the answer comes on a later loop turn";
    f.backend->run_until_idle(f.app);
    EXPECT_TRUE(answered);
    EXPECT_EQ(picked, std::optional<std::string>("/home/me/project"));
    EXPECT_EQ(s.folder_requests.at(0).prompt, "프로젝트 폴더 선택");

    ASSERT_TRUE(f.app.services().write_clipboard("copied"));
    EXPECT_EQ(*f.app.services().read_clipboard(), std::optional<std::string>("copied"));
    f.app.services().open_url("https://example.invalid/");
    EXPECT_EQ(s.opened_urls, std::vector<std::string>{"https://example.invalid/"});
    f.app.services().set_menus({Menu{"Vantorel", {MenuItem{"Quit", "vantorel::Quit"}}}});
    EXPECT_EQ(s.menus.at(0).items.at(0).action, "vantorel::Quit");
}

// Shift changes the text but not the key: "shift-a" has the key "a" and the text "A". With ctrl,
// alt or cmd the text is empty, as it is for named keys such as "f5". A dash can be the key
// itself, so "ctrl--" is ctrl with "-".
TEST(Keystrokes, ParseNamesModifiersAndText) {
    struct Case {
        const char* written;
        const char* key;
        const char* text;
        // As the cases show, the four flags stand for ctrl, alt, shift and cmd, in that order.
        Modifiers modifiers;
    };
    const Case cases[] = {
        {"a", "a", "a", {}},
        {"shift-a", "a", "A", {false, false, true, false}},
        {"ctrl-a", "a", "", {true, false, false, false}},
        {"cmd-shift-k", "k", "", {false, false, true, true}},
        {"alt-enter", "enter", "", {false, true, false, false}},
        {"space", "space", " ", {}},
        {"f5", "f5", "", {}},
        {"-", "-", "-", {}},
        {"ctrl--", "-", "", {true, false, false, false}},
        {"insert", "insert", "", {}},
        {"ㅎ", "ㅎ", "ㅎ", {}},
    };
    for (const Case& c : cases) {
        Keystroke k = Keystroke::parse(c.written);
        EXPECT_EQ(k.key, c.key) << c.written;
        EXPECT_EQ(k.text, c.text) << c.written;
        EXPECT_EQ(k.modifiers, c.modifiers) << c.written;
    }
}

}  // namespace
}  // namespace platform::ui
