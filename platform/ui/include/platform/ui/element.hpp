#pragma once
// The element tree a view's render builds every frame: boxes with flex layout and style, text, styled text,
// images, paths, canvases and virtual lists, with their listeners. Builders take and return the element by
// value:
//     div().id("row").flex().gap(px(4)).bg(rgb(0x202020)).child(text("hello")).on_click(...)

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "base/shown_text.hpp"
#include "platform/ui/events.hpp"
#include "platform/ui/focus.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/paint_cell.hpp"
#include "platform/ui/style.hpp"
#include "platform/ui/text.hpp"

namespace platform::ui {

class Window;
class PaintContext;
struct ListBinding;
class Div;

// An element id: a name, or a name and a number ("copy-msg", 3). State is keyed by the path of ids from the
// root.
struct ElementId {
    std::string name;
    std::optional<std::uint64_t> number;

    ElementId(const char* n) : name(n) {}
    ElementId(std::string n) : name(std::move(n)) {}
    ElementId(std::string n, std::uint64_t i) : name(std::move(n)), number(i) {}
    bool operator==(const ElementId&) const = default;
};

enum class Easing : std::uint8_t { Linear, EaseIn, EaseOut, EaseInOut };

struct Animation {
    double duration_ms = 200;
    Easing easing = Easing::Linear;
    bool repeat = false;
};

template <class Event>
struct ButtonListener {
    MouseButton button;
    std::function<void(const Event&, Window&)> fn;
};

struct DragSource {
    std::type_index type = typeid(void);
    std::shared_ptr<const void> payload;
    std::function<Div(const void* payload)> preview;
};

struct DropTarget {
    std::type_index type = typeid(void);
    std::function<void(const void* payload, Window&)> fn;
};

struct DragOverStyle {
    std::type_index type = typeid(void);
    StyleRefinement style;
};

struct CanvasCallbacks {
    std::function<void(Bounds, Window&)> prepaint;
    std::function<void(Bounds, PaintContext&)> paint;
};

struct AnimationBinding {
    ElementId id;
    Animation animation;
    std::function<Div(Div element, float progress)> apply;
};

struct ElementHandlers {
    std::vector<std::pair<std::string, StyleRefinement>> group_hover_styles;
    std::vector<ButtonListener<MouseDownEvent>> mouse_down;
    std::vector<ButtonListener<MouseUpEvent>> mouse_up;
    std::vector<std::function<void(const MouseMoveEvent&, Window&)>> mouse_move;
    std::vector<ButtonListener<ClickEvent>> click;
    std::vector<std::function<void(const ScrollWheelEvent&, Window&)>> scroll_wheel;
    std::vector<std::function<void(KeyDownEvent&, Window&)>> key_down;
    std::vector<std::pair<std::string, std::function<void(Window&)>>> actions;
    std::optional<DragSource> drag;
    std::vector<DropTarget> drops;
    std::vector<DragOverStyle> drag_over;
};

// What the builders fill in and what the window reads while laying out, painting and dispatching events.
struct ElementNode {
    enum class Kind : std::uint8_t { Box, Text, StyledText, Image, Path, Canvas, List };
    Kind kind = Kind::Box;
    std::optional<ElementId> id;
    Style style;
    TextStyleRefinement text_style;
    std::optional<StyleRefinement> hover_style;
    std::string group;
    std::vector<std::unique_ptr<ElementNode>> children;
    std::optional<int> deferred_priority;
    bool occlude = false;
    bool pointer_through = false;
    std::optional<FocusHandle> tracked_focus;

    std::string text;
    StyledText styled_text;
    std::shared_ptr<const Image> image;
    std::shared_ptr<const Path> path;
    PathStyle path_style;
    std::shared_ptr<CanvasCallbacks> canvas;
    std::shared_ptr<ListBinding> list;
    std::shared_ptr<AnimationBinding> animation;

    // Listeners and drag-and-drop roles; most elements have none, so they live apart and cost nothing then.
    std::unique_ptr<ElementHandlers> handlers;
    ElementHandlers& handlers_mut();

    // Filled by the window for the frame this element belongs to.
    struct Frame {
        std::uint64_t key = 0;       // path of ids (and positions of anonymous boxes) from the root
        std::uint64_t id_scope = 0;  // the path of ids only, which the children's ids extend
        std::uint32_t layout_node = 0;
        Bounds bounds;
        TextStyle text_style;
        std::optional<Color> background;
        Color border_color;
        float opacity = 1;
        bool has_hitbox = false;
        std::shared_ptr<struct ShapedText> shaped;  // the text layout measuring produced
        std::optional<float> shaped_wrap_width;
    } frame;

