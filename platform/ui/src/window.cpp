// The frame pipeline and input dispatch of a window.
//
// A frame: the root view renders a fresh element tree; a build pass gives every element its key (the path of
// ids from the root), its inherited text style, running animations and a layout box; the layout engine sizes
// the tree; a paint pass resolves hover and group-hover styles against the hitboxes of the previous frame,
// emits the display list and this frame's hitboxes, builds the visible items of virtual lists, and paints
// deferred overlays last, outside every clip. Input is hit-tested against the last painted frame, whose tree
// is kept until the next one.

#include "platform/ui/window.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "key_text.hpp"
#include "list_state.hpp"
#include "platform/layout/tree.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/list.hpp"
#include "scene.hpp"
#include "text_pieces.hpp"
#include "text_system.hpp"

namespace platform::ui {
namespace {

constexpr float kDragThreshold = 4.0f;
// Per-id state kept for elements that are not in the current frame; beyond this, the longest-unseen go first.
constexpr std::size_t kMaxElementStates = 20000;
constexpr std::uint64_t kStateKeepFrames = 600;

std::uint64_t hash_id(const ElementId& id) {
    std::uint64_t h = std::hash<std::string>{}(id.name);
    return hash_combine(h, id.number ? *id.number + 1 : 0);
}

float ease(Easing e, float t) {
    switch (e) {
        case Easing::Linear:
            return t;
        case Easing::EaseIn:
            return t * t;
        case Easing::EaseOut:
            return 1 - (1 - t) * (1 - t);
        case Easing::EaseInOut:
            return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    }
    return t;
}

const ElementHandlers& handlers_of(const ElementNode& n) {
    static const ElementHandlers none;
    return n.handlers ? *n.handlers : none;
}

void refine(StyleRefinement& into, const StyleRefinement& with) {
    if (with.background) {
        into.background = with.background;
    }
    if (with.text_color) {
        into.text_color = with.text_color;
    }
    if (with.border_color) {
        into.border_color = with.border_color;
    }
    if (with.opacity) {
        into.opacity = with.opacity;
    }
}

}  // namespace

struct Window::State {
    State(App& a, std::uint64_t i) : app(a), id(i) {}

    App& app;
    std::uint64_t id;
    std::unique_ptr<PlatformWindow> platform;
    AnyView root_view;
    float rem = 16;
    Size viewport{1440, 900};
    bool dirty = true;
    bool animation_frame = false;
    bool closed = false;
    std::optional<std::string> close_action;

    Element root;
    layout::LayoutTree layout;
    TextSystem text;
    Scene scene;
    Instant frame_time;

    // An element that holds the pointer. `parent` is the nearest enclosing element with a hitbox (-1 at the
    // root of the frame or of an overlay); `target` is false for elements that let the pointer through.
    struct Hitbox {
        Bounds bounds;
        ElementNode* node;
        int parent;
        bool target;
    };
    std::vector<Hitbox> hitboxes;
    int hit_parent = -1;  // while painting: the hitbox of the nearest enclosing element
    std::unordered_set<std::uint64_t> hovered;
    Point mouse{-1e6f, -1e6f};  // outside until the pointer first moves in
    PressedButtons pressed;

    struct ElementState {
        Point scroll;
        Size max_scroll;
        // The scroll bars painted last frame, each a track and its thumb: the vertical one along the
        // element's right edge, the horizontal one along its bottom edge.
        Bounds scroll_track;
        Bounds scroll_thumb;
        Bounds side_track;
        Bounds side_thumb;
        std::optional<Instant> animation_start;
        bool animation_done = false;
        std::uint64_t last_frame = 0;
        // The last request to bring a descendant into view that this element carried out.
        std::optional<std::uint64_t> revealed;
    };
    std::unordered_map<std::uint64_t, ElementState> states;
    std::uint64_t frames = 0, notifies = 0;
    bool stop = false;

    std::uint64_t next_focus = 1, focused = 0;
    std::vector<ElementNode*> focus_path;
    struct InputRegistration {
        std::uint64_t focus = 0;
        Bounds bounds;
        std::shared_ptr<InputHandler> handler;
    };
    InputRegistration input, next_input;
    bool suppress_next_text = false;

    std::unordered_set<std::uint64_t> click_candidates;
    MouseButton down_button = MouseButton::Left;
    struct PendingDrag {
        DragSource source;
        Point start;
    };
    std::optional<PendingDrag> pending_drag;
    std::optional<DragSource> active_drag;
    // A scroll bar's thumb held by the pointer: the element's state key, which of its bars, and the pointer's
    // place along the bar and the scroll offset when it was pressed.
    struct ThumbDrag {
        std::uint64_t key = 0;
        bool sideways = false;
        float start = 0;
        float start_scroll = 0;
        std::shared_ptr<ListStateImpl> list;  // the virtual list the thumb scrolls, if it is one
    };
    std::optional<ThumbDrag> thumb_drag;
    bool press_on_thumb(Point position);
    void drag_thumb(Point position);
    Element drag_preview;

    // Paint-pass stacks: enclosing groups (name, key) and the chain of elements from the root.
    std::vector<std::pair<const std::string*, std::uint64_t>> groups;
    std::vector<ElementNode*> chain;
    struct PaintFrame {
        Bounds mask;
        float opacity = 1;
        Color text_color;
        bool pointer_through = false;  // inside an element that lets the pointer through
    };
    struct Deferred {
        ElementNode* node;
        Point origin;
        PaintFrame frame;
        int priority;
        std::vector<std::pair<const std::string*, std::uint64_t>> groups;
        std::vector<ElementNode*> chain;
    };
    std::vector<Deferred> deferred;
    ElementNode* painting_deferred = nullptr;

    // A canvas whose paint read a paint cell in the last frame: what repainting it alone takes. Its node
    // lives in the kept tree until the next frame, which makes the list anew.
    struct LiveCanvas {
        using CellReads = std::vector<std::pair<std::shared_ptr<const detail::PaintCellSlot>, std::uint64_t>>;
        ElementNode* node;
        Bounds bounds;
        Bounds mask;
        float opacity;
        std::size_t begin, end;  // the scene items its paint gave
        CellReads reads;         // each cell with the version the paint read

        bool stale() const {
            return std::any_of(reads.begin(), reads.end(),
                               [](const auto& read) { return read.first->version != read.second; });
        }
    };
    std::vector<LiveCanvas> live;
    std::vector<Scene::Item> repainted;  // a repaint's items, kept for the next one
    std::uint64_t repaints = 0;
    bool live_stale() const {
        return std::any_of(live.begin(), live.end(), [](const LiveCanvas& c) { return c.stale(); });
    }
    void repaint_live();
    Window* window = nullptr;

    struct BuildContext {
        std::uint64_t parent_key;
        std::uint64_t id_scope;
        const TextStyle* text;
        std::size_t index;
    };

    ElementState& state_for(std::uint64_t key) {
        ElementState& s = states[key];
        s.last_frame = frames;
        return s;
    }

