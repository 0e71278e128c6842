// The composer toolbar's left group: the role buttons of a built-in pane, the model chips of a command-line
// pane, and the Claude and Codex chips with their install states; what their clicks do to the window.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "agent/bridge/cli_session.hpp"
#include "agent/turn/agent_worker.hpp"
#include "agent/turn/turn_services.hpp"
#include "composer/agent_chips.hpp"
#include "composer/provider_label.hpp"
#include "engine/pane_agent_switch.hpp"
#include "engine/prompt_submit.hpp"
#include "engine_test_support.hpp"
#include "handlers/agent_chips.hpp"
#include "root_view_host.hpp"
#include "style/theme_color.hpp"
#include "widget_test_support.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::frame::theme_color;
using vantorel::shell::PaneAgent;
using vantorel::shell::RootView;
using vantorel::testing::change;
using vantorel::testing::RootViewHost;
using vantorel_core::AgentRole;
using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;

// The brand colours the provider chips are checked against: a selected chip uses its brand as the
// background with white text, and an unselected one uses the brand as its text colour with no
// background.
const ui::Color kClaudeBrand = ui::rgb(0xd97757);
const ui::Color kCodexBrand = ui::rgb(0x10a37f);
const ui::Color kWhite = ui::rgb(0xffffff);

// Renders the chips inside a box with the id "group", so a test can read the row's bounds even
// when no chip is drawn in it. The outer padding keeps the row off the window's edge.
RootViewHost::ViewRender agent_chips() {
    return [](RootView& v, ui::Context<RootView>& cx, ui::Window&) {
        return ui::div().flex().flex_row().p(ui::px(8)).child(
            ui::div().id("group").flex().flex_row().child(vantorel::composer::render_agent_chips(v, cx)));
    };
}

// Probes the ids (name, 0) up to (name, up_to - 1) and adds up the matches. A gap in the numbering
// does not stop the count, but a chip numbered `up_to` or higher is not seen, so the limit has to
// stay above the largest expected count.
std::size_t count(ui::TestWindow& w, const std::string& name, std::size_t up_to = 12) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < up_to; ++i) n += w.find({ui::ElementId(name, i)}).size();
    return n;
}

std::vector<std::string> texts(ui::TestWindow& w, const std::string& name, std::size_t n) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < n; ++i) {
        auto found = w.find({ui::ElementId(name, i)});
        out.push_back(found.empty() ? "<none>" : found[0].text);
    }
    return out;
}

// Whether anything but the window background is painted in the group's row between x0 and x1.
bool painted_between(ui::TestWindow& w, float x0, float x1, float y) {
    const ui::Pixmap pixels = w.pixels();
    const ui::Color bg = theme_color(0);
    // Packs the background into 0xRRGGBB to compare it with the pixels read back. Adding 0.5
    // before the cast rounds instead of cutting off: a component that comes to 50.99 after the
    // multiplication becomes 51, not 50.
    const auto bg_hex = (static_cast<std::uint32_t>(bg.r * 255 + 0.5f) << 16) |
                        (static_cast<std::uint32_t>(bg.g * 255 + 0.5f) << 8) | static_cast<std::uint32_t>(bg.b * 255 + 0.5f);
    // Looks at a single row of pixels, from x0 up to but not including x1, so what is painted must
    // cross the height `y` to be found. An empty range gives false.
    for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x)
        if (vantorel::testing::pixel_at(pixels, x, static_cast<int>(y)) != bg_hex) return true;
    return false;
}