    bool wants_hitbox() const;
};

using Element = std::unique_ptr<ElementNode>;

class Div {
  public:
    explicit Div(ElementNode::Kind kind = ElementNode::Kind::Box) : node_(std::make_unique<ElementNode>()) {
        node_->kind = kind;
    }
    explicit Div(Element element) : node_(std::move(element)) {}
    operator Element() && { return std::move(node_); }
    Element into_element() && { return std::move(node_); }
    ElementNode& node() { return *node_; }

    Div&& id(ElementId id) && {
        return set([&](ElementNode& n) { n.id = std::move(id); });
    }
    template <class F>
    Div&& when(bool condition, F&& f) && {
        if (condition) {
            *this = f(std::move(*this));
        }
        return std::move(*this);
    }

    // Layout.
    Div&& flex() && {
        return set([](ElementNode& n) { n.style.display = layout::Display::Flex; });
    }
    Div&& block() && {
        return set([](ElementNode& n) { n.style.display = layout::Display::Block; });
    }
    Div&& hidden() && {
        return set([](ElementNode& n) { n.style.display = layout::Display::None; });
    }
    Div&& flex_row() && {
        return set([](ElementNode& n) { n.style.direction = layout::FlexDirection::Row; });
    }
    Div&& flex_col() && {
        return set([](ElementNode& n) { n.style.direction = layout::FlexDirection::Column; });
    }
    Div&& flex_wrap() && {
        return set([](ElementNode& n) { n.style.wrap = layout::FlexWrap::Wrap; });
    }
    Div&& flex_wrap_reverse() && {
        return set([](ElementNode& n) { n.style.wrap = layout::FlexWrap::WrapReverse; });
    }
    Div&& flex_1() && {
        return set([](ElementNode& n) {
            n.style.grow = 1;
            n.style.shrink = 1;
            n.style.basis = relative(0);
        });
    }
    Div&& flex_none() && {
        return set([](ElementNode& n) {
            n.style.grow = 0;
            n.style.shrink = 0;
        });
    }
    Div&& flex_grow(float g = 1) && {
        return set([=](ElementNode& n) { n.style.grow = g; });
    }
    Div&& flex_shrink(float s = 1) && {
        return set([=](ElementNode& n) { n.style.shrink = s; });
    }
    Div&& flex_basis(Length l) && {
        return set([=](ElementNode& n) { n.style.basis = l; });
    }
    Div&& gap(Length l) && {
        return set([=](ElementNode& n) { n.style.gap_x = n.style.gap_y = l; });
    }
    Div&& gap_x(Length l) && {
        return set([=](ElementNode& n) { n.style.gap_x = l; });
    }
    Div&& gap_y(Length l) && {
        return set([=](ElementNode& n) { n.style.gap_y = l; });
    }
    Div&& justify(layout::JustifyContent j) && {
        return set([=](ElementNode& n) { n.style.justify = j; });
    }
    Div&& justify_between() && { return std::move(*this).justify(layout::JustifyContent::SpaceBetween); }
    Div&& justify_center() && { return std::move(*this).justify(layout::JustifyContent::Center); }
    Div&& justify_end() && { return std::move(*this).justify(layout::JustifyContent::End); }
    Div&& items(layout::AlignItems a) && {
        return set([=](ElementNode& n) { n.style.align_items = a; });
    }
    Div&& items_center() && { return std::move(*this).items(layout::AlignItems::Center); }
    Div&& items_start() && { return std::move(*this).items(layout::AlignItems::Start); }
    Div&& items_end() && { return std::move(*this).items(layout::AlignItems::End); }
    Div&& items_baseline() && { return std::move(*this).items(layout::AlignItems::Baseline); }
    Div&& self_align(layout::AlignSelf a) && {
        return set([=](ElementNode& n) { n.style.align_self = a; });
    }

    Div&& w(Length l) && {
        return set([=](ElementNode& n) { n.style.width = l; });
    }
    Div&& h(Length l) && {
        return set([=](ElementNode& n) { n.style.height = l; });
    }
    Div&& size(Length l) && {
        return set([=](ElementNode& n) { n.style.width = n.style.height = l; });
    }
    Div&& w_full() && { return std::move(*this).w(relative(1)); }
    Div&& h_full() && { return std::move(*this).h(relative(1)); }
    Div&& size_full() && { return std::move(*this).size(relative(1)); }
    Div&& min_w(Length l) && {
        return set([=](ElementNode& n) { n.style.min_width = l; });
    }
    Div&& min_h(Length l) && {
        return set([=](ElementNode& n) { n.style.min_height = l; });
    }
    Div&& max_w(Length l) && {
        return set([=](ElementNode& n) { n.style.max_width = l; });
    }
    Div&& max_h(Length l) && {
        return set([=](ElementNode& n) { n.style.max_height = l; });
    }

