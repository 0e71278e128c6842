// The render's timing: the frame-time ring, the stutter mark and the slow-frame log line, driven with
// chosen start and end instants, and the stutter badge of the status bar on the fake clock.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "frame/slow_frame.hpp"
#include "frame_host.hpp"
#include "log_lines.hpp"
#include "vantorel_core/log/log.hpp"

namespace vantorel::testing {
namespace {

namespace ui = platform::ui;
using shell::RootView;
using std::chrono::milliseconds;

// Most tests here hand finish_frame_timing two instants built from kStart, so no result depends on
// how fast the machine runs. Each case builds its own host and usually clears the timing fields it
// checks. After the call it reads the marks back from the view, and the text from a LogLines that
// was created before the call. The last test instead goes through FrameHost, whose fake clock
// decides how old the stutter mark is when the status bar is drawn. Starting two hours past the
// epoch leaves room for instants before kStart.
const ui::Instant kStart = ui::Instant{} + std::chrono::hours(2);

// The cast goes to the clock's own tick rather than to whole milliseconds, so fractions survive:
// after(50.5) is not the same instant as after(50), and the threshold and rounding cases rely on
// that.
ui::Instant after(double ms) {
    return kStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double, std::milli>(ms));
}

// Only the last message gets the long text, one byte per 'x', so `longest` is also its size in
// bytes. With a count of 0 there is no last message and `longest` has no effect.
std::vector<vantorel_core::ChatMessage> messages_of(std::size_t count, std::size_t longest) {
    std::vector<vantorel_core::ChatMessage> messages(count, {vantorel_core::ChatRole::User, "hello"});
    if (!messages.empty()) messages.back().text.assign(longest, 'x');
    return messages;
}

// The cases sit on the edges. Exactly 50 ms is recorded but is no stutter, while 50.5 ms is one;
// 120 ms is still not logged, 135 ms is. A frame of 0 ms does not even enter the ring.
TEST(SlowFrame, StutterMarkAndLogThresholds) {
    const struct {
        double ms;
        bool recorded;
        bool stutter;
        bool logged;
    } cases[] = {
        {0.0, false, false, false},  {50.0, true, false, false}, {50.5, true, true, false},
        {120.0, true, true, false}, {135.0, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        handlers::testing::RootHost host;
        LogLines log;
        host.with_view([&](RootView& v, ui::Context<RootView>&) {
            // Clears what setting up the host may have left, so a mark or a single ring entry can
            // come only from the call below.
            v.frame_stamp.reset();
            v.frame_times = {};
            frame::finish_frame_timing(v, kStart, after(c.ms));
            EXPECT_EQ(v.frame_times.size(), c.recorded ? 1u : 0u);
            EXPECT_EQ(v.frame_stamp.has_value(), c.stutter);
            EXPECT_EQ(v.last_slow_log_at.has_value(), c.logged);
        });
        EXPECT_EQ(log.containing("느린 프레임").size(), c.logged ? 1u : 0u);
    }
    // A clock that reads earlier than the start gives nothing at all.
    handlers::testing::RootHost host;
    host.with_view([&](RootView& v, ui::Context<RootView>&) {
        v.frame_stamp.reset();
        v.frame_times = {};
        frame::finish_frame_timing(v, kStart, kStart - milliseconds(300));
        EXPECT_EQ(v.frame_times.size(), 0u);
        EXPECT_FALSE(v.frame_stamp.has_value());
        EXPECT_FALSE(v.last_slow_log_at.has_value());
    });
}

// The long-text cause appears at 9000 bytes but not at 8191, and the message-count cause at 40
// messages but not at 39. A stored text of 20000 bytes counts as 12288 rendered bytes until it is
// expanded; 9000 bytes lie under that cap, so the line carries neither suffix.
TEST(SlowFrame, LogLineNamesTheCauseAndSizes) {
    const struct {
        const char* name;
        std::size_t count;
        std::size_t longest;
        bool expanded;
        bool workbench;
        const char* line;
    } cases[] = {
        {"long text cut", 12, 20000, false, true,
         "느린 프레임 135ms [거대블록-재셰이핑] shell=Workbench 메시지=12개 렌더블록=12288B(저장20000B·캡) p95=135ms"},
        {"long text expanded", 12, 20000, true, true,
         "느린 프레임 135ms [거대블록-재셰이핑] shell=Workbench 메시지=12개 렌더블록=20000B(저장20000B·펼침) p95=135ms"},
        {"9000 bytes", 3, 9000, false, false,
         "느린 프레임 135ms [거대블록-재셰이핑] shell=Workspace 메시지=3개 렌더블록=9000B(저장9000B) p95=135ms"},
        {"40 messages", 40, 8191, false, true,
         "느린 프레임 135ms [렌더비용-메시지누적] shell=Workbench 메시지=40개 렌더블록=8191B(저장8191B) p95=135ms"},
        {"39 messages", 39, 8191, false, true,
         "느린 프레임 135ms [메인스레드-스톨(활성타임라인 외)] shell=Workbench 메시지=39개 렌더블록=8191B(저장8191B) p95=135ms"},
        {"no messages", 0, 0, false, true,
         "느린 프레임 135ms [메인스레드-스톨(활성타임라인 외)] shell=Workbench 메시지=0개 렌더블록=0B(저장0B) p95=135ms"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        handlers::testing::RootHost host;
        LogLines log;
        host.with_view([&](RootView& v, ui::Context<RootView>&) {
            v.frame_times = {};
            v.messages = messages_of(c.count, c.longest);
            // The key inserted below names the long message by its index, count - 1. No case
            // combines expanded with a count of 0, where that subtraction would wrap around.
            v.expanded_texts.clear();
            // Any segment of the message counts it as expanded.
            if (c.expanded) v.expanded_texts.insert({c.count - 1, 7});
            v.show_workbench = c.workbench;
            frame::finish_frame_timing(v, kStart, after(135));
        });
        const auto lines = log.containing("느린 프레임");
        // Stops the test here when the line is absent, because lines[0] is read next.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], c.line);
        // The filtered list holds only text, so the entry is looked up again by its message to
        // check level and target.
        for (const LogLines::Line& line : log.lines()) {
            if (line.message != c.line) continue;
            EXPECT_EQ(line.level, vantorel_core::log::Level::Warn);
            EXPECT_EQ(line.target, "vantorel");
        }
    }
}

TEST(SlowFrame, AtMostOneLineEveryTwoSecondsAndThePercentileOfTheRing) {
    const struct {
        double gap_ms;
        std::size_t lines;
    } gaps[] = {{1900, 1}, {2000, 1}, {2100, 2}};
    // Both frames last 130 ms, so their ends are as far apart as their starts: with a gap of 2000
    // they end at 130 and 2130. Exactly two seconds apart still gives one line; 2100 gives two.
    for (const auto& g : gaps) {
        SCOPED_TRACE(g.gap_ms);
        handlers::testing::RootHost host;
        LogLines log;
        host.with_view([&](RootView& v, ui::Context<RootView>&) {
            v.last_slow_log_at.reset();
            frame::finish_frame_timing(v, kStart, after(130));
            const ui::Instant second = after(g.gap_ms);
            frame::finish_frame_timing(v, second, second + milliseconds(130));
        });
        EXPECT_EQ(log.containing("느린 프레임").size(), g.lines);
    }
    // The p95 of 20 recorded times (1..19 ms, then the slow one) is the 19th smallest.
    handlers::testing::RootHost host;
    LogLines log;
    host.with_view([&](RootView& v, ui::Context<RootView>&) {
        v.frame_times = {};
        v.messages.clear();
        // These 19 frames are all too short to be logged, so the 200 ms frame writes the only
        // line. It is the 20th time, one place above the 95th percentile, and so p95 stays at 19.
        for (int ms = 1; ms <= 19; ++ms) frame::finish_frame_timing(v, kStart, after(ms));
        frame::finish_frame_timing(v, kStart, after(200));
    });
    const auto lines = log.containing("느린 프레임");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("p95=19ms"), std::string::npos) << lines[0];
}

// Halves round up: 130.4 shows as 130 and 130.5 as 131.
TEST(SlowFrame, TimesAreRoundedToWholeMilliseconds) {
    const struct {
        double ms;
        const char* shown;
    } cases[] = {{130.4, "느린 프레임 130ms "}, {130.5, "느린 프레임 131ms "}, {199.6, "느린 프레임 200ms "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        handlers::testing::RootHost host;
        LogLines log;
        host.with_view([&](RootView& v, ui::Context<RootView>&) {
            v.frame_times = {};
            frame::finish_frame_timing(v, kStart, after(c.ms));
        });
        const auto lines = log.containing("느린 프레임");
        ASSERT_EQ(lines.size(), 1u);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(lines[0].rfind(c.shown, 0), 0u) << lines[0];
        // With one recorded time the percentile is that time.
        const std::string p95 = std::string(c.shown).substr(std::string("느린 프레임 ").size());
        // The trailing space is dropped because p95 ends the line: "131ms " becomes "p95=131ms".
        EXPECT_NE(lines[0].find("p95=" + p95.substr(0, p95.size() - 1)), std::string::npos) << lines[0];
    }
}

TEST(SlowFrame, NoLineWhileWarningsAreFilteredButTheMarksStillMove) {
    struct QuietLogger : vantorel_core::log::Logger {
        bool enabled(vantorel_core::log::Level level, std::string_view) const override {
            return level == vantorel_core::log::Level::Error;
        }
        // Keeps whatever arrives without checking its level, so an empty list shows that the
        // warning was held back before it got here.
        void write(vantorel_core::log::Level, std::string_view, std::string_view message) override {
            written.emplace_back(message);
        }
        std::vector<std::string> written;
    } quiet;
    vantorel_core::log::Logger* previous = vantorel_core::log::installed();
    // The installed pointer refers to a local object, so the previous logger has to be put back
    // before this test returns.
    vantorel_core::log::install(&quiet);
    handlers::testing::RootHost host;
    host.with_view([&](RootView& v, ui::Context<RootView>&) {
        // 150 ms is long enough to be logged, so only the filter holds the line back. The time of
        // the last log moves all the same.
        frame::finish_frame_timing(v, kStart, after(150));
        EXPECT_TRUE(v.last_slow_log_at.has_value());
        EXPECT_TRUE(v.frame_stamp.has_value());
    });
    vantorel_core::log::install(previous);
    EXPECT_TRUE(quiet.written.empty());
}

TEST(StatusBar, StutterBadgeShowsFor1500Milliseconds) {
    FrameHost host;
    const std::string badge = "⚠ Brief stutter";
    EXPECT_FALSE(host.shows_text(badge));
    // A render that took 60 ms, ending now on the window's clock.
    host.set([&](RootView& v) {
        // The mark is compared with the window's clock when drawing, so the instants come from
        // that clock and not from kStart. 60 ms is a stutter but too short for a log line.
        const ui::Instant now = host.app.clock().now();
        frame::finish_frame_timing(v, now - milliseconds(60), now);
    });
    EXPECT_TRUE(host.shows_text(badge));
    host.backend->fake_clock().advance(milliseconds(1400));
    host.redraw();
    EXPECT_TRUE(host.shows_text(badge));
    // The mark is now 1400 + 200 = 1600 ms old, past the limit of 1500; the check before it was
    // made at 1400.
    host.backend->fake_clock().advance(milliseconds(200));
    host.redraw();
    EXPECT_FALSE(host.shows_text(badge));
}

}  // namespace
}  // namespace vantorel::testing
