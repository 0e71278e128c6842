// The SDL2 back end on a real X server: an Xvfb started by the test, driven from outside with xdotool.

#include "platform/ui/sdl_backend.hpp"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/recording_desktop.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/menu.hpp"
#include "platform/ui/paint.hpp"
#include "sdl_keys.hpp"
#include "testing/live_app.hpp"
#include "testing/temp_dir.hpp"
#include "testing/x_server.hpp"

namespace platform::ui {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// ---- The sample view: a text field, a button that greets whatever the field holds, and the greeting. ----

struct FieldInput : InputHandler {
    // Committed text and the text still being composed are kept apart; the field shows them one
    // after the other. Committing adds to the first and empties the second.
    std::string text, marked;
    std::size_t units() const { return text.size() + marked.size(); }  // ASCII in these tests
    // The range is ignored and the whole committed text comes back, without the part being
    // composed.
    std::optional<std::string> text_for_range(Utf16Range) override { return text; }
    // The caret is an empty selection at the very end, behind any text being composed, and it
    // cannot be moved.
    std::optional<Utf16Range> selected_range() override { return Utf16Range{units(), units()}; }
    // Composed text sits right behind the committed text: with "ab" committed and "ni" composed
    // the range is 2 to 4. With nothing composed there is no range at all, rather than an empty
    // one.
    std::optional<Utf16Range> marked_range() override {
        if (marked.empty()) {
            return std::nullopt;
        }
        return Utf16Range{text.size(), units()};
    }
    void unmark() override { marked.clear(); }
    // The range is ignored and the text is added at the end. The composition is cleared first, so
    // a committed character takes the place of the letters that led to it instead of following
    // them.
    void replace_text_in_range(std::optional<Utf16Range>, const std::string& t) override {
        marked.clear();
        text += t;
    }
    // Each composition event carries the whole text composed so far, so it replaces the earlier
    // one and is not appended. Committed text stays as it is.
    void replace_and_mark_text_in_range(std::optional<Utf16Range>, const std::string& t,
                                        std::optional<Utf16Range>) override {
        marked = t;
    }
    // Answers with the whole field for any range. The value is the one stored by the field's
    // canvas at its last paint, so it is empty until a frame has been painted.
    std::optional<Bounds> bounds_for_range(Utf16Range) override { return field_bounds; }
    Bounds field_bounds;
    // Counts the q presses that the key listener swallowed, which shows that the key arrived even
    // though no text did.
    int suppressed_q = 0;
};

// State and view in one: render builds the window from these fields, and the handlers it installs
// change them and ask for a new frame. The input object is shared with the handlers and with the
// window's text input, while the greeting changes only when the button is clicked.
struct Greeter {
    std::shared_ptr<FieldInput> input = std::make_shared<FieldInput>();
    FocusHandle focus;
    std::string greeting = "nobody yet";

