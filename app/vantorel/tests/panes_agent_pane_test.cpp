// The agent pane: its frame, header and bodies, the synchronisation of the timeline and history list
// states with the messages, the scrollbar, the search hit and the status line.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine_test_support.hpp"
#include "frame/pane_grid.hpp"
#include "handlers/agent_pane_handlers.hpp"
#include "handlers/pane_busy.hpp"
#include "panes/agent_pane.hpp"
#include "platform/ui/list.hpp"
#include "root_view_host.hpp"
#include "style/theme_color.hpp"
#include "testing/reference_picture.hpp"
#include "widget_test_support.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::frame::theme_color;
using vantorel::panes::ScrollbarGeometry;
using vantorel::shell::PaneAgent;
using vantorel::shell::RootView;
using vantorel::engine::testing::conversation;
using vantorel::testing::change;
using vantorel::testing::RootViewHost;
using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;
using vantorel_core::SplitLayout;

// --- Pure parts ------------------------------------------------------------------------------------------

TEST(TimelineSignature, LastMessageLengthAndRole) {
    EXPECT_EQ(vantorel::panes::timeline_signature({}), -1);
    const std::vector<ChatMessage> user = {{ChatRole::Assistant, "long answer"}, {ChatRole::User, "abc"}};
    EXPECT_EQ(vantorel::panes::timeline_signature(user), 6);
    const std::vector<ChatMessage> assistant = {{ChatRole::Assistant, "abc"}};
    EXPECT_EQ(vantorel::panes::timeline_signature(assistant), 7);
    // The history signature combines the count with the length of the last message: three messages
    // ending in "m2" give 3 × 1000003 + 2. Unlike the timeline signature it also moves when the
    // count alone changes.
    EXPECT_EQ(vantorel::panes::history_signature(conversation(3)), 3u * 1000003u + 2u);
    EXPECT_EQ(vantorel::panes::history_signature({}), 0u);
}

// Fields of the expected geometry are the viewport, the scrollable range (content less viewport),
// the thumb's top and the thumb's height. The height is viewport² / content, so 400 over 800 gives
// 200, and the top is the fraction of the free track, 0.25 × (400 − 200) = 50. No geometry comes
// back when there is nothing to scroll or the viewport is at most a pixel high.
TEST(TimelineScrollbar, Geometry) {
    struct Case {
        const char* name;
        float viewport;
        float content;
        float fraction;
        std::optional<ScrollbarGeometry> expected;
    };
    // The last two rows pin the limits of the thumb. 400² / 400000 would be 0.4 px, raised to 20,
    // which leaves a top of 380 at the end. In a viewport of 10 the minimum of 20 is cut to the
    // viewport, so no track is free and the top stays 0 at any fraction.
    const std::vector<Case> cases = {
        {"not laid out", 0, 0, 0, std::nullopt},
        {"a pixel high", 1, 500, 0, std::nullopt},
        {"content fits", 400, 400, 0, std::nullopt},
        {"content shorter", 400, 100, 0, std::nullopt},
        {"twice the viewport, at the top", 400, 800, 0, ScrollbarGeometry{400, 400, 0, 200}},
        {"twice the viewport, at the end", 400, 800, 1, ScrollbarGeometry{400, 400, 200, 200}},
        {"twice the viewport, a quarter down", 400, 800, 0.25f, ScrollbarGeometry{400, 400, 50, 200}},
        {"a long conversation: 20 px thumb", 400, 400000, 1, ScrollbarGeometry{400, 399600, 380, 20}},
        {"a viewport shorter than the minimum thumb", 10, 1000, 0.5f, ScrollbarGeometry{10, 990, 0, 10}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vantorel::panes::scrollbar_geometry(c.viewport, c.content, c.fraction), c.expected) << c.name;
    }
}

TEST(StatusLine, DotsOverSixteenUpdateSteps) {
    // Three dots stand twice, so the longest state lasts eight ticks and the others four.
    const std::vector<std::string> expected = {"·", "··", "···", "···"};
    // 32 ticks run through the cycle of 16 twice, which also covers the wrap: tick 15 still has
    // three dots, tick 16 is back to one.
    for (std::uint64_t tick = 0; tick < 32; ++tick)
        EXPECT_EQ(vantorel::panes::status_dots(tick), expected[(tick / 4) % 4]) << tick;
}

TEST(WorkspaceViews, MissingWhileAnyOfTheFourFilesIsAbsent) {
    testing_support::TempDir dir;
    const std::filesystem::path views = dir / ".vantorel";
    EXPECT_TRUE(vantorel::panes::workspace_views_missing(dir.path().string())) << "no folder";
    // Three of the four files are not enough; the files are empty because existence counts, not
    // content.
    for (const char* name : {"calendar.md", "todo.md", "kanban.md"}) testing_support::write_file(views / name, "");
    EXPECT_TRUE(vantorel::panes::workspace_views_missing(dir.path().string())) << "dashboard missing";
    // A directory with the file's name counts as present, since the check looks at the path and
    // not at its type.
    std::filesystem::create_directories(views / "dashboard.md");
    EXPECT_FALSE(vantorel::panes::workspace_views_missing(dir.path().string())) << "a folder has metadata too";
    // Removing the first name, after the last was the missing one above, shows that the answer
    // does not hang on a single file of the set.
    std::filesystem::remove(views / "calendar.md");
    EXPECT_TRUE(vantorel::panes::workspace_views_missing(dir.path().string())) << "the first one missing";
}

