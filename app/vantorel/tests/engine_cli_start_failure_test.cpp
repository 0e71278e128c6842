// A command-line agent that cannot start, or that ends with an error, in a window as a person meets it:
// typed and sent with Enter, the pane says why, and a message that never reached the agent is back in the
// composer.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/pane_agent_switch.hpp"
#include "engine_test_support.hpp"
#include "handlers/pane_busy.hpp"
#include "shell_key_host.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel {
namespace {

using shell::PaneAgent;

// Whether the process is gone (or a zombie its parent is about to collect).
bool process_gone(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    // An open that fails leaves the stream in a failed state, so getline returns false for a
    // process that no longer has an entry, and that counts as gone.
    if (!std::getline(stat, line)) return true;
    // The command name stands in parentheses and may itself hold spaces or a ')', so the last ')'
    // is the one that ends it. The state letter follows one space later: in "42 (a) b) Z 1" the
    // last ')' is at index 8 and the 'Z' at index 10.
    const std::size_t name_end = line.rfind(')');
    return name_end != std::string::npos && name_end + 2 < line.size() && line[name_end + 2] == 'Z';
}

std::string pane_text(const shell::RootView& view) {
    std::string text;
    for (const auto& message : view.messages) text += message.text + "\n";
    return text;
}

TEST(CliStartFailure, ThePaneSaysWhyAndAMessageNotSentIsBackInTheComposer) {
    const std::string missing = "No such file or directory (os error 2)";
    const std::string bad_config = "fatal: settings.json: Unexpected token } in JSON at position 41";
    struct Case {
        const char* name;
        PaneAgent agent;
        nlohmann::json scenario;
        bool hidden;  // the agent's program is taken away once the pane runs it
        // A function, because the expected texts depend on the window's language, which is known
        // only once the case has its host.
        std::function<std::vector<std::string>(vantorel_core::Language)> shown;
        bool returned;  // the message is back in the composer
    };
    const Case cases[] = {
        {"claude's program is gone since it ended", PaneAgent::Claude, {{"startup_exit", 0}}, true,
         [&](vantorel_core::Language language) {
             return std::vector<std::string>{vantorel_core::i18n_lookup_with(language, "cli.error.claude_start", missing),
                                             std::string(vantorel_core::i18n_lookup(language, "cli.unsent_returned"))};
         },
         true},
        {"codex's program is gone since the pane took it", PaneAgent::Codex, nlohmann::json::object(), true,
         [&](vantorel_core::Language language) {
             return std::vector<std::string>{vantorel_core::i18n_lookup_with(language, "cli.error.codex_start", missing),
                                             std::string(vantorel_core::i18n_lookup(language, "cli.unsent_returned"))};
         },
         true},
        {"claude crashes at every start", PaneAgent::Claude,
         {{"startup_stderr", {"loading settings", bad_config}}, {"startup_exit", 1}}, false,
         [&](vantorel_core::Language) { return std::vector<std::string>{"⚠️ Claude: loading settings\n" + bad_config}; },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::testing::FakeAgents agents;
        agents.write_scenario(c.agent == PaneAgent::Claude ? "claude" : "codex", c.scenario);
        testing::KeyHost host;
        host.set(testing::settle);
        host.set([&](shell::RootView& v) { engine::switch_pane_agent(v, 0, c.agent); });
        ASSERT_EQ(host.view().pane_agent[0], c.agent);
        // A pane without a child process has nothing to wait for. Otherwise the child must be gone
        // before the message is typed, or Enter could still reach a process that is about to end.
        if (const std::optional<int> child = host.view().pane_cli[0]->child_id()) {
            ASSERT_TRUE(engine::testing::eventually([&] { return process_gone(*child); }));
        }
        // Declared outside the if so that the program stays hidden until the case ends. It is
        // hidden after the switch, since a switch to a missing agent would offer the install and
        // leave no session to send to.
        std::optional<engine::testing::HiddenAgent> hidden;
        if (c.hidden) hidden.emplace(c.agent == PaneAgent::Claude ? "claude" : "codex");

        testing::press_all(host, {"keys:hello", "enter"});
        const std::vector<std::string> shown = c.shown(host.view().language);
        // Each poll moves the window's clock on by 50 ms so that its own steps can bring in the
        // failure. The wait ends when all expected texts are there and the pane is no longer busy;
        // an error shown by a pane that stays busy fails the case.
        const bool ended = engine::testing::eventually([&] {
            host.backend->advance(host.app, std::chrono::milliseconds(50), std::chrono::milliseconds(50));
            const std::string text = pane_text(host.view());
            for (const std::string& line : shown)
                if (text.find(line) == std::string::npos) return false;
            return !handlers::is_pane_busy(host.view(), 0);
        });
        EXPECT_TRUE(ended) << pane_text(host.view());
        if (c.returned) {
            EXPECT_EQ(host.view().input, "hello");
        }
    }
}

}  // namespace
}  // namespace vantorel