    Div render(Window& window, Context<Greeter>& cx) {
        // A focus handle comes from a window, so it is made at the first render and kept
        // afterwards. A new one in each frame would lose the focus; a test that uses the handle
        // directly needs a first frame before it.
        if (!focus.valid()) {
            focus = window.new_focus_handle();
        }
        // The handlers below capture these copies and not the view itself. The shared pointer
        // keeps the input alive for as long as a handler holds it.
        auto field_input = input;
        auto field_focus = focus;
        return div()
            .id("root")
            .size_full()
            .flex_col()
            .gap(px(12))
            .p(px(16))
            .bg(rgb(0xf4f4f4))
            .child(div()
                       .id("field")
                       .h(px(32))
                       .w(px(260))
                       .bg(rgb(0xffffff))
                       .border(1, rgb(0x888888))
                       .cursor(Cursor::IBeam)
                       .track_focus(focus)
                       .on_mouse_down(MouseButton::Left,
                                      [field_focus](const MouseDownEvent&, Window& w) { w.focus(field_focus); })
                       .on_key_down([field_input](KeyDownEvent& e, Window& w) {
                           // A handled key types nothing: "q" is a command here, and backspace edits.
                           if (e.key() == "q") {
                               // Counting and suppressing go together: without suppress_text the
                               // letter would still reach replace_text_in_range through the text
                               // event behind the key.
                               ++field_input->suppressed_q;
                               e.suppress_text();
                           } else if (e.key() == "backspace" && !field_input->text.empty()) {
                               // Removes one byte, which is one character for the ASCII text that
                               // the backspace test types. The check for empty text above is
                               // needed because pop_back on an empty string is undefined.
                               field_input->text.pop_back();
                           }
                           // The input object is a plain struct outside the entity, so changing it
                           // notifies nobody; the window is refreshed by hand.
                           w.refresh();
                       })
                       .child(text(input->text + input->marked))
                       .child(canvas(nullptr,
                                     [field_input, field_focus](Bounds b, PaintContext& pc) {
                                         // Runs at each paint: it notes where the field now is,
                                         // then offers the input object for the focus handle, so
                                         // text goes to it while that handle has the focus. The
                                         // canvas is absolute and fills the field, so it takes up
                                         // no room in the layout.
                                         field_input->field_bounds = b;
                                         pc.handle_input(field_focus, b, field_input);
                                     })
                                  .size_full()
                                  .absolute()))
            .child(div()
                       .id("greet")
                       .w(px(120))
                       .h(px(36))
                       .bg(rgb(0x2060d0))
                       .cursor(Cursor::PointingHand)
                       .text_color(rgb(0xffffff))
                       .child(text("Greet"))
                       .on_click(cx.listener<ClickEvent>([](Greeter& g, const ClickEvent&, Window&, Context<Greeter>& cx) {
                           // Reads the committed text alone, so letters still being composed are
                           // not greeted. The greeting belongs to the entity, and notify is what
                           // brings it to the screen.
                           g.greeting = "Hello, " + g.input->text + "!";
                           cx.notify();
                       })))
            .child(div().id("greeting").child(text(greeting)));
    }
};

// ---- xdotool against the test's own X server. ----

void xdotool(const std::vector<std::string>& args) {
    // Runs one xdotool command and fails the test with its error output. A failed ASSERT leaves
    // this helper alone, not the test that called it, so the caller goes on to its next line.
    const auto run = testing_support::run_xdotool(args);
    ASSERT_TRUE(run.ok) << "xdotool " << args.front() << ": " << run.errors;
}

using testing_support::LiveApp;

// The entity gives a test the view's state, the handle gives it the window; tests look the window
// up again by its handle because it may have been closed.
struct OpenedGreeter {
    Entity<Greeter> entity;
    WindowHandle handle;
};

// Creates the entity first and lets the window's view show it, so the test and the window share
// the same state. Failure is thrown, since a gtest ASSERT cannot be used in a function that
// returns a value.
OpenedGreeter open_greeter(App& app, const std::string& title, Bounds bounds,
                           std::optional<std::string> close_action = std::nullopt) {
    auto entity = app.new_entity<Greeter>();
    WindowOptions options;
    options.title = title;
    options.bounds = bounds;
    options.close_action = close_action;
    auto handle = app.open_window(options, [&](Window&, App& a) { return a.view(entity); });
    if (!handle) {
        throw std::runtime_error(handle.error().message);
    }
    return {entity, *handle};
}

// Gives the centre in logical pixels of the window's layout, which equal X pixels only at a scale
// of 1. The window must be open and the id present in its last frame. Tests call it through
// ui_call.
Point center(App& app, WindowHandle handle, const std::string& id) {
    return app.window(handle)->find_elements({ElementId(id)}).at(0).bounds.center();
}

std::string text_of(App& app, WindowHandle handle, const std::string& id) {
    Window* w = app.window(handle);
    // A closed window gives a marker text instead of a null access, so a wait that polls this
    // merely sees a text that does not match.
    return w ? w->find_elements({ElementId(id)}).at(0).text : "<closed>";
}

// Builds the start of an xdotool command with a position relative to the window, cut to whole
// pixels (79.5 becomes 79). Callers append "click" and "1", the left button, so that the move and
// the click happen in one run of the program.
std::vector<std::string> at(std::uint64_t window, Point p) {
    return {"mousemove", "--window", std::to_string(window), std::to_string(static_cast<int>(p.x)),
            std::to_string(static_cast<int>(p.y))};
}

// Pictures for a person to look at go under the build directory. An existing directory is no
// error, so tests can call this in any order.
fs::path output_dir() {
    fs::path dir = fs::path(VANTOREL_BINARY_DIR) / "test-output" / "platform_ui";
    fs::create_directories(dir);
    return dir;
}

// Gives each test an X server of its own, the environment that points to it, and a back end
// connected to it. SetUp builds them in that order and TearDown takes the application down before
// the server. Tests then pass two functions to live_->run: one that opens windows, and one that
// drives them with xdotool, reaching UI state through ui_call or wait_until.
class SdlBackendOnX : public ::testing::Test {
protected:
    // Smaller than every window the tests open.
    static constexpr Size kLeastSize{200, 120};

    // Declared first, so it is constructed before the other members and destroyed after them.
    testing_support::PausedLeakCheck paused_leak_check_;

    void SetUp() override {
        std::string why;
        server_ = testing_support::XServer::start(why);
        // A failure here ends SetUp early; gtest then skips the test's body but still runs
        // TearDown, which copes with members that were never filled.
        if (!server_) {
            GTEST_FAIL() << "no X server for the window tests: " << why;
        }
        // SDL picks its display and driver from the environment when it starts, so both must be
        // set before the back end is created. Otherwise the windows could open on the desktop of
        // whoever runs the tests.
        display_.emplace("DISPLAY", server_->display().c_str());
        video_driver_.emplace("SDL_VIDEODRIVER", "x11");
        // A derived fixture changes the server here, at the one moment when it runs but the back
        // end has not yet looked at it.
        before_backend();
        SdlBackendOptions options;
        // Requests to open or reveal something go to the recorder, so no real program is started
        // and tests can read what was asked for.
        options.desktop = desktop_;
        // The desktop's density: the X server's resources only, whatever the environment running the tests
        // sets for its own programs.
        options.desktop_density = [] {
            // Reads the density as usual, then drops the two values that come from the
            // environment. A scale set for the developer's own desktop would otherwise change the
            // pixel sizes that the tests expect.
            DesktopDensity density = read_desktop_density();
            density.gdk_scale.reset();
            density.gdk_dpi_scale.reset();
            return density;
        };
        // Errors are collected here, and several tests compare the list once run has returned:
        // most expect none, the opener test expects exactly two.
        options.report_error = [this](const std::string& m) { errors_.push_back(m); };
        options.min_window_size = kLeastSize;
        auto backend = SdlBackend::create(options);
        ASSERT_TRUE(backend.ok()) << backend.error().message;
        // The optional holds the running application, so TearDown can end it at a chosen point
        // instead of leaving it to the order of the members.
        live_.emplace(*backend);
    }
    // Runs once the test's X server is up, before the back end connects to it.
    virtual void before_backend() {}
    void TearDown() override {
        live_.reset();  // the back end closes its display connection before the server goes
        display_.reset();
        server_.reset();
    }

