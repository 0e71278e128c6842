// The status bar drawn by the window's render: the session count, the job count, reachability from the
// health record, CPU and memory, the version and the terminal button.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "agent/turn/turn_services.hpp"
#include "frame_host.hpp"
#include "testing/temp_dir.hpp"

namespace vantorel::testing {
namespace {

namespace ui = platform::ui;
using shell::RootView;

// A status item's label and the theme colour index expected for the dot in front of it.
struct Item {
    std::string text;
    std::size_t colour;
};

// The dot is the leaf just before the item's text in the same row.
std::size_t dot_colour_before(FrameHost& host, const std::string& text) {
    const ui::ElementInfo label = host.text(text);
    for (const ui::ElementInfo& dot : host.window->find_text("●")) {
        // A dot belongs to the label if it starts less than 30 px to its left and less than 6 px
        // above or below it. These limits keep a neighbouring item's dot from being taken, so they
        // need another look if the bar's spacing changes.
        if (dot.bounds.origin.x < label.bounds.origin.x && label.bounds.origin.x - dot.bounds.origin.x < 30 &&
            std::abs(dot.bounds.origin.y - label.bounds.origin.y) < 6) {
            for (std::size_t colour : {9u, 16u, 17u})
                if (is_theme(dot.text_color, colour)) return colour;
        }
    }
    // This is none of the three indexes tried above, so a missing dot or one in another colour
    // fails the caller's comparison instead of passing by chance.
    return 99;
}

TEST(StatusBar, ReachabilityAndSamplesFromTheHealthRecord) {
    const struct {
        const char* name;
        // The values start with memory in MB, the CPU load and the gateway's state, where 1 means
        // it answered and 2 that it is down. The fourth tells whether the internet was reached,
        // and the last is false in the row that has no CPU or RAM text.
        account::HealthStatus health;
        Item internet, server;
        // CPU is rounded to a whole percent, so 12.6 shows as 13% and 0.4 as 0%. Memory stays in
        // MB even above 1024, and an empty optional means that the text must be absent.
        std::optional<std::string> cpu, ram;
    } cases[] = {
        {"before any probe", {}, {"Internet…", 9}, {"Server…", 9}, std::nullopt, std::nullopt},
        {"gateway answered", {512, 12.6f, 1, true, true, true}, {"Internet", 17}, {"Server", 17}, "CPU 13%", "RAM 512MB"},
        {"gateway down, internet up", {1536, 0.4f, 2, true, true, true}, {"Internet", 17}, {"Server down", 16}, "CPU 0%",
         "RAM 1536MB"},
        {"both down", {0, 0, 2, false, true, false}, {"Offline", 16}, {"Server down", 16}, std::nullopt, std::nullopt},
    };
    FrameHost host;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One host serves all the cases, so each record replaces the one before. The last case
        // therefore also checks that the CPU and RAM texts disappear again.
        host.set([&](RootView& v) { v.health->store(c.health); });
        EXPECT_EQ(dot_colour_before(host, c.internet.text), c.internet.colour);
        EXPECT_EQ(dot_colour_before(host, c.server.text), c.server.colour);
        // Only the dot changes colour with the state; the label keeps the same one in every case.
        EXPECT_TRUE(is_theme(host.text(c.internet.text).text_color, 9));
        EXPECT_EQ(host.window->find_text_containing("CPU ").size(), c.cpu ? 1u : 0u);
        EXPECT_EQ(host.window->find_text_containing("RAM ").size(), c.ram ? 1u : 0u);
        if (c.cpu) {
            EXPECT_TRUE(host.shows_text(*c.cpu));
        }
        if (c.ram) {
            EXPECT_TRUE(host.shows_text(*c.ram));
        }
    }
}

TEST(StatusBar, SessionsJobsAndVersion) {
    const struct {
        const char* name;
        // Only panes with a folder are counted, so three panes with one empty give 2. The count
        // does not drop below 1: a single pane without a folder still reads 1.
        std::vector<std::optional<std::string>> roots;
        vantorel_core::Language language;
        const char* sessions;
    } cases[] = {
        {"no folder", {std::nullopt}, vantorel_core::Language::English, "Sessions 1"},
        {"two of three", {"/a", std::nullopt, "/b"}, vantorel_core::Language::English, "Sessions 2"},
        {"Korean", {"/a"}, vantorel_core::Language::Korean, "세션 1"},
    };
    FrameHost host;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.set([&](RootView& v) {
            v.pane_roots = c.roots;
            v.language = c.language;
        });
        EXPECT_TRUE(host.shows_text(c.sessions)) << host.window->find_text_containing("1").size();
        // The number of live workers belongs to the process and not to this host, so it is read at
        // the moment of the check instead of being assumed to be zero.
        EXPECT_TRUE(host.shows_text(
            vantorel_core::i18n_lookup_with(c.language, "status.processes", std::to_string(agent::live_workers()))));
        EXPECT_TRUE(host.shows_text("Vantorel v0.2.85"));
    }
    // The version label sits in the middle of the bar.
    const ui::ElementInfo version = host.text("Vantorel v0.2.85");
    EXPECT_NEAR(version.bounds.origin.x + version.bounds.size.width / 2, 720.0f, 30.0f);
}

