// The root view's small pane methods: messages into a pane, the remote pane switch, emptying a pane's agent
// history, the input method's range of the focused field, the search hit and the onboarding wizard.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "listeners/listener_frame.hpp"
#include "handlers_root_host.hpp"
#include "platform/ui/list.hpp"
#include "platform/ui/window.hpp"
#include "vantorel_core/store/settings.hpp"

namespace vantorel::handlers {
namespace {

using platform::ui::Utf16Range;
using platform::ui::Window;
using testing::RootHost;
using vantorel_core::AgentRole;
using vantorel_core::ByteRange;
using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;

// Checks the root view's pane methods mostly by direct calls: a test puts the view into a known
// state inside `with_view`, calls one method and compares the fields it may touch. The active
// pane's conversation, draft and role live in `messages`, `input` and `mode`, the other panes' in
// lists indexed by pane, and the switching tests follow state moving between the two. The search
// tests also need a drawn list, so they redraw before and after the call. The onboarding test goes
// through a real click, since it counts redraw requests.
ChatMessage user(std::string text) {
    return {ChatRole::User, std::move(text)};
}
ChatMessage assistant(std::string text) {
    return {ChatRole::Assistant, std::move(text)};
}

// Two panes: the active pane 0 with its conversation, a draft with history and the logic role; pane 1 with
// its stored conversation, its draft and the architect role.
void two_panes_with_drafts(RootView& view) {
    // The roots come first because they define how many panes there are; `ensure_pane_slots` then
    // makes room for the indexed writes to pane 1 below.
    view.pane_roots = {std::string("/work/a"), std::string("/work/b")};
    view.ensure_pane_slots();
    view.active_pane = 0;
    view.messages = {user("question a"), assistant("answer a")};
    view.set_input("draft a");
    view.input_insert(" more");  // leaves an undo step
    // The active pane's role is held here; the entry in `pane_model_mode` is checked for pane 0
    // only after a switch has stored it there.
    view.mode = AgentRole::Logic;
    view.pane_messages[1] = {user("question b")};
    view.pane_drafts[1] = "draft b";
    view.pane_model_mode[1] = AgentRole::Architect;
}

// What a remote switch may change, compared whole.
struct PaneView {
    std::size_t active;
    std::vector<ChatMessage> messages;
    std::string input;
    // Only the number of undo steps is compared, not their content; that is enough to notice a
    // composer that was refilled or cleared.
    std::size_t undo_steps;
    AgentRole mode;
    std::vector<std::vector<ChatMessage>> stored;
    std::vector<std::string> drafts;
    std::vector<AgentRole> roles;
    // Compares member by member, so a field added here joins the "nothing changes" checks once
    // `snapshot` fills it.
    bool operator==(const PaneView&) const = default;
};
// The initialiser is positional and must keep the order of `PaneView`'s members. The values are
// copies, so later changes to the view do not reach an earlier snapshot.
PaneView snapshot(const RootView& v) {
    return {v.active_pane, v.messages,      v.input,       v.input_undo_stack.size(),
            v.mode,        v.pane_messages, v.pane_drafts, v.pane_model_mode};
}

struct RemoteSwitchCase {
    const char* name;
    std::size_t pane;
    // False for a target that must be ignored; the test then expects the whole snapshot to be
    // unchanged.
    bool switches;
};
// Printed by its case's name in test names and failure messages, not as the struct's bytes.
[[maybe_unused]] void PrintTo(const RemoteSwitchCase& c, std::ostream* out) { *out << c.name; }

class RemoteSwitch : public ::testing::TestWithParam<RemoteSwitchCase> {};

TEST_P(RemoteSwitch, KeepsTheOldPanesStateAndRestoresTheNewOnes) {
    const RemoteSwitchCase& c = GetParam();
    RootHost host;
    host.with_view([&](RootView& view, RootContext&) {
        two_panes_with_drafts(view);
        // Taken after the seeding and before the switch, so it serves both as the expected result
        // of an ignored switch and as the state to return to.
        const PaneView before = snapshot(view);
        view.switch_pane_remote(c.pane);
        if (!c.switches) {
            EXPECT_EQ(snapshot(view), before) << "nothing changes, not even the composer";
            return;
        }
        // The literal pane 1 is right here because the only case that switches targets it.
        EXPECT_EQ(view.active_pane, 1u);
        EXPECT_EQ(view.messages, std::vector<ChatMessage>{user("question b")});
        EXPECT_EQ(view.input, "draft b");
        EXPECT_EQ(view.input_cursor(), view.input.size());
        // Pane 0 had an undo step from its inserted text. It must not follow into pane 1, where
        // undoing would bring back another pane's draft.
        EXPECT_TRUE(view.input_undo_stack.empty());
        EXPECT_EQ(view.mode, AgentRole::Architect);
        EXPECT_EQ(view.pane_messages[0], (std::vector<ChatMessage>{user("question a"), assistant("answer a")}));
        // The draft is stored as it stood at the switch, "draft a" plus the inserted " more", not
        // as first set.
        EXPECT_EQ(view.pane_drafts[0], "draft a more");
        EXPECT_EQ(view.pane_model_mode[0], AgentRole::Logic);

        view.switch_pane_remote(0);  // and back: both panes as they were
        EXPECT_EQ(view.messages, before.messages);
        EXPECT_EQ(view.input, before.input);
        EXPECT_EQ(view.mode, AgentRole::Logic);
        EXPECT_EQ(view.pane_messages[1], std::vector<ChatMessage>{user("question b")});
        EXPECT_EQ(view.pane_drafts[1], "draft b");
    });
}

// With two panes the valid indices are 0 and 1: 0 is already active, 2 is the first index past the
// end and 99 lies far beyond it.
INSTANTIATE_TEST_SUITE_P(Panes, RemoteSwitch,
                         ::testing::Values(RemoteSwitchCase{"ToItself", 0, false},
                                           RemoteSwitchCase{"OutOfRange", 2, false},
                                           RemoteSwitchCase{"FarOutOfRange", 99, false},
                                           RemoteSwitchCase{"ToTheOtherPane", 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PaneSlots, ARemoteSwitchToAPaneWhoseListsHaveNotGrownYetGrowsThemFirst) {
    RootHost host;
    host.with_view([](RootView& view, RootContext&) {
        two_panes_with_drafts(view);
        // Only the roots grow here, so index 2 is a valid pane while the lists indexed by pane may
        // still hold two entries. The switch has to grow them before it reads the new pane's slot.
        view.pane_roots.push_back(std::string("/work/c"));  // a third pane, lists not grown
        view.switch_pane_remote(2);
        EXPECT_EQ(view.active_pane, 2u);
        EXPECT_TRUE(view.messages.empty());
        EXPECT_TRUE(view.input.empty());
        // At least three, since the lists may be longer than the number of panes. The check is
        // fatal because the draft list is indexed right after.
        ASSERT_GE(view.pane_messages.size(), 3u);
        ASSERT_GE(view.pane_drafts.size(), 3u);
        EXPECT_EQ(view.pane_drafts[0], "draft a more");
        EXPECT_EQ(view.mode, AgentRole::Flow) << "a new pane's role";
    });
}

struct PushCase {
    const char* name;
    std::size_t pane;
};
// Printed by its case's name in test names and failure messages, not as the struct's bytes.
[[maybe_unused]] void PrintTo(const PushCase& c, std::ostream* out) { *out << c.name; }

class PushPaneMessage : public ::testing::TestWithParam<PushCase> {};

TEST_P(PushPaneMessage, AppendsAnAssistantMessageToThatPanesConversation) {
    const std::size_t pane = GetParam().pane;
    RootHost host;
    host.with_view([&](RootView& view, RootContext&) {
        two_panes_with_drafts(view);
        view.push_pane_message(pane, "연결 끊김");
        const std::vector<ChatMessage>& active = view.messages;
        const std::vector<ChatMessage>& other = view.pane_messages[1];
        // Pane 0 is active, so its message must land in `messages`; pane 1's must land in its
        // stored list. The references are bound after the push, so they see its result.
        const std::vector<ChatMessage>& target = pane == 0 ? active : other;
        const std::vector<ChatMessage>& untouched = pane == 0 ? other : active;
        ASSERT_FALSE(target.empty());
        EXPECT_EQ(target.back(), assistant("연결 끊김"));
        // The other conversation keeps its seeded length: one message in pane 1, or two in pane 0.
        EXPECT_EQ(untouched.size(), pane == 0 ? 1u : 2u);
    });
}

INSTANTIATE_TEST_SUITE_P(Panes, PushPaneMessage,
                         ::testing::Values(PushCase{"Active", 0}, PushCase{"Inactive", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PaneSlots, AMessageForAPaneWithoutAListIsDropped) {
    RootHost host;
    host.with_view([](RootView& view, RootContext&) {
        two_panes_with_drafts(view);
        const PaneView before = snapshot(view);
        // The index is computed from the list's actual size, so it stays out of range even if the
        // slots were grown beyond two.
        view.push_pane_message(view.pane_messages.size() + 3, "lost");
        EXPECT_EQ(snapshot(view), before);
    });
}

// The fields the focus cases set up: composer "héllo wörld" with "llo" selected (bytes 3..6), palette query
// "pal", search query "sé", picker query "pick.rs", an editor file "fn main() {}" with "main" selected.
void text_fields(RootView& view) {
    view.set_input("héllo wörld");
    // Offsets are bytes: "h" is byte 0 and "é" takes bytes 1 and 2, so "llo" starts at 3 and ends
    // before 6.
    view.input_selection_start = 3;
    view.input_selection_end = 6;
    view.palette_query = "pal";
    view.search_query = "sé";
    view.file_picker_query = "pick.rs";
    view.open_file = vantorel_core::EditorDoc::open("src/main.rs", "/work/a/src/main.rs", "fn main() {}", vantorel_core::DocAccess::Editable);
    view.open_file->buffer.selection_start = 3;
    view.open_file->buffer.selection_end = 7;
    // This is the baseline each case departs from: the workbench is visible and the composer has
    // the focus, so a case changes only the flags it is about.
    view.show_workbench = true;
    view.editor_focused = false;
    view.input_focused = true;
}

struct FocusCase {
    const char* name;
    std::function<void(RootView&)> setup;
    // Without a value the method answers with the composition, the selection or the end of the
    // text; with one it converts the given UTF-16 range to bytes.
    std::optional<Utf16Range> range;
    ByteRange expected;
};
// Printed by its case's name in test names and failure messages, not as the struct's bytes.
[[maybe_unused]] void PrintTo(const FocusCase& c, std::ostream* out) { *out << c.name; }

class FocusedText : public ::testing::TestWithParam<FocusCase> {};

TEST_P(FocusedText, GivesTheRangeOfTheFocusedField) {
    const FocusCase& c = GetParam();
    RootHost host;
    host.with_view([&](RootView& view, RootContext&) {
        text_fields(view);
        // Runs after the common fields are set, so that a case can override them.
        c.setup(view);
        EXPECT_EQ(view.focused_text(c.range), c.expected);
    });
}

void editor_focus(RootView& v) {
    v.editor_focused = true;
    v.input_focused = false;
}

// UTF-16 and byte offsets part at each accented letter. In "héllo wörld" the range 1..7 starts at
// "é" and ends before "ö"; "é" is one unit but two bytes, so the byte range is 1..8. In "sé" unit
// 2 is the end of the text, which is byte 3.
INSTANTIATE_TEST_SUITE_P(
    Fields, FocusedText,
    ::testing::Values(
        FocusCase{"ComposerSelection", [](RootView&) {}, std::nullopt, {3, 6}},
        FocusCase{"ComposerComposition", [](RootView& v) { v.input_marked_range = ByteRange{1, 3}; },
                  std::nullopt, {1, 3}},
        FocusCase{"ComposerRangeInUtf16", [](RootView&) {}, Utf16Range{1, 7}, {1, 8}},
        FocusCase{"PaletteEndEvenWithTheEditorFocused",
                  [](RootView& v) {
                      // The editor has the focus as well, which shows that an open palette is
                      // asked first: the answer is the end of "pal", not the editor's selection
                      // 3..7.
                      editor_focus(v);
                      v.palette_open = true;
                  },
                  std::nullopt, {3, 3}},
        FocusCase{"PaletteComposition",
                  [](RootView& v) {
                      v.palette_open = true;
                      v.palette_marked_range = ByteRange{0, 3};
                  },
                  std::nullopt, {0, 3}},
        FocusCase{"EditorSelection", editor_focus, std::nullopt, {3, 7}},
        FocusCase{"EditorComposition",
                  [](RootView& v) {
                      editor_focus(v);
                      // The editor's selection 3..7 is still set, so getting 9..11 back shows that
                      // a composition takes precedence over it.
                      v.open_file->buffer.marked_range = ByteRange{9, 11};
                  },
                  std::nullopt, {9, 11}},
        FocusCase{"ReadOnlyEditorLeavesTheComposer",
                  [](RootView& v) {
                      editor_focus(v);
                      // The expected 3..6 is the composer's selection: a focused editor that
                      // cannot be edited does not receive the input method, even though
                      // `input_focused` is false.
                      v.open_file->read_only = true;
                  },
                  std::nullopt, {3, 6}},
        FocusCase{"EditorOutsideTheWorkbenchLeavesTheComposer",
                  [](RootView& v) {
                      editor_focus(v);
                      v.show_workbench = false;
                  },
                  std::nullopt, {3, 6}},
        FocusCase{"SettingsOpenLeavesTheComposer",
                  [](RootView& v) {
                      editor_focus(v);
                      // The editor keeps its focus flag and the workbench stays visible, so the
                      // open settings alone decide this case.
                      v.settings_open = true;
                  },
                  std::nullopt, {3, 6}},
        FocusCase{"SearchEnd", [](RootView& v) { v.search_open = true; }, std::nullopt, {3, 3}},
        FocusCase{"SearchComposition",
                  [](RootView& v) {
                      v.search_open = true;
                      v.search_marked_range = ByteRange{1, 3};
                  },
                  std::nullopt, {1, 3}},
        FocusCase{"SearchRangeInUtf16", [](RootView& v) { v.search_open = true; }, Utf16Range{2, 2}, {3, 3}},
        FocusCase{"PickerEnd", [](RootView& v) { v.file_picker_open = true; }, std::nullopt, {7, 7}},
        FocusCase{"PickerComposition",
                  [](RootView& v) {
                      v.file_picker_open = true;
                      v.file_picker_marked_range = ByteRange{5, 7};
                  },
                  std::nullopt, {5, 7}}),
    [](const auto& info) { return std::string(info.param.name); });

// A timeline of 30 messages of 40 px in a 200 px high window; "needle" is in messages 2 and 5.
RootHost timeline_host() {
    // The host is built directly in the caller's variable. That matters because its window
    // callbacks capture `this`, so it must not be moved after construction.
    return RootHost(
        [](RootView& view, Window&, RootContext&) {
            // Reset only when the number of messages changes. Resetting on each frame would
            // discard the scroll position that `show_search_hit` sets before the next redraw.
            if (view.timeline_list_state.item_count() != view.messages.size())
                view.timeline_list_state.reset(view.messages.size());
            return platform::ui::div().size_full().child(
                platform::ui::list(view.timeline_list_state,
                                   [](std::size_t i) { return platform::ui::div().id({"msg", i}).h(platform::ui::px(40)); })
                    .size_full());
        },
        platform::ui::Size{300, 200});
}

// A row counts only if it lies wholly within the 200 px window, so at most five 40 px rows can
// qualify. A row the list did not draw is not found and gives false.
bool row_in_view(RootHost& host, std::size_t row) {
    auto rows = host.window->find({{"msg", row}});
    return rows.size() == 1 && rows[0].bounds.top() >= 0 && rows[0].bounds.bottom() <= 200;
}

struct HitCase {
    const char* name;
    std::string query;
    // Position among the hits, not a message index: selection 1 means the second hit, which is
    // message 5.
    std::size_t selection;
    std::size_t row;
};
// Printed by its case's name in test names and failure messages, not as the struct's bytes.
[[maybe_unused]] void PrintTo(const HitCase& c, std::ostream* out) { *out << c.name; }

class SearchHit : public ::testing::TestWithParam<HitCase> {};

TEST_P(SearchHit, ScrollsTheTimelineToTheCurrentHit) {
    const HitCase& c = GetParam();
    RootHost host = timeline_host();
    host.with_view([](RootView& view, RootContext&) {
        // The messages say "Needle" while the queries say "needle", so the cases also depend on
        // the search ignoring case.
        for (std::size_t i = 0; i < 30; ++i)
            view.messages.push_back(user(i == 2 || i == 5 ? "a Needle here" : "message " + std::to_string(i)));
    });
    // The list has to learn of its 30 rows and lay them out before it can be scrolled to one of
    // them.
    host.redraw();
    // Thirty rows are 1200 px high, so at the end only rows 25 to 29 fit. Rows 2 and 5 start out
    // of view, and finding them later proves a scroll.
    ASSERT_TRUE(row_in_view(host, 29)) << "a bottom-aligned timeline starts at its end";
    host.with_view([&](RootView& view, RootContext&) {
        view.search_open = true;
        view.search_query = c.query;
        view.search_selection = c.selection;
        view.show_search_hit();
    });
    host.redraw();
    EXPECT_TRUE(row_in_view(host, c.row));
}

// There are two hits, so selection 9 falls back to the last one, message 5. Without a hit, row 29
// must still be in view.
INSTANTIATE_TEST_SUITE_P(Hits, SearchHit,
                         ::testing::Values(HitCase{"FirstHit", "needle", 0, 2}, HitCase{"SecondHit", "needle", 1, 5},
                                           HitCase{"IndexBeyondTheHitsShowsTheLast", "needle", 9, 5},
                                           HitCase{"NoHitsLeavesTheTimeline", "absent", 0, 29}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PaneSlots, DismissingTheOnboardingRemembersItInTheSettingsAndRedraws) {
    RootHost host([](RootView&, Window&, RootContext& cx) {
        return platform::ui::div().id("skip").size(platform::ui::px(40)).on_click(listener<platform::ui::ClickEvent>(
            cx, Redraw::No,  // the method redraws itself
            [](RootView& v, const platform::ui::ClickEvent&, Window&, RootContext& root_cx) {
                v.dismiss_onboarding(root_cx);
            }));
    });
    host.with_view([](RootView& view, RootContext&) { view.onboarding_open = true; });
    // Read after the test's own update, so that the difference counts only what the click causes.
    const std::uint64_t before = host.window->window().notify_count();
    host.window->click({"skip"});
    EXPECT_FALSE(host.view().onboarding_open);
    EXPECT_TRUE(host.view().onboarding_shown);
    // Exactly one request: the listener is registered without a redraw of its own, so it has to
    // come from `dismiss_onboarding`.
    EXPECT_EQ(host.window->window().notify_count() - before, 1u);
    // Loaded again from the settings file, which shows that the flag was written to disk and not
    // only set on the view.
    EXPECT_TRUE(vantorel_core::settings_load(host.view().settings_path).onboarding_shown);
}

}  // namespace
}  // namespace vantorel::handlers