    // Whether the X server shows the window now (mapped, and every window above it mapped too): events
    // sent to a window before that land nowhere, and a focus asked for then is refused.
    bool viewable(std::uint64_t native) const {
        // Asks over a connection of its own, so the back end's connection is left alone. It is
        // opened and closed at each call, which is fine for a check that is polled.
        xcb_connection_t* connection = xcb_connect(server_->display().c_str(), nullptr);
        bool shown = false;
        // xcb_connect returns an object even when it fails, so the error is asked for separately,
        // and the object has to be disconnected in either case.
        if (xcb_connection_has_error(connection) == 0) {
            // The reply is null when the server answers with an error, for instance for a window
            // that is gone; that counts as not shown.
            xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, static_cast<xcb_window_t>(native)), nullptr);
            shown = reply != nullptr && reply->map_state == XCB_MAP_STATE_VIEWABLE;
            // The caller owns the reply and frees it; freeing null does nothing.
            std::free(reply);
        }
        xcb_disconnect(connection);
        return shown;
    }

    // Clicks into the field, types, clicks the button, once the window is on the screen.
    void type_and_greet(LiveApp& live, WindowHandle handle, const std::string& typed) {
        // The window's id and both positions are read in one call on the UI side, so they belong
        // to the same layout. An id of 0 stands for none and is caught below.
        auto [native, field, button] = live.ui_call([&] {
            auto id = live.backend->native_window_id(*live.app.window(handle));
            return std::tuple{id.value_or(0), center(live.app, handle, "field"), center(live.app, handle, "greet")};
        });
        ASSERT_NE(native, 0u);
        // The id is copied into a plain variable of the lambda, because structured bindings could
        // not be captured directly before C++20.
        ASSERT_TRUE(live.wait_until([&, id = native] { return viewable(id); })) << "the window was never mapped";
        auto click_field = at(native, field);
        click_field.insert(click_field.end(), {"click", "1"});
        xdotool(click_field);
        // Without a window argument, xdotool types into whichever window has the X input focus, so
        // the focus is set first and --sync waits until it has arrived.
        xdotool({"windowfocus", "--sync", std::to_string(native)});
        // The pause of 15 ms between keys makes them arrive one by one, as from a person.
        xdotool({"type", "--delay", "15", typed});
        // The click comes from a later xdotool run than the keys, so the server queues it behind
        // them and the greeting is made from the full text.
        auto click_button = at(native, button);
        click_button.insert(click_button.end(), {"click", "1"});
        xdotool(click_button);
    }

    std::unique_ptr<testing_support::XServer> server_;
    std::optional<testing_support::ScopedEnv> display_, video_driver_;
    // Shared between the back end and the test: the back end sends its requests to it, and the
    // test reads the list or tells it to fail.
    std::shared_ptr<desktop::RecordingDesktop> desktop_ = std::make_shared<desktop::RecordingDesktop>();
    std::vector<std::string> errors_;
    std::optional<LiveApp> live_;
};

TEST_F(SdlBackendOnX, TypesIntoAFieldClicksAButtonAndSavesAScreenshot) {
    OpenedGreeter greeter;
    std::uint64_t frames_when_idle = 0;
    live_->run([&](App& app) { greeter = open_greeter(app, "vantorel-one", {{40, 40}, {420, 220}}); },
               [&](LiveApp& live) {
                   // The first frame is on screen before anything happens.
                   EXPECT_EQ(live.ui_call([&] { return live.app.window(greeter.handle)->frame_count(); }), 1u);
                   // The q in the middle is swallowed by the key listener, so "Hi qAda" leaves "Hi
                   // Ada" in the field and in the greeting. The capitals and the space check keys
                   // that need a modifier or have no letter.
                   type_and_greet(live, greeter.handle, "Hi qAda");
                   EXPECT_TRUE(live.wait_until([&] {
                       return text_of(live.app, greeter.handle, "greeting") == "Hello, Hi Ada!";
                   })) << live.ui_call([&] { return text_of(live.app, greeter.handle, "greeting"); });
                   EXPECT_EQ(live.ui_call([&] { return text_of(live.app, greeter.handle, "field"); }), "Hi Ada");
                   EXPECT_EQ(live.ui_call([&] { return greeter.entity.read().input->suppressed_q; }), 1)
                       << "the key listener heard q and kept its text out of the field";

                   // Backspace reaches the key listener with no text of its own.
                   auto native = live.ui_call(
                       [&] { return *live.backend->native_window_id(*live.app.window(greeter.handle)); });
                   // The focus is set again before the key, so Backspace does not depend on where
                   // the clicks left it.
                   xdotool({"windowfocus", "--sync", std::to_string(native)});
                   xdotool({"key", "BackSpace"});
                   // One press removes one letter: "Hi Ada" becomes "Hi Ad".
                   EXPECT_TRUE(live.wait_until([&] { return text_of(live.app, greeter.handle, "field") == "Hi Ad"; }))
                       << live.ui_call([&] { return text_of(live.app, greeter.handle, "field"); });

                   // An idle window draws nothing.
                   // A loaded machine may still be drawing the last change: wait for a quiet 300 ms.
                   auto frames = [&] { return live.ui_call([&] { return live.app.window(greeter.handle)->frame_count(); }); };
                   bool idle = false;
                   // Compares the frame counts on both sides of a 300 ms pause and tries again
                   // until they agree or 30 seconds have passed. A single comparison could catch a
                   // frame that was still on its way.
                   for (auto until = std::chrono::steady_clock::now() + 30s;
                        !idle && std::chrono::steady_clock::now() < until;) {
                       frames_when_idle = frames();
                       std::this_thread::sleep_for(300ms);
                       idle = frames() == frames_when_idle;
                   }
                   EXPECT_TRUE(idle) << "the idle window kept drawing";

                   // The screenshot is what the window shows: the blue button where the layout put it.
                   auto shot = live.ui_call([&] { return live.backend->read_window_pixels(*live.app.window(greeter.handle)); });
                   ASSERT_TRUE(shot.ok()) << shot.error().message;
                   // At a scale of 1 the device pixels equal the logical size the window was
                   // opened with.
                   EXPECT_EQ(shot->width, 420);
                   EXPECT_EQ(shot->height, 220);
                   Point button = live.ui_call([&] { return center(live.app, greeter.handle, "greet"); });
                   // The row offset uses the stride, which may be larger than the width times
                   // four. The button is 120 wide, so 40 pixels right of its centre is still 20
                   // inside its edge and shows plain background.
                   const std::uint8_t* px = &shot->bytes[static_cast<std::size_t>(button.y) * shot->stride +
                                                         static_cast<std::size_t>(button.x + 40) * 4];
                   EXPECT_EQ((int)px[0], 0xd0);  // B G R of 0x2060d0, beside the label
                   EXPECT_EQ((int)px[1], 0x60);
                   EXPECT_EQ((int)px[2], 0x20);
                   fs::path file = output_dir() / "sdl-one-window.png";
                   EXPECT_TRUE(write_png(*shot, file.string()).ok());
               });
    // Read after run has returned, when nothing is left running that could still add an error.
    EXPECT_TRUE(errors_.empty());
}