    Div&& p(Length l) && {
        return set([=](ElementNode& n) { n.style.padding = {l, l, l, l}; });
    }
    Div&& padding_x(Length l) && {
        return set([=](ElementNode& n) { n.style.padding.left = n.style.padding.right = l; });
    }
    Div&& padding_y(Length l) && {
        return set([=](ElementNode& n) { n.style.padding.top = n.style.padding.bottom = l; });
    }
    Div&& padding(Sides<Length> s) && {
        return set([=](ElementNode& n) { n.style.padding = s; });
    }
    Div&& m(Length l) && {
        return set([=](ElementNode& n) { n.style.margin = {l, l, l, l}; });
    }
    Div&& margin(Sides<Length> s) && {
        return set([=](ElementNode& n) { n.style.margin = s; });
    }
    Div&& mt(Length l) && {
        return set([=](ElementNode& n) { n.style.margin.top = l; });
    }
    Div&& mb(Length l) && {
        return set([=](ElementNode& n) { n.style.margin.bottom = l; });
    }
    Div&& ml(Length l) && {
        return set([=](ElementNode& n) { n.style.margin.left = l; });
    }
    Div&& mr(Length l) && {
        return set([=](ElementNode& n) { n.style.margin.right = l; });
    }

    Div&& relative_position() && {
        return set([](ElementNode& n) { n.style.position = layout::Position::Relative; });
    }
    Div&& absolute() && {
        return set([](ElementNode& n) { n.style.position = layout::Position::Absolute; });
    }
    Div&& inset(Sides<Length> s) && {
        return set([=](ElementNode& n) { n.style.inset = s; });
    }
    Div&& top(Length l) && {
        return set([=](ElementNode& n) { n.style.inset.top = l; });
    }
    Div&& left(Length l) && {
        return set([=](ElementNode& n) { n.style.inset.left = l; });
    }
    Div&& right(Length l) && {
        return set([=](ElementNode& n) { n.style.inset.right = l; });
    }
    Div&& bottom(Length l) && {
        return set([=](ElementNode& n) { n.style.inset.bottom = l; });
    }
    Div&& overflow_hidden() && {
        return set([](ElementNode& n) { n.style.overflow_x = n.style.overflow_y = Overflow::Hidden; });
    }
    Div&& overflow_x_scroll() && {
        return set([](ElementNode& n) { n.style.overflow_x = Overflow::Scroll; });
    }
    Div&& overflow_y_scroll() && {
        return set([](ElementNode& n) { n.style.overflow_y = Overflow::Scroll; });
    }

    // Paint.
    Div&& bg(Color c) && {
        return set([=](ElementNode& n) { n.style.background = c; });
    }
    Div&& border(float width, Color c) && {
        return set([=](ElementNode& n) {
            n.style.border_widths = {width, width, width, width};
            n.style.border_color = c;
        });
    }
    Div&& border_widths(Sides<float> w) && {
        return set([=](ElementNode& n) { n.style.border_widths = w; });
    }
    Div&& border_color(Color c) && {
        return set([=](ElementNode& n) { n.style.border_color = c; });
    }
    Div&& rounded(Length r) && {
        return set([=](ElementNode& n) { n.style.corner_radii = {r, r, r, r}; });
    }
    Div&& rounded_full() && { return std::move(*this).rounded(px(9999)); }
    Div&& corner_radii(Corners<Length> c) && {
        return set([=](ElementNode& n) { n.style.corner_radii = c; });
    }
    Div&& shadow(BoxShadow s) && {
        return set([=](ElementNode& n) { n.style.shadows.push_back(s); });
    }
    Div&& opacity(float o) && {
        return set([=](ElementNode& n) { n.style.opacity = o; });
    }
    Div&& cursor(Cursor c) && {
        return set([=](ElementNode& n) { n.style.cursor = c; });
    }