    std::uint32_t build(Element& slot, const BuildContext& ctx);
    layout::MeasureOutput measure(const layout::MeasureInput& in, ElementNode& n);
    std::shared_ptr<ShapedText> shaped_for_paint(ElementNode& n, float width);
    void push_text(const std::shared_ptr<ShapedText>& shaped, Point origin, Color color, Bounds mask, float opacity);
    void paint(ElementNode& n, Point parent_origin, const PaintFrame& frame);
    void paint_list(ElementNode& n, Bounds bounds, const PaintFrame& frame);
    void paint_scroll_bar(ElementState& st, Bounds padding_box, Bounds mask, float opacity);
    void paint_side_scroll_bar(ElementState& st, Bounds padding_box, Bounds mask, float opacity);
    void paint_deferred();
    void paint_drag_preview();
    std::vector<ElementNode*> hit_test(Point p) const;
    void update_hover();
    void prune_states();
    Bounds content_box(const ElementNode& n, Bounds b) const;
    void reveal(Bounds shown, std::uint64_t request);
    void reveal_sideways(Bounds shown, std::uint64_t request);
};

namespace {

// A canvas's paint step during a frame, or during a repaint of a canvas alone (no scene: its items go to
// `out`, and input and reveals stay as the frame registered them).
class CanvasPainter : public PaintContext {
  public:
    using Reveal = std::function<void(Bounds, std::uint64_t, bool sideways)>;
    using CellReads = std::vector<std::pair<std::shared_ptr<const detail::PaintCellSlot>, std::uint64_t>>;
    CanvasPainter(Window& window, Scene& scene, Bounds mask, float opacity, Reveal reveal, CellReads& reads)
        : window_(window), scene_(&scene), mask_(mask), opacity_(opacity), reveal_(std::move(reveal)),
          reads_(reads) {}
    CanvasPainter(Window& window, std::vector<Scene::Item>& out, Bounds mask, float opacity, CellReads& reads)
        : window_(window), out_(&out), mask_(mask), opacity_(opacity), reads_(reads) {}
    void fill_rect(Bounds bounds, Color color, Corners<float> radii) override {
        push({Scene::Quad{bounds, color, {}, {}, radii}, mask_, opacity_});
    }
    void stroke_path(const Path& path, const PathStyle& style) override {
        PathStyle s = style;
        s.fill.reset();
        push({Scene::Vector{std::make_shared<const Path>(path), {0, 0}, s}, mask_, opacity_});
    }
    void fill_path(const Path& path, Color color) override {
        PathStyle s;
        s.fill = color;
        push({Scene::Vector{std::make_shared<const Path>(path), {0, 0}, s}, mask_, opacity_});
    }
    void handle_input(const FocusHandle& focus, Bounds bounds,
                      std::shared_ptr<InputHandler> handler) override {
        if (scene_) window_.handle_input(focus, bounds, std::move(handler));
    }
    void reveal(Bounds bounds, std::uint64_t request) override {
        if (reveal_) reveal_(bounds, request, false);
    }
    void reveal_sideways(Bounds bounds, std::uint64_t request) override {
        if (reveal_) reveal_(bounds, request, true);
    }
    Window& window() override { return window_; }

  protected:
    void watch(std::shared_ptr<const detail::PaintCellSlot> cell) override {
        const std::uint64_t version = cell->version;
        reads_.emplace_back(std::move(cell), version);
    }

  private:
    void push(Scene::Item item) {
        if (scene_) {
            scene_->push(std::move(item));
        } else {
            out_->push_back(std::move(item));
        }
    }

