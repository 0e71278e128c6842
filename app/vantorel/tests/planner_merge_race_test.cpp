// The window's own new card against another writer's: a card typed in the window is on its way to
// workspace.json while an agent adds a card there that takes the same number. What the window does next to
// its card (delete, relabel, move, one more card after it), before the write is back or after, lands on that
// card in the file and leaves the agent's card alone.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "planner_test_support.hpp"
#include "shell_key_host.hpp"
#include "vantorel_core/planner/workspace_write.hpp"
#include "vantorel_core/store/file_lock_try.hpp"

namespace vantorel::testing {
namespace {

namespace ui = platform::ui;
using namespace std::chrono_literals;
using vantorel_core::WorkspaceStore;
using vantorel_core::WorkspaceTab;

enum class When {
    WhileTheWriteWaits,     // the window reloads the agent's card while its write waits for the lock
    BeforeItIsTakenBack,    // the write is done, the window has not taken its result back yet
};

struct Board {
    std::vector<std::vector<std::string>> titles;
    std::optional<std::uint8_t> agent_label = std::nullopt;
    std::optional<std::uint8_t> window_label = std::nullopt;
    bool operator==(const Board&) const = default;
};

std::optional<std::uint8_t> label_of(const WorkspaceStore& store, std::string_view title) {
    for (const auto& column : store.kanban.columns)
        for (const auto& card : column.cards)
            if (card.title == title) return card.label;
    return std::nullopt;
}

Board board_of(const WorkspaceStore& store) {
    return {titles(store.kanban), label_of(store, "agent-card"), label_of(store, "wcard")};
}

// The index in the first column of the card titled `title`, as the window shows it now.
std::size_t shown_index(const shell::RootView& view, std::string_view title) {
    const WorkspaceStore store = store_of(view);
    const auto& cards = store.kanban.columns[0].cards;
    for (std::size_t i = 0; i < cards.size(); ++i)
        if (cards[i].title == title) return i;
    ADD_FAILURE() << "the window does not show " << title;
    return 0;
}

TEST(PlannerMergeRace, TheWindowsEditOfItsNewCardLandsOnThatCard) {
    struct Case {
        std::string name;
        When when;
        std::function<void(KeyHost&)> act;
        Board file;
    };
    auto click = [](const char* control) {
        return [control](KeyHost& host) {
            host.window->click({card_id(control, 0, shown_index(host.view(), "wcard"))});
        };
    };
    auto type_card = [](KeyHost& host) {
        host.window->type_text("wcard-2");
        host.press("enter");
    };
    const std::vector<Case> cases = {
        {"delete, while the write waits", When::WhileTheWriteWaits, click("kb-del"), {{{"agent-card"}, {}, {}}}},
        {"delete, before it is taken back", When::BeforeItIsTakenBack, click("kb-del"), {{{"agent-card"}, {}, {}}}},
        {"relabel, while the write waits", When::WhileTheWriteWaits, click("kb-label"),
         {{{"wcard", "agent-card"}, {}, {}}, std::nullopt, 0}},
        {"relabel, before it is taken back", When::BeforeItIsTakenBack, click("kb-label"),
         {{{"wcard", "agent-card"}, {}, {}}, std::nullopt, 0}},
        {"move, before it is taken back", When::BeforeItIsTakenBack, click("kb-r"), {{{"agent-card"}, {"wcard"}, {}}}},
        {"another card, before it is taken back", When::BeforeItIsTakenBack, type_card,
         {{{"wcard", "wcard-2", "agent-card"}, {}, {}}}},
        {"another card, while the write waits", When::WhileTheWriteWaits, type_card,
         {{{"wcard", "agent-card", "wcard-2"}, {}, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyHost host;
        host.set([](shell::RootView& v) {
            v.show_workbench = false;
            v.workspace_tabs = {WorkspaceTab::Kanban};
            v.workspace_tab = WorkspaceTab::Kanban;
            v.input_focused = true;
        });
        auto step = [&] {
            host.backend->advance(host.app, 50ms, 50ms);
            host.redraw();
        };
        const std::filesystem::path path = host.view().workspace_path;
        shell::PlannerWriteSlot& slot = *host.view().planner_writer.slot;

        // Another writer holds the lock: the window's save of its new card waits for it.
        vantorel_core::FileLock lock = vantorel_core::try_file_lock(vantorel_core::workspace_lock_path(path));
        ASSERT_TRUE(lock.held());
        host.window->type_text("wcard");
        host.press("enter");
        ASSERT_TRUE(step_until(step, [&] {
            std::lock_guard look(slot.mutex);
            return slot.writer_started && slot.waiting.has_value();
        }));

        // That writer is an agent adding a card: it takes the number the window gave its own.
        auto agent = vantorel_core::change_workspace_file(path, lock, WorkspaceStore{}, [](WorkspaceStore& file) {
            ASSERT_TRUE(file.kanban_add(0, "agent-card"));
        });
        ASSERT_TRUE(agent) << agent.error().message;
        ASSERT_EQ(agent->kanban.columns[0].cards.at(0).id, store_of(host.view()).kanban.columns[0].cards.at(0).id);

        if (c.when == When::WhileTheWriteWaits) {
            ASSERT_TRUE(step_until(step, [&] {
                return titles(store_of(host.view()).kanban)[0] == std::vector<std::string>{"wcard", "agent-card"};
            })) << "the window reloads the agent's card";
            c.act(host);
            lock.release();
        } else {
            lock.release();
            // Waits for the writer's result without taking it back: no update step runs meanwhile.
            std::unique_lock look(slot.mutex);
            slot.changed.wait(look, [&] { return slot.written.has_value(); });
            look.unlock();
            ASSERT_EQ(titles(store_of(host.view()).kanban)[0], std::vector<std::string>{"wcard"});
            c.act(host);
        }
        ASSERT_TRUE(step_until(step, [&] { return planner_settled(host.view()); }));
        const WorkspaceStore file = vantorel_core::load_workspace_store(path).value_or(WorkspaceStore{});
        EXPECT_EQ(board_of(file), c.file);
        EXPECT_EQ(board_of(store_of(host.view())), c.file) << "the window shows what the file holds";
        EXPECT_EQ(store_of(host.view()), file);
    }
}

}  // namespace
}  // namespace vantorel::testing