    // Inherited text style.
    Div&& text_size(Length l) && {
        return set([=](ElementNode& n) { n.text_style.font_size = l; });
    }
    Div&& font_weight(FontWeight w) && {
        return set([=](ElementNode& n) { n.text_style.weight = w; });
    }
    Div&& text_color(Color c) && {
        return set([=](ElementNode& n) { n.text_style.color = c; });
    }
    Div&& line_height(Length l) && {
        return set([=](ElementNode& n) { n.text_style.line_height = l; });
    }
    Div&& text_align(TextAlign a) && {
        return set([=](ElementNode& n) { n.text_style.align = a; });
    }
    Div&& font_family(FontFamily f) && {
        return set([=](ElementNode& n) { n.text_style.family = f; });
    }
    Div&& whitespace_nowrap() && {
        return set([](ElementNode& n) { n.text_style.white_space = WhiteSpace::NoWrap; });
    }
    Div&& text_ellipsis() && {
        return set([](ElementNode& n) {
            n.text_style.white_space = WhiteSpace::NoWrap;
            n.text_style.overflow = TextOverflow::EndEllipsis;
        });
    }
    Div&& text_ellipsis_middle() && {
        return set([](ElementNode& n) {
            n.text_style.white_space = WhiteSpace::NoWrap;
            n.text_style.overflow = TextOverflow::MiddleEllipsis;
        });
    }
    Div&& line_through() && {
        return set([](ElementNode& n) { n.text_style.strikethrough = true; });
    }
    Div&& underline(Underline u) && {
        return set([=](ElementNode& n) { n.text_style.underline = u; });
    }

    // States.
    Div&& hover(StyleRefinement s) && {
        return set([&](ElementNode& n) { n.hover_style = s; });
    }
    Div&& group(std::string name) && {
        return set([&](ElementNode& n) { n.group = std::move(name); });
    }
    Div&& group_hover(std::string name, StyleRefinement s) && {
        return set(
            [&](ElementNode& n) { n.handlers_mut().group_hover_styles.emplace_back(std::move(name), s); });
    }
    Div&& track_focus(const FocusHandle& handle) && {
        return set([&](ElementNode& n) { n.tracked_focus = handle; });
    }
    // The element holds the pointer even where nothing of it shows (a scrim, a blocking backdrop).
    Div&& occlude() && {
        return set([](ElementNode& n) { n.occlude = true; });
    }
    // The element and the boxes inside it let pointer events through to what lies beneath; elements inside
    // it that have listeners (or an id, a hover style, a cursor) still take them. A pointer event goes to
    // the topmost element under the pointer that takes it and bubbles through its enclosing elements.
    Div&& pointer_through() && {
        return set([](ElementNode& n) { n.pointer_through = true; });
    }
    // Each frame, `apply` restyles the element for the eased progress (0..1) of the animation keyed by `id`.
    Div&& with_animation(ElementId id, Animation animation, std::function<Div(Div, float)> apply) && {
        return set([&](ElementNode& n) {
            n.animation = std::make_shared<AnimationBinding>(
                AnimationBinding{std::move(id), animation, std::move(apply)});
        });
    }

    // Children.
    Div&& child(Element e) && {
        return set([&](ElementNode& n) {
            if (e) {
                n.children.push_back(std::move(e));
            }
        });
    }
    Div&& child(Div d) && { return std::move(*this).child(std::move(d).into_element()); }
    Div&& children(std::vector<Element> es) && {
        return set([&](ElementNode& n) {
            for (auto& e : es) {
                if (e) {
                    n.children.push_back(std::move(e));
                }
            }
        });
    }

    // Listeners (bubble phase; a listener may call Window::stop_propagation).
    Div&& on_click(std::function<void(const ClickEvent&, Window&)> fn) && {
        return std::move(*this).on_click_button(MouseButton::Left, std::move(fn));
    }
    Div&& on_click_button(MouseButton b, std::function<void(const ClickEvent&, Window&)> fn) && {
        return set([&](ElementNode& n) { n.handlers_mut().click.push_back({b, std::move(fn)}); });
    }
    Div&& on_mouse_down(MouseButton b, std::function<void(const MouseDownEvent&, Window&)> fn) && {
        return set([&](ElementNode& n) { n.handlers_mut().mouse_down.push_back({b, std::move(fn)}); });
    }
    Div&& on_mouse_up(MouseButton b, std::function<void(const MouseUpEvent&, Window&)> fn) && {
        return set([&](ElementNode& n) { n.handlers_mut().mouse_up.push_back({b, std::move(fn)}); });
    }
    Div&& on_mouse_move(std::function<void(const MouseMoveEvent&, Window&)> fn) && {
        return set([&](ElementNode& n) { n.handlers_mut().mouse_move.push_back(std::move(fn)); });
    }
    Div&& on_scroll_wheel(std::function<void(const ScrollWheelEvent&, Window&)> fn) && {
        return set([&](ElementNode& n) { n.handlers_mut().scroll_wheel.push_back(std::move(fn)); });
    }
    Div&& on_key_down(std::function<void(KeyDownEvent&, Window&)> fn) && {
        return set([&](ElementNode& n) { n.handlers_mut().key_down.push_back(std::move(fn)); });
    }
    Div&& on_action(std::string name, std::function<void(Window&)> fn) && {
        return set(
            [&](ElementNode& n) { n.handlers_mut().actions.emplace_back(std::move(name), std::move(fn)); });
    }

