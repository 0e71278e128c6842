// The flexbox engine: each box is sized from the outside in (known sizes from the parent) and from the inside
// out (content sizes of its children), following the steps of the CSS flexible box algorithm that the views
// use.

#include "platform/layout/tree.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <limits>

namespace platform::layout {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

std::optional<float> resolve(Dimension d, std::optional<float> base) {
    switch (d.unit) {
        case Unit::Px:
            return d.value;
        case Unit::Fraction:
            if (base) {
                return d.value * *base;
            }
            return std::nullopt;
        case Unit::Auto:
            return std::nullopt;
    }
    return std::nullopt;
}

float resolve_or_zero(Dimension d, std::optional<float> base) {
    return resolve(d, base).value_or(0.0f);
}

struct BoxModel {
    Edges<float> padding, border;
    float padding_border_x = 0, padding_border_y = 0;

    BoxModel() = default;
    BoxModel(Edges<float> p, Edges<float> b)
        : padding(p), border(b), padding_border_x(p.left + p.right + b.left + b.right),
          padding_border_y(p.top + p.bottom + b.top + b.bottom) {}
    float horizontal() const { return padding_border_x; }
    float vertical() const { return padding_border_y; }
};

// A style's padding, margins and size bounds in pixels, kept when none of them is a fraction of the parent's
// size (most boxes), so the engine reads them instead of resolving them at every step.
struct PxLengths {
    bool valid = false;
    BoxModel box;  // the padding with the style's border
    Edges<float> margin;
    float min_width = 0, max_width = 0, min_height = 0, max_height = 0;
};

// Written in place, field by field: a PxLengths assembled aside and copied over is read back before its parts
// have left the store queue, which stalls building a tree.
void set_px_lengths(PxLengths& px, const Style& s) {
    bool fraction = false;
    auto v = [&fraction](Dimension d, float if_auto) {
        fraction |= d.unit == Unit::Fraction;
        return d.unit == Unit::Px ? d.value : if_auto;
    };
    BoxModel& box = px.box;
    box.padding.left = v(s.padding.left, 0);
    box.padding.right = v(s.padding.right, 0);
    box.padding.top = v(s.padding.top, 0);
    box.padding.bottom = v(s.padding.bottom, 0);
    box.border = s.border;
    box.padding_border_x = box.padding.left + box.padding.right + s.border.left + s.border.right;
    box.padding_border_y = box.padding.top + box.padding.bottom + s.border.top + s.border.bottom;
    px.margin.left = v(s.margin.left, 0);
    px.margin.right = v(s.margin.right, 0);
    px.margin.top = v(s.margin.top, 0);
    px.margin.bottom = v(s.margin.bottom, 0);
    px.min_width = v(s.min_width, 0);
    px.min_height = v(s.min_height, 0);
    px.max_width = v(s.max_width, kInfinity);
    px.max_height = v(s.max_height, kInfinity);
    px.valid = !fraction;
}

BoxModel box_model(const Style& s, const PxLengths& px, std::optional<float> parent_width) {
    if (px.valid) {
        return px.box;
    }
    return {{resolve_or_zero(s.padding.left, parent_width), resolve_or_zero(s.padding.right, parent_width),
             resolve_or_zero(s.padding.top, parent_width), resolve_or_zero(s.padding.bottom, parent_width)},
            s.border};
}


// std::round without the library call: halves away from zero, the sign of zero kept, exact for every float.
float round_half_away(float v) {
    if (!(std::abs(v) < 8388608.0f)) {  // 2^23 and above are whole already; NaN and infinities stay
        return v;
    }
    float whole = static_cast<float>(static_cast<std::int32_t>(v));
    const float rest = v - whole;  // exact
    if (rest >= 0.5f) {
        whole += 1;
    } else if (rest <= -0.5f) {
        whole -= 1;
    }
    return std::copysign(whole, v);
}

float clamp_size(float v, float lo, float hi) {
    return std::max(lo, std::min(v, hi));
}

AvailableSpace shrink_space(AvailableSpace space, float by) {
    if (space.is_definite()) {
        return AvailableSpace::definite(std::max(0.0f, space.value - by));
    }
    return space;
}

}  // namespace

struct LayoutTree::Request {
    std::optional<float> known_width, known_height;    // border-box sizes fixed by the parent
    std::optional<float> parent_width, parent_height;  // the parent's inner size, for fractions
    AvailableSpace available_width, available_height;  // room offered for the border box
    // The inner width of the nearest box around this one whose width is settled (MeasureInput's).
    std::optional<float> containing_width;
    bool perform = false;                              // also place the children
    // Size by content alone along the main axis, for the automatic minimum size of a flex item.
    bool ignore_style_width = false, ignore_style_height = false;
};

// The inputs of a request that a box's size depends on, packed: a size that is absent is 0 with its bit
// clear. Along each axis the room counts only where no known size fixes the box, so the known size and the
// room share one field, the shape telling which of them it holds.
struct LayoutTree::CacheKey {
    float width = 0, height = 0;  // the known size or the room, along each axis
    float parent_width = 0, parent_height = 0;
    float containing_width = 0;
    std::uint32_t shape = 0;  // which sizes are present, the kinds of room, the style sizes ignored
    bool operator==(const CacheKey&) const = default;
};

struct LayoutTree::CacheEntry {
    CacheKey key;
    Size size;
    float baseline = 0;
    bool valid = false;
    bool measured = false;  // a leaf's entry that called the measure function, with the baseline it gave
};

struct LayoutTree::Node {
    Style style;
    void* context = nullptr;
    bool measured = false;
    bool replaced = false;
    bool has_measured = false;  // measured at least once since the last change: its baseline is known
    float last_baseline = 0;
    float last_hanging = 0;  // the hanging width the measure gave, clamped to the measured width
    // What the box's size can depend on besides the sizes its parent fixes: fractions of the parent's inner
    // width or height in its own style, and, anywhere inside it, a column that wraps at the height offered.
    bool reads_parent_width = false, reads_parent_height = false;
    bool wraps_at_room_height = false;  // this box itself
    bool reads_room_height = false;     // this box or one inside it
    bool laid_out_hidden = false;       // placed while hidden: a change must reach the boxes around it
    PxLengths px;
    NodeId parent = kNoParent;
    std::vector<NodeId> children;
    Layout layout;  // unrounded, while computing; callers read the rounded one kept beside the nodes
    // The cache's counters before its entries: a node built afresh writes only the front of its memory.
    unsigned cache_used = 0;
    unsigned cache_next = 0;
    CacheEntry performed;
    static constexpr unsigned kCacheSize = 3;  // sizes measured; the size placed at is kept apart
    CacheEntry cache[kCacheSize];