// Every window tells the window manager the least size it may be made (the size hints an X window manager
// keeps a window to).
TEST_F(SdlBackendOnX, EveryWindowNamesItsLeastSizeToTheWindowManager) {
    OpenedGreeter greeter;
    live_->run([&](App& app) { greeter = open_greeter(app, "vantorel-least", {{40, 40}, {420, 220}}); },
               [&](LiveApp& live) {
                   const std::uint64_t native = live.ui_call(
                       [&] { return live.backend->native_window_id(*live.app.window(greeter.handle)).value_or(0); });
                   ASSERT_NE(native, 0u);
                   xcb_connection_t* connection = xcb_connect(server_->display().c_str(), nullptr);
                   ASSERT_EQ(xcb_connection_has_error(connection), 0);
                   // Asks for 18 units of 32 bits from the start of the property, the full length
                   // of this structure, without deleting it.
                   xcb_get_property_reply_t* reply = xcb_get_property_reply(
                       connection,
                       xcb_get_property(connection, 0, static_cast<xcb_window_t>(native), XCB_ATOM_WM_NORMAL_HINTS,
                                        XCB_ATOM_WM_SIZE_HINTS, 0, 18),
                       nullptr);
                   // An EXPECT and not an ASSERT, so that the code still gets to the disconnect
                   // below when no reply came.
                   EXPECT_NE(reply, nullptr);
                   if (reply != nullptr) {
                       // WM_SIZE_HINTS: flags, four obsolete fields, then the least width and height; flag 16
                       // marks them set.
                       const int length = xcb_get_property_value_length(reply) / 4;
                       // The value's length is given in bytes; divided by 4 it counts the 32-bit
                       // fields.
                       const auto* hints = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
                       EXPECT_GE(length, 7);
                       // Fields 5 and 6 are read below, so at least seven must be there. A shorter
                       // property fails the check above without being read past its end.
                       if (length >= 7) {
                           EXPECT_NE(hints[0] & 16u, 0u);
                           // The fixture sets a least size of 200 × 120, and at a scale of 1 the
                           // same numbers must arrive here.
                           EXPECT_EQ(hints[5], static_cast<std::uint32_t>(kLeastSize.width));
                           EXPECT_EQ(hints[6], static_cast<std::uint32_t>(kLeastSize.height));
                       }
                       std::free(reply);
                   }
                   xcb_disconnect(connection);
               });
}