    // Drag and drop with typed payloads.
    template <class T>
    Div&& on_drag(T payload, std::function<Div(const T&)> preview) && {
        return set([&](ElementNode& n) {
            DragSource d;
            d.type = typeid(T);
            d.payload = std::make_shared<const T>(std::move(payload));
            d.preview = [preview = std::move(preview)](const void* p) {
                return preview(*static_cast<const T*>(p));
            };
            n.handlers_mut().drag = std::move(d);
        });
    }
    template <class T>
    Div&& on_drop(std::function<void(const T&, Window&)> fn) && {
        return set([&](ElementNode& n) {
            n.handlers_mut().drops.push_back({typeid(T), [fn = std::move(fn)](const void* p, Window& w) {
                                                  fn(*static_cast<const T*>(p), w);
                                              }});
        });
    }
    template <class T>
    Div&& drag_over(StyleRefinement s) && {
        return set([&](ElementNode& n) { n.handlers_mut().drag_over.push_back({typeid(T), s}); });
    }

  private:
    template <class F>
    Div&& set(F&& f) {
        f(*node_);
        return std::move(*this);
    }
    Element node_;
};

Div div();
// A leaf of plain text in the inherited text style, for the program's own texts.
Div text(std::string content);
// A leaf of text that came from outside the program (a file or folder name, git, an agent, the model, a peer,
// or a text of the program that holds such a part), drawn through shown_text: it reads in the order it runs
// and hides nothing. With LineBreaks::Keep its line feeds break lines; otherwise they show as marks.
Div outside_text(std::string_view content,
                 vantorel_core::LineBreaks line_breaks = vantorel_core::LineBreaks::Picture);
// A leaf of styled text; copies of the same StyledText share its layout.
Div styled_text(StyledText text);
// An image scaled to the element's bounds (natural size unless the style sets one).
Div img(std::shared_ptr<const Image> image);
// A vector path drawn relative to the element's origin.
Div path(std::shared_ptr<const Path> path, PathStyle style);
// A leaf that paints itself: prepaint runs before painting with the bounds, paint draws through the context.
Div canvas(std::function<void(Bounds, Window&)> prepaint, std::function<void(Bounds, PaintContext&)> paint);
// Paints `element` above everything else (menus, popovers); higher priorities paint later.
Div deferred(Div element, int priority = 0);

// What a canvas paint step can draw; colours are multiplied by the inherited opacity.
class PaintContext {
  public:
    virtual ~PaintContext() = default;
    virtual void fill_rect(Bounds bounds, Color color, Corners<float> radii = {}) = 0;
    virtual void stroke_path(const Path& path, const PathStyle& style) = 0;
    virtual void fill_path(const Path& path, Color color) = 0;
    virtual void handle_input(const FocusHandle& focus, Bounds bounds,
                              std::shared_ptr<class InputHandler> handler) = 0;
    // The nearest scrolling ancestor with an id scrolls so that `bounds` (window coordinates, as painted)
    // is in view, on the next frame, which the window then draws. It is done once per `request`: a
    // number it has carried out already changes nothing, so scrolling by hand stays where it was put. A
    // context that paints outside a window's frame has nothing to scroll.
    virtual void reveal(Bounds bounds, std::uint64_t request) {
        (void)bounds;
        (void)request;
    }
    // The same across: each ancestor with an id that scrolls sideways, innermost first, scrolls so that
    // `bounds` is in view in it (a hit in a wide table in a box that scrolls sideways, inside another).
    virtual void reveal_sideways(Bounds bounds, std::uint64_t request) {
        (void)bounds;
        (void)request;
    }
    virtual Window& window() = 0;
    // The cell's value, read for this paint: when the cell changes and nothing else does, the window runs
    // this canvas's paint again on its own, with the bounds and clip of this frame, and shows only the pixels
    // it changes. Such a repaint draws again what the paint draws; what it registers (input, reveals) stays
    // as the frame left it.
    template <class T>
    const T& read(const PaintCell<T>& cell) {
        watch(cell.slot_);
        return cell.get();
    }

  protected:
    // Notes that this paint depends on the cell; a context outside a window's frame ignores it.
    virtual void watch(std::shared_ptr<const detail::PaintCellSlot> cell) { (void)cell; }
};

}  // namespace platform::ui