    static constexpr NodeId kNoParent = std::numeric_limits<NodeId>::max();

    void reset(const Style& s, void* ctx, Measured kind) {
        set_style(s);
        reads_room_height = wraps_at_room_height;
        context = ctx;
        measured = kind != Measured::No;
        replaced = kind == Measured::Replaced;
        parent = kNoParent;
        children.clear();
        layout = {};
        invalidate();
    }
    void set_style(const Style& s) {
        style = s;
        set_px_lengths(px, s);
        auto fraction = [](Dimension d) { return d.unit == Unit::Fraction; };
        reads_parent_width = fraction(s.width) || fraction(s.min_width) || fraction(s.max_width) ||
                             fraction(s.padding.left) || fraction(s.padding.right) || fraction(s.padding.top) ||
                             fraction(s.padding.bottom);
        reads_parent_height = fraction(s.height) || fraction(s.min_height) || fraction(s.max_height);
        wraps_at_room_height = s.display == Display::Flex && s.flex_direction == FlexDirection::Column &&
                               s.flex_wrap != FlexWrap::NoWrap;
    }
    bool has_cache() const { return cache_used > 0 || performed.valid || laid_out_hidden; }
    void invalidate() {
        laid_out_hidden = false;
        has_measured = false;
        cache_used = 0;
        cache_next = 0;
        performed.valid = false;
    }
};

void LayoutTree::clear() {
    count_ = 0;
    measure_calls_ = 0;
}

NodeId LayoutTree::new_node(const Style& style) {
    return new_leaf(style, nullptr, Measured::No);
}

NodeId LayoutTree::new_leaf(const Style& style, void* context, Measured measured) {
    if (count_ == nodes_.size()) {
        nodes_.emplace_back();
        rounded_.emplace_back();
    }
    auto id = static_cast<NodeId>(count_++);
    nodes_[id].reset(style, context, measured);
    if (id < labels_.size()) {
        labels_[id].clear();
    }
    return id;
}

void LayoutTree::add_child(NodeId parent, NodeId child) {
    nodes_[parent].children.push_back(child);
    nodes_[child].parent = parent;
    mark_dirty(parent);
    for (NodeId n = parent; n != Node::kNoParent && nodes_[child].reads_room_height && !nodes_[n].reads_room_height;
         n = nodes_[n].parent) {
        nodes_[n].reads_room_height = true;
    }
}

void LayoutTree::update_reads_room_height(NodeId node) {
    for (NodeId n = node; n != Node::kNoParent; n = nodes_[n].parent) {
        Node& box = nodes_[n];
        bool reads = box.wraps_at_room_height;
        for (std::size_t i = 0; i < box.children.size() && !reads; ++i) {
            reads = nodes_[box.children[i]].reads_room_height;
        }
        if (reads == box.reads_room_height) {
            return;
        }
        box.reads_room_height = reads;
    }
}

const std::vector<NodeId>& LayoutTree::children(NodeId node) const {
    return nodes_[node].children;
}
const Style& LayoutTree::style(NodeId node) const {
    return nodes_[node].style;
}

void LayoutTree::set_style(NodeId node, const Style& style) {
    if (nodes_[node].style == style) {
        return;
    }
    nodes_[node].set_style(style);
    mark_dirty(node);
    update_reads_room_height(node);
}

void LayoutTree::mark_dirty(NodeId node) {
    // A node without cached sizes has none above it either (computing a box computes everything inside it),
    // so the walk stops there; building a fresh tree therefore costs nothing here.
    for (NodeId n = node; n != Node::kNoParent && nodes_[n].has_cache(); n = nodes_[n].parent) {
        nodes_[n].invalidate();
    }
}

void LayoutTree::set_context(NodeId node, void* context) {
    nodes_[node].context = context;
    mark_dirty(node);
}
void* LayoutTree::context(NodeId node) const {
    return nodes_[node].context;
}
const Layout& LayoutTree::layout(NodeId node) const {
    return rounded_[node];
}
void LayoutTree::set_label(NodeId node, std::string_view label) {
    if (labels_.size() <= node) {
        labels_.resize(node + 1);
    }
    labels_[node] = label;
}

void LayoutTree::compute_layout(NodeId root, AvailableSpace width, AvailableSpace height) {
    Request request;
    request.available_width = width;
    request.available_height = height;
    if (width.is_definite()) {
        request.parent_width = width.value;
        request.containing_width = width.value;
    }
    if (height.is_definite()) {
        request.parent_height = height.value;
    }
    request.perform = true;
    compute_node(root, request);
    nodes_[root].layout.x = 0;
    nodes_[root].layout.y = 0;
    round_layout(root, 0, 0, 0, 0);
}

Size LayoutTree::compute_node(NodeId id, const Request& request) {
    Node& node = nodes_[id];
    if (node.style.display == Display::None) {
        if (request.perform) {
            hide(id);
        }
        return {};
    }
    const CacheKey key = cache_key(node, request);
    if (request.perform) {
        if (node.performed.valid && node.performed.key == key) {
            return node.performed.size;
        }
    } else {
        // A size measured earlier, or the one the box was last placed at.
        for (unsigned i = 0; i <= node.cache_used; ++i) {
            const CacheEntry& entry = i < node.cache_used ? node.cache[i] : node.performed;
            if (entry.valid && entry.key == key) {
                // A leaf placed at its known size takes the baseline of the size last asked for.
                if (entry.measured) {
                    node.last_baseline = entry.baseline;
                }
                return entry.size;
            }
        }
    }

    const bool leaf = node.children.empty() && node.measured;
    const std::size_t calls_before = measure_calls_;
    Size size = leaf ? compute_leaf(id, request) : compute_flex(id, request);

    Node& after = nodes_[id];  // nodes_ does not grow while computing, but keep the lookup honest
    // Written field by field in place: an entry assembled aside and copied over is read back before its
    // parts have left the store queue.
    CacheEntry* entry = &after.performed;
    if (request.perform) {
        after.layout.width = size.width;
        after.layout.height = size.height;
    } else {
        entry = &after.cache[after.cache_next];
        after.cache_next = (after.cache_next + 1) % Node::kCacheSize;
        after.cache_used = std::min(after.cache_used + 1, Node::kCacheSize);
    }
    entry->key = key;
    entry->size = size;
    entry->baseline = after.last_baseline;
    entry->valid = true;
    entry->measured = leaf && measure_calls_ != calls_before;
    return size;
}

