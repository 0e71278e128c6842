#pragma once
// A main window of its own render (keys, clicks, the update loop on the back end's clock) whose pane 0 runs
// the fixture Claude agent, for tests that drive a command-line turn the way a person does.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "agent/bridge/claude_stream.hpp"
#include "engine/pane_agent_switch.hpp"
#include "engine_test_support.hpp"
#include "handlers/pane_busy.hpp"
#include "shell_key_host.hpp"

namespace vantorel::testing {

inline std::string text_line(const std::string& text) {
    return nlohmann::json{
        {"type", "stream_event"},
        {"event", {{"type", "content_block_delta"}, {"delta", {{"type", "text_delta"}, {"text", text}}}}}}
        .dump();
}
inline const std::string kResultLine = R"({"type":"result","subtype":"success","is_error":false})";

// The window; the agent's stop deadline runs on a clock of the test's own (`now`), which only the test moves.
struct ClaudeWindow {
    explicit ClaudeWindow(const nlohmann::json& scenario) {
        agents.write_scenario("claude", scenario);
        host.set(settle);
        host.set([&](shell::RootView& v) {
            engine::switch_pane_agent(v, 0, shell::PaneAgent::Claude);
            if (v.pane_cli[0]) v.pane_cli[0]->set_clock([now = now] { return *now; });
        });
    }
    const shell::RootView& view() const { return host.view(); }
    bool busy() const { return handlers::is_pane_busy(view(), 0); }
    // One step of the window's own update loop, and the frame it asks for.
    void step() { host.backend->advance(host.app, std::chrono::milliseconds(50), std::chrono::milliseconds(50)); }
    // Steps until `done` holds.
    bool step_until(const std::function<bool()>& done) {
        return engine::testing::eventually([&] {
            step();
            return done();
        });
    }
    // Steps until the turn is over and the pane's conversation holds every one of `lines`.
    bool step_until_idle_holding(const std::vector<std::string>& lines) {
        return step_until([&] {
            const std::string text = pane_text();
            for (const std::string& line : lines)
                if (text.find(line) == std::string::npos) return false;
            return !busy();
        });
    }
    // The pane's conversation, one message a line.
    std::string pane_text() const {
        std::string text;
        for (const auto& message : view().messages) text += message.text + "\n";
        return text;
    }
    // Whether the last frame drawn shows a text that holds `fragment`.
    bool shows(const std::string& fragment) const { return !host.window->find_text_containing(fragment).empty(); }
    // Puts `text` into the composer at once (as a paste or an input method does) and sends it with Enter.
    // The window pairs text that comes without a key with the key pressed before it, so this is for the
    // window's first message; later ones are typed key by key (`type_and_send`).
    void paste_and_send(const std::string& text) { press_all(host, {"type:" + text, "enter"}); }
    // Types ASCII `text` into the composer key by key and sends it with Enter.
    void type_and_send(const std::string& text) { press_all(host, {"keys:" + text, "enter"}); }
    // Whether the agent has read a user message with `text`.
    bool agent_read(const std::string& text) const {
        const std::string line = agent::build_claude_user_line(text, {});
        for (const std::string& read : agents.input_lines())
            if (read + "\n" == line) return true;
        return false;
    }
    bool agent_read_interrupt() const {
        for (const std::string& read : agents.input_lines())
            if (read.find("\"interrupt\"") != std::string::npos) return true;
        return false;
    }
    // The permission answers the agent read, in order.
    std::vector<std::string> permission_answers() const {
        std::vector<std::string> out;
        for (const std::string& read : agents.input_lines())
            if (read.find("\"control_response\"") != std::string::npos) out.push_back(read);
        return out;
    }

    engine::testing::FakeAgents agents;
    KeyHost host;
    std::shared_ptr<std::chrono::steady_clock::time_point> now =
        std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
};

}  // namespace vantorel::testing