// The opener runs on its own thread; its failure comes back to the one who asked, on the UI thread, with the
// desktop's reason. An opener that works reports nothing. So does the file manager's reveal.
TEST_F(SdlBackendOnX, TheOpenersFailureReachesTheCallerOnTheUiThread) {
    live_->run([&](App& app) { open_greeter(app, "vantorel-opener", {{40, 40}, {320, 160}}); },
               [&](LiveApp& live) {
                   // Remembered so that the thread that delivers the failure can be compared with
                   // it later.
                   const std::thread::id ui_thread = live.ui_call([] { return std::this_thread::get_id(); });
                   std::optional<std::string> reason, opened_reason;
                   std::thread::id heard_on;
                   // The first open succeeds, so its callback must stay silent; the reason it
                   // would fill is checked at the end.
                   live.ui_call([&] {
                       live.app.services().open_url("/p/works.pdf",
                                                    [&](std::string r) { opened_reason = std::move(r); });
                       return 0;
                   });
                   // Waits until the first request has been recorded before failures are switched
                   // on. Otherwise the opener's thread might get to it late, and the request meant
                   // to work would fail.
                   EXPECT_TRUE(live.wait_until([&] { return desktop_->opened().size() == 1; }));
                   // Stays in force from here on, so both the second open and the later reveal
                   // fail with this reason.
                   desktop_->fail_with("xdg-open failed (exit code 4)");
                   live.ui_call([&] {
                       live.app.services().open_url("/p/latin1.txt", [&](std::string r) {
                           reason = std::move(r);
                           // Taken inside the callback, because that is the thread in question;
                           // the test's own thread only reads it once the wait below has ended.
                           heard_on = std::this_thread::get_id();
                       });
                       return 0;
                   });
                   EXPECT_TRUE(live.wait_until([&] { return reason.has_value(); }));
                   EXPECT_EQ(reason.value_or(""), "xdg-open failed (exit code 4)");
                   EXPECT_EQ(heard_on, ui_thread);
                   // By now the second request has come back with its failure, and the first has
                   // still reported nothing.
                   EXPECT_FALSE(live.ui_call([&] { return opened_reason.has_value(); }));
                   // The recorder lists a request whether it fails or not, in the order they were
                   // made.
                   EXPECT_EQ(desktop_->opened(), (std::vector<std::string>{"/p/works.pdf", "/p/latin1.txt"}));
                   // The file manager's "reveal" reports its failure the same way.
                   std::optional<std::string> reveal_reason;
                   live.ui_call([&] {
                       live.app.services().reveal_path("/p/notes.txt", [&](std::string r) { reveal_reason = std::move(r); });
                       return 0;
                   });
                   EXPECT_TRUE(live.wait_until([&] { return reveal_reason.has_value(); }));
                   EXPECT_EQ(reveal_reason.value_or(""), "xdg-open failed (exit code 4)");
               });
    // A failure also goes to the back end's error report, with the action and the path in front of
    // the reason. The first open is missing because it worked.
    EXPECT_EQ(errors_, (std::vector<std::string>{"open /p/latin1.txt failed: xdg-open failed (exit code 4)",
                                                 "reveal /p/notes.txt failed: xdg-open failed (exit code 4)"}));
}

TEST_F(SdlBackendOnX, TwoWindowsKeepTheirOwnInputAndACloseRequestRunsTheCloseAction) {
    OpenedGreeter first, second;
    // Filled by the action, so the test can tell a close that went through it from a window closed
    // directly.
    std::vector<std::string> closes;
    live_->run(
        [&](App& app) {
            app.on_action("vantorel::CloseWindow", [&](App& a) {
                closes.push_back("close");
                // The action closes the active window, whichever that is, so the test must make
                // the right one active before it asks for the close.
                a.active_window()->close();
            });
            // The first window names the action and the second names none. Their bounds do not
            // overlap, so a click meant for one cannot land on the other.
            first = open_greeter(app, "vantorel-first", {{20, 20}, {400, 220}}, "vantorel::CloseWindow");
            second = open_greeter(app, "vantorel-second", {{500, 300}, {400, 220}});
        },
        [&](LiveApp& live) {
            EXPECT_EQ(live.ui_call([&] { return live.app.window_count(); }), 2u);
            // Both windows are typed into before either greeting is checked, so text that reached
            // the wrong window would show up in one of them.
            type_and_greet(live, first.handle, "one");
            type_and_greet(live, second.handle, "two");
            EXPECT_TRUE(live.wait_until([&] {
                return text_of(live.app, first.handle, "greeting") == "Hello, one!" &&
                       text_of(live.app, second.handle, "greeting") == "Hello, two!";
            })) << live.ui_call([&] {
                return text_of(live.app, first.handle, "greeting") + " / " + text_of(live.app, second.handle, "greeting");
            });
            // The name goes into the file name, so each window keeps a picture of its own.
            for (auto [handle, name] : {std::pair{first.handle, "first"}, std::pair{second.handle, "second"}}) {
                auto shot = live.ui_call([&] { return live.backend->read_window_pixels(*live.app.window(handle)); });
                ASSERT_TRUE(shot.ok());
                EXPECT_TRUE(write_png(*shot, (output_dir() / (std::string("sdl-two-windows-") + name + ".png")).string()).ok());
            }
            // The window manager's close request (the title bar's close button), as SDL reports it.
            live.ui_call([&] {
                // The click and typing went to the second window last, so the first is made active
                // again for the action to find.
                live.app.set_active_window(first.handle);
                // Zeroed first, so the fields not set here hold no stray values.
                SDL_Event close{};
                close.type = SDL_WINDOWEVENT;
                close.window.event = SDL_WINDOWEVENT_CLOSE;
                // The SDL id of the first window: the only one whose title is "vantorel-first".
                for (Uint32 id = 1; id < 16; ++id) {
                    // SDL returns null for an id that names no window, so gaps in the range are
                    // skipped and the title is read only from a real window.
                    if (SDL_Window* w = SDL_GetWindowFromID(id); w && std::string(SDL_GetWindowTitle(w)) == "vantorel-first") {
                        close.window.windowID = id;
                    }
                }
                // SDL copies the event into its queue, so the local variable may go out of scope
                // right after.
                SDL_PushEvent(&close);
                return 0;
            });
            EXPECT_TRUE(live.wait_until([&] { return live.app.window_count() == 1; }));
            // The second window is still there and has kept its greeting.
            EXPECT_EQ(live.ui_call([&] { return text_of(live.app, second.handle, "greeting"); }), "Hello, two!");
        });
    // The action ran once for the one request.
    EXPECT_EQ(closes, std::vector<std::string>{"close"});
}

}  // namespace
}  // namespace platform::ui

