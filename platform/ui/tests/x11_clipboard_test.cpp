// The X11 clipboard over its own connection, against other programs on an X server of the test's own:
// xclip holding or taking a text of megabytes (which goes over in increments), and owners that stop
// answering.

#include "x11_clipboard.hpp"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "testing/temp_dir.hpp"
#include "testing/x_server.hpp"

namespace platform::ui {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Two megabytes of lines of a log with Korean and an emoji in them.
std::string two_megabytes() {
    std::string text;
    for (int i = 0; text.size() < 2 * 1024 * 1024; ++i)
        text += "line " + std::to_string(i) + ": 붙여 넣은 로그 😀 connection reset by peer\n";
    return text;
}

struct XFixture : ::testing::Test {
    void SetUp() override {
        if (std::system("command -v xclip >/dev/null 2>&1") != 0)
            GTEST_FAIL() << "xclip is not installed (scripts/bootstrap installs it)";
        server = testing_support::XServer::start(why);
        if (!server) GTEST_FAIL() << "no X server for the window tests: " << why;
        display.emplace("DISPLAY", server->display().c_str());
    }
    // What `xclip -o` prints for the clipboard in the form `target`.
    std::string xclip_out(const std::string& target = "UTF8_STRING") {
        const std::string command = "timeout 20 xclip -selection clipboard -o -t " + target;
        std::FILE* pipe = ::popen(command.c_str(), "r");
        std::string out;
        char buffer[65536];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
        ::pclose(pipe);
        return out;
    }

    std::string why;
    std::unique_ptr<testing_support::XServer> server;
    std::optional<testing_support::ScopedEnv> display;
    testing_support::TempDir dir;
};

TEST_F(XFixture, TwoMegabytesThatXclipHoldsArriveWhole) {
    const std::string text = two_megabytes();
    testing_support::write_file(dir.path() / "clip.txt", text);
    auto clipboard = X11Clipboard::connect();
    ASSERT_TRUE(clipboard);
    EXPECT_EQ(*clipboard->read(), std::nullopt) << "nothing holds the clipboard yet";
    // xclip serves the selection from a child of its own, in the background.
    ASSERT_EQ(std::system(("xclip -selection clipboard -i '" + (dir.path() / "clip.txt").string() + "'").c_str()), 0);
    std::optional<std::string> read;
    for (auto deadline = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < deadline;) {
        auto got = clipboard->read();
        ASSERT_TRUE(got) << got.error().message;
        read = std::move(*got);
        if (read) break;
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), text.size());
    EXPECT_TRUE(*read == text);
    // xclip is not left waiting in the middle of the transfer: it hands the text over again.
    EXPECT_TRUE(*clipboard->read() == text);
}

TEST_F(XFixture, TwoMegabytesWrittenHereReachXclipWhole) {
    const std::string text = two_megabytes();
    auto clipboard = X11Clipboard::connect();
    ASSERT_TRUE(clipboard);
    ASSERT_TRUE(clipboard->write(text));
    const std::string out = xclip_out();
    EXPECT_EQ(out.size(), text.size());
    EXPECT_TRUE(out == text);
    EXPECT_NE(xclip_out("TARGETS").find("UTF8_STRING"), std::string::npos);
    // A short text goes in one piece, and this program reads its own text back without asking the server.
    ASSERT_TRUE(clipboard->write("short"));
    EXPECT_EQ(xclip_out(), "short");
    EXPECT_EQ(*clipboard->read(), std::optional<std::string>("short"));
    // Once another program takes the clipboard, its text is what a read gives.
    ASSERT_EQ(std::system("printf 'taken' | xclip -selection clipboard -i"), 0);
    std::optional<std::string> read;
    for (auto deadline = std::chrono::steady_clock::now() + 20s;
         read != std::optional<std::string>("taken") && std::chrono::steady_clock::now() < deadline;) {
        read = *clipboard->read();
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(read, std::optional<std::string>("taken"));
}

// A read takes a text form only, chosen from the forms the owner lists: an image alone pastes nothing, and
// a text offered under one of the other text names arrives as that text.
TEST_F(XFixture, OnlyATextFormOfWhatTheOwnerOffersIsRead) {
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\rIHDR", 8) + "rest of the picture";
    const struct {
        const char* target;
        std::string held;
        std::optional<std::string> read;
    } cases[] = {
        {"image/png", png, std::nullopt},
        {"text/plain", "plain 텍스트", std::optional<std::string>("plain 텍스트")},
        {"UTF8_STRING", "utf-8 텍스트", std::optional<std::string>("utf-8 텍스트")},
    };
    auto clipboard = X11Clipboard::connect();
    ASSERT_TRUE(clipboard);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        testing_support::write_file(dir.path() / "held", c.held);
        ASSERT_EQ(std::system(("xclip -selection clipboard -t '" + std::string(c.target) + "' -i '" +
                               (dir.path() / "held").string() + "'")
                                  .c_str()),
                  0);
        // xclip holds the clipboard once it lists the form.
        for (auto deadline = std::chrono::steady_clock::now() + 20s;
             xclip_out("TARGETS").find(c.target) == std::string::npos && std::chrono::steady_clock::now() < deadline;)
            std::this_thread::sleep_for(20ms);
        ASSERT_NE(xclip_out("TARGETS").find(c.target), std::string::npos);
        const auto read = clipboard->read();
        ASSERT_TRUE(read) << read.error().message;
        EXPECT_EQ(*read, c.read);
    }
}

