// Virtual lists, deferred overlays inside them, and animations under the fake clock.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.hpp"
#include "platform/ui/list.hpp"

namespace platform::ui {
namespace {

using testing::Harness;

// The id carries the index, so a test can ask for a row as {"row", i}. `flex_none` keeps the row
// at the given height instead of letting flex layout shrink it, and the pixel sums in the tests
// below rely on that.
Div row(std::size_t i, float height = 20) {
    return div().id(ElementId("row", i)).h(px(height)).flex_none().child(text("row " + std::to_string(i)));
}

TEST(VirtualList, BuildsOnlyTheVisibleItemsOfAHundredThousand) {
    ListState state(100000, ListAlignment::Top, 40);
    // Counts calls of the item builder over the frames drawn so far, which may exceed the rows in
    // the last frame. The limit of 40 below leaves room for two passes over 17 rows, which make
    // 34, but not for a third.
    std::size_t built = 0;
    Harness h([&](Window&) {
        return div().size_full().child(list(state, [&](std::size_t i) {
                                           ++built;
                                           return row(i);
                                       }).size_full());
    });
    // 300 px of 20 px rows plus 40 px of overdraw below.
    EXPECT_EQ(state.rendered_item_count(), 17u);
    EXPECT_LE(built, 40u);
    EXPECT_EQ(h.window->element({{"row", 0}}).bounds.top(), 0);
    // Row 20 would start at 400 px, past the 340 px that the view and its overdraw cover, so it
    // has no element at all.
    EXPECT_TRUE(h.window->find({{"row", 20}}).empty());
    EXPECT_EQ(state.first_visible_index(), 0u);
    EXPECT_EQ(state.is_at_bottom(), std::optional<bool>(false));
}

// Items measured at no height (or less than a pixel) fill the view as if a pixel high: a frame builds at
// most the viewport (300 px) plus the overdraw (40 px) of them, never the whole list.
TEST(VirtualList, ItemsOfNoHeightAreNotAllBuilt) {
    struct Case {
        ListAlignment alignment;
        float height;
    };
    // Both alignments are tried, as a bottom-aligned list fills its view from the other end. The
    // quarter-pixel height covers rows that do have a height but would still need four to make up
    // one pixel.
    for (const Case c : {Case{ListAlignment::Top, 0}, Case{ListAlignment::Bottom, 0},
                         Case{ListAlignment::Top, 0.25f}, Case{ListAlignment::Bottom, 0.25f}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.alignment)) + " " + std::to_string(c.height));
        ListState state(100000, c.alignment, 40);
        std::size_t built = 0;
        Harness h([&](Window&) {
            return div().size_full().child(list(state, [&](std::size_t i) {
                                               ++built;
                                               return row(i, c.height);
                                           }).size_full());
        });
        // At a pixel per item, 300 px of view and 40 px of overdraw make 340 items, and the limit
        // allows one more. The lower bound makes sure that the view was really filled.
        EXPECT_LE(state.rendered_item_count(), 341u);
        EXPECT_GE(state.rendered_item_count(), 300u);
        EXPECT_LT(built, 2000u);
    }
}

TEST(VirtualList, KeepsItsViewAcrossASpliceAtTheFront) {
    ListState state(1000, ListAlignment::Top, 0);
    std::size_t offset = 0;  // items inserted at the front shift every index
    Harness h([&](Window&) {
        // Maps a list index to the row it shows. After the insertion index 30 gives row 25. The
        // `std::min` keeps the unsigned subtraction from wrapping for the first indices, which
        // then show row 0; they are scrolled out of view, so the repeated ids do not meet the
        // lookups.
        return div().size_full().child(
            list(state, [&](std::size_t i) { return row(i - std::min(i, offset)); }).size_full());
    });
    // A negative delta moves towards the end. 510 px are 25 and a half rows of 20 px, so row 25,
    // which starts at 500, is cut by 10 px at the top.
    h.window->scroll_wheel({10, 10}, {0, -510});
    ASSERT_EQ(state.first_visible_index(), 25u);
    float top = h.window->element({{"row", 25}}).bounds.top();
    EXPECT_EQ(top, -10);

    // The builder's mapping and the list's count have to change together before the next frame.
    // The splice replaces the empty range at 0 with five items, and the list moves its first
    // visible index from 25 to 30 to stay on the same row.
    offset = 5;
    state.splice(0, 0, 5);
    h.window->window().refresh();
    h.window->run_until_idle();
    EXPECT_EQ(state.first_visible_index(), 30u);
    EXPECT_EQ(h.window->element({{"row", 25}}).bounds.top(), top) << "the same row stays where it was";
}