TEST(AgentChips, LeftGroupPerPaneKindFolderAndSettings) {
    // One pane state and what the toolbar should show for it: `modes` and `models` are the
    // expected numbers of role buttons and model chips, and the three flags after them say whether
    // the divider and each provider chip are drawn.
    struct Case {
        const char* name;
        PaneAgent agent;
        bool folder;
        bool claude_enabled;
        bool codex_enabled;
        std::size_t modes;
        std::size_t models;
        bool divider;
        bool claude_chip;
        bool codex_chip;
    };
    // The rows show which input matters for what. Without a folder the divider and both provider
    // chips go, even with both providers enabled; with a folder the divider stays even when both
    // are disabled. A Claude pane has six model chips whatever `codex_models` holds, while a Codex
    // pane has one for each entry of that list.
    const std::vector<Case> cases = {
        {"built-in with folder", PaneAgent::Builtin, true, true, true, 3, 0, true, true, true},
        {"built-in without folder", PaneAgent::Builtin, false, true, true, 3, 0, false, false, false},
        {"built-in, Claude off", PaneAgent::Builtin, true, false, true, 3, 0, true, false, true},
        {"built-in, both off", PaneAgent::Builtin, true, false, false, 3, 0, true, false, false},
        {"Claude with folder", PaneAgent::Claude, true, true, false, 0, 6, true, true, false},
        {"Claude without folder", PaneAgent::Claude, false, true, true, 0, 6, false, false, false},
        {"Codex with folder", PaneAgent::Codex, true, true, true, 0, 3, true, true, true},
        {"Codex, empty model list", PaneAgent::Codex, true, false, false, 0, 0, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RootViewHost host;
        auto shown = host.show_first(agent_chips());
        change(shown.view, [&](RootView& v) {
            // The slots have to exist before the lines below index the pane lists at 0.
            v.ensure_pane_slots();
            v.pane_agent[0] = c.agent;
            v.pane_roots[0] = c.folder ? std::optional<std::string>(host.project().string()) : std::nullopt;
            v.claude_enabled = c.claude_enabled;
            v.codex_enabled = c.codex_enabled;
            // Only the Codex row that expects no model chips gets an empty list. The built-in rows
            // also expect none but keep three names here, so their zero comes from the kind of
            // pane and not from a lack of models.
            v.codex_models = c.models == 0 && c.agent == PaneAgent::Codex
                                 ? std::vector<std::string>{}
                                 : std::vector<std::string>{"gpt-a", "gpt-b", "default"};
        });
        auto& w = *shown.window;
        w.run_until_idle();
        // The default limit of 12 indices is twice the largest expected count of 6, so a surplus
        // chip would be counted too and fail the comparison.
        EXPECT_EQ(count(w, "mode"), c.modes);
        EXPECT_EQ(count(w, "bridge-model"), c.models);
        EXPECT_EQ(w.find({ui::ElementId("composer-claude", 0)}).size(), c.claude_chip ? 1u : 0u);
        EXPECT_EQ(w.find({ui::ElementId("composer-codex", 0)}).size(), c.codex_chip ? 1u : 0u);
        if (c.modes == 3) {
            EXPECT_EQ(texts(w, "mode", 3), (std::vector<std::string>{"Flow", "Logic", "Architect"}));
        }

        // The divider follows the last mode button or model chip, before the first provider chip.
        float after = w.element({"group"}).bounds.left();
        if (c.modes > 0) after = w.element({ui::ElementId("mode", 2)}).bounds.right();
        if (c.models > 0) after = w.element({ui::ElementId("bridge-model", c.models - 1)}).bounds.right();
        // With no provider chip to end the strip, 12 pixels after the last button are scanned. For
        // "built-in, both off" the divider must be found inside those 12 pixels; otherwise the
        // strip ends at the first provider chip, with Claude's before Codex's.
        float before = after + 12;
        if (c.claude_chip) before = w.element({ui::ElementId("composer-claude", 0)}).bounds.left();
        else if (c.codex_chip) before = w.element({ui::ElementId("composer-codex", 0)}).bounds.left();
        const ui::Bounds group = w.element({"group"}).bounds;
        // The scan runs at half the group's height, where a vertical divider centred in the row
        // crosses it.
        const float middle = group.origin.y + group.size.height / 2;
        EXPECT_EQ(painted_between(w, after, before, middle), c.divider);
    }
}

// Follows one click on the Logic button through everything it touches: the active role, the pane's
// own role, the button colours, the settings file, a switch to the other pane and back, and
// finally the job that a prompt starts.
TEST(AgentChips, LogicIsSelectedSavedPerPaneAndSetsTheTurnsStepLimit) {
    RootViewHost host;
    std::vector<agent::WorkerJob> jobs;
    // Keeps the submitted job for inspection instead of running it. It is set before install() and
    // before the window opens, so the prompt at the end of the test reaches this function.
    host.services().start_agent_worker = [&](agent::WorkerJob job) {
        agent::lower_live_workers();  // a captured turn never runs
        jobs.push_back(std::move(job));
    };
    host.install();
    auto shown = host.show_first(agent_chips());
    change(shown.view, [&](RootView& v) {
        v.set_split_layout(vantorel_core::SplitLayout::LeftRight);
        v.ensure_pane_slots();
        // Both panes get the same folder, so the role is the only thing that tells them apart in
        // the checks below.
        v.pane_roots = {host.project().string(), host.project().string()};
    });
    auto& w = *shown.window;
    w.run_until_idle();
    w.click({ui::ElementId("mode", 1)});
    // Takes the pointer off the clicked button before its colours are read, so that a hover colour
    // cannot be mistaken for the selected one.
    w.mouse_move({899, 599});
    w.run_until_idle();

    RootView& v = vantorel::engine::testing::view_of(shown.view);
    // `mode` is the role of the active pane and `pane_model_mode` holds one role for each pane.
    // The click must change the first and entry 0 of the second, and leave entry 1 at Flow.
    EXPECT_EQ(v.mode, AgentRole::Logic);
    EXPECT_EQ(v.pane_model_mode[0], AgentRole::Logic);
    EXPECT_EQ(v.pane_model_mode[1], AgentRole::Flow);
    // Theme colour 4 fills the selected button and colour 6 is its text; an unselected button has
    // colour 8 as its text. The later checks tell the selected role by the fill alone.
    EXPECT_EQ(w.element({ui::ElementId("mode", 1)}).background, theme_color(4));
    EXPECT_EQ(w.element({ui::ElementId("mode", 1)}).text_color, theme_color(6));
    EXPECT_EQ(w.element({ui::ElementId("mode", 0)}).text_color, theme_color(8));

    // The roles go under their own key; `pane_mode` keeps the panes' agent kinds.
    std::ifstream in(host.settings_file());
    // Reads back what the click alone wrote to disk, as the test makes no call to save. The arrays
    // are in pane order, so {"logic", "flow"} means that only pane 0 changed.
    const nlohmann::json saved = nlohmann::json::parse(in);
    EXPECT_EQ(saved["mode"], "logic");
    EXPECT_EQ(saved["pane_model_mode"], (nlohmann::json{"logic", "flow"}));
    EXPECT_EQ(saved["pane_mode"], (nlohmann::json{"vantorel", "vantorel"}));

    // The switch has to load the role stored for the pane that becomes active; if it kept the
    // current `mode`, button 1 would stay filled here instead of button 0.
    change(shown.view, [](RootView& root) { root.switch_pane(1); });
    w.run_until_idle();
    EXPECT_EQ(w.element({ui::ElementId("mode", 0)}).background, theme_color(4)) << "the other pane keeps flow";
    change(shown.view, [](RootView& root) { root.switch_pane(0); });
    w.run_until_idle();
    EXPECT_EQ(w.element({ui::ElementId("mode", 1)}).background, theme_color(4)) << "logic again after coming back";

    // Pane 0 is active again with Logic, so the job must carry that role and its limit of 200
    // steps. Neither is set by the test; both follow from the click.
    change(shown.view, [](RootView& root) {
        root.set_input("plan it");
        vantorel::engine::submit_prompt(root);
    });
    // Has to stop the test when it fails, because the next lines read jobs[0].
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].job.role, "logic");
    EXPECT_EQ(jobs[0].job.max_steps, 200u);
}

