// Hit-testing, bubbling, stop-propagation, occlusion, hover and group hover, focus and keys, drag and drop.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "harness.hpp"

namespace platform::ui {
namespace {

using testing::Harness;
using Log = std::vector<std::string>;

// Makes a box that logs its name when clicked. The handler keeps the `name` pointer and a
// reference to `log`, so the name should be a literal and the log must outlive the window. It logs
// before it stops propagation, so a stopping box still records its own click and silences just its
// ancestors.
Div logging_box(const char* name, Log& log, bool stop = false) {
    return div().id(name).on_click([name, &log, stop](const ClickEvent&, Window& w) {
        log.push_back(name);
        if (stop) {
            w.stop_propagation();
        }
    });
}

// Two paddings of 20 put middle at 20 and the 40 px inner at 40 to 80. The point (45, 45) is
// therefore inside the three boxes, while (25, 25) lies in middle's own padding.
TEST(Events, ClicksBubbleFromTheInnermostElementOutwardUntilStopped) {
    struct Case {
        bool middle_stops;
        Log expected;
    };
    for (const Case& c : {Case{false, {"inner", "middle", "outer"}}, Case{true, {"inner", "middle"}}}) {
        Log log;
        Harness h([&](Window&) {
            return logging_box("outer", log)
                .size_full()
                .p(px(20))
                .child(logging_box("middle", log, c.middle_stops)
                           .size_full()
                           .p(px(20))
                           .child(logging_box("inner", log).size(px(40))));
        });
        h.window->click({45, 45});
        EXPECT_EQ(log, c.expected);
        log.clear();
        h.window->click({25, 25});  // only middle and outer are under this point
        // The parentheses round the two-name Log are needed: braces do not protect a comma from
        // the macro's argument splitting.
        EXPECT_EQ(log, c.middle_stops ? Log{"middle"} : (Log{"middle", "outer"}));
    }
}

// A box that logs its press, release and click under `name`.
Div pointer_box(const char* name, Log& log) {
    return div()
        .id(name)
        .on_mouse_down(MouseButton::Left,
                       [name, &log](const MouseDownEvent&, Window&) { log.push_back(std::string(name) + ".down"); })
        .on_mouse_up(MouseButton::Left,
                     [name, &log](const MouseUpEvent&, Window&) { log.push_back(std::string(name) + ".up"); })
        .on_click([name, &log](const ClickEvent&, Window&) { log.push_back(std::string(name) + ".click"); });
}

// The order expected of one full left click on a single pointer_box: press, release, then the
// click made from them. With nested boxes each event finishes bubbling before the next one starts,
// as the menu and entry case below spells out.
Log pointer_log(const char* name) {
    return {std::string(name) + ".down", std::string(name) + ".up", std::string(name) + ".click"};
}

// What blocks the row beneath is having listeners, painting a background or border, or occlude();
// a bare box does not. With pointer_through() neither the overlay's paint nor that of a child
// without listeners blocks, yet a child with listeners still takes the pointer.
TEST(Events, PressReleaseAndClickGoToTheTopmostElementAndItsEnclosingElementsOnly) {
    // Each case lays an overlay over the row "under" (0..100 x 0..100) and clicks at (50, 50).
    struct Case {
        const char* name;
        // A function rather than a finished Div, because the render callback builds a new tree for
        // each frame and the handlers need the log of the current case.
        std::function<Div(Log&)> overlay;
        Log expected;
    };
    // Covers exactly the 100 x 100 of "under", so the click at (50, 50) is over both and the
    // outcome depends on the overlay's properties alone.
    auto over = [] { return div().absolute().top(px(0)).left(px(0)).size(px(100)); };
    std::vector<Case> cases = {
        {"a sibling overlay with listeners", [&](Log& log) { return pointer_box("menu", log).absolute().top(px(0)).left(px(0)).size(px(100)); },
         pointer_log("menu")},
        {"an entry inside a menu bubbles to the menu, not to the row",
         [&](Log& log) { return over().child(pointer_box("menu", log).size_full().p(px(20)).child(pointer_box("entry", log).size(px(60)))); },
         [] { Log l = {"entry.down", "menu.down", "entry.up", "menu.up", "entry.click", "menu.click"}; return l; }()},
        {"the painted padding of a menu without listeners", [&](Log&) { return over().bg(rgb(0x202020)); }, Log{}},
        {"a bordered menu without a background", [&](Log&) { return over().border(1, rgb(0x202020)); }, Log{}},
        {"an invisible box without listeners", [&](Log&) { return over(); }, pointer_log("under")},
        {"a scrim that lets the pointer through", [&](Log&) { return over().bg(rgb(0x202020)).pointer_through().child(div().size_full().bg(rgb(0x404040))); },
         pointer_log("under")},
        {"a row inside a scrim that lets the pointer through",
         [&](Log& log) { return over().bg(rgb(0x202020)).pointer_through().child(pointer_box("entry", log).size_full()); },
         pointer_log("entry")},
        {"an occluding backdrop", [&](Log&) { return over().occlude(); }, Log{}},
    };
    for (const Case& c : cases) {
        Log log;
        Harness h([&](Window&) {
            // The root is the positioned ancestor that the absolute overlays are placed against,
            // and the overlay is added after "under", which puts it on top.
            return div()
                .relative_position()
                .size_full()
                .child(pointer_box("under", log).size(px(100)))
                .child(c.overlay(log));
        });
        h.window->click({50, 50});
        EXPECT_EQ(log, c.expected) << c.name;
    }
}

// The rows span y 0 to 30 and 30 to 60. The menu starts at (10, 10) with 4 px of padding, so its
// entry covers y 14 to 54 and the menu ends at 58, well into row 1.
TEST(Events, AnOverlayDeferredFromARowIsALayerOfItsOwn) {
    // The menu is built inside the row it belongs to and painted over it and the next row: a click on its
    // entry reaches neither row.
    Log log;
    Harness h([&](Window&) {
        return div()
            .flex_col()
            .size_full()
            .child(pointer_box("row0", log)
                       .relative_position()
                       .w(px(200))
                       .h(px(30))
                       .child(deferred(div()
                                           .absolute()
                                           .top(px(10))
                                           .left(px(10))
                                           .w(px(120))
                                           .bg(rgb(0x202020))
                                           .p(px(4))
                                           .child(pointer_box("entry", log).w(px(100)).h(px(40))))))
            .child(pointer_box("row1", log).w(px(200)).h(px(30)));
    });
    h.window->click({50, 20});  // the entry, over row 0
    // The entry is a descendant of row0 in the tree, yet row0 logs nothing: events from a deferred
    // layer do not bubble into the row that built it.
    EXPECT_EQ(log, pointer_log("entry"));
    log.clear();
    // At y 56 the point is below the entry but above the menu's end at 58. The menu has no
    // listeners, so its painted background alone keeps the click from row 1.
    h.window->click({50, 56});  // the menu's padding, over row 1
    EXPECT_EQ(log, Log{});
    log.clear();
    h.window->click({180, 45});  // beside the menu
    EXPECT_EQ(log, pointer_log("row1"));
}

// Runs the same scene with an occluding backdrop and with a painted one that lets the pointer
// through. Click, move events and hover style must agree on which element is topmost in both.
TEST(Events, HoverFollowsTheTopmostElementAndAnOccludingOverlayBlocksWhatIsUnder) {
    for (bool through : {false, true}) {
        Log log;
        int move_events = 0;
        Harness h([&](Window&) {
            // Starts as the listening backdrop; the pass-through variant replaces it with a box
            // without listeners, so there the log can hold nothing but "under".
            auto overlay = logging_box("backdrop", log).absolute().top(px(0)).left(px(0)).size_full();
            if (through) {
                overlay = div().absolute().top(px(0)).left(px(0)).size_full().bg(rgb(0x101010)).pointer_through();
            } else {
                overlay = std::move(overlay).occlude();
            }
            return div()
                .id("root")
                .relative_position()
                .size_full()
                .child(logging_box("under", log)
                           .size(px(100))
                           .hover({rgb(0xff0000)})
                           .on_mouse_move([&](const MouseMoveEvent&, Window&) { ++move_events; }))
                .child(std::move(overlay));
        });
        h.window->click({50, 50});
        if (!through) {
            EXPECT_EQ(log, Log{"backdrop"});
            EXPECT_EQ(move_events, 0);
            // "under" sets no background of its own, so a missing value proves that the hover
            // style was not applied.
            EXPECT_FALSE(h.window->element({"under"}).background.has_value())
                << "no hover under a modal backdrop";
        } else {
            EXPECT_EQ(log, Log{"under"});
            EXPECT_GT(move_events, 0);
            EXPECT_EQ(h.window->element({"under"}).background, rgb(0xff0000));
        }
    }
}

// The boxes are 50 px wide side by side, so the press lands on "a" and the release on "b". Neither
// may log a click: not the one pressed, nor the one released over.
TEST(Events, ClickNeedsPressAndReleaseOnTheSameElement) {
    Log log;
    Harness h([&](Window&) {
        return div()
            .flex_row()
            .child(logging_box("a", log).size(px(50)))
            .child(logging_box("b", log).size(px(50)));
    });
    h.window->mouse_down({25, 25});
    h.window->mouse_up({75, 25});
    EXPECT_TRUE(log.empty());
    h.window->click({75, 25}, MouseButton::Right);
    EXPECT_TRUE(log.empty()) << "a left-button click listener ignores the right button";
}

// An invisible element keeps its place in layout: after the 100 px label it sits at x 100, 30 px
// square. Hovering any part of its group can then reveal it without shifting anything.
TEST(Events, AnElementAtOpacityZeroIsLaidOutAndTakesClicks) {
    Log log;
    Harness h([&](Window&) {
        return div()
            .group("row")
            .flex_row()
            .w(px(200))
            .h(px(40))
            .child(div().id("label").w(px(100)))
            .child(logging_box("copy", log)
                       .size(px(30))
                       .opacity(0)
                       .group_hover("row", {std::nullopt, std::nullopt, std::nullopt, 1.0f}));
    });
    ElementInfo copy = h.window->element({"copy"});
    EXPECT_EQ(copy.bounds, (Bounds{{100, 0}, {30, 30}}));
    EXPECT_EQ(copy.opacity, 0);
    // The pointer goes to the label and not to "copy", so the opacity of 1 must come from the
    // group's hover and not from the element's own.
    h.window->hover({"label"});
    EXPECT_EQ(h.window->element({"copy"}).opacity, 1) << "revealed by hovering its group";
    h.window->click({115, 15});
    EXPECT_EQ(log, Log{"copy"});
}

// Hover styles are looked up from the pointer position without the view asking for a redraw, so
// moving the pointer must leave the notify count where it was.
TEST(Events, HoverAndGroupHoverResolveWithoutARedrawRequest) {
    Harness h([&](Window&) {
        return div()
            .flex_col()
            .child(div()
                       .id("card")
                       .group("card")
                       .h(px(50))
                       .bg(rgb(0x111111))
                       .hover({rgb(0x222222)})
                       .child(div().id("title").h(px(20)).text_color(rgb(0xaaaaaa)).child(text("t")))
                       .child(div()
                                  .id("action")
                                  .h(px(20))
                                  .group_hover("card", {std::nullopt, rgb(0xffffff)})
                                  .child(text("go"))))
            .child(div().id("other").h(px(50)));
    });
    const std::uint64_t notifies = h.window->window().notify_count();
    EXPECT_EQ(h.window->element({"card"}).background, rgb(0x111111));
    // The colour that "action" inherits, kept so the check after leaving can prove it returns to
    // exactly that.
    Color plain = h.window->element({"action"}).text_color;
    // The title lies inside the card, so hovering it has to hover the card as well as the "card"
    // group.
    h.window->hover({"title"});
    EXPECT_EQ(h.window->element({"card"}).background, rgb(0x222222));
    EXPECT_EQ(h.window->element({"action"}).text_color, rgb(0xffffff));
    EXPECT_EQ(h.window->element({"title"}).text_color, rgb(0xaaaaaa))
        << "own colour is not a group-hover target";
    h.window->hover({"other"});
    EXPECT_EQ(h.window->element({"card"}).background, rgb(0x111111));
    EXPECT_EQ(h.window->element({"action"}).text_color, plain);
    EXPECT_EQ(h.window->window().notify_count(), notifies);
}

// The container and both rows carry the group name "item". Hovering row 1 hovers the container
// too, so if a badge were bound to the outermost group, row 0's badge would turn green as well.
TEST(Events, GroupHoverBindsToTheNearestAncestorOfThatName) {
    Harness h([&](Window&) {
        auto row = [](int i) {
            return div()
                .id(ElementId("row", i))
                .group("item")
                .h(px(30))
                .child(div().id("badge").size(px(10)).group_hover("item", {rgb(0x00ff00)}));
        };
        return div().group("item").flex_col().child(row(0)).child(row(1));
    });
    h.window->hover({{"row", 1}});
    EXPECT_FALSE(h.window->element({{"row", 0}, "badge"}).background.has_value());
    EXPECT_EQ(h.window->element({{"row", 1}, "badge"}).background, rgb(0x00ff00));
}

// The panes differ just in their own id. State stored under a bare "copy-msg" id would be shared
// between them, so it has to be kept under the full path of ids.
TEST(Events, TwoPanesWithTheSameIdsKeepSeparateHoverScrollAndAnimationState) {
    Harness h([&](Window&) {
        auto pane = [](int p) {
            auto rows = div().id("scroller").overflow_y_scroll().h(px(100)).flex_col();
            for (int i = 0; i < 10; ++i) {
                // flex_none keeps the rows 30 px high instead of shrinking ten of them into 100
                // px. That leaves 300 px of content and a scroll range of 200, so the 45 px used
                // below is not clamped.
                rows = std::move(rows).child(div()
                                                 .id(ElementId("copy-msg", i))
                                                 .h(px(30))
                                                 .flex_none()
                                                 .hover({rgb(0x333333)})
                                                 .with_animation("fade", Animation{100}, [](Div d, float t) {
                                                     return std::move(d).opacity(t);
                                                 }));
            }
            return div().id(ElementId("pane", p)).flex_col().w(px(150)).child(std::move(rows));
        };
        return div().flex_row().child(pane(0)).child(pane(1));
    });
    // 200 ms is past the 100 ms fade, so the animations have ended before the scroll and hover
    // checks begin.
    h.window->advance_clock(std::chrono::milliseconds(200));
    h.window->scroll_wheel({75, 50}, {0, -45});
    // The path names the pane and the row but leaves out the scroller between them; the lookup
    // still finds the row.
    EXPECT_EQ(h.window->element({{"pane", 0}, {"copy-msg", 0}}).bounds.top(), -45);
    EXPECT_EQ(h.window->element({{"pane", 1}, {"copy-msg", 0}}).bounds.top(), 0);
    h.window->hover({{"pane", 1}, {"copy-msg", 2}});
    EXPECT_EQ(h.window->element({{"pane", 1}, {"copy-msg", 2}}).background, rgb(0x333333));
    // Pane 0 is scrolled by 45, so its rows no longer line up with those of pane 1. Neither the
    // row with the same id nor its neighbour may pick up the other pane's hover.
    EXPECT_FALSE(h.window->element({{"pane", 0}, {"copy-msg", 2}}).background.has_value());
    EXPECT_FALSE(h.window->element({{"pane", 0}, {"copy-msg", 3}}).background.has_value());
    EXPECT_EQ(h.window->element({{"pane", 0}, {"copy-msg", 4}}).opacity, 1);
}

TEST(Events, AnimationStateIsKeptPerPaneForTheSameIds) {
    // Captured by reference, so the render callback sees the change on its next run.
    bool second_pane = false;
    Harness h([&](Window&) {
        auto pane = [](int p) {
            return div()
                .id(ElementId("pane", p))
                .child(div()
                           .id(ElementId("copy-msg", 0))
                           .size(px(10))
                           .with_animation("fade", Animation{100},
                                           [](Div d, float t) { return std::move(d).opacity(t); }));
        };
        return div().flex_row().child(pane(0)).when(second_pane,
                                                    [&](Div d) { return std::move(d).child(pane(1)); });
    });
    // Lets the first pane's 100 ms fade finish, so its row stands at 1 when the second pane
    // appears.
    h.window->advance_clock(std::chrono::milliseconds(200));
    second_pane = true;
    // Changing a local variable tells the window nothing, so the redraw has to be requested before
    // the new pane can exist.
    h.window->window().refresh();
    h.window->run_until_idle();
    EXPECT_EQ(h.window->element({{"pane", 0}, {"copy-msg", 0}}).opacity, 1);
    // The clock has not moved since the pane appeared, so its progress is 0. Progress shared
    // through the equal "copy-msg" id would show 1 here.
    EXPECT_EQ(h.window->element({{"pane", 1}, {"copy-msg", 0}}).opacity, 0)
        << "the new pane's animation starts now";
}

// The inner box has 250 px of content in 100, a range of 150; the outer one has 400 px in 200 and
// could scroll too. The pointer at (10, 10) is over both, so the wheel has to choose.
TEST(Events, WheelScrollsTheInnermostScrollContainerWithinItsRange) {
    Harness h([&](Window&) {
        return div()
            .id("outer")
            .overflow_y_scroll()
            .h(px(200))
            .flex_col()
            .child(div().id("inner").overflow_y_scroll().h(px(100)).flex_none().flex_col().child(
                div().id("tall").h(px(250)).flex_none()))
            .child(div().id("filler").h(px(300)).flex_none());
    });
    h.window->scroll_wheel({10, 10}, {0, -2}, ScrollUnit::Lines);
    // The pixels that one wheel line scrolls: 62.4. Two lines make 124.8, still inside the inner
    // range of 150, so this first step is not clamped.
    float line = 16 * 1.3f * 3;
    EXPECT_FLOAT_EQ(h.window->element({"tall"}).bounds.top(), -2 * line);
    // The filler follows the inner box inside the outer one, so its top staying at 100 shows that
    // the outer container did not move.
    EXPECT_EQ(h.window->element({"filler"}).bounds.top(), 100);
    h.window->scroll_wheel({10, 10}, {0, -1000});
    EXPECT_EQ(h.window->element({"tall"}).bounds.top(), -150) << "clamped to content minus viewport";
}

// Each direction of a wheel goes to the innermost element that scrolls that way: inside a column that scrolls
// up and down, a wide row that scrolls sideways takes a sideways wheel or a wheel turned with Shift held and
// leaves the column a plain one. A device that sends Shift's motion sideways already is not turned again,
// and where nothing under the pointer has more to the side, Shift and the wheel scroll up and down.
TEST(Events, EachWheelDirectionScrollsTheInnermostElementThatScrollsThatWay) {
    const float line = 16 * 1.3f * 3;
    const struct {
        const char* name;
        float content_width;  // of the row's content, in a row 300 px wide
        Point delta;
        Modifiers modifiers;
        // Distances scrolled, written as positive numbers. The checks negate them because
        // scrolling forward moves content to a negative position.
        float row_scrolled, column_scrolled;
    } cases[] = {
        {"plain wheel", 1000, {0, -1}, {}, 0, line},
        {"shift and wheel", 1000, {0, -1}, {.shift = true}, line, 0},
        {"sideways wheel", 1000, {-1, 0}, {}, line, 0},
        {"both at once", 1000, {-1, -1}, {}, line, line},
        {"sideways wheel with shift", 1000, {-1, 0}, {.shift = true}, line, 0},
        {"shift and wheel back at the start", 1000, {0, 1}, {.shift = true}, 0, 0},
        {"shift and wheel over a row that fits", 200, {0, -1}, {.shift = true}, 0, line},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h([&](Window&) {
            return div()
                .id("column")
                .overflow_y_scroll()
                .h(px(200))
                .w(px(300))
                .flex_col()
                .child(div().id("row").overflow_x_scroll().w_full().h(px(60)).flex_none().child(
                    div().id("wide").w(px(c.content_width)).h(px(40)).flex_none()))
                .child(div().id("below").h(px(600)).flex_none());
        });
        h.window->scroll_wheel({150, 30}, c.delta, ScrollUnit::Lines, c.modifiers);
        // For a case that expects no movement this compares with -0.0, which counts as equal to 0.
        EXPECT_FLOAT_EQ(h.window->element({"wide"}).bounds.left(), -c.row_scrolled);
        EXPECT_FLOAT_EQ(h.window->element({"row"}).bounds.top(), -c.column_scrolled);
    }
}

// Content wider than its room shows a thumb along the bottom edge; dragging it scrolls in proportion and a
// press on the track beside it brings its middle there, as the right edge's thumb does up and down.
TEST(Events, TheBottomScrollBarsThumbScrollsItsElementSideways) {
    int clicks = 0;
    Harness h([&](Window&) {
        return div().flex_col().items_start().child(
            div().id("row").overflow_x_scroll().w(px(100)).h(px(60)).flex_none().child(
                div().id("wide").w(px(400)).h(px(60)).flex_none().on_click([&](const ClickEvent&, Window&) { ++clicks; })));
    });
    // 100 px of room over 400 px of content: a 25 px thumb travelling 75 px for 300 px of overflow.
    const float y = 56;
    // At the start the thumb spans 0 to 25, so the press at 10 takes hold of it and does not jump
    // along the track. Moving 30 px scrolls 30 * 300 / 75 = 120.
    h.window->mouse_down({10, y});
    h.window->mouse_move({40, y}, PressedButtons{.left = true});
    h.window->mouse_up({40, y});
    h.window->run_until_idle();
    EXPECT_NEAR(h.window->element({"wide"}).bounds.left(), -120, 0.5f) << "30 px of thumb travel is 120 px of content";
    // The thumb now spans 30 to 55, so 90 is bare track. Centring it there would need a left end
    // of 77.5, beyond the 75 px of travel, so it stops at the end.
    h.window->mouse_down({90, y});
    h.window->mouse_up({90, y});
    h.window->run_until_idle();
    EXPECT_NEAR(h.window->element({"wide"}).bounds.left(), -300, 0.5f) << "a press at the track's end scrolls to the end";
    // Both presses were over the clickable content as well, so a count of 0 shows that the bar
    // kept them to itself.
    EXPECT_EQ(clicks, 0);
    h.window->click(Point{50, 20});
    EXPECT_EQ(clicks, 1) << "above the scroll bar the content takes the click";
}

// A scrolling element taller inside than its room shows a thumb along its right edge; dragging the thumb
// scrolls it in proportion (the thumb's travel stands for the whole overflow), a press on the track beside
// the thumb brings the thumb's middle there, and neither press clicks the element beneath.
TEST(Events, TheScrollBarsThumbScrollsItsElement) {
    int clicks = 0;
    Harness h([&](Window&) {
        return div().flex_col().child(
            div().id("list").overflow_y_scroll().h(px(100)).w(px(200)).flex_none().flex_col().child(
                div().id("tall").h(px(400)).flex_none().on_click([&](const ClickEvent&, Window&) { ++clicks; })));
    });
    // 100 px of room over 400 px of content: a 25 px thumb travelling 75 px for 300 px of overflow.
    const float x = 196;
    // The same arithmetic as for the bottom bar, turned upright: the thumb covers y 0 to 25 and x
    // 196 lies in the bar at the right edge of the 200 px list.
    h.window->mouse_down({x, 10});
    h.window->mouse_move({x, 40}, PressedButtons{.left = true});
    h.window->mouse_up({x, 40});
    h.window->run_until_idle();
    EXPECT_NEAR(h.window->element({"tall"}).bounds.top(), -120, 0.5f) << "30 px of thumb travel is 120 px of content";
    h.window->mouse_down({x, 90});
    h.window->mouse_up({x, 90});
    h.window->run_until_idle();
    EXPECT_NEAR(h.window->element({"tall"}).bounds.top(), -300, 0.5f) << "a press at the track's end scrolls to the end";
    // After the jump the thumb covers 75 to 100, so 95 is on it and starts a drag. The pointer
    // then leaves the window at -500 and the drag must carry on, clamped at the start.
    h.window->mouse_down({x, 95});
    h.window->mouse_move({x, -500}, PressedButtons{.left = true});
    h.window->mouse_up({x, -500});
    h.window->run_until_idle();
    EXPECT_NEAR(h.window->element({"tall"}).bounds.top(), 0, 0.5f) << "dragged past the top it stops at the start";
    EXPECT_EQ(clicks, 0);
    h.window->click(Point{100, 50});
    EXPECT_EQ(clicks, 1) << "left of the scroll bar the content takes the click";
}

// A scrolling element whose content fits has no scroll bar: a press at its right edge clicks the content.
TEST(Events, AScrollingElementThatFitsHasNoScrollBar) {
    int clicks = 0;
    Harness h([&](Window&) {
        return div().flex_col().child(
            div().id("list").overflow_y_scroll().h(px(100)).w(px(200)).flex_none().flex_col().child(
                div().id("short").h(px(60)).flex_none().on_click([&](const ClickEvent&, Window&) { ++clicks; })));
    });
    h.window->click(Point{196, 30});
    EXPECT_EQ(clicks, 1);
}

// Without focus a key goes to the root alone; with focus it starts at the focused element and
// bubbles up. "ctrl-enter" arrives as key "enter" with the control modifier set, not as one
// combined name.
TEST(Events, KeyDownBubblesFromTheFocusedElementToTheRoot) {
    Log log;
    FocusHandle focus;
    Harness h([&](Window& w) {
        // The handle comes from the window, so it is made on the first render and kept. A new one
        // on each render would no longer match the handle that was given the focus.
        if (!focus.valid()) {
            focus = w.new_focus_handle();
        }
        return div()
            .id("root")
            .on_key_down([&](KeyDownEvent& e, Window&) { log.push_back("root:" + e.key()); })
            .child(div().id("editor").track_focus(focus).on_key_down([&](KeyDownEvent& e, Window&) {
                log.push_back("editor:" + e.key() + (e.modifiers().control ? "+ctrl" : ""));
            }));
    });
    h.window->key_down("a");
    EXPECT_EQ(log, Log{"root:a"});
    log.clear();
    h.window->window().focus(focus);
    // Lets the focus change take effect before the next key is sent.
    h.window->run_until_idle();
    h.window->key_down("ctrl-enter");
    EXPECT_EQ(log, (Log{"editor:enter+ctrl", "root:enter"}));
}

// Records what the window hands to a focused field. Ranges passed in are ignored: committed text
// is appended at the end, so `text` reads as the order in which text arrived.
class RecordingInput : public InputHandler {
  public:
    // `text` holds what was committed, `marked` the composition still in progress. An empty
    // `marked` means that no composition is open.
    std::string text, marked;
    std::optional<std::string> text_for_range(Utf16Range) override { return text; }
    std::optional<Utf16Range> selected_range() override { return Utf16Range{text.size(), text.size()}; }
    std::optional<Utf16Range> marked_range() override {
        return marked.empty() ? std::nullopt : std::optional<Utf16Range>(Utf16Range{0, marked.size()});
    }
    // Drops the composition without committing it, so a cancelled composition leaves `text` as it
    // was.
    void unmark() override { marked.clear(); }
    // A commit ends the composition: the marked text is cleared first, so it cannot remain beside
    // the final text.
    void replace_text_in_range(std::optional<Utf16Range>, const std::string& t) override {
        marked.clear();
        text += t;
    }
    // Each composition step replaces the previous one and leaves `text` alone until a commit
    // arrives.
    void replace_and_mark_text_in_range(std::optional<Utf16Range>, const std::string& t,
                                        std::optional<Utf16Range>) override {
        marked = t;
    }
    std::optional<Bounds> bounds_for_range(Utf16Range) override { return Bounds{{1, 2}, {3, 4}}; }
};

// A window whose one field has the focus and takes the text input; a key press `handles` says is handled
// suppresses its text.
struct FieldWindow {
    // The render callback captures `this`, so a FieldWindow must stay where it was built: a copy
    // or a move would leave the callback pointing at the old object.
    explicit FieldWindow(std::function<bool(const KeyDownEvent&)> handles)
        : harness([this, handles](Window& w) {
              // The focus is taken once, when the handle is made, so later renders do not pull it
              // back.
              if (!focus.valid()) {
                  focus = w.new_focus_handle();
                  w.focus(focus);
              }
              return div()
                  .size_full()
                  .track_focus(focus)
                  .on_key_down([handles](KeyDownEvent& e, Window&) {
                      if (handles(e)) e.suppress_text();
                  })
                  .child(canvas(nullptr, [this](Bounds b, PaintContext& cx) {
                             // The input handler is registered while painting, with the canvas
                             // bounds of that frame, so text can reach the field only after the
                             // window has been drawn.
                             cx.handle_input(focus, b, input);
                         }).size_full());
          }) {}
    // Declared before `harness` because members are built in that order and destroyed in reverse:
    // the callback that the harness holds uses `input` and `focus`, which must exist before it and
    // outlast it.
    std::shared_ptr<RecordingInput> input = std::make_shared<RecordingInput>();
    FocusHandle focus;
    Harness harness;
};

// Covers both ways text can arrive: as part of the key press, and as a separate event after it.
// The predicate handles "j" alone, so "h" and "shift-k" type as usual and the latter gives a
// capital K.
TEST(Events, SuppressTextKeepsAHandledKeysTextFromTheInputHandler) {
    FieldWindow field([](const KeyDownEvent& e) { return e.key() == "j"; });
    Harness& h = field.harness;
    auto& input = field.input;
    h.window->key_down("h");
    h.window->key_down("j");
    h.window->key_down("shift-k");
    EXPECT_EQ(input->text, "hK");

    // The platform's separate text event after a suppressed key press is dropped; the next one is not.
    Window& w = h.window->window();
    // The keystroke's second field, its text, is empty here, as on a platform that sends the text
    // apart. The suppression therefore has to be remembered until handle_text_input is called.
    w.handle_key_down(Keystroke{"j", "", {}});
    w.handle_text_input("j");
    // "x" is not handled, so its press must not leave behind any suppression from the "j" before
    // it.
    w.handle_key_down(Keystroke{"x", "", {}});
    w.handle_text_input("x");
    EXPECT_EQ(input->text, "hKx");

    // Composing marks the text but commits nothing, so cancelling must empty the mark and leave
    // the three letters typed so far.
    h.window->compose_text("한", std::nullopt);
    EXPECT_EQ(input->marked, "한");
    w.cancel_composition();
    EXPECT_EQ(input->marked, "");
    h.window->type_text("글");
    EXPECT_EQ(input->text, "hKx글");
}

TEST(Events, AnInputMethodsCommitAfterAHandledKeyIsTyped) {
    FieldWindow field([](const KeyDownEvent& e) { return e.key() == "down"; });
    Harness& h = field.harness;
    auto& input = field.input;
    // A handled key without text, then a composition and its commit: the commit belongs to the input
    // method and reaches the field.
    h.window->key_down("down");
    h.window->compose_text("하", std::nullopt);
    EXPECT_EQ(input->marked, "하");
    // The commit is the first committed text since the handled "down". Had that key left a pending
    // suppression, this is the text that would be lost.
    h.window->type_text("한");
    EXPECT_EQ(input->text, "한");
}

// A handled key drops only the text the platform sends for that key. A key that types nothing (a paste, an
// arrow, a function key) leaves the next text event alone: an input method's commit, or a key whose text
// comes apart from its press, still reaches the field.
TEST(Events, AHandledKeyThatTypesNothingDropsNoLaterText) {
    struct Case {
        Keystroke key;
        const char* expected;
    };
    // The modifier flags are positional: the first is ctrl, the second alt and the fourth cmd. Alt
    // is the one among these three that leaves a letter key typing.
    const Case cases[] = {
        {Keystroke{"v", "", {true, false, false, false}}, "x"},  // ctrl-v
        {Keystroke{"k", "", {false, false, false, true}}, "x"},  // cmd-k
        {Keystroke{"down", "", {}}, "x"},
        {Keystroke{"enter", "", {}}, "x"},
        {Keystroke{"f5", "", {}}, "x"},
        {Keystroke{"insert", "", {}}, "x"},
        {Keystroke{"j", "", {}}, ""},                             // "j" types: its own text is dropped
        {Keystroke{"j", "", {false, true, false, false}}, ""},    // alt-j types "j" on X11
        {Keystroke{"space", "", {}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.key);
        // Handles whatever key it is given, so the cases differ only in the key and not in whether
        // it was suppressed.
        FieldWindow field([](const KeyDownEvent&) { return true; });
        auto& input = field.input;
        Window& w = field.harness.window->window();
        w.handle_key_down(c.key);
        w.handle_text_input("x");
        EXPECT_EQ(input->text, c.expected);
        // A second text event with no key press in between. It must arrive in both kinds of case,
        // which gives "xy" when "x" was kept and "y" when it was dropped.
        w.handle_text_input("y");
        EXPECT_EQ(input->text, std::string(c.expected) + "y") << "one text event at most is dropped";
    }
}

// The field registers its input handler while painting, but its handle is never given the focus.
// Registration alone must not make it receive text.
TEST(Events, TextGoesNowhereWithoutFocus) {
    auto input = std::make_shared<RecordingInput>();
    FocusHandle focus;
    Harness h([&](Window& w) {
        if (!focus.valid()) {
            focus = w.new_focus_handle();
        }
        return div().size_full().child(canvas(nullptr, [&](Bounds b, PaintContext& cx) {
                                           cx.handle_input(focus, b, input);
                                       }).size_full());
    });
    h.window->key_down("a");
    EXPECT_EQ(input->text, "");
}

// The payload's C++ type decides which targets match: on_drop<FileChip> takes this and passes over
// a TabChip, whatever the values inside.
struct FileChip {
    std::string path;
};
struct TabChip {
    int index;
};

// Three targets are nested under the drop point: "tabs-only" inside "inner" inside "outer". The
// search runs outward from the innermost, skips the one with the wrong payload type and ends at
// the first that accepts.
TEST(Events, ADropReachesOnlyTheInnermostTargetThatAcceptsThePayload) {
    Log log;
    Harness h([&](Window&) {
        // Builds a box that accepts files and logs its own name with the path, so the log tells
        // which target received the drop and how often.
        auto target = [&](const char* name) {
            return div().id(name).on_drop<FileChip>([name, &log](const FileChip& f, Window&) {
                log.push_back(std::string(name) + ":" + f.path);
            });
        };
        return div()
            .flex_row()
            .size_full()
            .child(div().id("source").size(px(40)).on_drag<FileChip>(
                FileChip{"a.txt"}, [](const FileChip& f) { return div().id("preview").child(text(f.path)); }))
            .child(target("outer")
                       .w(px(200))
                       .h(px(200))
                       .p(px(20))
                       .drag_over<FileChip>({rgb(0x0000ff)})
                       .child(target("inner").size(px(100)).p(px(20)).child(
                           div().id("tabs-only").size(px(50)).on_drop<TabChip>([&](const TabChip&, Window&) {
                               log.push_back("tabs");
                           }))));
    });
    // Over "tabs-only", which takes tabs but not files: the file goes to "inner", not to "outer" as well.
    Point over_tabs_only = h.window->center_of({"tabs-only"});
    // A whole press, move and release. The drag has to be over afterwards, so that the next
    // pointer move does not carry the payload on.
    h.window->drag(h.window->center_of({"source"}), over_tabs_only);
    EXPECT_EQ(log, Log{"inner:a.txt"});
    EXPECT_FALSE(h.window->window().has_active_drag());
}

// Steps through one drag by hand to see the states that a single drag call would hide: pressed,
// moved too little, dragging, dropped. The source also listens for clicks, so a click made from
// the same press would appear in the log.
TEST(Events, ADragShowsItsPreviewAndTheDragOverStyleAndIsNotAClick) {
    Log log;
    Harness h([&](Window&) {
        return div()
            .flex_row()
            .size_full()
            .child(logging_box("source", log)
                       .size(px(40))
                       .on_drag<TabChip>(TabChip{7},
                                         [](const TabChip&) { return div().id("preview").size(px(10)); }))
            .child(div()
                       .id("target")
                       .size(px(100))
                       .drag_over<TabChip>({rgb(0x00ff00)})
                       .on_drop<TabChip>([&](const TabChip& t, Window&) {
                           log.push_back("dropped " + std::to_string(t.index));
                       }));
    });
    // Both points are taken before the drag starts, so the preview and the drag-over style cannot
    // influence where the pointer goes.
    Point from = h.window->center_of({"source"}), to = h.window->center_of({"target"});
    h.window->mouse_move(from);
    h.window->mouse_down(from);
    PressedButtons left;
    left.left = true;
    // Two pixels with the button held is still a possible click, so neither the preview nor the
    // target's style may start yet.
    h.window->mouse_move({from.x + 2, from.y}, left);
    EXPECT_FALSE(h.window->window().has_active_drag()) << "under the threshold";
    h.window->mouse_move(to, left);
    EXPECT_TRUE(h.window->window().has_active_drag());
    EXPECT_EQ(h.window->element({"target"}).background, rgb(0x00ff00));
    // The preview hangs with its top left corner at the pointer, not centred on it.
    EXPECT_EQ(h.window->element({"preview"}).bounds.origin, to);
    h.window->mouse_up(to);
    // Just the drop is logged: once the drag has begun, the release no longer counts as a click on
    // "source".
    EXPECT_EQ(log, Log{"dropped 7"});
    // The target has no background of its own, so a missing value shows that the drag-over style
    // went away with the drag.
    EXPECT_FALSE(h.window->element({"target"}).background.has_value());
}

// The same ctrl-w reaches different handlers depending on the focus. Unfocused, it runs the
// root's; with the pane focused it runs the pane's and stops there, as the log has no second "root
// close".
TEST(Events, ActionsRunOnTheFocusPathFirstThenTheApplication) {
    Log log;
    FocusHandle focus;
    Harness h([&](Window& w) {
        if (!focus.valid()) {
            focus = w.new_focus_handle();
        }
        return div()
            .on_action("vantorel::CloseWindow", [&](Window&) { log.push_back("root close"); })
            .child(div().track_focus(focus).on_action("vantorel::CloseWindow",
                                                      [&](Window&) { log.push_back("pane close"); }));
    });
    // No element handles this action, so after the focus path is exhausted it falls to the
    // application, even while the pane has the focus.
    h.app.on_action("vantorel::Quit", [&](App&) { log.push_back("app quit"); });
    // A key is bound to an action's name, and the handlers are found by that name when the key is
    // pressed, so the strings must match exactly.
    h.app.bind_key("ctrl-q", "vantorel::Quit");
    h.app.bind_key("ctrl-w", "vantorel::CloseWindow");
    h.window->key_down("ctrl-w");
    h.window->window().focus(focus);
    h.window->run_until_idle();
    h.window->key_down("ctrl-w");
    h.window->key_down("ctrl-q");
    EXPECT_EQ(log, (Log{"root close", "pane close", "app quit"}));
}

}  // namespace
}  // namespace platform::ui