// A list given its first items (a board filled after its store was read) opens at its first item, and a
// wheel scroll then moves it as in any list.
TEST(VirtualList, AnEmptyListFilledBySpliceOpensAtItsFirstItem) {
    ListState state(0, ListAlignment::Top, 0);
    Harness h([&](Window&) {
        return div().size_full().child(list(state, [&](std::size_t i) { return row(i); }).size_full());
    });
    state.splice(0, 0, 200);
    h.window->window().refresh();
    h.window->run_until_idle();
    EXPECT_EQ(state.first_visible_index(), 0u);
    EXPECT_EQ(h.window->element({{"row", 0}}).bounds.top(), 0);
    EXPECT_TRUE(h.window->find({{"row", 199}}).empty());
    // 400 px are exactly 20 rows, so row 20 lands flush with the top edge.
    h.window->scroll_wheel({10, 10}, {0, -400});
    EXPECT_EQ(state.first_visible_index(), 20u);
    EXPECT_EQ(h.window->element({{"row", 20}}).bounds.top(), 0);
}

// A list that asks to scroll shows a thumb along its right edge: a press low on the track moves the view
// there, the held thumb follows the pointer past the list's edge, and the wheel still moves the same view.
TEST(VirtualList, AScrollingListsThumbMovesItsView) {
    ListState state(200, ListAlignment::Top, 0);
    Harness h([&](Window&) {
        return div().size_full().child(
            list(state, [&](std::size_t i) { return row(i); }).id("rows").size_full().overflow_y_scroll());
    });
    const Bounds room = h.window->element({{"rows"}}).bounds;
    // Three pixels in from the list's right edge, which falls on the scrollbar and not on the
    // rows' content.
    const float right = room.right() - 3;
    h.window->mouse_down({right, 290});  // on the track near its bottom, below the thumb
    h.window->run_until_idle();
    EXPECT_GT(state.first_visible_index(), 150u) << "the view moved to where the track was pressed";
    // The left button has to be reported as held, since this move continues the drag begun by
    // `mouse_down`. No `mouse_up` comes until after the second move, so both belong to one drag.
    h.window->mouse_move({right, -500}, PressedButtons{.left = true});  // dragged far above the list
    h.window->run_until_idle();
    EXPECT_EQ(state.first_visible_index(), 0u);
    EXPECT_EQ(h.window->element({{"row", 0}}).bounds.top(), 0);
    h.window->mouse_move({right, 2000}, PressedButtons{.left = true});
    h.window->mouse_up({right, 2000});
    h.window->run_until_idle();
    // The pointer ends at 2000 px, far below the window, yet the view stops where the last row
    // meets the bottom edge at 300.
    EXPECT_EQ(h.window->element({{"row", 199}}).bounds.bottom(), 300) << "dragged to the end";
    // A positive delta moves back towards the start: 100 px are five rows, so row 194 takes the
    // place of row 199 at the bottom edge.
    h.window->scroll_wheel({10, 10}, {0, 100});
    EXPECT_EQ(h.window->element({{"row", 194}}).bounds.bottom(), 300) << "the wheel moves the same view";
}