void LayoutTree::hide(NodeId id) {
    // A hidden box and everything inside it take no room, as in a tree built with them hidden. Marked as laid
    // out, a change inside still reaches the boxes around it.
    Node& node = nodes_[id];
    node.layout = {};
    node.laid_out_hidden = true;
    for (NodeId c : node.children) {
        hide(c);
    }
}

// Inlined into its one caller: a key returned through memory is read back before it has been written out.
[[gnu::always_inline]] inline LayoutTree::CacheKey LayoutTree::cache_key(const Node& node,
                                                                         const Request& request) {
    // The measuring and the placing passes offer a box different rooms (a column's children are offered the
    // content height first, then the column's final height). The key keeps only what the box's size can
    // depend on, so a box that reads none of what differs is computed once.
    const Style& s = node.style;
    CacheKey key;
    auto put = [&key](const std::optional<float>& v, float& field, std::uint32_t bit) {
        if (v) {
            field = *v;
            key.shape |= bit;
        }
    };
    put(request.known_width, key.width, 1u << 0);
    put(request.known_height, key.height, 1u << 1);
    if (node.reads_parent_width) {
        put(request.parent_width, key.parent_width, 1u << 2);
    }
    if (node.reads_parent_height) {
        put(request.parent_height, key.parent_height, 1u << 3);
    }
    // A style size the request ignores matters only when the parent does not fix that size.
    const bool ignore_width = request.ignore_style_width && !request.known_width && !s.width.is_auto();
    const bool ignore_height = request.ignore_style_height && !request.known_height && !s.height.is_auto();
    key.shape |= (ignore_width ? 1u << 4 : 0u) | (ignore_height ? 1u << 5 : 0u);
    // The room along an axis is read only where the box's size along it is not fixed, and the height only by
    // a column that wraps.
    auto resolves = [](Dimension d, const std::optional<float>& base) {
        return d.unit == Unit::Px || (d.unit == Unit::Fraction && base.has_value());
    };
    const bool fixed_width =
        request.known_width || (!request.ignore_style_width && resolves(s.width, request.parent_width));
    const bool fixed_height =
        request.known_height || (!request.ignore_style_height && resolves(s.height, request.parent_height));
    if (!fixed_width) {
        key.width = request.available_width.value;
        key.shape |= (static_cast<std::uint32_t>(request.available_width.kind) + 1) << 6;
        // A box of settled width hands its own inner width down instead.
        put(request.containing_width, key.containing_width, 1u << 10);
    }
    if (!fixed_height && node.reads_room_height) {
        key.height = request.available_height.value;
        key.shape |= (static_cast<std::uint32_t>(request.available_height.kind) + 1) << 8;
    }
    return key;
}

namespace {

struct OwnSize {
    std::optional<float> width, height;
    float min_width, max_width, min_height, max_height;
};

OwnSize own_size(const Style& s, const PxLengths& px, const BoxModel& box, std::optional<float> known_width,
                 std::optional<float> known_height, std::optional<float> parent_width,
                 std::optional<float> parent_height, bool ignore_width, bool ignore_height) {
    OwnSize o;
    if (px.valid) {
        o.min_width = std::max(px.min_width, box.horizontal());
        o.max_width = px.max_width;
        o.min_height = std::max(px.min_height, box.vertical());
        o.max_height = px.max_height;
    } else {
        o.min_width = std::max(resolve_or_zero(s.min_width, parent_width), box.horizontal());
        o.max_width = resolve(s.max_width, parent_width).value_or(kInfinity);
        o.min_height = std::max(resolve_or_zero(s.min_height, parent_height), box.vertical());
        o.max_height = resolve(s.max_height, parent_height).value_or(kInfinity);
    }
    o.width = known_width ? known_width : ignore_width ? std::nullopt : resolve(s.width, parent_width);
    o.height = known_height ? known_height : ignore_height ? std::nullopt : resolve(s.height, parent_height);
    if (o.width && !known_width) {
        o.width = clamp_size(*o.width, o.min_width, o.max_width);
    }
    if (o.height && !known_height) {
        o.height = clamp_size(*o.height, o.min_height, o.max_height);
    }
    return o;
}

}  // namespace

Size LayoutTree::compute_leaf(NodeId id, const Request& request) {
    const Style& s = nodes_[id].style;
    const PxLengths& px = nodes_[id].px;
    BoxModel box = box_model(s, px, request.parent_width);
    OwnSize own = own_size(s, px, box, request.known_width, request.known_height, request.parent_width,
                           request.parent_height, request.ignore_style_width, request.ignore_style_height);
    if (own.width && own.height && (!request.perform || nodes_[id].has_measured)) {
        if (request.perform) {
            Layout& l = nodes_[id].layout;
            l.first_baseline = nodes_[id].last_baseline;
            l.content_width = *own.width;
            l.content_height = *own.height;
        }
        return {*own.width, *own.height};
    }
    MeasureInput in;
    if (own.width) {
        in.known_width = std::max(0.0f, *own.width - box.horizontal());
    }
    if (own.height) {
        in.known_height = std::max(0.0f, *own.height - box.vertical());
    }
    in.containing_width = request.containing_width;
    in.available_width = own.width ? AvailableSpace::definite(*in.known_width)
                                   : shrink_space(request.available_width, box.horizontal());
    // A max width bounds the room a wrapping text may use.
    if (!own.width && own.max_width < kInfinity) {
        float room = own.max_width - box.horizontal();
        if (!in.available_width.is_definite() || in.available_width.value > room) {
            if (in.available_width.kind != AvailableSpace::Kind::MinContent) {
                in.available_width = AvailableSpace::definite(std::max(0.0f, room));
            }
        }
    }
    MeasureOutput out;
    ++measure_calls_;
    if (measure_) {
        out = measure_(in, nodes_[id].context);
    }
    Size size;
    size.width =
        own.width ? *own.width : clamp_size(out.size.width + box.horizontal(), own.min_width, own.max_width);
    size.height = own.height ? *own.height
                             : clamp_size(out.size.height + box.vertical(), own.min_height, own.max_height);
    nodes_[id].has_measured = true;
    nodes_[id].last_hanging = std::clamp(out.hanging_width, 0.0f, out.size.width);
    nodes_[id].last_baseline =
        out.first_baseline ? box.padding.top + box.border.top + *out.first_baseline : size.height;
    if (request.perform) {
        Layout& l = nodes_[id].layout;
        l.first_baseline = nodes_[id].last_baseline;
        l.content_width = size.width;
        l.content_height = size.height;
    }
    return size;
}