    Window& window_;
    Scene* scene_ = nullptr;
    std::vector<Scene::Item>* out_ = nullptr;
    Bounds mask_;
    float opacity_;
    Reveal reveal_;
    CellReads& reads_;
};

}  // namespace

std::uint32_t Window::State::build(Element& slot, const BuildContext& ctx) {
    auto assign_key = [&](ElementNode& n) {
        if (n.id) {
            n.frame.key = hash_combine(ctx.id_scope, hash_id(*n.id));
            n.frame.id_scope = n.frame.key;
        } else {
            n.frame.key = hash_combine(ctx.parent_key, ctx.index + 0x51ed27);
            n.frame.id_scope = ctx.id_scope;
        }
    };
    assign_key(*slot);
    if (slot->animation) {
        auto binding = std::move(slot->animation);
        std::uint64_t key = hash_combine(slot->frame.id_scope, hash_id(binding->id) ^ 0xa11);
        ElementState& st = state_for(key);
        float progress = 1;
        if (!st.animation_done) {
            if (!st.animation_start) {
                st.animation_start = frame_time;
            }
            double elapsed =
                std::chrono::duration<double, std::milli>(frame_time - *st.animation_start).count();
            double duration = std::max(1.0, binding->animation.duration_ms);
            if (binding->animation.repeat) {
                progress = static_cast<float>(std::fmod(elapsed, duration) / duration);
                animation_frame = true;
            } else {
                progress = static_cast<float>(std::min(1.0, elapsed / duration));
                if (progress >= 1) {
                    st.animation_done = true;  // stays done, also while the element is out of the frame
                } else {
                    animation_frame = true;  // frames keep coming while an animation runs
                }
            }
        }
        slot = binding->apply(Div(std::move(slot)), ease(binding->animation.easing, progress)).into_element();
        assign_key(*slot);
    }
    ElementNode& n = *slot;
    n.frame.text_style = n.text_style.apply(*ctx.text, rem);
    n.frame.shaped.reset();
    layout::Style ls = n.style.to_layout(rem);
    std::uint32_t node;
    switch (n.kind) {
        case ElementNode::Kind::Text:
        case ElementNode::Kind::StyledText:
        case ElementNode::Kind::Image:
        case ElementNode::Kind::Path:
            node = layout.new_leaf(ls, &n, layout::Measured::Yes);
            break;
        default:
            node = layout.new_node(ls);
            break;
    }
    n.frame.layout_node = node;
    if (n.kind == ElementNode::Kind::Box || n.kind == ElementNode::Kind::Canvas) {
        BuildContext child{n.frame.key, n.frame.id_scope, &n.frame.text_style, 0};
        for (std::size_t i = 0; i < n.children.size(); ++i) {
            child.index = i;
            layout.add_child(node, build(n.children[i], child));
        }
    }
    return node;
}

// A wrap width no character fits in: every line holds one character, so the widest line is the widest one.
constexpr float kOneCharacterWide = 1.0f;
// The characters of a text the one-character layout measures.
constexpr std::size_t kOneCharacterProbeBytes = 1024;

layout::MeasureOutput Window::State::measure(const layout::MeasureInput& in, ElementNode& n) {
    using Kind = layout::AvailableSpace::Kind;
    switch (n.kind) {
        case ElementNode::Kind::Text:
        case ElementNode::Kind::StyledText: {
            const TextStyle& ts = n.frame.text_style;
            bool nowrap = ts.white_space == WhiteSpace::NoWrap;
            bool ellipsis = nowrap && ts.overflow != TextOverflow::Clip;
            std::optional<float> wrap;
            bool min_content = false;
            if (in.known_width) {
                wrap = *in.known_width;
            } else if (in.available_width.is_definite()) {
                wrap = in.available_width.value;
            } else if (in.available_width.kind == Kind::MinContent) {
                if (ellipsis) {
                    return {{0, in.known_height.value_or(ts.line_height_in_px())}, std::nullopt};
                }
                min_content = true;
            }
            if (nowrap && !ellipsis) {
                wrap.reset();
            }
            std::shared_ptr<ShapedText> shaped;
            if (min_content && !nowrap) {
                // The narrowest a text can be is its longest word: lay it out one word per line. A word
                // wider than the box around the text breaks between its characters wherever the text is
                // placed, so then the narrowest is one character, and the text gives way to what stands
                // beside it rather than pushing its box past its surroundings.
                // A long text is measured by a bounded part of it, so that a text of megabytes (or one word
                // of a hundred kilobytes) is not laid out a word or a character a line: by its longest run
                // between spaces and line breaks, and by its first characters for the one-character layout.
                TextStyle probe = ts;
                probe.align = TextAlign::Left;
                const std::string& s = n.kind == ElementNode::Kind::Text ? n.text : n.styled_text.text();
                const std::string_view words =
                    s.size() <= kLongestParagraphBytes ? std::string_view(s) : longest_word(s, kLongestParagraphBytes);
                shaped = text.shape(words, nullptr, 0, probe, 0.0f);
                if (in.containing_width && shaped->width > *in.containing_width + 0.5f) {
                    const std::string_view first =
                        std::string_view(s).substr(0, floor_grapheme_boundary(s, kOneCharacterProbeBytes));
                    shaped = text.shape(first, nullptr, 0, probe, kOneCharacterWide);
                }
                return {{std::ceil(shaped->width), in.known_height.value_or(shaped->height)},
                        shaped->baseline};
            }
            if (n.kind == ElementNode::Kind::Text) {
                shaped = text.shape(n.text, nullptr, 0, ts, wrap);
            } else {
                static const std::vector<TextRun> no_runs;
                const auto& st = n.styled_text.state();
                shaped = st ? text.shape(st->text, &st->runs, st->serial, ts, wrap)
                            : text.shape("", &no_runs, 0, ts, wrap);
            }
            n.frame.shaped = shaped;
            n.frame.shaped_wrap_width = wrap;
            float w =
                in.known_width ? *in.known_width : (wrap ? std::min(shaped->width, *wrap) : shaped->width);
            return {{std::ceil(w), in.known_height.value_or(std::ceil(shaped->height))}, shaped->baseline};
        }
        case ElementNode::Kind::Image: {
            float w = n.image ? static_cast<float>(n.image->width) : 0,
                  h = n.image ? static_cast<float>(n.image->height) : 0;
            if (in.known_width && !in.known_height && w > 0) {
                return {{*in.known_width, *in.known_width * h / w}, std::nullopt};
            }
            if (in.known_height && !in.known_width && h > 0) {
                return {{*in.known_height * w / h, *in.known_height}, std::nullopt};
            }
            return {{in.known_width.value_or(w), in.known_height.value_or(h)}, std::nullopt};
        }
        case ElementNode::Kind::Path: {
            Bounds e = n.path ? n.path->extent() : Bounds{};
            return {{in.known_width.value_or(std::max(0.0f, e.right())),
                     in.known_height.value_or(std::max(0.0f, e.bottom()))},
                    std::nullopt};
        }
        default:
            return {{in.known_width.value_or(0), in.known_height.value_or(0)}, std::nullopt};
    }
}

std::shared_ptr<ShapedText> Window::State::shaped_for_paint(ElementNode& n, float width) {
    const TextStyle& ts = n.frame.text_style;
    bool nowrap = ts.white_space == WhiteSpace::NoWrap;
    bool ellipsis = nowrap && ts.overflow != TextOverflow::Clip;
    // The measured layout serves when its line breaks are the ones this width gives.
    if (auto& s = n.frame.shaped; s && ts.align == TextAlign::Left && !ellipsis) {
        bool breaks_match = !s->wrap_width ? (nowrap || s->width <= width + 0.5f)
                                           : (s->width <= width + 0.5f && width <= *s->wrap_width + 0.5f);
        if (breaks_match) {
            return s;
        }
    }
    std::optional<float> wrap = width;
    if (nowrap && !ellipsis && ts.align == TextAlign::Left) {
        wrap.reset();
    }
    if (n.kind == ElementNode::Kind::Text) {
        return text.shape(n.text, nullptr, 0, ts, wrap);
    }
    const auto& st = n.styled_text.state();
    if (!st) {
        return text.shape("", nullptr, 0, ts, wrap);
    }
    return text.shape(st->text, &st->runs, st->serial, ts, wrap);
}

// A text in pieces paints the pieces its clip shows, so a long text costs a frame what it shows of it.
void Window::State::push_text(const std::shared_ptr<ShapedText>& shaped, Point origin, Color color, Bounds mask,
                              float opacity) {
    if (shaped->pieces.empty()) {
        scene.push({Scene::Text{shaped, origin, color}, mask, opacity});
        return;
    }
    for (const ShapedText::Piece& piece : shaped->pieces) {
        const Point at{origin.x, origin.y + piece.top};
        const Bounds& r = piece.shaped->reach;
        if (at.y + std::min(r.bottom(), piece.height) < mask.top()) continue;
        if (at.y + r.top() > mask.bottom()) break;
        // Lines a piece keeps hidden below its own lie under the next piece's.
        Bounds clip = mask;
        if (piece.size < piece.shaped->text.size()) {
            const float bottom = std::min(mask.bottom(), at.y + piece.height);
            clip.size.height = std::max(0.0f, bottom - clip.top());
        }
        scene.push({Scene::Text{piece.shaped, at, color}, clip, opacity});
    }
}

Bounds Window::State::content_box(const ElementNode& n, Bounds b) const {
    const Style& s = n.style;
    float l = s.border_widths.left + s.padding.left.to_px(rem, b.size.width);
    float r = s.border_widths.right + s.padding.right.to_px(rem, b.size.width);
    float t = s.border_widths.top + s.padding.top.to_px(rem, b.size.width);
    float bo = s.border_widths.bottom + s.padding.bottom.to_px(rem, b.size.width);
    return {{b.left() + l, b.top() + t},
            {std::max(0.0f, b.size.width - l - r), std::max(0.0f, b.size.height - t - bo)}};
}

void Window::State::paint(ElementNode& n, Point parent_origin, const PaintFrame& frame) {
    const layout::Layout& l = layout.layout(n.frame.layout_node);
    if (n.style.display == layout::Display::None) {
        return;
    }
    if (n.deferred_priority && painting_deferred != &n) {
        deferred.push_back({&n, parent_origin, frame, *n.deferred_priority, groups, chain});
        return;
    }
    Bounds b{{parent_origin.x + l.x, parent_origin.y + l.y}, {l.width, l.height}};
    n.frame.bounds = b;
    chain.push_back(&n);
    if (!n.group.empty()) {
        groups.emplace_back(&n.group, n.frame.key);
    }
    if (n.tracked_focus && n.tracked_focus->id() == focused && focused != 0) {
        focus_path = chain;
    }

    bool is_hovered = hovered.count(n.frame.key) > 0;
    StyleRefinement eff;
    if (n.hover_style && is_hovered) {
        refine(eff, *n.hover_style);
    }
    for (const auto& [name, style] : handlers_of(n).group_hover_styles) {
        for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
            if (*it->first == name) {
                if (hovered.count(it->second)) {
                    refine(eff, style);
                }
                break;
            }
        }
    }
    if (active_drag && is_hovered) {
        for (const auto& d : handlers_of(n).drag_over) {
            if (d.type == active_drag->type) {
                refine(eff, d.style);
            }
        }
    }
    std::optional<Color> background = eff.background ? eff.background : n.style.background;
    Color border_color = eff.border_color.value_or(n.style.border_color);
    float own_opacity = eff.opacity.value_or(n.style.opacity);
    float opacity = frame.opacity * own_opacity;
    Color text_color = eff.text_color       ? *eff.text_color
                       : n.text_style.color ? *n.text_style.color
                                            : frame.text_color;
    n.frame.text_style.color = text_color;
    n.frame.background = background;
    n.frame.border_color = border_color;
    n.frame.opacity = own_opacity;
    // A box the user can see holds the pointer like one with listeners, so that a click on the padding of a
    // menu does not reach the row beneath it; inside an element that lets the pointer through, only
    // elements with listeners (or an id, a hover style, ...) take it.
    bool through = frame.pointer_through || n.pointer_through;
    bool visible_box = (background && background->a > 0) || n.style.border_widths.left > 0 ||
                       n.style.border_widths.right > 0 || n.style.border_widths.top > 0 ||
                       n.style.border_widths.bottom > 0;
    n.frame.has_hitbox = n.wants_hitbox() || (visible_box && !through);
    int enclosing_hitbox = hit_parent;
    if (n.frame.has_hitbox) {
        hitboxes.push_back({b.intersect(frame.mask), &n, hit_parent, !n.pointer_through});
        hit_parent = static_cast<int>(hitboxes.size()) - 1;
    }

    float min_side = std::min(b.size.width, b.size.height);
    Corners<float> radii{n.style.corner_radii.top_left.to_px(rem, min_side),
                         n.style.corner_radii.top_right.to_px(rem, min_side),
                         n.style.corner_radii.bottom_right.to_px(rem, min_side),
                         n.style.corner_radii.bottom_left.to_px(rem, min_side)};
    for (const BoxShadow& sh : n.style.shadows) {
        scene.push({Scene::Shadow{b, radii, sh}, frame.mask, opacity});
    }
    const Sides<float>& bw = n.style.border_widths;
    bool has_border = bw.left > 0 || bw.right > 0 || bw.top > 0 || bw.bottom > 0;
    if ((background && background->a > 0) || has_border) {
        scene.push({Scene::Quad{b, background, bw, border_color, radii}, frame.mask, opacity});
    }

    Bounds content = content_box(n, b);
    switch (n.kind) {
        case ElementNode::Kind::Text:
        case ElementNode::Kind::StyledText: {
            auto shaped = shaped_for_paint(n, content.size.width);
            push_text(shaped, content.origin, text_color, frame.mask, opacity);
            if (n.kind == ElementNode::Kind::StyledText && n.styled_text.state()) {
                n.styled_text.state()->painted = shaped;
                n.styled_text.state()->bounds = content;
            }
            break;
        }
        case ElementNode::Kind::Image:
            if (n.image) {
                scene.push({Scene::Picture{n.image, content, radii}, frame.mask, opacity});
            }
            break;
        case ElementNode::Kind::Path:
            if (n.path) {
                scene.push({Scene::Vector{n.path, content.origin, n.path_style}, frame.mask, opacity});
            }
            break;
        case ElementNode::Kind::Canvas:
            if (n.canvas) {
                if (n.canvas->prepaint) {
                    n.canvas->prepaint(b, *window);
                }
                if (n.canvas->paint) {
                    const std::size_t first = scene.items().size();
                    LiveCanvas::CellReads reads;
                    CanvasPainter painter(
                        *window, scene, frame.mask, opacity,
                        [this](Bounds shown, std::uint64_t request, bool sideways) {
                            if (sideways) {
                                reveal_sideways(shown, request);
                            } else {
                                reveal(shown, request);
                            }
                        },
                        reads);
                    n.canvas->paint(b, painter);
                    if (!reads.empty()) {
                        live.push_back({&n, b, frame.mask, opacity, first, scene.items().size(), std::move(reads)});
                    }
                }
            }
            break;
        case ElementNode::Kind::List:
            paint_list(n, b, {frame.mask, opacity, text_color, through});
            break;
        case ElementNode::Kind::Box:
            break;
    }