TEST(VirtualList, BottomAlignedListsFollowTheEndUntilScrolledUp) {
    ListState state(50, ListAlignment::Bottom, 0);
    std::vector<ListScrollEvent> scrolls;
    // Set before the first frame is drawn, so the single event expected below also shows that the
    // initial layout at the end reports no scroll.
    state.set_scroll_handler([&](const ListScrollEvent& e) { scrolls.push_back(e); });
    Harness h([&](Window&) {
        return div().size_full().child(list(state, [&](std::size_t i) { return row(i, 30); }).size_full());
    });
    EXPECT_EQ(h.window->element({{"row", 49}}).bounds.bottom(), 300);
    EXPECT_EQ(state.is_at_bottom(), std::optional<bool>(true));
    // The content is 50 rows of 30 px, 1500 px in all. Going up by 90 puts the bottom edge at
    // 1410, where row 46 ends.
    h.window->scroll_wheel({10, 10}, {0, 90});
    EXPECT_EQ(state.is_at_bottom(), std::optional<bool>(false));
    EXPECT_EQ(h.window->element({{"row", 46}}).bounds.bottom(), 300) << "three rows of 30 px further up";
    ASSERT_EQ(scrolls.size(), 1u);
    EXPECT_FALSE(scrolls[0].at_bottom);

    state.splice(50, 50, 2);  // new messages at the end do not pull a reader back down
    h.window->window().refresh();
    h.window->run_until_idle();
    EXPECT_EQ(h.window->element({{"row", 46}}).bounds.bottom(), 300);
    // `scroll_to_end` takes up following the end again. The last row is now 51, because of the two
    // rows added while the reader was further up.
    state.scroll_to_end();
    h.window->window().refresh();
    h.window->run_until_idle();
    EXPECT_EQ(h.window->element({{"row", 51}}).bounds.bottom(), 300);
    EXPECT_EQ(state.is_at_bottom(), std::optional<bool>(true));
}

TEST(VirtualList, IsAtBottomHasNoAnswerUntilLaidOutOrWhenTheContentFits) {
    ListState state(3, ListAlignment::Top, 0);
    // Asked before a window exists, so nothing has been measured yet. The same empty answer after
    // the layout has another reason: three rows of 20 px make 60 px in a view of 300, and there is
    // nothing to scroll. A caller must not take empty for false.
    EXPECT_EQ(state.is_at_bottom(), std::nullopt);
    Harness h([&](Window&) {
        return div().size_full().child(list(state, [](std::size_t i) { return row(i); }).size_full());
    });
    EXPECT_EQ(state.is_at_bottom(), std::nullopt);
    EXPECT_EQ(state.content_height(), 60);
    EXPECT_EQ(state.viewport_height(), 300);
}

TEST(VirtualList, RevealFractionRemeasureAndReset) {
    ListState state(100, ListAlignment::Top, 0);
    float tall_row = 20;
    Harness h([&](Window&) {
        return div().size_full().child(
            list(state, [&](std::size_t i) { return row(i, i == 3 ? tall_row : 20); }).size_full());
    });
    // Row 60 lies below the view, so revealing it scrolls just far enough to bring its bottom
    // edge, at 1220 px, to the bottom of the view.
    state.scroll_to_reveal_item(60);
    h.window->window().refresh();
    h.window->run_until_idle();
    EXPECT_EQ(h.window->element({{"row", 60}}).bounds.bottom(), 300);

    state.set_scroll_fraction(0.5f);
    h.window->window().refresh();
    h.window->run_until_idle();
    EXPECT_NEAR(state.scroll_fraction(), 0.5f, 0.01f);
    EXPECT_EQ(state.first_visible_index(), 42u);  // (2000 - 300) / 2 = 850 px, row 42 starts at 840

    state.set_scroll_fraction(0);
    tall_row = 100;
    // The builder's result for item 3 has changed height, and `remeasure` tells the list which
    // one. Rows 0 to 2 take 60 px and row 3 now takes 100, so row 4 starts at 160.
    state.remeasure(3);
    h.window->window().refresh();
    h.window->run_until_idle();
    EXPECT_EQ(h.window->element({{"row", 4}}).bounds.top(), 160);

    // A reset ends a drag in progress at once, without a frame in between, and takes the new item
    // count.
    state.set_scrollbar_drag(true);
    state.reset(10);
    EXPECT_FALSE(state.scrollbar_drag());
    EXPECT_EQ(state.item_count(), 10u);
}