namespace {

struct Item {
    NodeId id = 0;
    const Style* style = nullptr;
    float margin_main_start = 0, margin_main_end = 0, margin_cross_start = 0, margin_cross_end = 0;
    bool auto_main_start = false, auto_main_end = false, auto_cross_start = false, auto_cross_end = false;
    float grow = 0, shrink = 0;
    float base = 0, hypothetical = 0, target = 0;
    float min_main = 0, max_main = kInfinity, min_cross = 0, max_cross = kInfinity;
    bool min_main_is_auto = false;
    bool content_minimum_applied = false;  // `min_main` holds the content-based minimum already
    std::optional<float> definite_cross, known_cross_for_base;
    AlignItems align = AlignItems::Stretch;
    bool frozen = false;
    bool stretched_cross = false;        // takes the container's definite cross size
    std::optional<float> content_cross;  // the cross size measured with the base size, while still valid
    float cross = 0;
    float ascent = 0;
    float main_pos = 0, cross_pos = 0;

    // Provided, so that a new item gets only its members' initial values instead of being cleared whole
    // first (a block clear is slow to start for a struct this small).
    Item() {}

    float margins_main() const { return margin_main_start + margin_main_end; }
    float margins_cross() const { return margin_cross_start + margin_cross_end; }
    float outer_target() const { return target + margins_main(); }
    float outer_cross() const { return cross + margins_cross(); }
};

struct Line {
    std::size_t begin = 0, end = 0;
    float cross = 0;
    float max_ascent = 0;
    float position = 0;
    float hanging = 0;  // what the line's last item lets hang past the line's end
};

AlignItems effective_align(const Style& child, AlignItems container) {
    switch (child.align_self) {
        case AlignSelf::Auto:
            return container;
        case AlignSelf::Start:
            return AlignItems::Start;
        case AlignSelf::End:
            return AlignItems::End;
        case AlignSelf::Center:
            return AlignItems::Center;
        case AlignSelf::Baseline:
            return AlignItems::Baseline;
        case AlignSelf::Stretch:
            return AlignItems::Stretch;
    }
    return container;
}

// Distributes the line's free space over its items (grow or shrink), freezing items that hit their bounds.
void resolve_flexible_lengths(std::vector<Item>& items, const Line& line, float space, float gap) {
    std::size_t n = line.end - line.begin;
    float used = gap * (n > 0 ? static_cast<float>(n - 1) : 0.0f);
    for (std::size_t i = line.begin; i < line.end; ++i) {
        used += items[i].hypothetical + items[i].margins_main();
    }
    bool growing = used < space;
    for (std::size_t i = line.begin; i < line.end; ++i) {
        Item& it = items[i];
        it.target = it.hypothetical;
        float factor = growing ? it.grow : it.shrink;
        it.frozen =
            factor == 0 || (growing && it.base > it.hypothetical) || (!growing && it.base < it.hypothetical);
    }
    for (int round = 0; round < 16; ++round) {
        float fixed = gap * (n > 0 ? static_cast<float>(n - 1) : 0.0f);
        float factor_sum = 0, scaled_shrink_sum = 0;
        bool any_unfrozen = false;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const Item& it = items[i];
            fixed += it.margins_main();
            if (it.frozen) {
                fixed += it.target;
            } else {
                any_unfrozen = true;
                fixed += it.base;
                factor_sum += growing ? it.grow : it.shrink;
                scaled_shrink_sum += it.shrink * it.base;
            }
        }
        if (!any_unfrozen) {
            break;
        }
        float free = space - fixed;
        if (factor_sum < 1) {
            float scaled = free * factor_sum;
            if (std::abs(scaled) < std::abs(free)) {
                free = scaled;
            }
        }
        float violation = 0;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            Item& it = items[i];
            if (it.frozen) {
                continue;
            }
            float t = it.base;
            if (growing && factor_sum > 0) {
                t = it.base + free * it.grow / factor_sum;
            } else if (!growing && scaled_shrink_sum > 0) {
                t = it.base + free * (it.shrink * it.base) / scaled_shrink_sum;
            }
            float clamped = clamp_size(t, it.min_main, it.max_main);
            violation += clamped - t;
            it.target = clamped;
        }
        for (std::size_t i = line.begin; i < line.end; ++i) {
            Item& it = items[i];
            if (it.frozen) {
                continue;
            }
            float unclamped_was_below = it.target <= it.min_main;
            float unclamped_was_above = it.target >= it.max_main;
            if (violation == 0 || (violation > 0 && unclamped_was_below) ||
                (violation < 0 && unclamped_was_above)) {
                it.frozen = true;
            }
        }
    }
}

}  // namespace

struct LayoutTree::Scratch {
    // One list per recursion depth: a nested box never touches the lists of the boxes around it.
    std::deque<std::vector<Item>> items;
    std::deque<std::vector<Line>> lines;
    std::size_t depth = 0;
};

LayoutTree::LayoutTree() : scratch_(std::make_unique<Scratch>()) {}
LayoutTree::~LayoutTree() = default;