TEST(PaneBusy, BuiltInFlagOrCommandLineSession) {
    RootViewHost host;
    auto entity = host.open_first();
    RootView& v = vantorel::engine::testing::view_of(entity);
    // Two panes give the per-pane lists their slots; ensure_pane_slots has to run before
    // pane_busy[0] or pane_agent[0] is indexed.
    v.set_split_layout(SplitLayout::LeftRight);
    v.ensure_pane_slots();
    EXPECT_FALSE(vantorel::handlers::is_pane_busy(v, 0));
    v.pane_busy[0]->store(true);
    EXPECT_TRUE(vantorel::handlers::is_pane_busy(v, 0));
    // The atomic flag is still true here. Switching the agent alone turns the answer to false,
    // because a command-line pane is judged by its session and this one has none.
    v.pane_agent[0] = PaneAgent::Claude;
    EXPECT_FALSE(vantorel::handlers::is_pane_busy(v, 0)) << "a Claude pane without a session is never busy";
    // Index 7 lies past the two slots and must give false instead of reading outside the lists.
    EXPECT_FALSE(vantorel::handlers::is_pane_busy(v, 7)) << "beyond the lists";
}

// --- Timeline synchronisation ----------------------------------------------------------------------------

// The active timeline as a list of plain rows whose height grows with the text, synchronised every frame.
struct TimelineHost {
    // Declaration order matters: the host is built first, shown is made from it, and the
    // references below point into what shown holds.
    RootViewHost host;
    RootViewHost::Shown shown = host.show_first(
        [](RootView& v, ui::Context<RootView>&, ui::Window&) {
            // Synchronising before the list is built lets the list of this frame see the current
            // number of messages.
            vantorel::panes::sync_timeline(v);
            // The row callback outlives this statement, as the list calls it for the rows it lays
            // out, so it captures a pointer to the view and not the address of a local reference.
            RootView* view = &v;
            return ui::div().size_full().child(ui::list(v.timeline_list_state, [view](std::size_t i) {
                                                   // The index is checked because the item count
                                                   // belongs to the list state, not to the messages; a
                                                   // row without a message becomes an empty one of 40
                                                   // px.
                                                   const std::string text = i < view->messages.size() ? view->messages[i].text : "";
                                                   return ui::div()
                                                       .id({"row", i})
                                                       .flex_none()
                                                       .h(ui::px(40.0f + 20.0f * static_cast<float>(text.size() / 40)))
                                                       .child(ui::text(text));
                                               }).size_full());
        },
        {400, 400});
    RootView& view = vantorel::engine::testing::view_of(shown.view);
    ui::TestWindow& w = *shown.window;
    ui::ListState& state() { return view.timeline_list_state; }
    // Running until idle after the edit lets a frame pass, and with it sync_timeline, before a
    // test reads the list state.
    void set(const std::function<void(RootView&)>& edit) {
        change(shown.view, edit);
        w.run_until_idle();
    }
    // A positive wheel delta goes towards the older messages. The point (100, 100) lies inside the
    // 400 × 400 window, so the list receives the event.
    void scroll_up(float px) {
        w.scroll_wheel({100, 100}, {0, px});
        w.run_until_idle();
    }
};