TEST(VirtualList, AScrollbarDragMapsFractionsAgainstTheContentItBeganWith) {
    ListState state(100, ListAlignment::Bottom, 0);
    Harness h([&](Window&) {
        return div().size_full().child(list(state, [&](std::size_t i) { return row(i); }).size_full());
    });
    ASSERT_EQ(state.content_height(), 2000);
    // Starting the drag fixes the scroll range at 2000 - 300 = 1700 px. Half of it is 850 px,
    // inside row 42, which starts at 840. Rows added later do not change what a thumb position
    // means while it is held.
    state.set_scrollbar_drag(true);
    state.splice(100, 100, 50);  // a thousand more pixels arrive while the thumb is held
    state.set_scroll_fraction(0.5f);
    h.window->window().refresh();
    h.window->run_until_idle();
    EXPECT_EQ(state.first_visible_index(), 42u) << "half of the 1700 px the drag began with";
    // The fraction is read back against the same fixed range. Measured against the grown content,
    // 850 of 2700 px would read about 0.31, and the thumb would slip from under the pointer.
    EXPECT_NEAR(state.scroll_fraction(), 0.5f, 0.01f);

    // With the drag over, the range is that of the present 150 rows: 3000 - 300 = 2700 px. Half is
    // 1350 px, inside row 67, which starts at 1340.
    state.set_scrollbar_drag(false);
    state.set_scroll_fraction(0.5f);
    h.window->window().refresh();
    h.window->run_until_idle();
    EXPECT_EQ(state.first_visible_index(), 67u) << "half of the 2700 px range once the drag ended";

    state.set_scrollbar_drag(true);
    state.reset(150);
    h.window->window().refresh();
    h.window->run_until_idle();
    state.set_scroll_fraction(0.5f);
    h.window->window().refresh();
    h.window->run_until_idle();
    EXPECT_EQ(state.first_visible_index(), 67u) << "a reset ends the drag and forgets its height";
}

TEST(VirtualList, UniformListsMeasureOneRow) {
    // With uniform heights the height of one row stands for the whole list, so 10000 rows of 25 px
    // give 250000 px without building them. Going to the far end then checks that the last row is
    // placed by the same sum.
    ListState state(10000, ListAlignment::Top, 0, ItemHeights::Uniform);
    Harness h([&](Window&) {
        return div().size_full().child(list(state, [](std::size_t i) { return row(i, 25); }).size_full());
    });
    EXPECT_EQ(state.content_height(), 250000);
    state.set_scroll_fraction(1);
    h.window->window().refresh();
    h.window->run_until_idle();
    EXPECT_EQ(h.window->element({{"row", 9999}}).bounds.bottom(), 300);
}

TEST(DeferredOverlay, InsideAScrolledListItIsNeitherClippedNorCovered) {
    ListState state(100, ListAlignment::Top, 0);
    std::vector<std::string> clicks;
    Harness h([&](Window&) {
        // The overlay hangs on row 12, which starts at 360 px and so is out of the 150 px list
        // until the scroll below. `relative_position` makes that row the origin for the overlay's
        // `top` and `left`.
        auto items = list(state, [&](std::size_t i) {
            auto r = row(i, 30).relative_position();
            if (i == 12) {
                r = std::move(r).child(
                    deferred(div()
                                 .id("menu")
                                 .absolute()
                                 .top(px(25))
                                 .left(px(10))
                                 .w(px(120))
                                 .h(px(200))
                                 .bg(rgb(0x00ff00))
                                 .on_click([&](const ClickEvent&, Window&) { clicks.push_back("menu"); })));
            }
            return r;
        });
        return div()
            .flex_col()
            .size_full()
            .child(std::move(items).id("timeline").h(px(150)).flex_none())
            .child(div().id("footer").flex_1().bg(rgb(0xff0000)).on_click([&](const ClickEvent&, Window&) {
                clicks.push_back("footer");
            }));
    });
    h.window->scroll_wheel({10, 10}, {0, -300});
    ElementInfo menu = h.window->element({"menu"});
    // After scrolling by 300, row 12 starts at 60, and the 25 px offset puts the menu at 85. It is
    // 200 px high and ends at 285, well past the list's lower edge at 150, and its size is not cut
    // there.
    EXPECT_EQ(menu.bounds, (Bounds{{10, 85}, {120, 200}}));
    Point below_list{50, 250};  // inside the menu, over the footer, outside the list's clip
    Pixmap pixels = h.window->pixels();
    // A row of the pixmap takes `stride` bytes and a pixel four, with green at offset 1 and red at
    // offset 2. The harness runs at scale 1 here, so window coordinates serve directly as pixel
    // indices.
    const std::uint8_t* p = &pixels.bytes[static_cast<std::size_t>(below_list.y) * pixels.stride +
                                          static_cast<std::size_t>(below_list.x) * 4];
    EXPECT_EQ(p[1], 0xff) << "green channel: the menu paints over the footer";
    EXPECT_EQ(p[2], 0x00) << "red channel";
    h.window->click(below_list);
    // The overlay is hit-tested before everything else and keeps the click from what lies under it.
    EXPECT_EQ(clicks, (std::vector<std::string>{"menu"}));
}