Size LayoutTree::compute_flex(NodeId id, const Request& request) {
    const Style& s = nodes_[id].style;
    const bool block = s.display == Display::Block;
    const bool row = !block && s.flex_direction == FlexDirection::Row;
    const FlexWrap wrap = block ? FlexWrap::NoWrap : s.flex_wrap;
    const AlignItems align_items = block ? AlignItems::Stretch : s.align_items;
    const JustifyContent justify = block ? JustifyContent::Start : s.justify_content;

    const PxLengths& px = nodes_[id].px;
    BoxModel box = box_model(s, px, request.parent_width);
    OwnSize own = own_size(s, px, box, request.known_width, request.known_height, request.parent_width,
                           request.parent_height, request.ignore_style_width, request.ignore_style_height);
    if (own.width && own.height && !request.perform) {
        return {*own.width, *own.height};
    }
    if (nodes_[id].children.empty()) {
        // Without children a box is as large as its padding and border where nothing else sizes it.
        const float width = own.width ? *own.width : clamp_size(box.horizontal(), own.min_width, own.max_width);
        const float height = own.height ? *own.height : clamp_size(box.vertical(), own.min_height, own.max_height);
        if (request.perform) {
            Layout& self = nodes_[id].layout;
            self.content_width = box.padding.right;
            self.content_height = box.padding.bottom;
            self.first_baseline = height;
        }
        return {width, height};
    }

    std::optional<float> inner_w, inner_h;
    if (own.width) {
        inner_w = std::max(0.0f, *own.width - box.horizontal());
    }
    if (own.height) {
        inner_h = std::max(0.0f, *own.height - box.vertical());
    }
    AvailableSpace avail_w = inner_w ? AvailableSpace::definite(*inner_w)
                                     : shrink_space(request.available_width, box.horizontal());
    AvailableSpace avail_h =
        inner_h ? AvailableSpace::definite(*inner_h) : shrink_space(request.available_height, box.vertical());
    if (!own.width && own.max_width < kInfinity && avail_w.kind != AvailableSpace::Kind::MinContent) {
        float room = std::max(0.0f, own.max_width - box.horizontal());
        if (!avail_w.is_definite() || avail_w.value > room) {
            avail_w = AvailableSpace::definite(room);
        }
    }

    auto main_of = [&](float w, float h) { return row ? w : h; };
    auto cross_of = [&](float w, float h) { return row ? h : w; };
    std::optional<float> inner_main = row ? inner_w : inner_h;
    std::optional<float> inner_cross = row ? inner_h : inner_w;
    AvailableSpace avail_main = row ? avail_w : avail_h;
    AvailableSpace avail_cross = row ? avail_h : avail_w;
    const float gap_main = row ? s.column_gap : s.row_gap;
    const float gap_cross = row ? s.row_gap : s.column_gap;
    const float pad_main_start = row ? box.padding.left + box.border.left : box.padding.top + box.border.top;
    const float pad_cross_start = row ? box.padding.top + box.border.top : box.padding.left + box.border.left;
    const float pb_main = row ? box.horizontal() : box.vertical();
    const float pb_cross = row ? box.vertical() : box.horizontal();

    auto child_request = [&](std::optional<float> known_main, std::optional<float> known_cross,
                             AvailableSpace main_space, AvailableSpace cross_space) {
        // The sizes are set from their values where present: copying the optionals whole reads back ones
        // written in parts a moment before, which stalls.
        auto set = [](std::optional<float>& to, const std::optional<float>& from) {
            if (from) {
                to = *from;
            }
        };
        Request r;
        set(r.parent_width, inner_w);
        set(r.parent_height, inner_h);
        set(r.known_width, row ? known_main : known_cross);
        set(r.known_height, row ? known_cross : known_main);
        set(r.containing_width, inner_w ? inner_w : request.containing_width);
        r.available_width = row ? main_space : cross_space;
        r.available_height = row ? cross_space : main_space;
        return r;
    };

    // The automatic minimum of an item (CSS `min-width: auto`): an item whose overflow is visible is no
    // smaller along the main axis than its content's narrowest size, or than its specified size when
    // that is smaller. Applies once per item.
    auto apply_content_minimum = [&](Item& it) {
        Overflow overflow = row ? it.style->overflow_x : it.style->overflow_y;
        if (!it.min_main_is_auto || overflow != Overflow::Visible || it.content_minimum_applied) {
            return;
        }
        it.content_minimum_applied = true;
        AvailableSpace cross_space = it.known_cross_for_base ? AvailableSpace::definite(*it.known_cross_for_base)
                                                             : shrink_space(avail_cross, it.margins_cross());
        Request r = child_request(std::nullopt, it.known_cross_for_base, AvailableSpace::min_content(), cross_space);
        // A picture's content is the size it was given; any other box's is what its content needs.
        const Dimension& main_style = row ? it.style->width : it.style->height;
        if (!(nodes_[it.id].replaced && main_style.unit == Unit::Px)) {
            (row ? r.ignore_style_width : r.ignore_style_height) = true;
        }
        Size sz = compute_node(it.id, r);
        float content_min = main_of(sz.width, sz.height);
        if (auto specified = resolve(row ? it.style->width : it.style->height, inner_main)) {
            content_min = std::min(content_min, *specified);
        }
        it.min_main = std::max(it.min_main, std::min(content_min, it.max_main));
        it.hypothetical = clamp_size(it.base, it.min_main, it.max_main);
    };

    struct DepthGuard {
        std::size_t& depth;
        explicit DepthGuard(std::size_t& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(scratch_->depth);
    if (scratch_->items.size() < scratch_->depth) {
        scratch_->items.emplace_back();
        scratch_->lines.emplace_back();
    }
    std::vector<Item>& items = scratch_->items[scratch_->depth - 1];
    std::vector<Line>& lines = scratch_->lines[scratch_->depth - 1];
    items.clear();
    lines.clear();

    // 1. Collect the in-flow children and determine each one's flex base size and hypothetical main size.
    bool out_of_flow = false;  // a hidden or absolutely positioned child, placed after the others
    for (NodeId c : nodes_[id].children) {
        const Style& cs = nodes_[c].style;
        if (cs.display == Display::None || cs.position == Position::Absolute) {
            out_of_flow = true;
            continue;
        }
        const PxLengths& cpx = nodes_[c].px;
        Item& it = items.emplace_back();
        it.id = c;
        it.style = &cs;
        auto margin = [&](Dimension d, float px_value, bool& is_auto) {
            is_auto = d.is_auto();
            return cpx.valid ? px_value : resolve_or_zero(d, inner_w);
        };
        if (row) {
            it.margin_main_start = margin(cs.margin.left, cpx.margin.left, it.auto_main_start);
            it.margin_main_end = margin(cs.margin.right, cpx.margin.right, it.auto_main_end);
            it.margin_cross_start = margin(cs.margin.top, cpx.margin.top, it.auto_cross_start);
            it.margin_cross_end = margin(cs.margin.bottom, cpx.margin.bottom, it.auto_cross_end);
        } else {
            it.margin_main_start = margin(cs.margin.top, cpx.margin.top, it.auto_main_start);
            it.margin_main_end = margin(cs.margin.bottom, cpx.margin.bottom, it.auto_main_end);
            it.margin_cross_start = margin(cs.margin.left, cpx.margin.left, it.auto_cross_start);
            it.margin_cross_end = margin(cs.margin.right, cpx.margin.right, it.auto_cross_end);
        }
        it.grow = block ? 0 : cs.flex_grow;
        it.shrink = block ? 0 : cs.flex_shrink;
        BoxModel child_box = box_model(cs, cpx, inner_w);
        float child_pb_main = row ? child_box.horizontal() : child_box.vertical();
        float child_pb_cross = row ? child_box.vertical() : child_box.horizontal();
        Dimension min_main = row ? cs.min_width : cs.min_height;
        it.min_main_is_auto = min_main.is_auto();
        if (cpx.valid) {
            it.min_main = std::max(row ? cpx.min_width : cpx.min_height, child_pb_main);
            it.max_main = row ? cpx.max_width : cpx.max_height;
            it.min_cross = std::max(row ? cpx.min_height : cpx.min_width, child_pb_cross);
            it.max_cross = row ? cpx.max_height : cpx.max_width;
        } else {
            Dimension max_main = row ? cs.max_width : cs.max_height;
            Dimension min_cross = row ? cs.min_height : cs.min_width;
            Dimension max_cross = row ? cs.max_height : cs.max_width;
            it.min_main = std::max(resolve_or_zero(min_main, inner_main), child_pb_main);
            it.max_main = resolve(max_main, inner_main).value_or(kInfinity);
            it.min_cross = std::max(resolve_or_zero(min_cross, inner_cross), child_pb_cross);
            it.max_cross = resolve(max_cross, inner_cross).value_or(kInfinity);
        }
        it.align = effective_align(cs, align_items);
        if (auto d = resolve(row ? cs.height : cs.width, inner_cross)) {
            // Both set from the value: copying the fresh optional over would read it back half written.
            const float definite = clamp_size(*d, it.min_cross, it.max_cross);
            it.definite_cross = definite;
            it.known_cross_for_base = definite;
        }
        it.stretched_cross = !it.definite_cross && it.align == AlignItems::Stretch && !it.auto_cross_start &&
                             !it.auto_cross_end && inner_cross && wrap == FlexWrap::NoWrap;
        // A column's width decides how its items wrap, so a stretched width is known up front. A row's height
        // rarely changes an item's width; leaving it out keeps the measuring and the placing passes on the
        // same cached sizes.
        if (it.stretched_cross && !row) {
            it.known_cross_for_base =
                clamp_size(*inner_cross - it.margins_cross(), it.min_cross, it.max_cross);
        }

        std::optional<float> base;
        if (!block) {
            base = resolve(cs.flex_basis, inner_main);
        }
        // A base taken from the content is at least the content's narrowest size; one set by the flex
        // basis (`flex: 1` grows from zero) may be smaller, and the line's growing must not leave the item
        // narrower than its content.
        const bool base_from_basis = base.has_value();
        if (!base) {
            base = resolve(row ? cs.width : cs.height, inner_main);
        }
        if (!base) {
            AvailableSpace content_main = avail_main.kind == AvailableSpace::Kind::MinContent
                                              ? AvailableSpace::min_content()
                                              : AvailableSpace::max_content();
            if (!row) {
                content_main = shrink_space(avail_main, it.margins_main());
            }
            AvailableSpace cross_space = it.known_cross_for_base
                                             ? AvailableSpace::definite(*it.known_cross_for_base)
                                             : shrink_space(avail_cross, it.margins_cross());
            Size sz = compute_node(
                c, child_request(std::nullopt, it.known_cross_for_base, content_main, cross_space));
            base = main_of(sz.width, sz.height);
            if (!inner_cross) {
                it.content_cross = cross_of(sz.width, sz.height);
            }
        }
        it.base = std::max(*base, child_pb_main);
        it.hypothetical = clamp_size(it.base, it.min_main, it.max_main);
        if (base_from_basis) {
            apply_content_minimum(it);
        }
    }

    // 2. Break the items into lines.
    std::optional<float> line_limit = inner_main;
    if (!line_limit && avail_main.is_definite()) {
        line_limit = avail_main.value;
    }
    // Measured for its narrowest size, a wrapping box may break after every item: it is as narrow as its
    // widest item, not as its whole line.
    if (!line_limit && avail_main.kind == AvailableSpace::Kind::MinContent) {
        line_limit = 0.0f;
    }
    // Along a row, the white space at the end of a measured leaf hangs past the end of the line it ends.
    auto hanging_of = [&](std::size_t i) {
        const Node& child = nodes_[items[i].id];
        return row && child.measured && items[i].margin_main_end == 0
                   ? std::min(child.last_hanging, items[i].hypothetical)
                   : 0.0f;
    };
    if (wrap == FlexWrap::NoWrap || !line_limit) {
        lines.push_back({0, items.size()});
    } else {
        std::size_t begin = 0;
        float used = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            float outer = items[i].hypothetical + items[i].margins_main();
            if (i > begin && used + gap_main + outer - hanging_of(i) > *line_limit + 0.01f) {
                lines.push_back({begin, i});
                begin = i;
                used = outer;
            } else {
                used += (i > begin ? gap_main : 0.0f) + outer;
            }
        }
        lines.push_back({begin, items.size()});
    }
    for (Line& line : lines) {
        if (line.end > line.begin) {
            line.hanging = hanging_of(line.end - 1);
        }
    }

    // 3. Resolve the flexible lengths of each line against the container's main size.
    std::optional<float> main_space = inner_main;
    if (!main_space && avail_main.is_definite() && !row) {
        main_space = std::nullopt;  // a column of automatic height takes its content's height
    }
    // A row of automatic width offered a definite room is as wide as its content but no wider than the room:
    // a line that overflows the room shrinks its items into it, each down to its narrowest size.
    std::optional<float> fit_room;
    if (!main_space && row && avail_main.is_definite()) {
        fit_room = avail_main.value;
    }
    for (const Line& line : lines) {
        float used = gap_main * static_cast<float>(line.end - line.begin > 0 ? line.end - line.begin - 1 : 0);
        for (std::size_t i = line.begin; i < line.end; ++i) {
            used += items[i].hypothetical + items[i].margins_main();
        }
        used -= line.hanging;
        std::optional<float> line_space = main_space;
        if (!line_space && fit_room && used > *fit_room) {
            line_space = fit_room;
        }
        if (!line_space) {
            for (std::size_t i = line.begin; i < line.end; ++i) {
                items[i].target = items[i].hypothetical;
            }
            continue;
        }
        if (used > *line_space) {
            // Shrinking: an item whose overflow is visible does not shrink below its content's narrowest
            // size.
            for (std::size_t i = line.begin; i < line.end; ++i) {
                if (items[i].shrink != 0) {
                    apply_content_minimum(items[i]);
                }
            }
        }
        resolve_flexible_lengths(items, line, *line_space + line.hanging, gap_main);
    }

    // 4. Determine the hypothetical cross size of each item and the cross size of each line.
    for (Line& line : lines) {
        float max_descent = 0;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            Item& it = items[i];
            AvailableSpace cross_space =
                inner_cross ? AvailableSpace::definite(std::max(0.0f, *inner_cross - it.margins_cross()))
                            : shrink_space(avail_cross, it.margins_cross());
            if (it.definite_cross) {
                it.cross = *it.definite_cross;
            } else if (it.stretched_cross && it.align != AlignItems::Baseline) {
                it.cross = clamp_size(*inner_cross - it.margins_cross(), it.min_cross, it.max_cross);
            } else if (it.content_cross && it.target == it.base) {
                // Not flexed: the size measured for the base size holds.
                it.cross = clamp_size(*it.content_cross, it.min_cross, it.max_cross);
            } else {
                Size sz = compute_node(
                    it.id,
                    child_request(it.target, std::nullopt, AvailableSpace::definite(it.target), cross_space));
                it.cross = clamp_size(cross_of(sz.width, sz.height), it.min_cross, it.max_cross);
            }
            if (row && it.align == AlignItems::Baseline) {
                Request r = child_request(it.target, it.cross, AvailableSpace::definite(it.target),
                                          AvailableSpace::definite(it.cross));
                r.perform = true;
                compute_node(it.id, r);
                it.ascent = nodes_[it.id].layout.first_baseline + it.margin_cross_start;
                line.max_ascent = std::max(line.max_ascent, it.ascent);
                max_descent = std::max(max_descent, it.outer_cross() - it.ascent);
            }
            line.cross = std::max(line.cross, it.outer_cross());
        }
        line.cross = std::max(line.cross, line.max_ascent + max_descent);
    }
    if (lines.size() == 1 && wrap == FlexWrap::NoWrap && inner_cross) {
        lines[0].cross = *inner_cross;
    }

    // 5. Size the container itself.
    float content_main = 0;
    for (const Line& line : lines) {
        float sum = gap_main * static_cast<float>(line.end - line.begin > 0 ? line.end - line.begin - 1 : 0);
        for (std::size_t i = line.begin; i < line.end; ++i) {
            sum += items[i].outer_target();
        }
        content_main = std::max(content_main, sum - line.hanging);
    }
    float content_cross = gap_cross * static_cast<float>(lines.size() > 0 ? lines.size() - 1 : 0);
    for (const Line& line : lines) {
        content_cross += line.cross;
    }
    float width = own.width ? *own.width
                            : clamp_size((row ? content_main : content_cross) + box.horizontal(),
                                         own.min_width, own.max_width);
    float height = own.height ? *own.height
                              : clamp_size((row ? content_cross : content_main) + box.vertical(),
                                           own.min_height, own.max_height);
    if (!request.perform) {
        return {width, height};
    }

    const float final_inner_main = std::max(0.0f, main_of(width, height) - pb_main);
    const float final_inner_cross = std::max(0.0f, cross_of(width, height) - pb_cross);
    if (lines.size() == 1 && wrap == FlexWrap::NoWrap) {
        lines[0].cross = final_inner_cross;
    }
    inner_w = row ? final_inner_main : final_inner_cross;
    inner_h = row ? final_inner_cross : final_inner_main;

    // 6. Stretch items, then place them along the main axis (auto margins, justify) and the cross axis
    // (align).
    float line_pos = 0;
    for (Line& line : lines) {
        line.position = line_pos;
        line_pos += line.cross + gap_cross;
    }
    if (wrap == FlexWrap::WrapReverse) {
        for (Line& line : lines) {
            line.position = final_inner_cross - line.position - line.cross;
        }
    }
    float first_baseline = -1;
    Layout& self = nodes_[id].layout;
    self.content_width = 0;
    self.content_height = 0;
    for (const Line& line : lines) {
        std::size_t n = line.end - line.begin;
        float used = gap_main * static_cast<float>(n > 0 ? n - 1 : 0);
        int auto_margins = 0;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            Item& it = items[i];
            if (it.align == AlignItems::Stretch && !it.definite_cross && !it.auto_cross_start &&
                !it.auto_cross_end) {
                it.cross = clamp_size(line.cross - it.margins_cross(), it.min_cross, it.max_cross);
            }
            used += it.outer_target();
            auto_margins += (it.auto_main_start ? 1 : 0) + (it.auto_main_end ? 1 : 0);
        }
        float free = final_inner_main - (used - line.hanging);
        float start = 0, between = 0, auto_share = 0;
        if (auto_margins > 0) {
            auto_share = std::max(0.0f, free) / static_cast<float>(auto_margins);
        } else {
            switch (justify) {
                case JustifyContent::Start:
                    break;
                case JustifyContent::End:
                    start = free;
                    break;
                case JustifyContent::Center:
                    start = free / 2;
                    break;
                case JustifyContent::SpaceBetween:
                    if (free > 0 && n > 1) {
                        between = free / static_cast<float>(n - 1);
                    }
                    break;
                case JustifyContent::SpaceAround:
                    if (free > 0) {
                        between = free / static_cast<float>(n);
                        start = between / 2;
                    } else {
                        start = free / 2;
                    }
                    break;
                case JustifyContent::SpaceEvenly:
                    if (free > 0) {
                        between = free / static_cast<float>(n + 1);
                        start = between;
                    } else {
                        start = free / 2;
                    }
                    break;
            }
        }
        float cursor = pad_main_start + start;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            Item& it = items[i];
            cursor += it.margin_main_start + (it.auto_main_start ? auto_share : 0.0f);
            it.main_pos = cursor;
            cursor +=
                it.target + it.margin_main_end + (it.auto_main_end ? auto_share : 0.0f) + gap_main + between;

            float cross_free = line.cross - it.outer_cross();
            float offset = 0;
            if (it.auto_cross_start || it.auto_cross_end) {
                float share = std::max(0.0f, cross_free) /
                              static_cast<float>((it.auto_cross_start ? 1 : 0) + (it.auto_cross_end ? 1 : 0));
                offset = it.auto_cross_start ? share : 0.0f;
            } else {
                switch (it.align) {
                    case AlignItems::Start:
                    case AlignItems::Stretch:
                        break;
                    case AlignItems::End:
                        offset = cross_free;
                        break;
                    case AlignItems::Center:
                        offset = cross_free / 2;
                        break;
                    case AlignItems::Baseline:
                        offset = row ? line.max_ascent - it.ascent : 0.0f;
                        break;
                }
            }
            if (wrap == FlexWrap::WrapReverse && it.align == AlignItems::Start) {
                offset = cross_free;
            }
            it.cross_pos = pad_cross_start + line.position + it.margin_cross_start + offset;

            Request r = child_request(it.target, it.cross, AvailableSpace::definite(it.target),
                                      AvailableSpace::definite(it.cross));
            r.perform = true;
            compute_node(it.id, r);
            Layout& cl = nodes_[it.id].layout;
            cl.x = row ? it.main_pos : it.cross_pos;
            cl.y = row ? it.cross_pos : it.main_pos;
            if (first_baseline < 0) {
                first_baseline = cl.y + cl.first_baseline;
            }
            self.content_width = std::max(self.content_width,
                                          cl.x + cl.width + (row ? it.margin_main_end : it.margin_cross_end));
            self.content_height = std::max(
                self.content_height, cl.y + cl.height + (row ? it.margin_cross_end : it.margin_main_end));
        }
    }
    self.content_width += box.padding.right;
    self.content_height += box.padding.bottom;
    self.first_baseline = first_baseline >= 0 ? first_baseline : height;
    if (out_of_flow) {
        layout_out_of_flow_children(id, {width, height});
    }
    return {width, height};
}

