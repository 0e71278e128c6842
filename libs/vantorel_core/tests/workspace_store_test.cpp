#include "vantorel_core/planner/workspace_store.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/temp_dir.hpp"
#include "vantorel_core/store/file_lock.hpp"

namespace vantorel_core {
namespace {

using testing_support::read_file;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::write_file;

TEST(WorkspaceStore, DefaultRoundTripAndFileForm) {
    TempDir dir;
    // The directory does not exist yet, so the save below has to create both levels.
    ScopedEnv data("VANTOREL_DATA_DIR", (dir / "new/data").c_str());
    const auto path = workspace_json_path();
    EXPECT_EQ(path, dir / "new/data/workspace.json");
    EXPECT_EQ(workspace_lock_path(path), dir / "new/data/workspace.lock");
    EXPECT_FALSE(load_workspace_store(path).has_value());

    ASSERT_TRUE(save_workspace_store(path, WorkspaceStore{}).ok());
    EXPECT_EQ(load_workspace_store(path), WorkspaceStore{});
    const std::string text = read_file(path);
    EXPECT_EQ(text,
              "{\n  \"todos\": [],\n  \"kanban\": {\n    \"columns\": [\n"
              "      {\n        \"title\": \"할 일\",\n        \"cards\": []\n      },\n"
              "      {\n        \"title\": \"진행 중\",\n        \"cards\": []\n      },\n"
              "      {\n        \"title\": \"완료\",\n        \"cards\": []\n      }\n"
              "    ],\n    \"next_id\": 1\n  },\n  \"events\": []\n}");
    // A count of one also rules out a lock file left by saving.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir / "new/data")) ++entries;
    EXPECT_EQ(entries, 1);  // no temporary file left behind
}

TEST(WorkspaceStore, PositionalAndOptionalFields) {
    TempDir dir;
    const auto path = dir / "workspace.json";
    write_file(path, R"({"todos":[["a",false,null],["b",true,"2025-01-05",2],{"text":"c","done":false}],
        "kanban":{"columns":[{"title":"T","cards":[{"id":4,"title":"x","extra":{"y":1}},[5,"y",null]]}],"next_id":9},
        "events":[{"date":"2025-01-05","time":null,"title":"e"},{"date":"2025-01-06","title":"f","label":1}]})");
    auto store = load_workspace_store(path);
    ASSERT_TRUE(store.has_value());
    EXPECT_EQ(store->todos[0], (TodoItem{"a", false, std::nullopt, std::nullopt, 0}));
    EXPECT_EQ(store->todos[1], (TodoItem{"b", true, "2025-01-05", 2, 0}));
    EXPECT_EQ(store->todos[2].priority, 0);
    EXPECT_EQ(store->kanban.columns[0].cards[0], (KanbanCard{4, "x", std::nullopt}));
    EXPECT_EQ(store->kanban.next_id, 9u);
    // A null time and an absent one read alike; saving writes both as null.
    EXPECT_FALSE(store->events[0].time.has_value());
    EXPECT_FALSE(store->events[1].time.has_value());
    ASSERT_TRUE(save_workspace_store(path, *store).ok());
    const std::string text = read_file(path);
    EXPECT_EQ(text.find("extra"), std::string::npos);
    EXPECT_NE(text.find("\"time\": null"), std::string::npos);
}

TEST(WorkspaceStore, InvalidFilesAreKeptAsBad) {
    TempDir dir;
    const auto path = dir / "workspace.json";
    const std::string good_board = R"("kanban":{"columns":[],"next_id":1})";
    // One fault in each file: among them a label of 300, which does not fit in eight bits, a
    // fractional id, a repeated key, text after the object and a byte order mark in front.
    const std::string invalid[] = {
        R"({"todos":[{"text":"a"}],)" + good_board + R"(,"events":[]})",                      // no done
        R"({"todos":[{"text":"a","done":false,"label":300}],)" + good_board + R"(,"events":[]})",
        R"({"todos":[{"text":"a","done":false,"priority":-1}],)" + good_board + R"(,"events":[]})",
        R"({"todos":[],"kanban":{"columns":[{"title":"t","cards":[{"id":1.5,"title":"x"}]}],"next_id":1},"events":[]})",
        R"({"todos":[],"kanban":{"columns":[{"title":"t","title":"u","cards":[]}],"next_id":1},"events":[]})",
        R"({"todos":[],)" + good_board + R"(,"events":[]} x)",
        R"({"todos":[],"kanban":null,"events":[]})",
        "\xEF\xBB\xBF{\"todos\":[]," + good_board + ",\"events\":[]}",
        R"({"todos":[["a"]],)" + good_board + R"(,"events":[]})",                               // too short
        R"({"todos":[],"kanban":{"columns":[["t"]],"next_id":1},"events":[]})",
    };
    // Each bad file is kept under a name of its own; no later one replaces an earlier copy.
    for (std::size_t i = 0; i < std::size(invalid); ++i) {
        const std::string& content = invalid[i];
        write_file(path, content);
        EXPECT_FALSE(load_workspace_store(path).has_value()) << content;
        // The first copy has no number and later ones count up from 1, so the tenth file ends as
        // "workspace.json.bad.9".
        const std::string kept = i == 0 ? "workspace.json.bad" : "workspace.json.bad." + std::to_string(i);
        EXPECT_EQ(read_file(dir / kept), content);
    }
    EXPECT_EQ(read_file(dir / "workspace.json.bad"), invalid[0]);
}

TEST(WorkspaceOperations, KanbanAddAndListing) {
    WorkspaceStore store;
    EXPECT_EQ(store.kanban_text(), "[할 일]\n  (없음)\n[진행 중]\n  (없음)\n[완료]\n  (없음)");
    // A refused card, for a blank title or for a column past the last, uses up no number.
    EXPECT_FALSE(store.kanban_add(0, "   "));
    EXPECT_FALSE(store.kanban_add(3, "x"));
    EXPECT_EQ(store.kanban.next_id, 1u);
    EXPECT_TRUE(store.kanban_add(0, " two words "));
    // Spaces matter only for the blank check; the title is stored as given, hence the extra space
    // after "0:" in the listing below.
    EXPECT_EQ(store.kanban.columns[0].cards[0], (KanbanCard{1, " two words ", std::nullopt}));
    EXPECT_EQ(store.kanban.next_id, 2u);
    EXPECT_TRUE(store.kanban_add(0, "second"));
    EXPECT_EQ(store.kanban_text(), "[할 일]\n  0:  two words \n  1: second\n[진행 중]\n  (없음)\n[완료]\n  (없음)");
    store.kanban.columns.clear();
    EXPECT_EQ(store.kanban_text(), "");
}

TEST(WorkspaceOperations, CalendarAddAndListing) {
    WorkspaceStore store;
    EXPECT_EQ(store.calendar_text(), "(이벤트 없음)");
    using Added = std::variant<std::size_t, ItemField>;
    // Success gives the position of the new event in the list, failure the field that was at
    // fault.
    EXPECT_EQ(store.calendar_add("2024-05-02", std::nullopt, "B"), Added(0u));
    EXPECT_EQ(store.calendar_add("2024-05-01", "10:00", "A"), Added(1u));
    EXPECT_EQ(store.calendar_add("2024-05-01", std::nullopt, "C"), Added(2u));
    // Lines are sorted by date, with an event without a time ahead of the timed ones that day,
    // while the number in front stays the position in the list.
    EXPECT_EQ(store.calendar_text(), "2: 2024-05-01 C\n1: 2024-05-01 10:00 A\n0: 2024-05-02 B");
    // Short forms are accepted and stored padded, which the next two checks read back.
    EXPECT_EQ(store.calendar_add("2024-5-1", "9:5", "D"), Added(3u));
    EXPECT_EQ(store.events[3].date, "2024-05-01");
    EXPECT_EQ(store.events[3].time, "09:05");
    EXPECT_EQ(store.calendar_add("2024-05-01", "25:00", "x"), Added(ItemField::Time));
    EXPECT_EQ(store.calendar_add("someday", std::nullopt, "x"), Added(ItemField::Date));
    EXPECT_EQ(store.calendar_add("2024-05-01", std::nullopt, "  "), Added(ItemField::Title));
    EXPECT_EQ(store.events.size(), 4u);
    // Events with equal date and time keep the order they were added in, so number 1 comes before
    // number 4.
    store.calendar_add("2024-05-01", "10:00", "second at ten");
    EXPECT_NE(store.calendar_text().find("1: 2024-05-01 10:00 A\n4: 2024-05-01 10:00 second at ten"), std::string::npos);
    EXPECT_FALSE(store.remove_event(5));
    // Later events move down by one, so A goes from 1 to 0 and numbers taken from an earlier
    // listing no longer hold.
    EXPECT_TRUE(store.remove_event(0));
    EXPECT_EQ(store.events[0].title, "A");
}

TEST(WorkspaceOperations, TodoRemoval) {
    WorkspaceStore store;
    for (const auto& [text, done] : {std::pair{"a", true}, {"b", false}, {"c", true}, {"d", false}})
        store.todos.push_back({text, done, std::nullopt, std::nullopt, 0});
    remove_done_todos(store);
    ASSERT_EQ(store.todos.size(), 2u);
    EXPECT_EQ(store.todos[0].text, "b");
    // A position past the end is ignored; the next call then takes out b and leaves d.
    store.remove_todo(5);
    store.remove_todo(0);
    EXPECT_EQ(store.todos[0].text, "d");
}

std::vector<std::string> titles(const KanbanColumn& column) {
    std::vector<std::string> out;
    for (const auto& card : column.cards) out.push_back(card.title);
    return out;
}

TEST(WorkspaceOperations, MoveAndShiftCards) {
    struct Case {
        std::size_t from, to;
        std::vector<std::string> expected;
    };
    // The target counts positions before the card is taken out: moving A from 0 to 2 puts it in
    // front of C, giving B A C D. A target past the end means the end.
    const Case cases[] = {
        {0, 2, {"B", "A", "C", "D"}},
        {3, 0, {"D", "A", "B", "C"}},
        {0, 99, {"B", "C", "D", "A"}},
        {1, 1, {"A", "B", "C", "D"}},
    };
    for (const Case& c : cases) {
        KanbanBoard board = KanbanBoard::make_default();
        for (const char* t : {"A", "B", "C", "D"}) board.columns[0].cards.push_back({0, t, std::nullopt});
        board.move_card(0, c.from, 0, c.to);
        EXPECT_EQ(titles(board.columns[0]), c.expected) << c.from << "->" << c.to;
    }
    KanbanBoard board = KanbanBoard::make_default();
    board.columns[0].cards = {{1, "A", std::nullopt}, {2, "B", 3}};
    board.columns[1].cards = {{3, "C", std::nullopt}};
    KanbanBoard before = board;
    // None of these may change the board: a column or card that does not exist, a shift off either
    // edge, and a shift by 0.
    board.move_card(0, 0, 7, 0);
    board.move_card(0, 9, 1, 0);
    board.shift_card(0, 0, -1);
    board.shift_card(0, 0, 0);
    board.shift_card(0, 5, 1);
    board.shift_card(2, 0, 1);
    EXPECT_EQ(board, before);
    board.shift_card(0, 0, 1);
    EXPECT_EQ(titles(board.columns[1]), (std::vector<std::string>{"C", "A"}));
    // Only B is left in column 0, so it is now at position 0; its id and label travel with it.
    board.move_card(0, 0, 1, 0);
    EXPECT_EQ(board.columns[1].cards[0], (KanbanCard{2, "B", 3}));
}

TEST(WorkspaceOperations, StatusLabelSteps) {
    std::optional<std::uint8_t> label;
    std::vector<std::optional<std::uint8_t>> seen;
    // The assignment yields the new label, so each step feeds the next: none, then 0 to 5, then
    // none again.
    for (int i = 0; i < 7; ++i) seen.push_back(label = next_status_label(label));
    EXPECT_EQ(seen, (std::vector<std::optional<std::uint8_t>>{0, 1, 2, 3, 4, 5, std::nullopt}));
    EXPECT_EQ(next_status_label(9), std::nullopt);
}

TEST(WorkspaceStore, TwoProcessesAddingUnderTheLockLoseNothing) {
    TempDir dir;
    const auto path = dir / "workspace.json";
    const auto lock_path = workspace_lock_path(path);
    constexpr int cards_each = 25;
    auto add_cards = [&](const char* who) {
        for (int i = 0; i < cards_each; ++i) {
            // Lives to the end of the loop body, past the save. If the load came before the lock,
            // both processes could read the same store and the second save would drop the first
            // one's card.
            FileLock lock = acquire_file_lock(lock_path);
            // Whichever process comes first finds no file and starts from the default board.
            WorkspaceStore store = load_workspace_store(path).value_or(WorkspaceStore{});
            store.kanban_add(0, std::string(who) + std::to_string(i));
            (void)save_workspace_store(path, store);
        }
    };
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so it runs neither the checks below nor the destructors of
    // objects shared with the parent, such as dir.
    if (child == 0) {
        add_cards("child");
        ::_exit(0);
    }
    add_cards("parent");
    // The child has to finish before the file is read, or its last cards could be missing.
    int status = 0;
    ::waitpid(child, &status, 0);
    auto store = load_workspace_store(path);
    ASSERT_TRUE(store.has_value());
    // 25 cards from each process make 50, and next_id 51. A lost update or a failed save, whose
    // result is ignored above, would leave fewer.
    EXPECT_EQ(store->kanban.columns[0].cards.size(), 2u * cards_each);
    EXPECT_EQ(store->kanban.next_id, 2u * cards_each + 1);
}

}  // namespace
}  // namespace vantorel_core