    if (!n.children.empty()) {
        PaintFrame child{frame.mask, opacity, text_color, through};
        Bounds padding_box{{b.left() + bw.left, b.top() + bw.top},
                           {std::max(0.0f, b.size.width - bw.left - bw.right),
                            std::max(0.0f, b.size.height - bw.top - bw.bottom)}};
        bool clips = n.style.overflow_x != Overflow::Visible || n.style.overflow_y != Overflow::Visible;
        if (clips) {
            child.mask = frame.mask.intersect(padding_box);
        }
        Point origin = b.origin;
        bool scrolls = n.style.overflow_x == Overflow::Scroll || n.style.overflow_y == Overflow::Scroll;
        if (scrolls && n.id) {
            ElementState& st = state_for(n.frame.key);
            st.max_scroll = {
                n.style.overflow_x == Overflow::Scroll ? std::max(0.0f, l.content_width - l.width) : 0.0f,
                n.style.overflow_y == Overflow::Scroll ? std::max(0.0f, l.content_height - l.height) : 0.0f};
            st.scroll.x = std::clamp(st.scroll.x, 0.0f, st.max_scroll.width);
            st.scroll.y = std::clamp(st.scroll.y, 0.0f, st.max_scroll.height);
            origin = origin - st.scroll;
        }
        for (auto& c : n.children) {
            paint(*c, origin, child);
        }
        if (scrolls && n.id) {
            paint_scroll_bar(state_for(n.frame.key), padding_box, child.mask, opacity);
            paint_side_scroll_bar(state_for(n.frame.key), padding_box, child.mask, opacity);
        }
    }
    if (!n.group.empty()) {
        groups.pop_back();
    }
    chain.pop_back();
    hit_parent = enclosing_hitbox;
}

// The width of the strip along a scrolling element's right edge that takes the pointer as its scroll bar (no
// wider than the padding the app gives its scrolling lists, so no row's button lies under it),
// the thumb drawn inside it, and the thumb's shortest length.
constexpr float kScrollTrackWidth = 8.0f;
constexpr float kScrollThumbWidth = 6.0f;
constexpr float kScrollThumbMinLength = 24.0f;

// An element whose content is taller than its room shows a thumb along its right edge: as long against the
// edge as the room is against the content, and as far down it as the element is scrolled. Content wider than
// the room shows one along the bottom edge in the same way, so a reader sees there is more to the side.
// The nearest scrolling ancestor on the paint chain takes the rectangle into its padding box, moving no
// further than needed; the frame already painted shows the old position, so one more frame is asked for.
void Window::State::reveal(Bounds shown, std::uint64_t request) {
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        ElementNode& n = **it;
        if (n.style.overflow_y != Overflow::Scroll || !n.id) {
            continue;
        }
        ElementState& st = state_for(n.frame.key);
        if (st.revealed == request) {
            return;
        }
        st.revealed = request;
        const Sides<float>& bw = n.style.border_widths;
        const float top = n.frame.bounds.top() + bw.top;
        const float bottom = n.frame.bounds.top() + n.frame.bounds.size.height - bw.bottom;
        float scroll = st.scroll.y;
        if (shown.top() + shown.size.height > bottom) {
            scroll += shown.top() + shown.size.height - bottom;
        }
        if (shown.top() < top) {
            scroll -= top - shown.top();
        }
        scroll = std::clamp(scroll, 0.0f, st.max_scroll.height);
        if (scroll != st.scroll.y) {
            st.scroll.y = scroll;
            dirty = true;
        }
        return;
    }
}

void Window::State::reveal_sideways(Bounds shown, std::uint64_t request) {
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        ElementNode& n = **it;
        if (n.style.overflow_x != Overflow::Scroll || !n.id) {
            continue;
        }
        ElementState& st = state_for(n.frame.key);
        if (st.revealed == request) {
            continue;
        }
        st.revealed = request;
        const Sides<float>& bw = n.style.border_widths;
        const float left = n.frame.bounds.left() + bw.left;
        const float right = n.frame.bounds.right() - bw.right;
        // No further than needed; a rectangle wider than the box shows its start.
        float by = 0;
        if (shown.right() > right) {
            by = shown.right() - right;
        }
        if (shown.left() - by < left) {
            by = shown.left() - left;
        }
        float scroll = st.scroll.x + by;
        scroll = std::clamp(scroll, 0.0f, st.max_scroll.width);
        // The boxes further out see the rectangle where this one's scroll puts it.
        shown.origin.x -= scroll - st.scroll.x;
        if (scroll != st.scroll.x) {
            st.scroll.x = scroll;
            dirty = true;
        }
    }
}

void Window::State::paint_scroll_bar(ElementState& st, Bounds padding_box, Bounds mask, float opacity) {
    st.scroll_track = {};
    st.scroll_thumb = {};
    const float height = padding_box.size.height;
    if (!(st.max_scroll.height > 0.5f) || height < kScrollThumbMinLength || padding_box.size.width < 2 * kScrollTrackWidth) {
        return;
    }
    const float length = std::clamp(height * height / (height + st.max_scroll.height), kScrollThumbMinLength, height);
    const float top = padding_box.top() + (height - length) * (st.scroll.y / st.max_scroll.height);
    st.scroll_track = {{padding_box.right() - kScrollTrackWidth, padding_box.top()}, {kScrollTrackWidth, height}};
    st.scroll_thumb = {{padding_box.right() - kScrollThumbWidth - 1.0f, top}, {kScrollThumbWidth, length}};
    const float radius = kScrollThumbWidth / 2;
    scene.push({Scene::Quad{st.scroll_thumb, Color{0.5f, 0.5f, 0.5f, 0.45f}, {}, {}, {radius, radius, radius, radius}},
                mask, opacity});
}

void Window::State::paint_side_scroll_bar(ElementState& st, Bounds padding_box, Bounds mask, float opacity) {
    st.side_track = {};
    st.side_thumb = {};
    // Where both bars show, the bottom one stops short of the right one's track.
    const float width = padding_box.size.width - (st.scroll_track.size.width > 0 ? kScrollTrackWidth : 0.0f);
    if (!(st.max_scroll.width > 0.5f) || width < kScrollThumbMinLength || padding_box.size.height < 2 * kScrollTrackWidth) {
        return;
    }
    const float length = std::clamp(width * width / (width + st.max_scroll.width), kScrollThumbMinLength, width);
    const float left = padding_box.left() + (width - length) * (st.scroll.x / st.max_scroll.width);
    const float bottom = padding_box.top() + padding_box.size.height;
    st.side_track = {{padding_box.left(), bottom - kScrollTrackWidth}, {width, kScrollTrackWidth}};
    st.side_thumb = {{left, bottom - kScrollThumbWidth - 1.0f}, {length, kScrollThumbWidth}};
    const float radius = kScrollThumbWidth / 2;
    scene.push({Scene::Quad{st.side_thumb, Color{0.5f, 0.5f, 0.5f, 0.45f}, {}, {}, {radius, radius, radius, radius}},
                mask, opacity});
}

// A virtual list moved by its thumb: to `top` pixels down, no longer following its end unless that is where
// the thumb left it (a bottom-aligned list keeps following what arrives there).
namespace {
void scroll_list_to(ListStateImpl& list, float top) {
    list.follow_end = false;
    list.reveal.reset();
    list.set_scroll_top(top);
    if (list.alignment == ListAlignment::Bottom && list.scroll_top() >= list.total() - list.viewport - 0.5f) {
        list.follow_end = true;
    }
}
}  // namespace