void LayoutTree::layout_out_of_flow_children(NodeId id, Size border_box) {
    const Style& s = nodes_[id].style;
    const float pad_w = std::max(0.0f, border_box.width - s.border.left - s.border.right);
    const float pad_h = std::max(0.0f, border_box.height - s.border.top - s.border.bottom);
    for (NodeId c : nodes_[id].children) {
        const Style& cs = nodes_[c].style;
        if (cs.display == Display::None) {
            hide(c);
            continue;
        }
        if (cs.position != Position::Absolute) {
            continue;
        }
        auto left = resolve(cs.inset.left, pad_w);
        auto right = resolve(cs.inset.right, pad_w);
        auto top = resolve(cs.inset.top, pad_h);
        auto bottom = resolve(cs.inset.bottom, pad_h);
        float ml = resolve_or_zero(cs.margin.left, pad_w), mr = resolve_or_zero(cs.margin.right, pad_w);
        float mt = resolve_or_zero(cs.margin.top, pad_w), mb = resolve_or_zero(cs.margin.bottom, pad_w);
        Request r;
        r.parent_width = pad_w;
        r.parent_height = pad_h;
        r.containing_width = pad_w;
        if (left && right && cs.width.is_auto()) {
            r.known_width = std::max(0.0f, pad_w - *left - *right - ml - mr);
        }
        if (top && bottom && cs.height.is_auto()) {
            r.known_height = std::max(0.0f, pad_h - *top - *bottom - mt - mb);
        }
        r.available_width =
            AvailableSpace::definite(std::max(0.0f, pad_w - left.value_or(0) - right.value_or(0) - ml - mr));
        r.available_height =
            AvailableSpace::definite(std::max(0.0f, pad_h - top.value_or(0) - bottom.value_or(0) - mt - mb));
        Size sz = compute_node(c, r);
        r.known_width = sz.width;
        r.known_height = sz.height;
        r.perform = true;
        compute_node(c, r);
        Layout& cl = nodes_[c].layout;
        const BoxModel box = box_model(s, nodes_[id].px, std::nullopt);
        if (left) {
            cl.x = s.border.left + *left + ml;
        } else if (right) {
            cl.x = s.border.left + pad_w - *right - sz.width - mr;
        } else {
            cl.x = s.border.left + box.padding.left + ml;
        }
        if (top) {
            cl.y = s.border.top + *top + mt;
        } else if (bottom) {
            cl.y = s.border.top + pad_h - *bottom - sz.height - mb;
        } else {
            cl.y = s.border.top + box.padding.top + mt;
        }
    }
}