TEST(AgentChips, ModeClickOnACommandLinePaneReturnsItToTheBuiltInAgent) {
    // The buttons show only on built-in panes: this is a click from a frame drawn before the pane switched.
    vantorel::engine::testing::FakeAgents agents;
    RootViewHost host;
    auto entity = host.open_first();
    RootView& v = vantorel::engine::testing::view_of(entity);
    v.ensure_pane_slots();
    v.pane_roots[0] = host.project().string();
    // Gives the pane a live session, which the next line insists on: without it, the check that
    // the role click drops the session would pass for nothing.
    vantorel::engine::switch_pane_agent(v, 0, PaneAgent::Codex);
    ASSERT_TRUE(v.pane_cli[0]);
    vantorel::handlers::on_mode_click(v, AgentRole::Architect);
    EXPECT_EQ(v.pane_agent[0], PaneAgent::Builtin);
    // The role click undoes both halves of the switch, the pane's agent kind and its session, and
    // then applies the role as on a built-in pane.
    EXPECT_FALSE(v.pane_cli[0]);
    EXPECT_EQ(v.mode, AgentRole::Architect);
    EXPECT_EQ(v.pane_model_mode[0], AgentRole::Architect);
}

// Both panes' chips, as the agent pane headers show them.
RootViewHost::ViewRender pane_chips() {
    // Draws the chips in the order Claude 0, Codex 0, Claude 1, Codex 1, whether or not the test
    // splits the window. The pane number is the index of the element id, so ("pane-codex", 1) is
    // the Codex chip of pane 1.
    return [](RootView& v, ui::Context<RootView>& cx, ui::Window&) {
        ui::Div row = ui::div().flex().flex_row().gap(ui::px(8));
        for (std::size_t pane = 0; pane < 2; ++pane) {
            row = std::move(row)
                      .child(vantorel::composer::render_provider_label(v, cx, pane, PaneAgent::Claude, "pane-claude"))
                      .child(vantorel::composer::render_provider_label(v, cx, pane, PaneAgent::Codex, "pane-codex"));
        }
        return row;
    };
}