// A press on a scroll bar of the innermost scrolling element under the pointer holds its thumb; a press on
// the track beside the thumb first moves the thumb's middle there.
bool Window::State::press_on_thumb(Point position) {
    for (ElementNode* n : hit_test(position)) {
        const bool list = n->list && n->style.overflow_y == Overflow::Scroll;
        const bool scrolls = n->id && (n->style.overflow_x == Overflow::Scroll || n->style.overflow_y == Overflow::Scroll);
        if (!list && !scrolls) {
            continue;
        }
        auto found = states.find(n->frame.key);
        if (found == states.end()) {
            continue;
        }
        ElementState& st = found->second;
        const bool down = st.max_scroll.height > 0.5f && st.scroll_track.contains(position);
        const bool sideways = !list && st.max_scroll.width > 0.5f && st.side_track.contains(position);
        if (!down && !sideways) {
            continue;
        }
        const Bounds& track = sideways ? st.side_track : st.scroll_track;
        const Bounds& thumb = sideways ? st.side_thumb : st.scroll_thumb;
        const float along = sideways ? position.x : position.y;
        const float track_start = sideways ? track.left() : track.top();
        const float thumb_length = sideways ? thumb.size.width : thumb.size.height;
        const float travel = (sideways ? track.size.width : track.size.height) - thumb_length;
        float& scroll = sideways ? st.scroll.x : st.scroll.y;
        const float most = sideways ? st.max_scroll.width : st.max_scroll.height;
        if (!thumb.contains(position) && travel > 0) {
            scroll = std::clamp((along - thumb_length / 2 - track_start) / travel * most, 0.0f, most);
            dirty = true;
        }
        thumb_drag = ThumbDrag{n->frame.key, sideways, along, scroll, list ? n->list->state.impl() : nullptr};
        if (thumb_drag->list) scroll_list_to(*thumb_drag->list, st.scroll.y);
        return true;
    }
    return false;
}

// The held thumb follows the pointer: the content moves as much further as the thumb's travel stands for.
void Window::State::drag_thumb(Point position) {
    auto found = states.find(thumb_drag->key);
    if (found == states.end()) {
        thumb_drag.reset();
        return;
    }
    ElementState& st = found->second;
    const bool sideways = thumb_drag->sideways;
    const float travel = sideways ? st.side_track.size.width - st.side_thumb.size.width
                                  : st.scroll_track.size.height - st.scroll_thumb.size.height;
    if (!(travel > 0)) {
        return;
    }
    const float moved = (sideways ? position.x : position.y) - thumb_drag->start;
    const float most = sideways ? st.max_scroll.width : st.max_scroll.height;
    (sideways ? st.scroll.x : st.scroll.y) = std::clamp(thumb_drag->start_scroll + moved / travel * most, 0.0f, most);
    if (thumb_drag->list) scroll_list_to(*thumb_drag->list, st.scroll.y);
    dirty = true;
}

void Window::State::paint_list(ElementNode& n, Bounds b, const PaintFrame& frame) {
    ListBinding& binding = *n.list;
    ListStateImpl& s = *binding.state.impl();
    binding.frame_items.clear();
    if (s.laid_out && s.width != b.size.width) {
        std::fill(s.heights.begin(), s.heights.end(), -1.0f);  // a new width wraps text differently
    }
    s.viewport = b.size.height;
    s.width = b.size.width;
    const std::size_t count = s.heights.size();

    struct Placed {
        std::size_t index;
        float y;
        float height;
        Element element;
    };
    std::vector<Placed> placed;
    auto render = [&](std::size_t i) {
        Element e = binding.render_item(i).into_element();
        BuildContext ctx{n.frame.key, n.frame.id_scope, &n.frame.text_style, i};
        std::uint32_t root = build(e, ctx);
        layout.compute_layout(root, layout::AvailableSpace::definite(b.size.width),
                              layout::AvailableSpace::max_content());
        float h = layout.layout(root).height;
        s.heights[i] = h;
        return std::make_pair(std::move(e), h);
    };
    const float overdraw = s.overdraw;
    // How far an item reaches when counting what fits: at least a pixel, so that items measured at no
    // (or almost no) height still fill the viewport and overdraw instead of all being built.
    constexpr float min_reach = 1.0f;
    auto reach_of = [&](float h) { return std::max(h, min_reach); };

    if (s.reveal && *s.reveal < count) {
        std::size_t i = *s.reveal;
        float h = render(i).second;
        float top = s.offset_of(i);
        if (top < s.scroll_top()) {
            s.set_scroll_top(top);
        } else if (top + h > s.scroll_top() + s.viewport) {
            s.set_scroll_top(top + h - s.viewport);
        }
        s.reveal.reset();
    }
    bool from_end = s.follow_end;
    if (!from_end && count > 0) {
        s.top_item = std::min(s.top_item, count - 1);
        float y = -s.top_offset;
        float reach = y;
        std::size_t i = s.top_item;
        while (i < count && reach < s.viewport + overdraw) {
            auto [e, h] = render(i);
            placed.push_back({i, y, h, std::move(e)});
            y += h;
            reach += reach_of(h);
            ++i;
        }
        if (i == count && y < s.viewport && (s.top_item > 0 || s.top_offset > 0)) {
            from_end = true;  // scrolled past the end (items shrank or were removed): settle at the end
            placed.clear();
        } else {
            float top_y = -s.top_offset;
            float top_reach = top_y;
            std::size_t j = s.top_item;
            std::vector<Placed> above;
            while (j > 0 && top_reach > -overdraw) {
                --j;
                auto [e, h] = render(j);
                top_y -= h;
                top_reach -= reach_of(h);
                above.push_back({j, top_y, h, std::move(e)});
            }
            std::reverse(above.begin(), above.end());
            for (auto& p : placed) {
                above.push_back(std::move(p));
            }
            placed = std::move(above);
        }
    }
    if (from_end && count > 0) {
        float y = s.viewport;
        float reach = y;
        std::size_t i = count;
        std::vector<Placed> rev;
        while (i > 0 && reach > -overdraw) {
            --i;
            auto [e, h] = render(i);
            y -= h;
            reach -= reach_of(h);
            rev.push_back({i, y, h, std::move(e)});
        }
        std::reverse(rev.begin(), rev.end());
        placed = std::move(rev);
        if (!placed.empty() && placed.front().index == 0 && placed.front().y > 0) {
            float shift = placed.front().y;  // shorter than the viewport: start at the top
            for (auto& p : placed) {
                p.y -= shift;
            }
        }
        for (const auto& p : placed) {
            if (p.y + p.height > 0) {
                s.top_item = p.index;
                s.top_offset = -p.y;
                break;
            }
        }
    }
    s.first_visible = 0;
    s.visible_end = 0;
    for (const auto& p : placed) {
        if (p.y + p.height > 0 && p.y < s.viewport) {
            if (s.visible_end == 0) {
                s.first_visible = p.index;
            }
            s.visible_end = p.index + 1;
        }
    }
    s.last_at_bottom = !placed.empty() && placed.back().index + 1 == count &&
                       placed.back().y + placed.back().height <= s.viewport + 0.5f;
    s.laid_out = true;
    s.rendered = placed.size();
    s.content = s.total();
    if (s.scrolled) {
        s.scrolled = false;
        if (s.scroll_handler) {
            s.scroll_handler({s.first_visible, s.visible_end, count, s.last_at_bottom});
        }
    }

    PaintFrame item_frame{frame.mask.intersect(b), frame.opacity, frame.text_color};
    for (auto& p : placed) {
        paint(*p.element, {b.left(), b.top() + p.y}, item_frame);
        binding.frame_items.emplace_back(p.index, std::move(p.element));
    }
    // A list that asks to scroll (`overflow_y_scroll`) shows the thumb scrolling elements show, over its
    // items; the wheel and the thumb both move the list's own position.
    if (n.style.overflow_y == Overflow::Scroll) {
        ElementState& st = state_for(n.frame.key);
        st.max_scroll = {0.0f, std::max(0.0f, s.content - s.viewport)};
        st.scroll = {0.0f, std::clamp(s.scroll_top(), 0.0f, st.max_scroll.height)};
        paint_scroll_bar(st, b, item_frame.mask, frame.opacity);
    }
}