// Short messages give rows of 40 px, so 30 of them make 1200 px and overflow the 400 px window,
// while 3 make 120 px and do not. The starting counts of the cases rest on this.
TEST(TimelineSync, FollowsTheMessages) {
    struct Step {
        std::function<void(TimelineHost&)> act;
        std::function<void(TimelineHost&)> check;
    };
    struct Case {
        const char* name;
        std::size_t start;  // messages before the first frame
        std::vector<Step> steps;
    };
    // is_at_bottom has three answers: true, false, and none when the list does not overflow.
    // Comparing with an engaged optional makes the missing answer fail as well.
    auto at_bottom = [](TimelineHost& h) { EXPECT_EQ(h.state().is_at_bottom(), std::optional<bool>(true)); };
    // The text "new" has three characters from the user, which is where the signature 6 in the
    // empty timeline case comes from.
    auto append = [](TimelineHost& h) { h.set([](RootView& v) { v.messages.push_back({ChatRole::User, "new"}); }); };
    const std::vector<Case> cases = {
        {"another active pane resets to the end",
         30,
         {{[](TimelineHost& h) { h.scroll_up(400); }, [](TimelineHost& h) { EXPECT_EQ(h.state().is_at_bottom(), std::optional<bool>(false)); }},
          {[](TimelineHost& h) {
               // The edit writes active_pane directly and touches no message itself, so it is the
               // change of pane that must bring the list back to its end.
               h.set([](RootView& v) {
                   v.set_split_layout(SplitLayout::LeftRight);
                   v.active_pane = 1;
               });
           },
           at_bottom}}},
        {"fewer messages reset",
         30,
         {{[](TimelineHost& h) { h.set([](RootView& v) { v.messages.resize(10); }); },
           [](TimelineHost& h) { EXPECT_EQ(h.state().item_count(), 10u); }}}},
        {"the first message of an empty timeline",
         0,
         {{[](TimelineHost& h) { EXPECT_EQ(h.view.timeline_signature, -1); }, [](TimelineHost&) {}},
          {append, [](TimelineHost& h) {
               // Both the item count and the stored signature have to move on from the empty
               // state, 0 and -1, in the same synchronisation.
               EXPECT_EQ(h.state().item_count(), 1u);
               EXPECT_EQ(h.view.timeline_signature, 6);
           }}}},
        {"a new message while scrolled up scrolls to the end", 30, {{[](TimelineHost& h) { h.scroll_up(300); }, [](TimelineHost&) {}}, {append, at_bottom}}},
        {"a new message during a scrollbar drag does not pull",
         30,
         {{[](TimelineHost& h) {
               h.scroll_up(300);
               // The flag is set by hand in place of a press on the scrollbar. The same append
               // without it, in the case above, ends at the bottom.
               h.state().set_scrollbar_drag(true);
           },
           [](TimelineHost&) {}},
          {append, [](TimelineHost& h) { EXPECT_EQ(h.state().is_at_bottom(), std::optional<bool>(false)); }}}},
        {"a streaming reply at the bottom stays at the bottom",
         30,
         {{[](TimelineHost& h) { h.set([](RootView& v) { v.messages.back().text += std::string(200, 'x'); }); }, at_bottom}}},
        {"a list that does not overflow gives no answer and only re-measures the last message",
         3,
         {{[](TimelineHost& h) { EXPECT_EQ(h.state().is_at_bottom(), std::nullopt); }, [](TimelineHost&) {}},
          {[](TimelineHost& h) { h.set([](RootView& v) { v.messages.back().text += std::string(200, 'x'); }); },
           [](TimelineHost& h) {
               // "m2" and 200 more: 40 + 20 × 5 px, measured again although the list did not move.
               EXPECT_EQ(h.w.element({ui::ElementId("row", 2)}).bounds.size.height, 140);
               // The taller row makes 40 + 40 + 140 = 220 px, still less than the window, so the
               // first row stays the first visible one.
               EXPECT_EQ(h.state().first_visible_index(), 0u);
           }}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh host, since the scroll position, the drag flag and the stored
        // signature would otherwise carry over into the next one.
        TimelineHost h;
        h.set([&](RootView& v) { v.messages = conversation(c.start); });
        for (const Step& step : c.steps) {
            step.act(h);
            step.check(h);
        }
    }
}

// Inserting in front leaves the last message, and so its signature, as it was while the count
// grows from 30 to 50. An append also raises the count but brings a new last message, and it moves
// the view.
TEST(TimelineSync, OlderMessagesGoInFrontAndTheViewStays) {
    TimelineHost h;
    h.set([](RootView& v) { v.messages = conversation(30); });
    // 200 px are five rows of 40 px, which leaves the view well away from both ends, where a clamp
    // could hide a shift.
    h.scroll_up(200);
    const std::size_t first = h.state().first_visible_index();
    // The index alone would miss a shift within a row. Index and top edge together pin the view to
    // the pixel.
    const float top = h.w.element({ui::ElementId("row", first)}).bounds.top();
    h.set([](RootView& v) {
        std::vector<ChatMessage> older = conversation(20, "old");
        v.messages.insert(v.messages.begin(), older.begin(), older.end());
    });
    EXPECT_EQ(h.state().item_count(), 50u);
    // The same message now sits 20 places further on, so the row is looked up under its new index
    // and must have the old top edge.
    EXPECT_EQ(h.state().first_visible_index(), first + 20);
    EXPECT_EQ(h.w.element({ui::ElementId("row", first + 20)}).bounds.top(), top);
}

TEST(TimelineSync, AStreamingReplyWhileScrolledUpDoesNotMove) {
    TimelineHost h;
    h.set([](RootView& v) { v.messages = conversation(30); });
    // 300 px up puts the last row below the visible part, so its growth must show neither in the
    // first visible row nor in its position.
    h.scroll_up(300);
    const std::size_t first = h.state().first_visible_index();
    const float top = h.w.element({ui::ElementId("row", first)}).bounds.top();
    // The last text grows from 3 to 203 characters and its row from 40 to 140 px. The count stays
    // at 30, so only the signature tells of the change.
    h.set([](RootView& v) { v.messages.back().text += std::string(200, 'x'); });
    EXPECT_EQ(h.state().first_visible_index(), first);
    EXPECT_EQ(h.w.element({ui::ElementId("row", first)}).bounds.top(), top);
    EXPECT_EQ(h.state().is_at_bottom(), std::optional<bool>(false));
}

TEST(HistorySync, ResetsOnlyWhenTheSignatureChanges) {
    RootViewHost host;
    auto entity = host.open_first();
    RootView& v = vantorel::engine::testing::view_of(entity);
    v.set_split_layout(SplitLayout::LeftRight);
    v.ensure_pane_slots();
    v.pane_messages[1] = conversation(5);
    // -1 marks a slot that was never synchronised; the first call below therefore fills the list.
    EXPECT_EQ(v.pane_list_fingerprint[1], -1);
    vantorel::panes::sync_history_list(v, 1);
    EXPECT_EQ(v.pane_list_state[1].item_count(), 5u);
    // The fingerprint is stored in a signed field so that it can hold -1, hence the cast before it
    // is compared with the unsigned signature.
    EXPECT_EQ(static_cast<std::uint64_t>(v.pane_list_fingerprint[1]), vantorel::panes::history_signature(v.pane_messages[1]));

    v.pane_list_state[1].reset(2);  // a reset would show: the list holds five items again
    vantorel::panes::sync_history_list(v, 1);
    EXPECT_EQ(v.pane_list_state[1].item_count(), 2u) << "same messages: no reset";
    // One more character turns the signature from 5 × 1000003 + 2 into 5 × 1000003 + 3. The list
    // goes from the planted 2 back to 5, which shows that a reset took place.
    v.pane_messages[1].back().text += "!";
    vantorel::panes::sync_history_list(v, 1);
    EXPECT_EQ(v.pane_list_state[1].item_count(), 5u) << "the last message changed";
    // This time the count changes too, and the list must follow the messages to six items.
    v.pane_messages[1].push_back({ChatRole::User, "more"});
    vantorel::panes::sync_history_list(v, 1);
    EXPECT_EQ(v.pane_list_state[1].item_count(), 6u);
}

// --- The pane in the window -----------------------------------------------------------------------------

RootViewHost::ViewRender pane_grid() {
    // The grid is rendered as in the window, inside a column filling it, so the pane tests go
    // through the real layout and not through a single pane on its own.
    return [](RootView& v, ui::Context<RootView>& cx, ui::Window& window) {
        return ui::div().flex().flex_col().size_full().child(vantorel::frame::render_pane_grid(v, cx, window));
    };
}

// Window with the whole pane grid, shared by the tests below. The host comes before shown among
// the members because the constructor's initialiser already uses it, and members are built in the
// order of their declaration.
struct PaneWindow {
    explicit PaneWindow(ui::Size size = {900, 600}) : shown(host.show_first(pane_grid(), size)) {}
    RootViewHost host;
    RootViewHost::Shown shown;
    RootView& view = vantorel::engine::testing::view_of(shown.view);
    ui::TestWindow& w = *shown.window;
    // The fakes record the folder requests and opened addresses and hand out the answers a test
    // has queued, so no dialog of the platform opens.
    ui::FakeServices& services() { return host.backend().fake_services(); }
    void set(const std::function<void(RootView&)>& edit) {
        change(shown.view, edit);
        w.run_until_idle();
    }
    // `layout` with every pane on its own folder under the host's root.
    void panes(SplitLayout layout, std::size_t with_folders) {
        set([&](RootView& v) {
            v.set_split_layout(layout);
            // The lists must have their slots for the new layout before the loop runs over
            // pane_roots.
            v.ensure_pane_slots();
            for (std::size_t i = 0; i < v.pane_roots.size(); ++i) {
                const std::filesystem::path folder = host.root() / ("proj" + std::to_string(i));
                // The folder is made for each slot, also for one that gets no root; such a pane
                // differs in its state and not on the disk.
                std::filesystem::create_directories(folder);
                // The first with_folders slots get a root. panes(LeftRight, 1) thus gives pane 0 a
                // folder and leaves pane 1 with its open button, and a number above the slot count
                // does no more than fill them all.
                if (i < with_folders) {
                    v.pane_roots[i] = folder.string();
                } else {
                    v.pane_roots[i].reset();
                }
            }
        });
    }
};

TEST(AgentPane, FrameColoursPerLayoutAndActivity) {
    struct Case {
        const char* name;
        SplitLayout layout;
        std::size_t pane;
        std::size_t background;
        std::size_t border;
    };
    // A single pane has colour 0 for both background and border, so its border does not stand out.
    // With several panes the active one is marked by border 14, the others by background 2 and
    // border 12.
    const std::vector<Case> cases = {
        {"single", SplitLayout::Single, 0, 0, 0},
        {"two panes, the active one", SplitLayout::LeftRight, 0, 0, 14},
        {"two panes, the other one", SplitLayout::LeftRight, 1, 2, 12},
        {"quad, an inactive one", SplitLayout::Quad, 3, 2, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaneWindow p;
        p.panes(c.layout, 4);
        p.w.mouse_move({1, 1});  // over the active pane, which has no hover style
        p.w.run_until_idle();
        const ui::ElementInfo frame = p.w.element({ui::ElementId("pane", c.pane)});
        EXPECT_EQ(frame.background, theme_color(c.background));
        EXPECT_EQ(frame.border_color, theme_color(c.border));
        // The width is 2 px in all cases, even where the border has the background's colour;
        // activating a pane changes colours and does not move its content.
        EXPECT_EQ(frame.border_widths.top, 2);
        EXPECT_EQ(frame.border_widths.left, 2);
    }
}

TEST(AgentPane, HoverStrengthensAnInactivePaneAndAClickActivatesIt) {
    PaneWindow p;
    p.panes(SplitLayout::LeftRight, 2);
    // Pane 0 is active at first. Hovering takes the inactive pane from background 2 and border 12
    // to 0 and 11.
    p.w.hover({ui::ElementId("pane", 1)});
    p.w.run_until_idle();
    EXPECT_EQ(p.w.element({ui::ElementId("pane", 1)}).background, theme_color(0));
    EXPECT_EQ(p.w.element({ui::ElementId("pane", 1)}).border_color, theme_color(11));
    p.w.hover({ui::ElementId("pane", 0)});
    p.w.run_until_idle();
    EXPECT_EQ(p.w.element({ui::ElementId("pane", 0)}).border_color, theme_color(14)) << "the active pane has no hover";

    p.w.click({ui::ElementId("pane", 1)});
    p.w.run_until_idle();
    EXPECT_EQ(p.view.active_pane, 1u);
    // The pointer is still over pane 1 after the click. Border 14 and not 11 shows that the hover
    // style went away with the activation.
    EXPECT_EQ(p.w.element({ui::ElementId("pane", 1)}).border_color, theme_color(14));
}

TEST(AgentPane, WithoutAFolderOnlyTheOpenFolderButtonWhichPicksForThatPane) {
    PaneWindow p;
    p.panes(SplitLayout::LeftRight, 1);
    // Neither the session button nor the folder name is there: the header as a whole depends on
    // the folder.
    EXPECT_TRUE(p.w.find({ui::ElementId("pane-new", 1)}).empty());
    EXPECT_TRUE(p.w.find({ui::ElementId("pane-folder-open", 1)}).empty());
    const ui::ElementInfo button = p.w.element({ui::ElementId("open-folder", 1)});
    EXPECT_EQ(button.text, "📁 Open folder");
    EXPECT_EQ(button.cursor, ui::Cursor::PointingHand);

    const std::filesystem::path chosen = p.host.root() / "chosen";
    std::filesystem::create_directories(chosen);
    // The answer is queued before the click, since the request made by the click takes it from
    // there.
    p.services().folder_answers.push_back(chosen.string());
    p.w.click({ui::ElementId("open-folder", 1)});
    p.w.run_until_idle();
    // The answer is delivered by hand, after the click has been handled. Exchanging the list for
    // an empty one first keeps the loop valid should an answer add another pending one.
    for (auto& answer : std::exchange(p.services().pending_answers, {})) answer();
    p.w.run_until_idle();
    ASSERT_EQ(p.services().folder_requests.size(), 1u);
    // Pane 0 keeps its own folder; the choice lands in slot 1, where the button was clicked.
    EXPECT_EQ(p.view.pane_roots[1], chosen.string());
    EXPECT_FALSE(p.w.find({ui::ElementId("pane-new", 1)}).empty()) << "the pane has its header now";
}

TEST(AgentPane, HeaderOpensTheFolderOffersTheViewsAndHonoursTheProviderSettings) {
    PaneWindow p;
    p.panes(SplitLayout::Single, 1);
    const std::string folder = *p.view.pane_roots[0];
    // The label shows the last part of the path, while the click below must pass on the full path.
    EXPECT_EQ(p.w.element({ui::ElementId("pane-folder-open", 0)}).text, "📂 proj0");
    p.w.click({ui::ElementId("pane-folder-open", 0)});
    p.w.run_until_idle();
    ASSERT_EQ(p.services().opened_urls.size(), 1u);
    EXPECT_EQ(p.services().opened_urls[0], folder);

    EXPECT_EQ(p.w.element({ui::ElementId("pane-views", 0)}).text, "📊");
    for (const char* name : {"calendar.md", "todo.md", "kanban.md", "dashboard.md"})
        testing_support::write_file(std::filesystem::path(folder) / ".vantorel" / name, "");
    // Writing files changes nothing in the view, so an empty edit is used to bring about the frame
    // that looks at the disk again.
    p.set([](RootView&) {});
    EXPECT_TRUE(p.w.find({ui::ElementId("pane-views", 0)}).empty()) << "all four view files exist";

    EXPECT_EQ(p.w.element({ui::ElementId("pane-new", 0)}).text, "＋ Session");
    EXPECT_EQ(p.w.element({ui::ElementId("pane-folder", 0)}).text, "📁 Folder");
    EXPECT_EQ(p.w.find({ui::ElementId("pane-claude", 0)}).size(), 1u);
    // The two settings are switched off one after the other, so that each is seen to remove its
    // own button and leave the other alone.
    p.set([](RootView& v) { v.claude_enabled = false; });
    EXPECT_TRUE(p.w.find({ui::ElementId("pane-claude", 0)}).empty());
    EXPECT_EQ(p.w.find({ui::ElementId("pane-codex", 0)}).size(), 1u);
    p.set([](RootView& v) { v.codex_enabled = false; });
    EXPECT_TRUE(p.w.find({ui::ElementId("pane-codex", 0)}).empty());
}

TEST(AgentPane, ViewsButtonActivatesThePaneAndOpensTheDialogOnItsFolder) {
    PaneWindow p;
    p.panes(SplitLayout::LeftRight, 2);
    // Pane 0 is active when the button in pane 1 is clicked. The dialog must take its root from
    // the clicked pane and not from the one active before.
    p.w.click({ui::ElementId("pane-views", 1)});
    p.w.run_until_idle();
    EXPECT_EQ(p.view.active_pane, 1u);
    EXPECT_TRUE(p.view.views_dialog_open);
    EXPECT_EQ(p.view.views_dialog_root, p.view.pane_roots[1]);
}

TEST(AgentPane, OtherPanesShowTheirHistoryOrAPlaceholder) {
    PaneWindow p;
    p.panes(SplitLayout::Quad, 4);
    p.set([](RootView& v) {
        v.pane_messages[1] = conversation(3, "history ");
        // Pane 2 is cleared explicitly and pane 3 gets no messages, so both end with the empty
        // text while pane 1 has something to show.
        v.pane_messages[2].clear();
    });
    // Four panes less the active one make three placeholders, whether or not a pane has messages.
    EXPECT_EQ(p.w.find_text_containing("Click to activate").size(), 3u) << "split_show_all off";
    EXPECT_EQ(p.w.find_text("📂 proj1").size(), 2u) << "the header and the placeholder";
    EXPECT_TRUE(p.w.find({ui::ElementId("pane-history", 1)}).empty());

    p.set([](RootView& v) { v.split_show_all = true; });
    EXPECT_EQ(p.w.find({ui::ElementId("pane-history", 1)}).size(), 1u);
    EXPECT_NE(p.w.element({ui::ElementId("pane-history", 1)}).text.find("history 2"), std::string::npos);
    EXPECT_EQ(p.w.find_text_containing("Empty session").size(), 2u) << "panes 2 and 3 have no messages";
    EXPECT_TRUE(p.w.find({ui::ElementId("pane-history", 0)}).empty()) << "the active pane has its timeline";
    // There is one timeline in the whole grid, that of the active pane; the other panes use their
    // own history lists.
    EXPECT_EQ(p.w.find({"chat-timeline"}).size(), 1u);
}

TEST(AgentPane, LoadMorePagesInTwentyAndStaysUntilTheOlderHistoryIsEmpty) {
    PaneWindow p;
    p.panes(SplitLayout::Single, 1);
    p.set([](RootView& v) {
        v.messages = conversation(30, "now ");
        v.older_messages = conversation(50, "old ");
    });
    // Pages of 20 come out of 50 older messages: 30 + 20 = 50, then 70, and the last page has just
    // 10 left, which gives 80.
    const std::size_t expected[] = {50, 70, 80};
    for (std::size_t round = 0; round < 3; ++round) {
        ASSERT_EQ(p.w.find({"load-more"}).size(), 1u) << round;
        // The position is taken anew before each click, as the comparison below is between two
        // neighbouring states.
        const ui::ElementInfo last = p.w.element_with_text("now 29");
        p.w.click({"load-more"});
        p.w.run_until_idle();
        EXPECT_EQ(p.view.messages.size(), expected[round]);
        EXPECT_EQ(p.view.timeline_list_state.item_count(), expected[round]);
        if (!p.view.older_messages.empty()) {  // without the button the list gets its height
            EXPECT_EQ(p.w.element_with_text("now 29").bounds.top(), last.bounds.top()) << "the view stays";
        }
    }
    EXPECT_TRUE(p.view.older_messages.empty());
    EXPECT_TRUE(p.w.find({"load-more"}).empty());
    // The oldest message is in front after the last page, so the pages were joined in the right
    // order.
    EXPECT_EQ(p.view.messages.front().text, "old 0");
}

TEST(AgentPane, ScrollingToTheTopPagesInOlderMessages) {
    PaneWindow p;
    p.panes(SplitLayout::Single, 1);
    p.set([](RootView& v) {
        v.messages = conversation(30, "now ");
        v.older_messages = conversation(25, "old ");
    });
    const ui::Bounds timeline = p.w.element({"chat-timeline"}).bounds;
    // 100000 px is far more than the content has, so one event is enough to reach the top.
    p.w.scroll_wheel({timeline.origin.x + 50, timeline.origin.y + 100}, {0, 100000});
    p.w.run_until_idle();
    // One page moves over, 30 + 20 = 50 with 5 left behind, although the wheel asked for much
    // more. Reaching the top does not empty the older history in one go.
    EXPECT_EQ(p.view.messages.size(), 50u);
    EXPECT_EQ(p.view.older_messages.size(), 5u);

    // Dropping the five that are left makes the second scroll a check of the top with an empty
    // older history.
    p.set([](RootView& v) { v.older_messages.clear(); });
    p.w.scroll_wheel({timeline.origin.x + 50, timeline.origin.y + 100}, {0, 100000});
    p.w.run_until_idle();
    EXPECT_EQ(p.view.messages.size(), 50u) << "nothing more to page in";
}

TEST(AgentPane, ScrollbarDragPressedMovedAndReleased) {
    PaneWindow p;
    p.panes(SplitLayout::Single, 1);
    EXPECT_TRUE(p.w.find({"timeline-scrollbar"}).empty()) << "an empty timeline fits";
    // 200 messages overflow the pane by far, so a message added during the drag changes the
    // content's height too little to leave the tolerance of 0.02.
    p.set([](RootView& v) { v.messages = conversation(200, "a line of the conversation "); });
    p.set([](RootView&) {});  // the bar follows the laid-out list
    ASSERT_EQ(p.w.find({"timeline-scrollbar"}).size(), 1u);
    const ui::Bounds track = p.w.element({"timeline-scrollbar"}).bounds;
    ui::ListState& state = p.view.timeline_list_state;
    const float viewport = state.viewport_height();
    EXPECT_GT(viewport, 1);

    const float x = track.origin.x + 3;
    // The fraction is the pointer's distance from the top of the track divided by the viewport
    // height: in a viewport of 400 px a press at 100 gives 0.25. The press itself already scrolls
    // and starts the drag.
    p.w.mouse_down({x, track.origin.y + viewport / 4});
    p.w.run_until_idle();
    EXPECT_TRUE(state.scrollbar_drag());
    EXPECT_NEAR(state.scroll_fraction(), 0.25f, 0.02f);

    p.set([](RootView& v) { v.messages.push_back({ChatRole::User, "arrives during the drag"}); });
    EXPECT_NEAR(state.scroll_fraction(), 0.25f, 0.02f) << "new content neither pulls nor moves the thumb";

    ui::PressedButtons left;
    // The move has to carry the pressed left button, as a real drag does.
    left.left = true;
    p.w.mouse_move({x, track.origin.y + viewport / 2}, left);
    p.w.run_until_idle();
    EXPECT_NEAR(state.scroll_fraction(), 0.5f, 0.02f);
    p.w.mouse_move({x, track.bottom() - 1}, left);
    p.w.run_until_idle();
    EXPECT_NEAR(state.scroll_fraction(), 1.0f, 0.001f) << "the track is taller than the list: clamped to the end";
    // Back at the top edge the fraction is 0 / viewport; together with the step before, both ends
    // of the range are reached in one drag.
    p.w.mouse_move({x, track.origin.y}, left);
    p.w.run_until_idle();
    EXPECT_NEAR(state.scroll_fraction(), 0.0f, 0.001f);

    // The release ends the drag, after which new messages may pull the list to its end again.
    p.w.mouse_up({x, track.origin.y + viewport / 2});
    p.w.run_until_idle();
    EXPECT_FALSE(state.scrollbar_drag());
}

TEST(AgentPane, StatusLineWhileBusyWithMovingDots) {
    PaneWindow p;
    p.panes(SplitLayout::LeftRight, 1);
    EXPECT_TRUE(p.w.find_text_containing("responding").empty());
    p.set([](RootView& v) {
        // Both flags are set by hand, as no reply is running. Tick 4 is the first with two dots,
        // (4 / 4) % 4 = 1, which fixes the text looked for below.
        v.pane_busy[0]->store(true);
        v.pane_busy[1]->store(true);
        v.tick = 4;
    });
    EXPECT_EQ(p.w.find_text("Vantorel responding··").size(), 2u) << "also a pane without a folder";
    EXPECT_EQ(p.w.find_text("⟳").size(), 2u);
    // The flag of pane 1 stays true; the line goes because is_pane_busy does not look at it for a
    // Claude pane.
    p.set([](RootView& v) { v.pane_agent[1] = PaneAgent::Claude; });
    EXPECT_EQ(p.w.find_text_containing("responding").size(), 1u) << "a Claude pane without a session";
}

// A send that waits for its token says so in the pane it was made in, until the refresh is taken.
TEST(AgentPane, StatusLineSaysItSignsInWhileASendWaitsForItsToken) {
    PaneWindow p;
    p.panes(SplitLayout::LeftRight, 2);
    EXPECT_TRUE(p.w.find_text("Signing in…").empty());
    p.set([](RootView& v) {
        // The shared slot is created empty and nothing fills it, so the refresh stays pending
        // until the test resets it.
        v.token_refresh = RootView::TokenRefresh{
            RootView::TokenRefresh::Use::Send, 1, "hello",
            std::make_shared<vantorel::shell::SharedSlot<std::optional<account_client::AccessToken>>>()};
    });
    // Two panes are in view and one line is found, so the notice is tied to a pane and does not
    // show in both.
    EXPECT_EQ(p.w.find_text("Signing in…").size(), 1u);
    EXPECT_TRUE(p.w.find_text_containing("responding").empty());
    // The reset takes the place of the refresh being taken; the line depends on the pending
    // refresh alone and no busy flag was set.
    p.set([](RootView& v) { v.token_refresh.reset(); });
    EXPECT_TRUE(p.w.find_text("Signing in…").empty());
}

TEST(PaneGrid, SlotsInTheCellsOfEachLayout) {
    struct Case {
        SplitLayout layout;
        std::vector<std::pair<int, int>> cells;  // per slot: column, row (by position; -1 spans all rows)
    };
    const std::vector<Case> cases = {
        {SplitLayout::Single, {{0, 0}}},
        {SplitLayout::LeftRight, {{0, 0}, {1, 0}}},
        {SplitLayout::TopBottom, {{0, 0}, {0, 1}}},
        {SplitLayout::Quad, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {SplitLayout::LeftStackRight, {{0, 0}, {0, 1}, {1, -1}}},
        {SplitLayout::ThreeColumn, {{0, 0}, {1, 0}, {2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout.name()));
        PaneWindow p({900, 600});
        // Two folders are enough for all layouts, as a pane without one still has its frame, and
        // the frames are what is measured.
        p.panes(c.layout, 2);
        std::vector<ui::Bounds> bounds;
        for (std::size_t slot = 0; slot < c.cells.size(); ++slot)
            bounds.push_back(p.w.element({ui::ElementId("pane", slot)}).bounds);
        // Slots count from 0, so the number of cells is the first index that must not exist.
        EXPECT_TRUE(p.w.find({ui::ElementId("pane", c.cells.size())}).empty()) << "no slot beyond the layout";
        for (std::size_t slot = 0; slot < c.cells.size(); ++slot) {
            for (std::size_t other = 0; other < c.cells.size(); ++other) {
                // Each pair is compared both ways round, and a smaller column must end at least
                // one pixel before the larger one begins. Pairs in the same column are left to the
                // row check.
                if (c.cells[slot].first < c.cells[other].first) {
                    EXPECT_LE(bounds[slot].right() + 1, bounds[other].left()) << slot << " left of " << other;
                }
                // A slot with row -1 takes no part here, neither as the upper nor as the lower
                // one: in LeftStackRight slot 2 stands beside both stacked panes.
                if (c.cells[slot].second >= 0 && c.cells[slot].second < c.cells[other].second) {
                    EXPECT_LE(bounds[slot].bottom() + 1, bounds[other].top()) << slot << " above " << other;
                }
            }
        }
        // The pairwise checks say nothing about a spanning pane, so its height and the equal
        // column widths are checked separately, with a pixel allowed for the gap and rounding.
        if (c.layout == SplitLayout::LeftStackRight) {
            EXPECT_NEAR(bounds[2].size.height, 600, 1) << "the right pane is full height";
            EXPECT_NEAR(bounds[0].size.width, bounds[2].size.width, 1);
        }
        if (c.layout == SplitLayout::Single) {
            EXPECT_EQ(bounds[0].size.width, 900);
        }
    }
}

}  // namespace

namespace {

TEST(AgentPanePicture, QuadLayout) {
    PaneWindow p({1200, 800});
    // One picture takes in four bodies: the busy timeline in pane 0, a history in pane 1, the
    // empty session in pane 2 and, without a folder, the open button in pane 3.
    p.panes(SplitLayout::Quad, 3);
    p.set([](RootView& v) {
        v.split_show_all = true;
        // Font size and tick are fixed because both show in the pixels; tick 0 gives the status
        // line one dot.
        v.font_size = 15;
        v.tick = 0;
        v.messages = {{ChatRole::User, "Why does the build fail on the second run?"},
                      {ChatRole::Assistant, "The generated header is written twice. Write it once, into the build folder."},
                      {ChatRole::User, "Do that, please."}};
        v.pane_busy[0]->store(true);
        v.pane_messages[1] = {{ChatRole::User, "List the open issues"}, {ChatRole::Assistant, "There are three."}};
    });
    // A second frame lets the parts that follow the laid-out list, such as the scrollbar, settle
    // before the picture is taken.
    p.set([](RootView&) {});
    p.w.advance_clock(std::chrono::milliseconds(500));  // the messages' fade-in is over
    p.w.run_until_idle();
    EXPECT_TRUE(testing_support::matches_reference_picture(
        p.w.pixels(), std::filesystem::path(VANTOREL_TEST_FIXTURES) / "agent_pane_quad.png",
        std::filesystem::path(VANTOREL_BINARY_DIR) / "agent_pane_quad.actual.png"));
}

}  // namespace
