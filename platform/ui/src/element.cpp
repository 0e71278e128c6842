/*
 * Holds the plain data side of the element tree: builder functions make a node of one kind and
 * fill in its content, and styles turn into what layout takes. Lengths stay in their own units
 * until a rem size is known; `Style::to_layout` and `TextStyleRefinement::apply` then resolve
 * them, the first for one box, the second by laying a refinement over the parent's text style.
 * `Path` records drawing commands and remembers where the last one ended, which quadratic curves
 * need. `Keystroke::parse` reads a written shortcut and derives the text it would type.
 */
#include "platform/ui/element.hpp"

#include <algorithm>

#include "key_text.hpp"
#include "platform/ui/list.hpp"

namespace platform::ui {

// A fraction is taken of `parent`, so 0.5 with a parent of 200 gives 100. Auto has no size of its
// own and comes out as 0; a caller that must tell it from a real zero has to look at `unit` first,
// as `dimension` does.
float Length::to_px(float rem_size, float parent) const {
    switch (unit) {
        case Unit::Px:
            return value;
        case Unit::Rem:
            return value * rem_size;
        case Unit::Fraction:
            return value * parent;
        case Unit::Auto:
            return 0;
    }
    return 0;
}

namespace {

// Only rem is resolved here: 1.5 rem at a rem size of 16 becomes 24 px. Fractions and Auto are
// passed on as they are, since they depend on sizes that layout works out.
layout::Dimension dimension(Length l, float rem) {
    switch (l.unit) {
        case Length::Unit::Px:
            return layout::Dimension::px(l.value);
        case Length::Unit::Rem:
            return layout::Dimension::px(l.value * rem);
        case Length::Unit::Fraction:
            return layout::Dimension::fraction(l.value);
        case Length::Unit::Auto:
            return layout::Dimension::automatic();
    }
    return {};
}

// The initialiser is positional: left, right, top, bottom, not the top-first order of CSS. All
// four have one type, so a swap would still compile.
layout::Edges<layout::Dimension> edges(const Sides<Length>& s, float rem) {
    return {dimension(s.left, rem), dimension(s.right, rem), dimension(s.top, rem), dimension(s.bottom, rem)};
}

// Maps case by case instead of casting, so the two enums need not number their values alike.
layout::Overflow overflow(Overflow o) {
    switch (o) {
        case Overflow::Visible:
            return layout::Overflow::Visible;
        case Overflow::Hidden:
            return layout::Overflow::Hidden;
        case Overflow::Scroll:
            return layout::Overflow::Scroll;
    }
    return layout::Overflow::Visible;
}

}  // namespace

// The result holds for this `rem` only; after a change of rem size it has to be made anew.
layout::Style Style::to_layout(float rem) const {
    layout::Style s;
    s.display = display;
    s.position = position;
    s.flex_direction = direction;
    s.flex_wrap = wrap;
    s.justify_content = justify;
    s.align_items = align_items;
    s.align_self = align_self;
    s.overflow_x = overflow(overflow_x);
    s.overflow_y = overflow(overflow_y);
    s.flex_grow = grow;
    s.flex_shrink = shrink;
    s.flex_basis = dimension(basis, rem);
    s.width = dimension(width, rem);
    s.height = dimension(height, rem);
    s.min_width = dimension(min_width, rem);
    s.min_height = dimension(min_height, rem);
    s.max_width = dimension(max_width, rem);
    s.max_height = dimension(max_height, rem);
    s.margin = edges(margin, rem);
    s.padding = edges(padding, rem);
    s.inset = edges(inset, rem);
    s.border = {border_widths.left, border_widths.right, border_widths.top, border_widths.bottom};
    // Layout takes gaps as plain pixel numbers, not as dimensions, so an Auto gap becomes 0.
    s.column_gap = gap_x.to_px(rem);
    s.row_gap = gap_y.to_px(rem);
    return s;
}

// Fields the refinement leaves unset keep the parent's value, which is how text styles inherit
// down the tree.
TextStyle TextStyleRefinement::apply(const TextStyle& parent, float rem) const {
    TextStyle s = parent;
    // A fraction is relative to the parent's font size, not to rem: 1.5 under a 14 px parent gives
    // 21 px.
    if (font_size) {
        s.font_size = font_size->unit == Length::Unit::Fraction ? parent.font_size * font_size->value
                                                                : font_size->to_px(rem);
    }
    if (weight) {
        s.weight = *weight;
    }
    if (color) {
        s.color = *color;
    }
    if (line_height) {
        // A fraction is kept as a multiplier, not resolved to pixels. The pixel height is cleared
        // with it, or one inherited from the parent would remain set beside the new multiplier.
        if (line_height->unit == Length::Unit::Fraction) {
            s.line_height = line_height->value;
            s.line_height_px.reset();
        } else {
            s.line_height_px = line_height->to_px(rem);
        }
    }
    if (align) {
        s.align = *align;
    }
    if (family) {
        s.family = *family;
    }
    if (white_space) {
        s.white_space = *white_space;
    }
    if (overflow) {
        s.overflow = *overflow;
    }
    if (strikethrough) {
        s.strikethrough = *strikethrough;
    }
    if (underline) {
        s.underline = *underline;
    }
    return s;
}

// Allocates on first use, so nodes without handlers carry only a null pointer. The call alone
// makes `wants_hitbox` true, even if no handler is set afterwards.
ElementHandlers& ElementNode::handlers_mut() {
    if (!handlers) {
        handlers = std::make_unique<ElementHandlers>();
    }
    return *handlers;
}

// True if anything about the node depends on where the pointer is or needs the node to be found
// again: an id, a group, a cursor, focus, scrolling on either axis.
bool ElementNode::wants_hitbox() const {
    return id || hover_style || !group.empty() || handlers || occlude || tracked_focus || style.cursor ||
           list || style.overflow_x == Overflow::Scroll || style.overflow_y == Overflow::Scroll;
}

Div div() {
    return Div();
}

Div text(std::string content) {
    Div d(ElementNode::Kind::Text);
    d.node().text = std::move(content);
    return d;
}

// Text that can be shown unchanged is only copied; `shown_text` is called just for content that
// needs altering.
Div outside_text(std::string_view content, vantorel_core::LineBreaks line_breaks) {
    if (vantorel_core::shows_as_is(content, line_breaks)) return text(std::string(content));
    return text(vantorel_core::shown_text(content, line_breaks));
}

Div styled_text(StyledText text) {
    Div d(ElementNode::Kind::StyledText);
    d.node().styled_text = std::move(text);
    return d;
}

Div img(std::shared_ptr<const Image> image) {
    Div d(ElementNode::Kind::Image);
    d.node().image = std::move(image);
    return d;
}

Div path(std::shared_ptr<const Path> p, PathStyle style) {
    Div d(ElementNode::Kind::Path);
    d.node().path = std::move(p);
    d.node().path_style = style;
    return d;
}

Div canvas(std::function<void(Bounds, Window&)> prepaint, std::function<void(Bounds, PaintContext&)> paint) {
    Div d(ElementNode::Kind::Canvas);
    d.node().canvas =
        std::make_shared<CanvasCallbacks>(CanvasCallbacks{std::move(prepaint), std::move(paint)});
    return d;
}

// Marks the element's own node and hands the element back; no wrapper node is added to the tree.
Div deferred(Div element, int priority) {
    element.node().deferred_priority = priority;
    return element;
}

Div list(ListState state, std::function<Div(std::size_t)> render_item) {
    Div d(ElementNode::Kind::List);
    d.node().list = std::make_shared<ListBinding>(ListBinding{std::move(state), std::move(render_item), {}});
    return d;
}

Path& Path::move_to(Point p) {
    commands_.push_back({Verb::Move, {p, {}, {}}});
    last_ = p;
    return *this;
}

Path& Path::line_to(Point p) {
    commands_.push_back({Verb::Line, {p, {}, {}}});
    last_ = p;
    return *this;
}

Path& Path::curve_to(Point c1, Point c2, Point to) {
    commands_.push_back({Verb::Cubic, {c1, c2, to}});
    last_ = to;
    return *this;
}

// Starts from `last_`, the end of the command before. From (0,0) with control (30,30) to (60,0),
// the cubic's control points are (20,20) and (40,20).
Path& Path::quadratic_to(Point c, Point to) {
    // A quadratic Bézier is the cubic whose control points lie two thirds of the way to the quadratic's one.
    Point c1{last_.x + (c.x - last_.x) * 2 / 3, last_.y + (c.y - last_.y) * 2 / 3};
    Point c2{to.x + (c.x - to.x) * 2 / 3, to.y + (c.y - to.y) * 2 / 3};
    return curve_to(c1, c2, to);
}

Path& Path::close() {
    commands_.push_back({Verb::Close, {}});
    return *this;
}

// Control points count too. A Bézier curve stays within the hull of its points, so the box
// encloses it but may be larger than the curve. Stroke width is not included, and a path without
// points gives an empty box at the origin.
Bounds Path::extent() const {
    bool any = false;
    float l = 0, t = 0, r = 0, b = 0;
    for (const Command& c : commands_) {
        int n = c.verb == Verb::Cubic ? 3 : c.verb == Verb::Close ? 0 : 1;
        for (int i = 0; i < n; ++i) {
            Point p = c.points[i];
            // The first point seeds all four sides; starting from the zeros would pull the origin
            // into every box.
            if (!any) {
                l = r = p.x;
                t = b = p.y;
                any = true;
            }
            l = std::min(l, p.x);
            r = std::max(r, p.x);
            t = std::min(t, p.y);
            b = std::max(b, p.y);
        }
    }
    return {{l, t}, {r - l, b - t}};
}

// Control or the platform key makes a keystroke a command, so it types nothing; alt is not
// considered.
std::string text_typed_by(const std::string& key, const Modifiers& modifiers) {
    if (modifiers.control || modifiers.platform) {
        return "";
    }
    if (key == "space") {
        return " ";
    }
    if (key.size() == 1) {
        char c = key[0];
        // Shift changes ASCII letters only: shift with "a" types "A", but with "1" it still types
        // "1", as the keyboard layout is not known here.
        if (modifiers.shift && c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        return std::string(1, c);
    }
    // Longer names are keys that type nothing ("enter", "f5", "insert", "printscreen"), unless the name is
    // a character outside ASCII.
    const bool ascii =
        std::all_of(key.begin(), key.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ascii ? std::string() : key;
}

// Strips known modifier names from the front, one per round: "ctrl-shift-a" sets control and shift
// and leaves the key "a".
Keystroke Keystroke::parse(const std::string& written) {
    Keystroke k;
    std::string rest = written;
    while (true) {
        auto dash = rest.find('-');
        // A dash at the very end is the key itself, not a separator: "ctrl--" is control with "-".
        if (dash == std::string::npos || dash + 1 >= rest.size()) {
            break;
        }
        std::string m = rest.substr(0, dash);
        if (m == "ctrl" || m == "control") {
            k.modifiers.control = true;
        } else if (m == "alt") {
            k.modifiers.alt = true;
        } else if (m == "shift") {
            k.modifiers.shift = true;
        } else if (m == "cmd" || m == "super" || m == "win" || m == "platform") {
            k.modifiers.platform = true;
        } else {
            // An unknown prefix belongs to the key's name, so the rest stays whole, dashes
            // included.
            break;
        }
        rest = rest.substr(dash + 1);
    }
    k.key = rest;
    // Comes last because the text depends on the modifiers collected above.
    k.text = text_typed_by(k.key, k.modifiers);
    return k;
}

}  // namespace platform::ui
