#pragma once
// A main window whose built-in turns run on real workers against a loopback gateway, stepped by its update
// loop, and what tests read of the gateway's requests.

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "agent/gateway/gateway_client.hpp"
#include "agent/turn/jobs.hpp"
#include "agent/turn/model_roles.hpp"
#include "agent/turn/turn_services.hpp"
#include "engine/prompt_submit.hpp"
#include "engine_test_support.hpp"
#include "shell/state_writer.hpp"
#include "shell_key_host.hpp"
#include "state/root_view.hpp"
#include "testing/http_server.hpp"
#include "timeline/segment_view.hpp"
#include "vantorel_core/store/session_store.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::testing {

// One server-sent event of answer text.
inline std::string sse_text(const std::string& text) {
    return "data: " + nlohmann::json{{"choices", {{{"delta", {{"content", text}}}}}}}.dump();
}

// The user and assistant messages of a gateway request, in order, as (role, text); a message whose content
// is not a text (a tool call's) has an empty one.
using Exchange = std::vector<std::pair<std::string, std::string>>;
inline Exchange request_history(const testing_support::RecordedRequest& request) {
    Exchange out;
    const nlohmann::json body = nlohmann::json::parse(request.body);
    for (const nlohmann::json& message : body.at("messages")) {
        const std::string role = message.at("role");
        if (role == "user" || role == "assistant") {
            const nlohmann::json& content = message.value("content", nlohmann::json());
            out.emplace_back(role, content.is_string() ? content.get<std::string>() : std::string());
        }
    }
    return out;
}

struct GatewayWindow : KeyHost {
    GatewayWindow() {
        agent::TurnServices services = agent::default_turn_services();
        services.make_model = [this](std::string_view role, std::string token)
            -> vantorel_core::Result<std::unique_ptr<agent::ChatModel>> {
            auto client = std::make_unique<agent::GatewayClient>(agent::hosted_client_for_role(role, token));
            client->base_url = gateway.url("/v1");
            if (stream_deadline) client->agent.stream_deadline = *stream_deadline;
            return std::unique_ptr<agent::ChatModel>(std::move(client));
        };
        agent::install_turn_services(services);
        set(settle);
        set([&](shell::RootView& v) {
            v.pane_roots = {base.project().string()};
            v.ensure_pane_slots();
        });
    }
    ~GatewayWindow() {
        // Every turn ends before the gateway goes away; none outlives the test.
        with_view([](shell::RootView& v, auto&) { v.stop_every_turn(); });
        gateway.release();
        EXPECT_TRUE(engine::testing::eventually([] { return agent::live_workers() == 0; }));
        agent::install_turn_services(agent::default_turn_services());
    }

    std::string project() const { return base.project().filename().string(); }
    std::size_t project_row() {
        std::size_t row = 0;
        with_view([&](shell::RootView& v, auto&) { row = v.find_or_add_project(project()); });
        return row;
    }
    void send(const std::string& text) {
        set([&](shell::RootView& v) {
            v.set_input(text);
            engine::submit_prompt(v);
        });
    }
    void step() { base.backend().advance(base.app(), std::chrono::milliseconds(50), std::chrono::milliseconds(50)); }
    // Update steps until no turn runs in the window any more and every save is written.
    void settle_turns() {
        ASSERT_TRUE(engine::testing::eventually([&] {
            step();
            const shell::RootView& v = view();
            for (std::size_t pane = 0; pane < v.pane_busy.size(); ++pane)
                if (v.pane_busy[pane]->load() || v.pane_was_busy[pane]) return false;
            return v.detached_turns.empty() && agent::live_workers() == 0;
        }));
        ASSERT_TRUE(shell::wait_for_pending_saves(std::chrono::seconds(20)));
    }
    // Until the pane's turn has shown `text`.
    void wait_for_output(std::size_t pane, const std::string& text) {
        ASSERT_TRUE(engine::testing::eventually([&] {
            std::lock_guard lock(view().pane_output[pane]->mutex);
            return view().pane_output[pane]->text.find(text) != std::string::npos;
        }));
    }
    std::vector<vantorel_core::ChatMessage> stored(const std::string& label, std::string project_name = {}) const {
        return vantorel_core::load_session_messages(project_name.empty() ? project() : project_name, label);
    }
    std::string stopped_note() const {
        return "\n" + std::string(vantorel_core::i18n_lookup(view().language, "turn.stopped")) + "\n";
    }
    bool has_id(const platform::ui::ElementId& id) { return !window->find({id}).empty(); }
    // The text a frame shows of the active pane's message segment.
    std::string seltext(std::uint64_t message, std::uint64_t segment) {
        return window
            ->element({platform::ui::ElementId("seltext", conversation::selectable_text_number(0, message, segment))})
            .text;
    }

    testing_support::HttpServer gateway;
    std::optional<std::chrono::milliseconds> stream_deadline;
};

}  // namespace vantorel::testing