void Window::State::paint_deferred() {
    while (!deferred.empty()) {
        std::vector<Deferred> batch = std::move(deferred);
        deferred.clear();
        std::stable_sort(batch.begin(), batch.end(),
                         [](const Deferred& a, const Deferred& b) { return a.priority < b.priority; });
        for (auto& d : batch) {
            groups = d.groups;
            chain = d.chain;
            painting_deferred = d.node;
            hit_parent = -1;  // an overlay is a layer of its own: the pointer over it goes to it alone
            PaintFrame f = d.frame;
            f.mask = {{0, 0}, viewport};  // an overlay escapes the clipping of scroll containers and lists
            paint(*d.node, d.origin, f);
            painting_deferred = nullptr;
        }
    }
    groups.clear();
    chain.clear();
}

void Window::State::paint_drag_preview() {
    drag_preview.reset();
    if (!active_drag || !active_drag->preview) {
        return;
    }
    drag_preview = active_drag->preview(active_drag->payload.get()).into_element();
    TextStyle base;
    base.font_size = rem;
    BuildContext ctx{0xd7a6, 0xd7a6, &base, 0};
    std::uint32_t node = build(drag_preview, ctx);
    layout.compute_layout(node, layout::AvailableSpace::max_content(), layout::AvailableSpace::max_content());
    PaintFrame f{{{0, 0}, viewport}, 1, base.color};
    auto saved = hitboxes.size();
    paint(*drag_preview, mouse, f);
    hitboxes.resize(saved);  // the preview follows the pointer and never takes it
}

// The pointer belongs to the topmost element whose hitbox holds it (the last painted that does not let the
// pointer through); events then bubble through that element's enclosing elements that also hold the
// pointer, up to the first occluding one. Elements painted beneath it, siblings or not, hear nothing.
std::vector<ElementNode*> Window::State::hit_test(Point p) const {
    std::vector<ElementNode*> hits;
    int top = static_cast<int>(hitboxes.size()) - 1;
    while (top >= 0 && !(hitboxes[top].target && hitboxes[top].bounds.contains(p))) {
        --top;
    }
    for (int i = top; i >= 0; i = hitboxes[i].parent) {
        if (hitboxes[i].bounds.contains(p)) {
            hits.push_back(hitboxes[i].node);
            if (hitboxes[i].node->occlude) {
                break;  // a blocking backdrop keeps the pointer from the elements around it too
            }
        }
    }
    return hits;
}

void Window::State::update_hover() {
    std::unordered_set<std::uint64_t> now;
    bool restyle = false;
    for (ElementNode* n : hit_test(mouse)) {
        now.insert(n->frame.key);
    }
    auto styled = [](const ElementNode* n) {
        return n->hover_style || !n->group.empty() || !handlers_of(*n).drag_over.empty() || n->style.cursor;
    };
    for (const auto& h : hitboxes) {
        bool was = hovered.count(h.node->frame.key) > 0, is = now.count(h.node->frame.key) > 0;
        if (was != is && styled(h.node)) {
            restyle = true;
            break;
        }
    }
    hovered = std::move(now);
    if (restyle) {
        dirty = true;  // hover styles change without the application asking for a frame
    }
    if (platform) {
        Cursor cursor = Cursor::Arrow;
        for (ElementNode* n : hit_test(mouse)) {
            if (n->style.cursor) {
                cursor = *n->style.cursor;
                break;
            }
        }
        platform->set_cursor(cursor);
    }
}

void Window::State::prune_states() {
    if (states.size() <= kMaxElementStates) {
        return;
    }
    for (auto it = states.begin(); it != states.end();) {
        if (it->second.last_frame + kStateKeepFrames < frames) {
            it = states.erase(it);
        } else {
            ++it;
        }
    }
    if (states.size() > kMaxElementStates) {
        std::vector<std::pair<std::uint64_t, std::uint64_t>> ages;
        for (const auto& [k, v] : states) {
            ages.emplace_back(v.last_frame, k);
        }
        std::sort(ages.begin(), ages.end());
        for (std::size_t i = 0; i < ages.size() - kMaxElementStates; ++i) {
            states.erase(ages[i].second);
        }
    }
}

Window::Window(App& app, std::uint64_t window_id) : state_(std::make_unique<State>(app, window_id)) {
    state_->window = this;
    state_->layout.set_measure_function([this](const layout::MeasureInput& in, void* context) {
        return state_->measure(in, *static_cast<ElementNode*>(context));
    });
}

Window::~Window() = default;

App& Window::app() {
    return state_->app;
}
std::uint64_t Window::window_id() const {
    return state_->id;
}
void Window::refresh() {
    state_->dirty = true;
}
void Window::close() {
    if (state_->closed) {
        return;
    }
    state_->closed = true;
    if (state_->platform) {
        state_->platform->close();
    }
}
bool Window::is_closed() const {
    return state_->closed;
}
float Window::rem_size() const {
    return state_->rem;
}
void Window::set_rem_size(float px) {
    if (px > 0 && px != state_->rem) {
        state_->rem = px;
        state_->dirty = true;
    }
}
Size Window::viewport_size() const {
    return state_->viewport;
}
Point Window::mouse_position() const {
    return state_->mouse;
}

FocusHandle Window::new_focus_handle() {
    return FocusHandle(state_->next_focus++);
}
void Window::focus(const FocusHandle& handle) {
    if (state_->focused != handle.id()) {
        state_->focused = handle.id();
        state_->dirty = true;
    }
}
void Window::blur() {
    state_->focused = 0;
    state_->dirty = true;
}
bool Window::is_focused(const FocusHandle& handle) const {
    return handle.valid() && state_->focused == handle.id();
}
void Window::stop_propagation() {
    state_->stop = true;
}

void Window::handle_input(const FocusHandle& focus, Bounds bounds, std::shared_ptr<InputHandler> handler) {
    if (is_focused(focus)) {
        state_->next_input = {focus.id(), bounds, std::move(handler)};
    }
}

void Window::cancel_composition() {
    if (state_->input.handler && state_->input.focus == state_->focused) {
        state_->input.handler->unmark();
    }
    if (state_->platform) {
        state_->platform->cancel_composition();
    }
}

bool Window::dispatch_action(std::string_view name) {
    const auto& path = state_->focus_path.empty() && state_->root
                           ? std::vector<ElementNode*>{state_->root.get()}
                           : state_->focus_path;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        for (auto& [action, fn] : handlers_of(**it).actions) {
            if (action == name) {
                fn(*this);
                return true;
            }
        }
    }
    return state_->app.dispatch_app_action(name);
}

bool Window::has_active_drag() const {
    return state_->active_drag.has_value();
}

void Window::set_root(AnyView root) {
    state_->root_view = std::move(root);
    state_->dirty = true;
}

void Window::attach(std::unique_ptr<PlatformWindow> platform_window) {
    state_->platform = std::move(platform_window);
    if (state_->platform) {
        state_->viewport = state_->platform->content_size();
    }
}

PlatformWindow* Window::platform_window() {
    return state_->platform.get();
}
bool Window::needs_redraw() const {
    return !state_->closed && (state_->dirty || state_->live_stale());
}
bool Window::needs_frame() const {
    return !state_->closed && (state_->dirty || state_->animation_frame || state_->live_stale());
}
const Scene& Window::scene() const {
    return state_->scene;
}

// Only the canvases whose cells changed paint again, each into the scene items it gave last time, with the
// bounds, clip and opacity of the frame: the rest of the scene, the tree, the hitboxes and the input stay.
void Window::State::repaint_live() {
    ++repaints;
    std::size_t removed = 0, added = 0;  // how far the edits so far moved the items after them
    for (LiveCanvas& c : live) {
        c.begin = c.begin + added - removed;
        c.end = c.end + added - removed;
        if (!c.stale()) {
            continue;
        }
        c.reads.clear();
        repainted.clear();
        CanvasPainter painter(*window, repainted, c.mask, c.opacity, c.reads);
        c.node->canvas->paint(c.bounds, painter);
        const std::size_t count = repainted.size();
        scene.replace(c.begin, c.end, repainted);
        removed += c.end - c.begin;
        added += count;
        c.end = c.begin + count;
    }
}

void Window::draw_pending() {
    State& s = *state_;
    if (s.closed || !s.root_view.render) {
        return;
    }
    if (s.dirty || s.animation_frame) {
        draw();
    } else if (s.live_stale()) {
        // Nothing but paint cells changed: the frame stands, the canvases that read them paint again.
        s.repaint_live();
        if (s.platform) {
            s.platform->present(s.scene);
        }
    }
}