TEST(ProviderLabel, LabelAndStylePerState) {
    // `pane0` and `pane1` are the expected texts of the Claude chip in each pane; `selected` is
    // about pane 0 only. Kind 0 is Claude and kind 1 is Codex.
    struct Case {
        const char* name;
        PaneAgent pane_agent;
        std::uint8_t installing;  // kind of the running installation, 2 none
        std::size_t installing_pane;
        bool hide_claude;
        std::string pane0;
        std::string pane1;
        bool selected;
    };
    // A running installation comes before the other states, but only for its own agent and pane.
    // With Claude hidden and kind 0 running for pane 0, pane 0 says "installing…" while pane 1
    // still offers the install; in the last row pane 1 says "installing…" although Claude is not
    // hidden.
    const std::vector<Case> cases = {
        {"available", PaneAgent::Builtin, 2, 0, false, "Claude", "Claude", false},
        {"available and selected", PaneAgent::Claude, 2, 0, false, "Claude", "Claude", true},
        {"missing", PaneAgent::Builtin, 2, 0, true, "Claude (install)", "Claude (install)", false},
        {"installing for pane 0 only", PaneAgent::Builtin, 0, 0, true, "Claude (installing…)", "Claude (install)", false},
        {"installing Codex is not Claude's", PaneAgent::Builtin, 1, 0, true, "Claude (install)", "Claude (install)", false},
        {"installing for pane 1 only", PaneAgent::Builtin, 0, 1, false, "Claude", "Claude (installing…)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RootViewHost host;
        auto shown = host.show_first(pane_chips());
        // Lives until the end of the iteration, so the redraw and the reads below happen while the
        // agent is hidden. The rows that need Claude present leave it empty.
        std::optional<vantorel::engine::testing::HiddenAgent> hidden;
        if (c.hide_claude) hidden.emplace("claude");
        change(shown.view, [&](RootView& v) {
            v.set_split_layout(vantorel_core::SplitLayout::LeftRight);
            v.ensure_pane_slots();
            v.pane_agent[0] = c.pane_agent;
            v.cli_install_kind = c.installing;
            v.cli_install_pane = c.installing_pane;
        });
        auto& w = *shown.window;
        w.run_until_idle();
        const ui::ElementInfo chip = w.element({ui::ElementId("pane-claude", 0)});
        EXPECT_EQ(chip.text, c.pane0);
        EXPECT_EQ(w.element({ui::ElementId("pane-claude", 1)}).text, c.pane1);
        if (c.selected) {
            EXPECT_EQ(chip.background, kClaudeBrand);
            EXPECT_EQ(chip.text_color, kWhite);
        } else {
            // An unselected chip has no background at all, which is different from one painted in
            // the window's colour.
            EXPECT_FALSE(chip.background.has_value());
            EXPECT_EQ(chip.text_color, kClaudeBrand);
        }
        const ui::ElementInfo codex = w.element({ui::ElementId("pane-codex", 0)});
        // Only the row with kind 1 for pane 0 expects the longer text. In the rows where Claude is
        // hidden or being installed the Codex chip must stay plain, so the two agents' states do
        // not mix.
        EXPECT_EQ(codex.text, c.installing == 1 && c.installing_pane == 0 ? "Codex (installing…)" : "Codex");
        EXPECT_EQ(codex.text_color, kCodexBrand);
    }
}

TEST(ProviderLabel, HoverWashesOnlyAChipThatIsNotSelected) {
    RootViewHost host;
    auto shown = host.show_first(pane_chips());
    change(shown.view, [](RootView& v) {
        v.ensure_pane_slots();
        // Makes the Codex chip of pane 0 the selected one and leaves Claude's unselected, so one
        // frame offers both cases for the pointer.
        v.pane_agent[0] = PaneAgent::Codex;
    });
    auto& w = *shown.window;
    w.hover({ui::ElementId("pane-claude", 0)});
    w.run_until_idle();
    EXPECT_EQ(w.element({ui::ElementId("pane-claude", 0)}).background, theme_color(5));
    w.hover({ui::ElementId("pane-codex", 0)});
    w.run_until_idle();
    // Under the pointer a selected chip keeps its brand colour; the wash, theme colour 5, would
    // hide which agent runs the pane.
    EXPECT_EQ(w.element({ui::ElementId("pane-codex", 0)}).background, kCodexBrand);
}

TEST(ProviderLabel, ClicksSwitchCodexToClaudeAndBackToTheBuiltInAgent) {
    vantorel::engine::testing::FakeAgents agents;
    RootViewHost host;
    auto shown = host.show_first(pane_chips());
    RootView& v = vantorel::engine::testing::view_of(shown.view);
    change(shown.view, [&](RootView& root) {
        root.set_split_layout(vantorel_core::SplitLayout::LeftRight);
        root.ensure_pane_slots();
        root.pane_roots = {host.project().string(), host.project().string()};
        // Pane 1 starts on Codex, so the first click has to replace a running agent and not only
        // start one.
        vantorel::engine::switch_pane_agent(root, 1, PaneAgent::Codex);
    });
    auto& w = *shown.window;
    w.run_until_idle();
    ASSERT_EQ(v.pane_agent[1], PaneAgent::Codex);

    w.click({ui::ElementId("pane-claude", 1)});
    w.run_until_idle();
    EXPECT_EQ(v.active_pane, 1u) << "the chip's pane becomes active";
    EXPECT_EQ(v.pane_agent[1], PaneAgent::Claude);
    EXPECT_TRUE(v.pane_cli[1]);
    EXPECT_EQ(w.element({ui::ElementId("pane-claude", 1)}).background, kClaudeBrand);

    // The same chip a second time: a click on the selected chip turns the agent off, which drops
    // the session and returns the pane to the built-in agent.
    w.click({ui::ElementId("pane-claude", 1)});
    w.run_until_idle();
    EXPECT_EQ(v.pane_agent[1], PaneAgent::Builtin);
    EXPECT_FALSE(v.pane_cli[1]);
    EXPECT_EQ(v.pane_agent[0], PaneAgent::Builtin) << "the other pane is untouched";
}

TEST(ProviderLabel, MissingAgentRecordsTheOfferAndStillStopsTheBuiltInTurn) {
    RootViewHost host;
    auto shown = host.show_first(pane_chips());
    RootView& v = vantorel::engine::testing::view_of(shown.view);
    change(shown.view, [&](RootView& root) {
        root.ensure_pane_slots();
        root.pane_roots[0] = host.project().string();
        // Makes pane 0 look as if a built-in turn were running and not yet cancelled, without
        // starting a worker.
        root.pane_busy[0]->store(true);
        root.pane_cancel[0]->store(false);
    });
    // The turn's worker keeps the flags it was started with; the pane moves on with fresh ones.
    const agent::SharedFlag turn_cancel = v.pane_cancel[0];
    vantorel::engine::testing::HiddenAgent hidden("codex");
    auto& w = *shown.window;
    w.run_until_idle();
    EXPECT_EQ(w.element({ui::ElementId("pane-codex", 0)}).text, "Codex (install)");
    w.click({ui::ElementId("pane-codex", 0)});
    w.run_until_idle();
    EXPECT_EQ(v.pane_agent[0], PaneAgent::Builtin);
    EXPECT_FALSE(v.pane_cli[0]);
    // The click only records an offer to install: 1 is the kind of Codex and 0 the pane that
    // asked. The pane keeps its built-in agent, and the chip still says "(install)" at the end,
    // not "(installing…)", as nothing has been started.
    EXPECT_EQ(v.cli_install_prompt, 1);
    EXPECT_EQ(v.cli_install_prompt_pane, 0u);
    // Read through the pointer saved before the click, because this is the flag the old worker
    // looks at. The pane's own busy flag, checked next, must be down so that the pane can take a
    // new prompt.
    EXPECT_TRUE(turn_cancel->load());
    EXPECT_FALSE(v.pane_busy[0]->load());
    EXPECT_EQ(w.element({ui::ElementId("pane-codex", 0)}).text, "Codex (install)");
}

TEST(ModelChips, ClaudeChoicesInOrderWithDefaultCurrentWithoutASession) {
    RootViewHost host;
    auto shown = host.show_first(agent_chips());
    change(shown.view, [](RootView& v) {
        v.ensure_pane_slots();
        // Sets the agent kind directly and starts no session, so there is no model to read and
        // "default", the last of the six choices, has to be drawn as the current one.
        v.pane_agent[0] = PaneAgent::Claude;
    });
    auto& w = *shown.window;
    w.run_until_idle();
    EXPECT_EQ(texts(w, "bridge-model", 6),
              (std::vector<std::string>{"opus", "sonnet", "haiku", "opus[1m]", "sonnet[1m]", "default"}));
    for (std::size_t i = 0; i < 6; ++i) {
        const ui::ElementInfo chip = w.element({ui::ElementId("bridge-model", i)});
        if (i == 5) {
            EXPECT_EQ(chip.background, theme_color(4));
            EXPECT_EQ(chip.text_color, theme_color(6));
        } else {
            EXPECT_FALSE(chip.background.has_value()) << i;
            EXPECT_EQ(chip.text_color, theme_color(8)) << i;
        }
    }
}

TEST(ModelChips, TheSessionsModelIsCurrentAndAClickSwitchesThePaneItWasDrawnFor) {
    vantorel::engine::testing::FakeAgents agents;
    RootViewHost host;
    auto shown = host.show_first(agent_chips());
    RootView& v = vantorel::engine::testing::view_of(shown.view);
    change(shown.view, [&](RootView& root) {
        root.ensure_pane_slots();
        root.pane_roots[0] = host.project().string();
        // Starts the session with a model of its own, so the highlighted chip can only come from
        // the session: "haiku" is index 2 in the order of the choices, and "default" at index 5
        // must lose its fill.
        auto session = agent::CliSession::start(vantorel_core::CliKind::Claude, host.project(), "haiku",
                                                agent::PermissionMode::BypassPermissions, std::nullopt);
        ASSERT_TRUE(session.ok());
        root.pane_cli[0] = std::move(session).value();
        root.pane_agent[0] = PaneAgent::Claude;
    });
    auto& w = *shown.window;
    w.run_until_idle();
    EXPECT_EQ(w.element({ui::ElementId("bridge-model", 2)}).background, theme_color(4)) << "haiku";
    EXPECT_FALSE(w.element({ui::ElementId("bridge-model", 5)}).background.has_value()) << "default";

    w.click({ui::ElementId("bridge-model", 1)});
    w.mouse_move({899, 599});
    w.run_until_idle();
    // The click on index 1 leaves a notice in the conversation and changes the label of the
    // session. The highlight then moves from index 2 to index 1, as the chips are drawn from that
    // label.
    EXPECT_EQ(v.messages.back(), (ChatMessage{ChatRole::Assistant, "✅ Model changed: sonnet (applies from the next reply)", vantorel_core::MessageKind::Notice}));
    EXPECT_EQ(v.pane_cli[0]->model_label(), "sonnet");
    EXPECT_EQ(w.element({ui::ElementId("bridge-model", 1)}).background, theme_color(4));
    EXPECT_FALSE(w.element({ui::ElementId("bridge-model", 2)}).background.has_value());
}

}  // namespace