namespace platform::ui {
namespace {

// Input-method events as SDL queues them: composition, then the committed text without a key press; and a key
// press with its text right behind it, for a window SDL names.
TEST_F(SdlBackendOnX, InputMethodTextReachesTheFocusedField) {
    OpenedGreeter greeter;
    live_->run([&](App& app) { greeter = open_greeter(app, "vantorel-ime", {{40, 40}, {420, 220}}); },
               [&](LiveApp& live) {
                   live.ui_call([&] {
                       Window* w = live.app.window(greeter.handle);
                       // The focus is given directly, without a click, so the events below are the
                       // first input the field gets. The handle exists because the view has been
                       // rendered.
                       w->focus(greeter.entity.read().focus);
                       return 0;
                   });
                   // The events need SDL's own window id, which is not the X one. It is found by
                   // title, and 0 means that no window matched, since SDL counts its ids from 1.
                   auto window_id = live.ui_call([&] {
                       for (Uint32 id = 1; id < 16; ++id) {
                           if (SDL_Window* w = SDL_GetWindowFromID(id);
                               w && std::string(SDL_GetWindowTitle(w)) == "vantorel-ime") {
                               return id;
                           }
                       }
                       return Uint32{0};
                   });
                   ASSERT_NE(window_id, 0u);
                   // Pushes the whole group within one call on the UI thread, so the loop cannot
                   // run between a key and the text that belongs to it. The events are taken by
                   // value because SDL wants a pointer it may write through.
                   auto push = [&](std::vector<SDL_Event> events) {
                       live.ui_call([&] {
                           for (auto& e : events) {
                               SDL_PushEvent(&e);
                           }
                           return 0;
                       });
                   };
                   SDL_Event editing{};
                   editing.type = SDL_TEXTEDITING;
                   editing.edit.windowID = window_id;
                   // The text field of the event is a fixed array; snprintf keeps within its size
                   // and ends it with a zero.
                   std::snprintf(editing.edit.text, sizeof editing.edit.text, "%s", "ni");
                   editing.edit.start = 2;
                   push({editing});
                   // Composed text must show up as marked while nothing is committed yet.
                   EXPECT_TRUE(live.wait_until([&] { return greeter.entity.read().input->marked == "ni"; }));
                   // No key press goes ahead of this text, as is usual for an input method, so
                   // text must be accepted without one.
                   SDL_Event commit{};
                   commit.type = SDL_TEXTINPUT;
                   commit.text.windowID = window_id;
                   std::snprintf(commit.text.text, sizeof commit.text.text, "%s", "你");
                   push({commit});
                   // Both conditions are needed: the character has been committed and the letters
                   // "ni" have gone, not stayed in front of it or behind it.
                   EXPECT_TRUE(live.wait_until([&] {
                       return greeter.entity.read().input->text == "你" && greeter.entity.read().input->marked.empty();
                   }));
                   // "q" is suppressed by the field's listener: the text SDL queued behind it goes nowhere.
                   SDL_Event key{};
                   key.type = SDL_KEYDOWN;
                   key.key.windowID = window_id;
                   key.key.keysym.sym = SDLK_q;
                   // Copied from the commit event, so the type and the window id are already right
                   // and only the text is replaced.
                   SDL_Event q_text = commit;
                   std::snprintf(q_text.text.text, sizeof q_text.text.text, "%s", "q");
                   SDL_Event r_key = key;
                   r_key.key.keysym.sym = SDLK_r;
                   SDL_Event r_text = commit;
                   std::snprintf(r_text.text.text, sizeof r_text.text.text, "%s", "r");
                   // The second pair shows that suppression ends with the key it was asked for. If
                   // the q had come through, the field would read "你qr"; if suppression had
                   // lasted, it would stay at "你".
                   push({key, q_text, r_key, r_text});
                   EXPECT_TRUE(live.wait_until([&] { return greeter.entity.read().input->text == "你r"; }))
                       << live.ui_call([&] { return greeter.entity.read().input->text; });
                   // The listener saw one q, so the letter is missing because it was suppressed
                   // and not because the key was lost.
                   EXPECT_EQ(live.ui_call([&] { return greeter.entity.read().input->suppressed_q; }), 1);
               });
}

}  // namespace
}  // namespace platform::ui

namespace platform::ui {
namespace {

// How many pixels of `shown` (what the X server shows, opaque) differ from painting the window's current
// display list afresh; -1 when the two differ in size.
long differing_pixels(const Pixmap& shown, const Pixmap& painted) {
    // A size of its own kind of answer: -1 can never be taken for a match, which is 0. This
    // happens for a moment after a resize, when the screen and the display list are at different
    // sizes.
    if (shown.width != painted.width || shown.height != painted.height) {
        return -1;
    }
    long differing = 0;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            // Each picture is read with its own stride, since one comes from the X server and the
            // other from the painter and their rows may be padded differently.
            const std::uint8_t* a = &shown.bytes[static_cast<std::size_t>(y) * shown.stride + x * 4];
            const std::uint8_t* b = &painted.bytes[static_cast<std::size_t>(y) * painted.stride + x * 4];
            // Adds 1 when any of the three colour bytes differs. The fourth byte is left out,
            // because it carries no colour.
            differing += a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
        }
    }
    return differing;
}