void Window::draw() {
    State& s = *state_;
    if (s.closed || !s.root_view.render) {
        return;
    }
    s.dirty = false;
    s.animation_frame = false;
    ++s.frames;
    s.frame_time = s.app.clock().now();

    // Text is shaped for the device pixels it is drawn at, its sizes staying logical.
    s.text.set_scale(s.platform ? s.platform->scale_factor() : 1.0f);
    Div rendered = s.root_view.render(*this);
    Element root = std::move(rendered).into_element();
    s.layout.clear();
    TextStyle base;
    base.font_size = s.rem;
    State::BuildContext ctx{0x1f0e, 0x1f0e, &base, 0};
    std::uint32_t node = s.build(root, ctx);
    // The root box fills the window unless it asks for another size.
    layout::Style root_style = s.layout.style(node);
    if (root_style.width.is_auto()) {
        root_style.width = layout::Dimension::px(s.viewport.width);
    }
    if (root_style.height.is_auto()) {
        root_style.height = layout::Dimension::px(s.viewport.height);
    }
    s.layout.set_style(node, root_style);
    s.layout.compute_layout(node, layout::AvailableSpace::definite(s.viewport.width),
                            layout::AvailableSpace::definite(s.viewport.height));

    s.scene.clear();
    s.live.clear();
    s.hitboxes.clear();
    s.hit_parent = -1;
    s.focus_path.clear();
    s.next_input = {};
    State::PaintFrame frame{{{0, 0}, s.viewport}, 1, base.color};
    s.paint(*root, {0, 0}, frame);
    s.paint_deferred();
    s.paint_drag_preview();
    // Keep this frame's tree: its listeners and hitboxes answer input until the next frame.
    s.root = std::move(root);
    s.input = std::move(s.next_input);
    s.text.end_frame();
    s.prune_states();
    // Hover follows the new hitboxes; when that changes a hover style, one more frame shows it.
    s.update_hover();
    if (s.platform) {
        s.platform->present(s.scene);
        if (s.input.handler) {
            if (auto sel = s.input.handler->selected_range()) {
                s.platform->set_text_input_rect(s.input.handler->bounds_for_range(*sel));
            }
        }
    }
}

void Window::handle_mouse_down(MouseButton button, Point position, Modifiers modifiers, int click_count) {
    State& s = *state_;
    s.mouse = position;
    if (button == MouseButton::Left) {
        s.pressed.left = true;
    } else if (button == MouseButton::Right) {
        s.pressed.right = true;
    } else {
        s.pressed.middle = true;
    }
    s.update_hover();
    s.click_candidates.clear();
    s.pending_drag.reset();
    if (button == MouseButton::Left && s.press_on_thumb(position)) {
        return;  // the scroll bar takes the press: no click, drag or listener below it hears of it
    }
    auto hits = s.hit_test(position);
    s.down_button = button;
    for (ElementNode* n : hits) {
        if (!handlers_of(*n).click.empty()) {
            s.click_candidates.insert(n->frame.key);
        }
    }
    s.pending_drag.reset();
    if (button == MouseButton::Left) {
        for (ElementNode* n : hits) {
            if (handlers_of(*n).drag) {
                s.pending_drag = State::PendingDrag{*handlers_of(*n).drag, position};
                break;
            }
        }
    }
    s.stop = false;
    for (ElementNode* n : hits) {
        for (auto& l : handlers_of(*n).mouse_down) {
            if (l.button == button && !s.stop) {
                l.fn({button, position, modifiers, click_count, n->frame.bounds}, *this);
            }
        }
        if (s.stop) {
            break;
        }
    }
}

void Window::handle_mouse_up(MouseButton button, Point position, Modifiers modifiers) {
    State& s = *state_;
    s.mouse = position;
    if (button == MouseButton::Left) {
        s.pressed.left = false;
    } else if (button == MouseButton::Right) {
        s.pressed.right = false;
    } else {
        s.pressed.middle = false;
    }
    if (s.thumb_drag) {
        s.thumb_drag.reset();
        s.click_candidates.clear();
        return;
    }
    auto hits = s.hit_test(position);
    if (s.active_drag) {
        // A drop goes to the innermost target that takes this payload, and to no target around it.
        DragSource drag = std::move(*s.active_drag);
        s.active_drag.reset();
        s.pending_drag.reset();
        s.dirty = true;
        for (ElementNode* n : hits) {
            for (auto& target : handlers_of(*n).drops) {
                if (target.type == drag.type) {
                    target.fn(drag.payload.get(), *this);
                    return;
                }
            }
        }
        return;
    }
    s.pending_drag.reset();
    s.stop = false;
    for (ElementNode* n : hits) {
        for (auto& l : handlers_of(*n).mouse_up) {
            if (l.button == button && !s.stop) {
                l.fn({button, position, modifiers, n->frame.bounds}, *this);
            }
        }
        if (s.stop) {
            break;
        }
    }
    if (button != s.down_button) {
        return;
    }
    s.stop = false;
    for (ElementNode* n : hits) {
        if (!s.click_candidates.count(n->frame.key)) {
            continue;
        }
        for (auto& l : handlers_of(*n).click) {
            if (l.button == button && !s.stop) {
                l.fn({button, position, modifiers, 1, n->frame.bounds}, *this);
            }
        }
        if (s.stop) {
            break;
        }
    }
    s.click_candidates.clear();
}

void Window::handle_mouse_move(Point position, PressedButtons pressed, Modifiers modifiers) {
    State& s = *state_;
    s.mouse = position;
    s.pressed = pressed;
    if (s.thumb_drag) {
        if (pressed.left) {
            s.drag_thumb(position);
            return;
        }
        s.thumb_drag.reset();
    }
    if (s.pending_drag && !s.active_drag && pressed.left) {
        Point d = position - s.pending_drag->start;
        if (std::hypot(d.x, d.y) >= kDragThreshold) {
            s.active_drag = std::move(s.pending_drag->source);
            s.pending_drag.reset();
            s.click_candidates.clear();
        }
    }
    if (s.active_drag) {
        s.dirty = true;  // the preview follows the pointer
    }
    s.update_hover();
    s.stop = false;
    for (ElementNode* n : s.hit_test(position)) {
        for (auto& fn : handlers_of(*n).mouse_move) {
            if (!s.stop) {
                fn({position, pressed, modifiers, n->frame.bounds}, *this);
            }
        }
        if (s.stop) {
            break;
        }
    }
}

void Window::handle_scroll_wheel(Point position, Point delta, ScrollUnit unit, Modifiers modifiers) {
    State& s = *state_;
    s.mouse = position;
    s.update_hover();
    s.stop = false;
    float line = s.rem * 1.3f * 3;
    const std::vector<ElementNode*> hits = s.hit_test(position);
    // A wheel turned with Shift held scrolls sideways, the way a mouse without a sideways wheel reaches wide
    // content, where something under the pointer has more to the side; elsewhere it scrolls as it always
    // did. A device that already turned the motion sideways is left as it is.
    const bool more_to_the_side = std::any_of(hits.begin(), hits.end(), [&](const ElementNode* n) {
        if (n->style.overflow_x != Overflow::Scroll || !n->id) return false;
        const auto found = s.states.find(n->frame.key);
        return found != s.states.end() && found->second.max_scroll.width > 0.5f;
    });
    const Point wheel = modifiers.shift && delta.x == 0 && more_to_the_side ? Point{delta.y, 0} : delta;
    // Each direction goes to the innermost element that scrolls that way: a wheel over a wide table scrolls
    // the table sideways and the timeline around it up and down.
    Point left = ScrollWheelEvent{position, wheel, unit, modifiers, {}}.pixel_delta(line);
    for (ElementNode* n : hits) {
        ScrollWheelEvent e{position, delta, unit, modifiers, n->frame.bounds};
        for (auto& fn : handlers_of(*n).scroll_wheel) {
            if (!s.stop) {
                fn(e, *this);
            }
        }
        if (s.stop) {
            break;
        }
        if (n->list) {
            ListState& ls = n->list->state;
            ls.scroll_by(-left.y);
            ls.impl()->scrolled = true;  // the handler hears of it once the next frame has placed the items
            s.dirty = true;
            break;
        }
        const bool across = n->style.overflow_x == Overflow::Scroll && left.x != 0;
        const bool down = n->style.overflow_y == Overflow::Scroll && left.y != 0;
        if (n->id && (across || down)) {
            State::ElementState& st = s.state_for(n->frame.key);
            if (across) {
                st.scroll.x = std::clamp(st.scroll.x - left.x, 0.0f, st.max_scroll.width);
                left.x = 0;
            }
            if (down) {
                st.scroll.y = std::clamp(st.scroll.y - left.y, 0.0f, st.max_scroll.height);
                left.y = 0;
            }
            s.dirty = true;
            if (left.x == 0 && left.y == 0) {
                break;
            }
        }
    }
}

