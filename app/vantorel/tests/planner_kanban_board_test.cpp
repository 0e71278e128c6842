// The kanban board: the cards' arrows and borders, moves by arrows and by dragging, labels and deletes, and
// controls whose card changed between the frame and the click or drop.

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "planner/kanban_board.hpp"
#include "platform/ui/painted_text.hpp"
#include "planner_test_support.hpp"
#include "root_view_element_host.hpp"
#include "style/theme_color.hpp"
#include "testing/reference_picture.hpp"
#include "widget_test_support.hpp"

namespace vantorel::testing {
namespace {

using frame::theme_color;
using vantorel_core::KanbanBoard;
using vantorel_core::KanbanCard;
using vantorel_core::KanbanColumn;

// Cards titled by the texts, ids 1, 2, … across the board in order.
KanbanBoard board_of(const std::vector<std::vector<std::string>>& columns) {
    // Ids run on from one column to the next, so {{"a", "b"}, {"c"}} gives a=1, b=2, c=3 and
    // leaves next_id at 4.
    KanbanBoard board;
    std::uint64_t id = 1;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        // The generated titles col0, col1, … are what the tests search for in a header, followed
        // by the card count, as in "col0 (3)".
        KanbanColumn column{"col" + std::to_string(c), {}};
        for (const std::string& title : columns[c]) column.cards.push_back({id++, title, std::nullopt});
        board.columns.push_back(std::move(column));
    }
    // next_id has to lie above each id handed out here, or a card added later could share a number
    // with an existing one.
    board.next_id = id;
    return board;
}

// GoogleTest builds this fixture anew for each test, so a board or language set by one test does
// not reach the next. A test puts a board in with set_board, acts on the drawn window, and reads
// the outcome back from the store with board(), not from what is drawn.
class KanbanBoardTest : public ::testing::Test {
  protected:
    // Only the board is rendered, at 900 by 420. The reference pictures depend on this size; the
    // other tests ask the window where an element lies instead of using fixed positions.
    RootViewElementHost host{[](shell::RootView& view, ui::Window&, ui::Context<shell::RootView>& cx) {
                                 return planner::render_kanban_board(view, cx);
                             },
                             {900, 420}};