// The picture on the X server, not the program's copy of it: after small edits (each of which hands only
// its repainted rectangles to the display), after a change of size, and after another window covered part
// of it and went away, the window shows exactly what painting its whole display list gives.
TEST_F(SdlBackendOnX, TheScreenShowsEachFrameAsAWholeRepaintPaintsIt) {
    OpenedGreeter greeter;
    // Set inside the run and reported after it, so the application ends in the normal way before
    // the test fails.
    bool unreadable = false;
    live_->run([&](App& app) { greeter = open_greeter(app, "vantorel-exact", {{40, 40}, {420, 220}}); },
               [&](LiveApp& live) {
                   const std::string native = std::to_string(
                       live.ui_call([&] { return *live.backend->native_window_id(*live.app.window(greeter.handle)); }));
                   // Tried once at the start, so a machine without the tool for reading pictures
                   // gets a clear message instead of a long wait at the first comparison.
                   if (!testing_support::window_picture(native)) {
                       unreadable = true;
                       return;
                   }
                   // Kept outside the lambda so that a failure message can show the last count; -1
                   // there means no picture or another size.
                   long last_difference = 0;
                   // The display shows a frame a moment after the program hands it on: wait (generously) until
                   // the window's picture is the whole repaint of its latest display list.
                   auto shows_whole_repaint = [&] {
                       for (auto until = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < until;
                            std::this_thread::sleep_for(50ms)) {
                           // Painted anew in each round, so a frame that arrives while waiting is
                           // compared with its own display list and not with an outdated one. The
                           // size and scale come from the platform window, as they do for the real
                           // drawing.
                           Pixmap painted = live.ui_call([&] {
                               Window* w = live.app.window(greeter.handle);
                               return rasterize(w->scene(), w->platform_window()->content_size(),
                                                w->platform_window()->scale_factor());
                           });
                           std::optional<Pixmap> shown = testing_support::window_picture(native);
                           last_difference = shown ? differing_pixels(*shown, painted) : -1;
                           // One exact match is enough; a mismatch may just mean that the display
                           // is behind, so it is tried again after 50 ms.
                           if (last_difference == 0) {
                               return true;
                           }
                       }
                       return false;
                   };
                   EXPECT_TRUE(shows_whole_repaint()) << "first frame: " << last_difference;

                   type_and_greet(live, greeter.handle, "Ada");
                   EXPECT_TRUE(live.wait_until([&] { return text_of(live.app, greeter.handle, "greeting") == "Hello, Ada!"; }));
                   EXPECT_TRUE(shows_whole_repaint()) << "after typing: " << last_difference;
                   // Types on without another click. The button takes no focus, so the field
                   // should still have it and go from "Ada" to "Adaly".
                   xdotool({"type", "--delay", "15", "ly"});
                   EXPECT_TRUE(live.wait_until([&] { return text_of(live.app, greeter.handle, "field") == "Adaly"; }));
                   EXPECT_TRUE(shows_whole_repaint()) << "after two more letters: " << last_difference;

                   xdotool({"windowsize", "--sync", native, "520", "300"});
                   // The X window has its new size before the program has handled the event for
                   // it, so the test waits for the program's side before it compares pictures.
                   EXPECT_TRUE(live.wait_until([&] {
                       return live.app.window(greeter.handle)->platform_window()->content_size() == Size{520, 300};
                   }));
                   EXPECT_TRUE(shows_whole_repaint()) << "after growing: " << last_difference;
                   // Shrinking is checked apart from growing: growing needs new pixels at the
                   // edges, while shrinking must not keep rows or columns from the larger picture.
                   xdotool({"windowsize", "--sync", native, "360", "200"});
                   EXPECT_TRUE(live.wait_until([&] {
                       return live.app.window(greeter.handle)->platform_window()->content_size() == Size{360, 200};
                   }));
                   EXPECT_TRUE(shows_whole_repaint()) << "after shrinking: " << last_difference;

                   // Another window over part of this one, then gone: the uncovered part is drawn again.
                   OpenedGreeter cover = live.ui_call(
                       [&] { return open_greeter(live.app, "vantorel-cover", {{140, 100}, {300, 160}}); });
                   // The cover has to have drawn before it is closed, or it might go away without
                   // ever having hidden anything.
                   EXPECT_TRUE(live.wait_until([&] { return live.app.window(cover.handle)->frame_count() >= 1; }));
                   live.ui_call([&] {
                       live.app.window(cover.handle)->close();
                       return 0;
                   });
                   // The first window's own content has not changed, so its picture can only come
                   // back through the handling of the uncovered area.
                   EXPECT_TRUE(shows_whole_repaint()) << "after being uncovered: " << last_difference;
               });
    EXPECT_TRUE(errors_.empty());
    if (unreadable) {
        GTEST_FAIL() << "xwd cannot read the X server's pictures (scripts/bootstrap installs x11-apps)";
    }
}

