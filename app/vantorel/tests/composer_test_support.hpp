#pragma once
// A first window that shows only its composer, on the root view test host, with built-in turns captured
// instead of started and command-line panes over the fixture agents.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "agent/bridge/cli_session.hpp"
#include "agent/turn/agent_worker.hpp"
#include "agent/turn/turn_services.hpp"
#include "composer/composer_frame.hpp"
#include "engine_test_support.hpp"
#include "platform/ui/headless.hpp"
#include "root_view_host.hpp"
#include "state/root_view.hpp"

namespace vantorel::composer::testing {

namespace ui = platform::ui;
using shell::PaneAgent;
using shell::RootView;

class ComposerHost {
  public:
    explicit ComposerHost(std::size_t panes = 1, ui::Size size = {900, 600}) {
        // A captured turn never runs: its worker counts as ended at once.
        host_.services().start_agent_worker = [this](agent::WorkerJob job) {
            agent::lower_live_workers();
            jobs.push_back(std::move(job));
        };
        host_.install();
        shown_ = host_.show_first(
            [this](RootView& view, ui::Context<RootView>& cx, ui::Window& window) {
                if (!shown) return ui::div();
                return render_composer(view, window, cx);
            },
            size);
        view = &engine::testing::view_of(shown_.view);
        // Every pane on the project: a built-in pane sends only with a folder of its own.
        view->pane_roots.assign(panes, host_.project().string());
        view->ensure_pane_slots();
        shown = true;
        redraw();
    }

    ui::TestWindow& window() { return *shown_.window; }
    vantorel::testing::RootViewHost& host() { return host_; }
    engine::testing::FakeAgents& agents() { return agents_; }

    // Changes the view as a listener would, then draws the next frame.
    template <class F>
    void change(F&& f) {
        shown_.view.update([&](RootView& v, ui::Context<RootView>& cx) {
            f(v);
            cx.notify();
        });
        window().run_until_idle();
    }
    void redraw() {
        change([](RootView&) {});
    }
    // One step of the window's update loop, then the next frame.
    void step() {
        shown_.view.update([&](RootView& v, ui::Context<RootView>& cx) {
            shell::pump_events(v, cx);
            cx.notify();
        });
        window().run_until_idle();
    }

    // Gives `pane` a session of the fixture agent `agent`; with `busy` a turn is sent that the agent holds
    // open.
    void start_cli(std::size_t pane, PaneAgent agent, bool busy) {
        const std::string name = agent == PaneAgent::Claude ? "claude" : "codex";
        agents_.write_scenario(name, {{"turns", nlohmann::json::array({nlohmann::json::array({{{"hold", true}}}),
                                                                       nlohmann::json::array({{{"hold", true}}}),
                                                                       nlohmann::json::array({{{"hold", true}}})})}});
        auto session = agent::CliSession::start(static_cast<vantorel_core::CliKind>(agent), host_.project(),
                                                std::nullopt, agent::PermissionMode::Default, std::nullopt);
        ASSERT_TRUE(session.ok()) << session.error().message;
        change([&](RootView& v) {
            v.pane_cli[pane] = std::move(session).value();
            v.pane_agent[pane] = agent;
            if (busy) v.pane_cli[pane]->send_user_turn("work", {});
        });
    }

    // The composer's blocks as this frame builds them, one line per block: its texts joined by "|", or
    // "[]" for a block without text.
    std::vector<std::string> blocks() {
        std::vector<std::string> out;
        shown_.view.update([&](RootView& v, ui::Context<RootView>& cx) {
            ui::Element root = render_composer(v, window().window(), cx).into_element();
            for (const auto& child : root->children) {
                std::string texts;
                leaf_texts(*child, texts);
                out.push_back(texts.empty() ? "[]" : texts);
            }
        });
        return out;
    }

    // The border colour of the composer's last block (the input row while no popover shows).
    std::optional<ui::Color> input_row_border() {
        std::optional<ui::Color> out;
        shown_.view.update([&](RootView& v, ui::Context<RootView>& cx) {
            ui::Element root = render_composer(v, window().window(), cx).into_element();
            if (!root->children.empty()) out = root->children.back()->style.border_color;
        });
        return out;
    }

    bool exists(const ui::ElementId& id) { return window().find({id}).size() == 1; }
    std::string text_of(const ui::ElementId& id) { return window().element({id}).text; }

    // The user text of the last captured built-in turn.
    std::string last_sent() const {
        if (jobs.empty()) return "<none>";
        const auto& history = jobs.back().history;
        return history.empty() ? "<empty>" : agent::concat_text_parts(history.back());
    }

    std::vector<agent::WorkerJob> jobs;
    RootView* view = nullptr;
    bool shown = false;

  private:
    static void leaf_texts(const ui::ElementNode& node, std::string& out) {
        if (node.kind == ui::ElementNode::Kind::Text || node.kind == ui::ElementNode::Kind::StyledText) {
            if (!out.empty()) out += "|";
            out += node.kind == ui::ElementNode::Kind::Text ? node.text : node.styled_text.text();
        }
        for (const auto& child : node.children) leaf_texts(*child, out);
    }

    engine::testing::FakeAgents agents_;
    vantorel::testing::RootViewHost host_;
    vantorel::testing::RootViewHost::Shown shown_;
};

}  // namespace vantorel::composer::testing