    void set_board(KanbanBoard board) {
        // The lock lives only as long as the callback, so what host.change does after the callback
        // returns runs without the workspace mutex held by this thread.
        host.change([&](shell::RootView& view) {
            std::lock_guard lock(view.workspace->mutex);
            view.workspace->store.kanban = std::move(board);
        });
    }
    // Changes the store as a reload from disk would, without drawing a new frame.
    void change_store_behind_the_view(const std::function<void(KanbanBoard&)>& edit) {
        // This bypasses host.change on purpose: the elements on screen keep the column and index
        // they were drawn with while the store already holds something else.
        std::lock_guard lock(host.view().workspace->mutex);
        edit(host.view().workspace->store.kanban);
    }
    KanbanBoard board() {
        // The returned board is copied before the guard releases the mutex, so a caller compares a
        // snapshot that later clicks cannot alter.
        std::lock_guard lock(host.view().workspace->mutex);
        return host.view().workspace->store.kanban;
    }
};

TEST_F(KanbanBoardTest, ArrowsShowOnlyTowardsExistingColumns) {
    struct Case {
        std::vector<std::vector<std::string>> columns;
        std::size_t column;
        bool left, right;
    };
    // The middle one of three columns has both neighbours, the outer ones have one each, and a
    // lone column has none.
    const std::vector<Case> cases = {
        {{{"a"}}, 0, false, false},
        {{{"a"}, {"b"}, {"c"}}, 0, false, true},
        {{{"a"}, {"b"}, {"c"}}, 1, true, true},
        {{{"a"}, {"b"}, {"c"}}, 2, true, false},
    };
    for (const Case& c : cases) {
        set_board(board_of(c.columns));
        auto& w = host.window();
        SCOPED_TRACE("columns " + std::to_string(c.columns.size()) + ", column " + std::to_string(c.column));
        EXPECT_EQ(w.find({card_id("kb-l", c.column, 0)}).size(), c.left ? 1u : 0u);
        EXPECT_EQ(w.find({card_id("kb-r", c.column, 0)}).size(), c.right ? 1u : 0u);
        // The delete button is expected in each case, which shows that a missing arrow is not just
        // a card that was never drawn.
        EXPECT_EQ(w.find({card_id("kb-del", c.column, 0)}).size(), 1u);
    }
}

TEST_F(KanbanBoardTest, HeaderCountsCardsAndBorderTakesTheLabelColour) {
    KanbanBoard b = board_of({{"a", "b", "c"}, {}});
    b.columns[0].cards[0].label = 0;
    b.columns[0].cards[1].label = 5;
    // Labels run from 0 to 5, so 0 and 5 test the two ends and 6 is the first value outside. Its
    // card is expected to get theme_color(4) instead of a label colour.
    b.columns[0].cards[2].label = 6;
    set_board(b);
    auto& w = host.window();
    EXPECT_EQ(w.find_text("col0 (3)").size(), 1u);
    EXPECT_EQ(w.find_text("col1 (0)").size(), 1u);
    struct Case {
        std::size_t index;
        ui::Color border;
    };
    for (const Case& c : {Case{0, ui::rgb(0xE5484D)}, Case{1, ui::rgb(0x8E4EC6)}, Case{2, theme_color(4)}}) {
        const ui::ElementInfo card = w.element({card_id("kb-card", 0, c.index)});
        EXPECT_TRUE(same_color(card.border_color, c.border)) << "card " << c.index;
        EXPECT_EQ(card.border_widths, (ui::Sides<float>{2, 0, 0, 0})) << "card " << c.index;
    }
}

// A new board's columns keep their stored Korean titles; the window shows those in its own language and
// any other title as it was written.
TEST_F(KanbanBoardTest, StoredDefaultColumnTitlesShowInTheWindowsLanguage) {
    struct Case {
        vantorel_core::Language language;
        std::vector<std::string> headers;
    };
    const Case cases[] = {
        {vantorel_core::Language::English, {"To do (0)", "In progress (0)", "Done (0)", "할 일 later (0)"}},
        {vantorel_core::Language::Korean, {"할 일 (0)", "진행 중 (0)", "완료 (0)", "할 일 later (0)"}},
        {vantorel_core::Language::German, {"Zu erledigen (0)", "In Arbeit (0)", "Erledigt (0)", "할 일 later (0)"}},
    };
    for (const Case& c : cases) {
        KanbanBoard b = KanbanBoard::make_default();
        // This title begins with the stored default "할 일" but is not equal to it, so a translation
        // that matched only the beginning would fail here in English and German.
        b.columns.push_back(KanbanColumn{"할 일 later", {}});
        set_board(b);
        // One host serves the three cases, so the language has to be set on each pass; otherwise
        // the previous case's language would remain.
        host.change([&](shell::RootView& view) { view.language = c.language; });
        auto& w = host.window();
        for (const std::string& header : c.headers)
            EXPECT_EQ(w.find_text(header).size(), 1u) << header;
        // Reading the store again shows that translation happens on drawing only: the Korean title
        // stays in the data whichever language is shown.
        EXPECT_EQ(board().columns[0].title, "할 일") << "the stored title stays";
    }
}

TEST_F(KanbanBoardTest, DropsLandBeforeTheTargetCardOrAtTheColumnsEnd) {
    enum class Target { Card, Header, ColumnArea };
    struct Case {
        std::string name;
        std::vector<std::vector<std::string>> before;
        std::size_t from_column, from_index;
        Target target;
        std::size_t to_column, to_index;  // the card dropped on (Card), else the column
        std::vector<std::vector<std::string>> after;
    };
    // Indexes are those before the drag. In "B onto D", taking B out of index 1 shifts D from 3 to
    // 2, so B goes in at 2 and gives A, C, B, D. In "D onto B" the target lies before the source
    // and does not shift, so D goes in at 1.
    const std::vector<Case> cases = {
        {"B onto D", {{"A", "B", "C", "D"}, {}}, 0, 1, Target::Card, 0, 3, {{"A", "C", "B", "D"}, {}}},
        {"D onto B", {{"A", "B", "C", "D"}, {}}, 0, 3, Target::Card, 0, 1, {{"A", "D", "B", "C"}, {}}},
        {"onto itself", {{"A", "B", "C", "D"}, {}}, 0, 1, Target::Card, 0, 1, {{"A", "B", "C", "D"}, {}}},
        {"onto a card of another column", {{"A", "B"}, {"X", "Y", "Z"}}, 0, 0, Target::Card, 1, 2,
         {{"B"}, {"X", "Y", "A", "Z"}}},
        {"onto another column's header", {{"A", "B"}, {"X"}}, 0, 0, Target::Header, 1, 0, {{"B"}, {"X", "A"}}},
        {"onto an empty column", {{"A", "B"}, {}}, 0, 1, Target::ColumnArea, 1, 0, {{"A"}, {"B"}}},
        {"onto its own column's empty area", {{"A", "B", "C"}, {}}, 0, 0, Target::ColumnArea, 0, 0,
         {{"B", "C", "A"}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The board is rebuilt for each case because the drop before it has rearranged the cards.
        set_board(board_of(c.before));
        auto& w = host.window();
        const ui::Point from = w.center_of({card_id("kb-card", c.from_column, c.from_index)});
        ui::Point to;
        if (c.target == Target::Card) {
            to = w.center_of({card_id("kb-card", c.to_column, c.to_index)});
        } else if (c.target == Target::Header) {
            // The header text includes the number of cards before the drop, so column 1 holding
            // only "X" is found as "col1 (1)".
            const std::string header =
                "col" + std::to_string(c.to_column) + " (" + std::to_string(c.before[c.to_column].size()) + ")";
            const ui::Bounds b = w.element_with_text(header).bounds;
            to = {b.left() + b.size.width / 2, b.top() + b.size.height / 2};
        } else {
            const ui::Bounds b = w.element({ui::ElementId("kb-col", c.to_column)}).bounds;
            // Ten above the column's lower edge is below its few cards, so the drop hits the
            // column itself and the card goes to the end.
            to = {b.left() + b.size.width / 2, b.top() + b.size.height - 10};
        }
        w.drag(from, to);
        w.run_until_idle();
        EXPECT_EQ(titles(board()), c.after);
    }
}

TEST_F(KanbanBoardTest, ArrowsMoveToTheEndOfTheNeighbourColumn) {
    set_board(board_of({{"a"}, {"b", "c"}, {"d"}}));
    auto& w = host.window();
    w.click({card_id("kb-r", 1, 0)});
    EXPECT_EQ(titles(board()), (std::vector<std::vector<std::string>>{{"a"}, {"c"}, {"d", "b"}}));
    // With "b" gone, "c" has moved up to index 0 of column 1, so the same position now names
    // another card. Moving it left also leaves the middle column empty.
    w.click({card_id("kb-l", 1, 0)});
    EXPECT_EQ(titles(board()), (std::vector<std::vector<std::string>>{{"a", "c"}, {}, {"d", "b"}}));
}

TEST_F(KanbanBoardTest, LabelCyclesThroughTheSixLabelsAndBack) {
    KanbanBoard b = board_of({{"a", "b"}});
    // 9 is outside the six labels; a single click has to clear it, not count on to 10.
    b.columns[0].cards[1].label = 9;
    set_board(b);
    auto& w = host.window();
    // The card starts without a label, so the first click gives 0, the sixth gives 5 and the
    // seventh returns it to none.
    const std::vector<std::optional<std::uint8_t>> expected = {0, 1, 2, 3, 4, 5, std::nullopt};
    for (std::size_t click = 0; click < expected.size(); ++click) {
        w.click({card_id("kb-label", 0, 0)});
        EXPECT_EQ(board().columns[0].cards[0].label, expected[click]) << "click " << click + 1;
    }
    w.click({card_id("kb-label", 0, 1)});
    EXPECT_EQ(board().columns[0].cards[1].label, std::nullopt);
}

TEST_F(KanbanBoardTest, DeleteRemovesOnlyThatCard) {
    set_board(board_of({{"a", "b", "c"}}));
    // The middle card is deleted, so an index off by one in either direction would show in the
    // remaining titles.
    host.window().click({card_id("kb-del", 0, 1)});
    EXPECT_EQ(titles(board()), (std::vector<std::vector<std::string>>{{"a", "c"}}));
}

// The store changes after the frame was drawn (a reload of workspace.json): the control's index now names
// another card, or none, and the click or drop must not touch anything.
TEST_F(KanbanBoardTest, ControlsOfACardRemovedAfterTheFrameChangeNothing) {
    // "kb-l" is absent because the card is in the first column, where no left arrow is drawn.
    const char* const controls[] = {"kb-label", "kb-r", "kb-del"};
    for (const char* control : controls) {
        SCOPED_TRACE(control);
        set_board(board_of({{"A", "B"}, {"X"}}));
        auto& w = host.window();
        const ui::Point at = w.center_of({card_id(control, 0, 0)});
        // Press and release are sent separately, since a single click call would leave no moment
        // in between for the store to change.
        w.mouse_move(at);
        w.mouse_down(at);
        // Between the press and the release the board is reloaded without "A": index 0 is now "B".
        change_store_behind_the_view([](KanbanBoard& b) { b.columns[0].cards.erase(b.columns[0].cards.begin()); });
        const KanbanBoard reloaded = board();
        w.mouse_up(at);
        w.run_until_idle();
        EXPECT_EQ(titles(board()), titles(reloaded));
        // Comparing titles alone could not reveal a label set on "B", so the whole board is
        // compared too.
        EXPECT_EQ(board(), reloaded);
    }
}

TEST_F(KanbanBoardTest, ADropAfterTheDraggedCardWasRemovedChangesNothing) {
    set_board(board_of({{"A", "B", "C"}, {"X"}}));
    auto& w = host.window();
    // Both points are taken while "A" is still on the board, as the drop must go where the user
    // saw the target.
    const ui::Point from = w.center_of({card_id("kb-card", 0, 0)});
    const ui::Point to = w.center_of({card_id("kb-card", 1, 0)});
    ui::PressedButtons left;
    left.left = true;
    w.mouse_move(from);
    w.mouse_down(from);
    // A short move with the button held turns the press into a drag before the pointer goes on to
    // the target.
    w.mouse_move({from.x + 20, from.y + 5}, left);
    w.mouse_move(to, left);
    // Without an active drag the release would change nothing anyway, and the final comparison
    // would prove nothing.
    ASSERT_TRUE(w.window().has_active_drag());
    // While the card is held, the board is reloaded without it: index 0 of column 0 is now "B".
    change_store_behind_the_view([](KanbanBoard& b) { b.columns[0].cards.erase(b.columns[0].cards.begin()); });
    const KanbanBoard reloaded = board();
    w.mouse_up(to);
    w.run_until_idle();
    EXPECT_EQ(board(), reloaded);
}

TEST_F(KanbanBoardTest, PictureOfThreeColumnsWithLabelledCardsAndADrag) {
    ThemeGuard theme;
    KanbanBoard b = board_of({{"Write the release notes", "Fix the login crash"}, {"Review the planner"}, {"Ship 1.2"}});
    b.columns[0].cards[0].label = 3;
    b.columns[0].cards[1].label = 0;
    b.columns[1].cards[0].label = 1;
    b.columns[2].cards[0].label = 2;
    set_board(b);
    auto& w = host.window();
    const ui::Point from = w.center_of({card_id("kb-card", 0, 1)});
    const ui::Bounds target = w.element({ui::ElementId("kb-col", 2)}).bounds;
    ui::PressedButtons left;
    left.left = true;
    w.mouse_move(from);
    w.mouse_down(from);
    w.mouse_move({from.x + 20, from.y + 5}, left);
    w.mouse_move({target.left() + 60, target.top() + 120}, left);
    // The button is still down here, so the picture shows "Fix the login crash" being held over
    // the third column.
    w.run_until_idle();
    ASSERT_TRUE(w.window().has_active_drag());
    EXPECT_TRUE(testing_support::matches_reference_picture(
        w.pixels(), std::filesystem::path(VANTOREL_TEST_FIXTURES) / "kanban_board.png",
        std::filesystem::path(VANTOREL_BINARY_DIR) / "kanban_board.actual.png"));
    // The release comes after the picture and only ends the drag; where the card lands is not
    // checked here.
    w.mouse_up({target.left() + 60, target.top() + 120});
}

// Long titles at the half-screen size: an unbreakable 300-character title, a long sentence and a short one in
// every column, each cut with "…" before the card's buttons; the first column holds more cards than its
// height and shows its scroll bar.
TEST_F(KanbanBoardTest, PictureOfLongTitlesCutBeforeTheButtons) {
    ThemeGuard theme;
    const std::string unbreakable(300, 'W');
    const std::string sentence = "Migrate the customer portal authentication service backend onto the new token store";
    KanbanBoard b = board_of({{unbreakable, sentence, "Ship", "Write the release notes", "Fix the login crash",
                               "Review the planner", "Tag 1.2", "Announce it", "Close the milestone",
                               "Plan the next quarter", "Hold the retro", "Archive the board", "Rotate the keys",
                               "Renew the certificates", "Clean the backlog"},
                              {unbreakable, sentence, "Ship"},
                              {unbreakable, sentence, "Ship"}});
    // Labels repeat in steps of four: cards 0 to 3 get 0 to 3, and card 4 gets 0 again.
    for (auto& column : b.columns)
        for (std::size_t i = 0; i < column.cards.size(); ++i) column.cards[i].label = static_cast<std::uint8_t>(i % 4);
    set_board(b);
    auto& w = host.window();
    for (std::size_t column = 0; column < 3; ++column) {
        const ui::ElementInfo title = w.element({card_id("kb-title", column, 0)});
        EXPECT_TRUE(ui::shows_cut_text(w.window(), title));
        // Half a unit of overlap is tolerated for fractional layout positions: with the delete
        // button starting at 200, the title may end at 200.5 but no further.
        EXPECT_LE(title.bounds.right(), w.element({card_id("kb-del", column, 0)}).bounds.left() + 0.5f);
    }
    // The loop above measures only the unbreakable title in each column; the cut sentence and the
    // scroll bar are covered by this picture.
    EXPECT_TRUE(testing_support::matches_reference_picture(
        w.pixels(), std::filesystem::path(VANTOREL_TEST_FIXTURES) / "kanban_board_long_titles.png",
        std::filesystem::path(VANTOREL_BINARY_DIR) / "kanban_board_long_titles.actual.png"));
}

}  // namespace
}  // namespace vantorel::testing