// The clock moves when the test advances it, so the opacity follows from the time given: 48 of 100
// ms on a linear easing are 0.48, and at 148 ms the value is held at 1.
TEST(Animation, RunsUnderTheFakeClockAndKeepsFramesComingOnlyWhileRunning) {
    Harness h([&](Window&) {
        return div().child(div().id("fade").size(px(10)).with_animation(
            "appear", Animation{100, Easing::Linear},
            [](Div d, float t) { return std::move(d).opacity(t); }));
    });
    EXPECT_EQ(h.window->element({"fade"}).opacity, 0);
    std::uint64_t frames = h.window->window().frame_count();
    h.window->advance_clock(std::chrono::milliseconds(48));
    EXPECT_NEAR(h.window->element({"fade"}).opacity, 0.48f, 0.001f);
    EXPECT_GT(h.window->window().frame_count(), frames);
    h.window->advance_clock(std::chrono::milliseconds(100));
    EXPECT_EQ(h.window->element({"fade"}).opacity, 1);
    // The count is taken again after the animation has ended; half a second more must add no
    // frame. The notify count stays at zero throughout, so the animation's own frames are not
    // asked for through notifications.
    frames = h.window->window().frame_count();
    h.window->advance_clock(std::chrono::milliseconds(500));
    EXPECT_EQ(h.window->window().frame_count(), frames) << "an idle window draws nothing";
    EXPECT_EQ(h.window->window().notify_count(), 0u);
}

// The state of an animation has to outlive the row's element, which is dropped when the row leaves
// the view. Otherwise rows would fade in again whenever the user scrolls back.
TEST(Animation, ARowScrolledOutOfAListKeepsItsAnimationDone) {
    ListState state(200, ListAlignment::Top, 0);
    Harness h([&](Window&) {
        return div().size_full().child(list(state, [](std::size_t i) {
                                           return row(i).with_animation(
                                               "in", Animation{100},
                                               [](Div d, float t) { return std::move(d).opacity(t); });
                                       }).size_full());
    });
    // Twice the animation's length, so the rows in view have finished. The clock is not moved
    // again after this.
    h.window->advance_clock(std::chrono::milliseconds(200));
    EXPECT_EQ(h.window->element({{"row", 2}}).opacity, 1);
    // 2000 px are 100 rows, so rows 100 to 114 fill the view and row 110 appears for the first
    // time.
    h.window->scroll_wheel({10, 10}, {0, -2000});
    EXPECT_TRUE(h.window->find({{"row", 2}}).empty());
    EXPECT_EQ(h.window->element({{"row", 110}}).opacity, 0)
        << "a row seen for the first time starts its animation";
    h.window->scroll_wheel({10, 10}, {0, 2000});
    // As no time has passed since the scrolls, an animation started over would read 0 here, as row
    // 110 did; 1 means that the finished state was kept.
    EXPECT_EQ(h.window->element({{"row", 2}}).opacity, 1);
}

}  // namespace
}  // namespace platform::ui