void LayoutTree::round_layout(NodeId id, float parent_abs_x, float parent_abs_y, float parent_round_x,
                              float parent_round_y) {
    Node& node = nodes_[id];
    const Layout& l = node.layout;
    float abs_x = parent_abs_x + l.x, abs_y = parent_abs_y + l.y;
    float rx = round_half_away(abs_x), ry = round_half_away(abs_y);
    Layout& rounded = rounded_[id];
    rounded.x = rx - parent_round_x;
    rounded.y = ry - parent_round_y;
    rounded.width = round_half_away(abs_x + l.width) - rx;
    rounded.height = round_half_away(abs_y + l.height) - ry;
    rounded.content_width = round_half_away(l.content_width);
    rounded.content_height = round_half_away(l.content_height);
    rounded.first_baseline = round_half_away(l.first_baseline);
    for (NodeId c : node.children) {
        round_layout(c, abs_x, abs_y, rx, ry);
    }
}

std::string LayoutTree::dump(NodeId root) const {
    std::string out;
    dump_node(root, 0, out);
    return out;
}

void LayoutTree::dump_node(NodeId id, int depth, std::string& out) const {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += id < labels_.size() && !labels_[id].empty() ? std::string_view(labels_[id]) : std::string_view("box");
    const Layout& r = rounded_[id];
    char line[128];
    std::snprintf(line, sizeof line, " %g %g %gx%g\n", static_cast<double>(r.x), static_cast<double>(r.y),
                  static_cast<double>(r.width), static_cast<double>(r.height));
    out += line;
    for (NodeId c : nodes_[id].children) {
        dump_node(c, depth + 1, out);
    }
}

}  // namespace platform::layout