// A desktop at 192 dpi, as `xrdb` tells its programs: the window is drawn at two device pixels per logical
// pixel. Its size on the screen, its least size and the pointer are in device pixels, the layout in logical
// ones; clicks and typing land where the elements are drawn.
class SdlBackendOnXAt192Dpi : public SdlBackendOnX {
protected:
    void before_backend() override {
        // A connection for this one job, closed again before the back end opens its own.
        xcb_connection_t* connection = xcb_connect(server_->display().c_str(), nullptr);
        ASSERT_EQ(xcb_connection_has_error(connection), 0);
        // Desktop resources are kept as a property on the root window of the first screen.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        // One resource per line, with a colon and a tab between name and value. The line before
        // the density makes sure that the reader searches for its entry and does not just take the
        // first. Against the usual 96 dpi, 192 gives a scale of 2.
        const std::string resources = "Xft.antialias:\t1\nXft.dpi:\t192\n";
        // Replaces the whole property with 8-bit text, so the length is counted in bytes, without
        // the closing zero.
        xcb_void_cookie_t set = xcb_change_property_checked(connection, XCB_PROP_MODE_REPLACE, root,
                                                            XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                                                            static_cast<std::uint32_t>(resources.size()),
                                                            resources.data());
        // Waits for the server's answer, so the property is in place before this function returns
        // and the back end looks for it.
        xcb_generic_error_t* error = xcb_request_check(connection, set);
        EXPECT_EQ(error, nullptr);
        std::free(error);
        xcb_disconnect(connection);
    }
};

TEST_F(SdlBackendOnXAt192Dpi, DrawsAtTwiceTheDevicePixelsAndTakesClicksWhereItDraws) {
    OpenedGreeter greeter;
    live_->run([&](App& app) { greeter = open_greeter(app, "vantorel-2x", {{20, 20}, {420, 220}}); },
               [&](LiveApp& live) {
                   // The layout does not see the density: the window keeps its logical size of 420
                   // × 220.
                   EXPECT_EQ(live.ui_call([&] { return live.app.window(greeter.handle)->viewport_size(); }),
                             (Size{420, 220}));
                   EXPECT_EQ(live.ui_call([&] { return live.app.window(greeter.handle)->platform_window()->scale_factor(); }),
                             2.0f);
                   auto [native, field, button] = live.ui_call([&] {
                       auto id = live.backend->native_window_id(*live.app.window(greeter.handle));
                       return std::tuple{id.value_or(0), center(live.app, greeter.handle, "field"),
                                         center(live.app, greeter.handle, "greet")};
                   });
                   ASSERT_NE(native, 0u);
                   // xdotool works in X pixels, which are device pixels, so the logical centres
                   // are doubled. The fixture's own helper sends logical positions unchanged,
                   // which is why the clicks are spelled out here.
                   const Point field_on_screen{field.x * 2, field.y * 2}, button_on_screen{button.x * 2, button.y * 2};
                   auto click_field = at(native, field_on_screen);
                   click_field.insert(click_field.end(), {"click", "1"});
                   xdotool(click_field);
                   xdotool({"windowfocus", "--sync", std::to_string(native)});
                   xdotool({"type", "--delay", "15", "Ada"});
                   auto click_button = at(native, button_on_screen);
                   click_button.insert(click_button.end(), {"click", "1"});
                   xdotool(click_button);
                   // The greeting shows that both clicks were turned back into logical positions:
                   // without that, the doubled points would miss the field and the button.
                   EXPECT_TRUE(live.wait_until([&] { return text_of(live.app, greeter.handle, "greeting") == "Hello, Ada!"; }))
                       << live.ui_call([&] { return text_of(live.app, greeter.handle, "greeting"); });

                   // The screen shows 840 × 440 device pixels, the button's blue under the click.
                   auto shot = live.ui_call([&] { return live.backend->read_window_pixels(*live.app.window(greeter.handle)); });
                   ASSERT_TRUE(shot.ok()) << shot.error().message;
                   EXPECT_EQ(shot->width, 840);
                   EXPECT_EQ(shot->height, 440);
                   // The point is 80 device pixels right of the button's centre, the same 40
                   // logical ones as in the test at a scale of 1, so it again hits plain
                   // background.
                   const std::uint8_t* px = &shot->bytes[static_cast<std::size_t>(button_on_screen.y) * shot->stride +
                                                         static_cast<std::size_t>(button_on_screen.x + 80) * 4];
                   EXPECT_EQ((int)px[0], 0xd0);
                   EXPECT_EQ((int)px[1], 0x60);
                   EXPECT_EQ((int)px[2], 0x20);
                   EXPECT_TRUE(write_png(*shot, (output_dir() / "sdl-192-dpi.png").string()).ok());

                   // The least size the window manager is told is the logical one in device pixels.
                   xcb_connection_t* connection = xcb_connect(server_->display().c_str(), nullptr);
                   ASSERT_EQ(xcb_connection_has_error(connection), 0);
                   xcb_get_property_reply_t* reply = xcb_get_property_reply(
                       connection,
                       xcb_get_property(connection, 0, static_cast<xcb_window_t>(native), XCB_ATOM_WM_NORMAL_HINTS,
                                        XCB_ATOM_WM_SIZE_HINTS, 0, 18),
                       nullptr);
                   EXPECT_NE(reply, nullptr);
                   if (reply != nullptr) {
                       const auto* hints = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
                       // The two fields are compared only if the property is long enough to hold
                       // them.
                       if (xcb_get_property_value_length(reply) / 4 >= 7) {
                           // 200 × 120 logical pixels become 400 × 240 here, because a window
                           // manager knows device pixels only.
                           EXPECT_EQ(hints[5], static_cast<std::uint32_t>(kLeastSize.width * 2));
                           EXPECT_EQ(hints[6], static_cast<std::uint32_t>(kLeastSize.height * 2));
                       }
                       std::free(reply);
                   }
                   xcb_disconnect(connection);
               });
    EXPECT_TRUE(errors_.empty());
}

}  // namespace
}  // namespace platform::ui