void Window::handle_key_down(const Keystroke& keystroke) {
    State& s = *state_;
    KeyDownEvent event(keystroke);
    std::vector<ElementNode*> path = s.focus_path;
    if (path.empty() && s.root) {
        path.push_back(s.root.get());
    }
    // Key-down listeners never consume the event: every one on the focus path hears it, innermost first.
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        for (auto& fn : handlers_of(**it).key_down) {
            fn(event, *this);
        }
    }
    if (const std::string* action = s.app.action_for_key(keystroke)) {
        if (dispatch_action(*action)) {
            event.suppress_text();  // a bound key does its action and types nothing
        }
    }
    if (!keystroke.text.empty()) {
        s.suppress_next_text = false;
        if (!event.text_suppressed()) {
            handle_text_input(keystroke.text);
        }
    } else {
        // The platform may send a key's text as an event of its own after the key press; a handled key
        // drops that one text event. A key that types nothing (ctrl-v, down, f5) has none to follow, so it
        // drops nothing: the next text is the user's (an input method's commit, the next key's).
        s.suppress_next_text =
            event.text_suppressed() && !text_typed_by(keystroke.key, keystroke.modifiers).empty();
    }
}

void Window::handle_text_input(const std::string& text) {
    State& s = *state_;
    if (s.suppress_next_text) {
        s.suppress_next_text = false;
        return;
    }
    if (s.input.handler && s.input.focus == s.focused && s.focused != 0) {
        s.input.handler->replace_text_in_range(std::nullopt, text);
        s.dirty = true;
    }
}

void Window::handle_composition(const std::string& text, std::optional<Utf16Range> marked_selection) {
    State& s = *state_;
    // The input method has taken over: the text it commits next is its own, not the last key's.
    s.suppress_next_text = false;
    if (s.input.handler && s.input.focus == s.focused && s.focused != 0) {
        s.input.handler->replace_and_mark_text_in_range(std::nullopt, text, marked_selection);
        s.dirty = true;
    }
}

void Window::handle_close_request() {
    if (state_->close_action && dispatch_action(*state_->close_action)) {
        return;
    }
    close();
}

void Window::set_close_action(std::optional<std::string> action) {
    state_->close_action = std::move(action);
}

void Window::handle_resize(Size size) {
    state_->viewport = size;
    state_->dirty = true;
}

namespace {

void collect_text(const ElementNode& n, std::string& out) {
    if (n.kind == ElementNode::Kind::Text) {
        out += n.text;
    } else if (n.kind == ElementNode::Kind::StyledText) {
        out += n.styled_text.text();
    }
    for (const auto& c : n.children) {
        collect_text(*c, out);
    }
    if (n.list) {
        for (const auto& [i, e] : n.list->frame_items) {
            collect_text(*e, out);
        }
    }
}

// The styled-text leaf an element stands for: itself, or the one styled-text leaf below it.
const ElementNode* styled_leaf(const ElementNode& n) {
    if (n.kind == ElementNode::Kind::StyledText) {
        return &n;
    }
    const ElementNode* found = nullptr;
    bool several = false;
    auto visit = [&](const ElementNode& c, auto& self) -> void {
        if (several) {
            return;
        }
        if (c.kind == ElementNode::Kind::StyledText) {
            several = found != nullptr;
            found = &c;
            return;
        }
        for (const auto& k : c.children) {
            self(*k, self);
        }
        if (c.list) {
            for (const auto& [i, e] : c.list->frame_items) {
                self(*e, self);
            }
        }
    };
    for (const auto& c : n.children) {
        visit(*c, visit);
    }
    if (n.list) {
        for (const auto& [i, e] : n.list->frame_items) {
            visit(*e, visit);
        }
    }
    return several ? nullptr : found;
}

ElementInfo info_of(const ElementNode& n, const std::vector<ElementId>& path) {
    ElementInfo info;
    info.bounds = n.frame.bounds;
    info.background = n.frame.background;
    info.opacity = n.frame.opacity;
    info.text_color = n.frame.text_style.color;
    info.border_color = n.frame.border_color;
    info.border_widths = n.style.border_widths;
    info.cursor = n.style.cursor;
    info.font_size = n.frame.text_style.font_size;
    info.font_weight = n.frame.text_style.weight;
    collect_text(n, info.text);
    info.id_path = path;
    if (const ElementNode* leaf = styled_leaf(n)) {
        info.runs = leaf->styled_text.runs();
        info.text_layout = leaf->styled_text.layout();
    }
    return info;
}

// Walks the tree (and the visible items of lists) with the path of ids from the root.
template <class Visit>
void walk_with_ids(const ElementNode& n, std::vector<ElementId>& path, const Visit& visit) {
    if (n.id) {
        path.push_back(*n.id);
    }
    visit(n, path);
    for (const auto& c : n.children) {
        walk_with_ids(*c, path, visit);
    }
    if (n.list) {
        for (const auto& [i, e] : n.list->frame_items) {
            walk_with_ids(*e, path, visit);
        }
    }
    if (n.id) {
        path.pop_back();
    }
}

void find_in(const ElementNode& n, const std::vector<ElementId>& want, std::vector<ElementId>& path,
             std::vector<ElementInfo>& out) {
    walk_with_ids(n, path, [&](const ElementNode& e, const std::vector<ElementId>& ids) {
        if (!e.id || want.empty() || !(*e.id == want.back())) {
            return;
        }
        // The earlier ids must appear in order among the ancestors.
        std::size_t k = 0;
        for (std::size_t i = 0; i + 1 < ids.size() && k + 1 < want.size(); ++i) {
            if (ids[i] == want[k]) {
                ++k;
            }
        }
        if (k + 1 == want.size()) {
            out.push_back(info_of(e, ids));
        }
    });
}

void find_text_in(const ElementNode& n, std::string_view text, bool whole, std::vector<ElementId>& path,
                  std::vector<ElementInfo>& out) {
    walk_with_ids(n, path, [&](const ElementNode& e, const std::vector<ElementId>& ids) {
        const std::string* own = e.kind == ElementNode::Kind::Text         ? &e.text
                                 : e.kind == ElementNode::Kind::StyledText ? &e.styled_text.text()
                                                                           : nullptr;
        if (!own) {
            return;
        }
        bool match = whole ? std::string_view(*own) == text : own->find(text) != std::string::npos;
        if (match) {
            out.push_back(info_of(e, ids));
        }
    });
}

}  // namespace

std::vector<ElementInfo> Window::find_elements(const std::vector<ElementId>& id_path) const {
    std::vector<ElementInfo> out;
    std::vector<ElementId> path;
    if (state_->root) {
        find_in(*state_->root, id_path, path, out);
    }
    if (state_->drag_preview) {
        find_in(*state_->drag_preview, id_path, path, out);
    }
    return out;
}

std::vector<ElementInfo> Window::find_text_elements(std::string_view text, bool whole) const {
    std::vector<ElementInfo> out;
    std::vector<ElementId> path;
    if (state_->root) {
        find_text_in(*state_->root, text, whole, path, out);
    }
    if (state_->drag_preview) {
        find_text_in(*state_->drag_preview, text, whole, path, out);
    }
    return out;
}

std::uint64_t Window::frame_count() const {
    return state_->frames;
}
std::uint64_t Window::notify_count() const {
    return state_->notifies;
}
std::uint64_t Window::repaint_count() const {
    return state_->repaints;
}
void Window::count_notify() {
    ++state_->notifies;
    state_->dirty = true;
}
std::size_t Window::element_state_count() const {
    return state_->states.size();
}
std::size_t Window::text_shape_count() const {
    return state_->text.shape_count();
}

}  // namespace platform::ui