TEST(StatusBar, TerminalButtonShowsAndHidesThePanel) {
    testing_support::ScopedEnv shell("SHELL", "/bin/sh");
    FrameHost host;
    // The button's colour reports the panel's state as well: index 8 while it is hidden and 14
    // while it is shown.
    EXPECT_TRUE(is_theme(host.element("toggle-terminal").text_color, 8));
    EXPECT_FALSE(host.has("term-output"));
    host.click("toggle-terminal");
    host.window->mouse_move({700, 300});  // off the button, so its hover colour does not show
    EXPECT_TRUE(host.view().terminal_open);
    EXPECT_TRUE(host.has("term-output"));
    EXPECT_TRUE(is_theme(host.element("toggle-terminal").text_color, 14));
    // The panel sits below the composer.
    EXPECT_GT(host.element("term-output").bounds.origin.y, host.element("composer-input").bounds.origin.y);
    host.click("toggle-terminal");
    EXPECT_FALSE(host.view().terminal_open);
    EXPECT_FALSE(host.has("term-output"));
    // Hiding the panel leaves the shell session running.
    EXPECT_TRUE(host.view().terminal.has_value());
}

}  // namespace
}  // namespace vantorel::testing

#include "account/health_sampler.hpp"
#include "testing/http_server.hpp"

namespace vantorel::testing {
namespace {

// The window's own sampler, one round on the test's thread, against loopback servers.
account::HealthStatus one_sampler_round(const std::string& gateway, const std::string& check) {
    std::stop_source stop;
    std::function<void()> body;
    account::HealthSamplerOptions options;
    // The first sleep asks for the stop, so the loop ends after one round and the test does not
    // wait for an interval.
    options.sleep = [&](std::chrono::milliseconds, std::stop_token) { stop.request_stop(); };
    options.stop = stop.get_token();
    // Every other variable reads as unset, so the environment of the machine running the test
    // cannot change the result.
    options.env = [check](const char* name) -> std::optional<std::string> {
        if (std::string_view(name) == "VANTOREL_CONNCHECK") return check;
        return std::nullopt;
    };
    // The sampler's thread body is kept here instead of being started. It is run below by a plain
    // call, so the record is complete when the slot is read, with no waiting. Were it never handed
    // over, calling the empty function would throw.
    options.start = [&](std::function<void()> thread_body) { body = std::move(thread_body); };
    auto slot = account::spawn_health_sampler<shell::HealthSlot>(gateway, options);
    body();
    return slot->load();
}

TEST(StatusBar, TheRealSamplerAgainstLoopbackServers) {
    testing_support::HttpServer not_found, check;
    not_found.set_handler([](const testing_support::RecordedRequest&) {
        return testing_support::ScriptedResponse::with_body(404, "");
    });
    check.set_handler([](const testing_support::RecordedRequest&) {
        return testing_support::ScriptedResponse::with_body(204, "");
    });
    // Nothing listens on this port, so the connection fails, unlike the first case, where the
    // gateway does answer, if only with a 404.
    const std::string closed = "http://127.0.0.1:" + std::to_string(testing_support::unused_loopback_port());
    const struct {
        const char* name;
        std::string gateway;
        Item internet, server;
    } cases[] = {
        {"a gateway answering 404 counts as up", not_found.url("/v1"), {"Internet", 17}, {"Server", 17}},
        {"a closed gateway port, the check answering", closed + "/v1", {"Internet", 17}, {"Server down", 16}},
    };
    FrameHost host;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The round fills a slot of its own, and its record is then stored in the view's slot to
        // be drawn.
        const account::HealthStatus health = one_sampler_round(c.gateway, check.url("/generate_204"));
        host.set([&](RootView& v) { v.health->store(health); });
        EXPECT_EQ(dot_colour_before(host, c.internet.text), c.internet.colour);
        EXPECT_EQ(dot_colour_before(host, c.server.text), c.server.colour);
        // Only the presence of the memory text is checked, because its value is a real measurement
        // and differs from run to run.
        EXPECT_EQ(host.window->find_text_containing("RAM ").size(), 1u);
    }
}

}  // namespace
}  // namespace vantorel::testing