// An owner that takes the clipboard and answers requests only as far as `answers` says: not at all, or with
// the announcement of an incremental transfer that never comes.
class FakeOwner {
  public:
    enum class Answers { Nothing, AnnouncementOnly };

    explicit FakeOwner(Answers answers) : answers_(answers) {
        c_ = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        window_ = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
        clipboard_ = atom("CLIPBOARD");
        incr_ = atom("INCR");
        xcb_set_selection_owner(c_, window_, clipboard_, XCB_CURRENT_TIME);
        // A round trip: once the server answers who owns the clipboard, it has taken the request above, so
        // a read from another connection can only reach this owner (never the one before it).
        xcb_get_selection_owner_reply_t* owner =
            xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, clipboard_), nullptr);
        owns_ = owner != nullptr && owner->owner == window_;
        std::free(owner);
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeOwner() {
        stop_ = true;
        thread_.join();
        xcb_disconnect(c_);
    }

    bool owns() const { return owns_; }

  private:
    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t a = reply->atom;
        std::free(reply);
        return a;
    }
    void serve() {
        while (!stop_) {
            xcb_generic_event_t* event = xcb_poll_for_event(c_);
            if (!event) {
                std::this_thread::sleep_for(5ms);
                continue;
            }
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST && answers_ == Answers::AnnouncementOnly) {
                const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
                const std::uint32_t size = 1 << 20;
                xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request->requestor, request->property, incr_, 32, 1,
                                    &size);
                xcb_selection_notify_event_t notify{};
                notify.response_type = XCB_SELECTION_NOTIFY;
                notify.requestor = request->requestor;
                notify.selection = request->selection;
                notify.target = request->target;
                notify.property = request->property;
                xcb_send_event(c_, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                               reinterpret_cast<const char*>(&notify));
                xcb_flush(c_);
            }
            std::free(event);
        }
    }

    Answers answers_;
    bool owns_ = false;
    xcb_connection_t* c_;
    xcb_window_t window_;
    xcb_atom_t clipboard_, incr_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A read gives up once the owner has let the patience pass without a step, and says which step it waited
// for; the next read works again.
TEST_F(XFixture, AnOwnerThatStopsAnsweringFailsTheReadWithTheReason) {
    auto clipboard = X11Clipboard::connect({}, 100ms);
    ASSERT_TRUE(clipboard);
    struct Case {
        FakeOwner::Answers answers;
        const char* reason;
    } cases[] = {
        {FakeOwner::Answers::Nothing, "the program holding the clipboard did not answer"},
        {FakeOwner::Answers::AnnouncementOnly,
         "the program holding the clipboard stopped in the middle of handing over its text"},
    };
    for (const Case& c : cases) {
        FakeOwner owner(c.answers);
        ASSERT_TRUE(owner.owns());
        const auto read = clipboard->read();
        ASSERT_FALSE(read) << c.reason;
        EXPECT_EQ(read.error().message, c.reason);
    }
    ASSERT_TRUE(clipboard->write("mine"));
    EXPECT_EQ(*clipboard->read(), std::optional<std::string>("mine"));
}

}  // namespace
}  // namespace platform::ui
