#pragma once
// A tree of boxes laid out by one flexbox engine; leaves can be measured by a callback (text, images).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/layout/style.hpp"

namespace platform::layout {

using NodeId = std::uint32_t;

struct Size {
    float width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

// How much room a box is offered along one axis: a definite amount, or "as narrow / as wide as the content".
struct AvailableSpace {
    enum class Kind : std::uint8_t { Definite, MinContent, MaxContent };
    Kind kind = Kind::MaxContent;
    float value = 0;

    static constexpr AvailableSpace definite(float v) { return {Kind::Definite, v}; }
    static constexpr AvailableSpace min_content() { return {Kind::MinContent, 0}; }
    static constexpr AvailableSpace max_content() { return {Kind::MaxContent, 0}; }
    bool is_definite() const { return kind == Kind::Definite; }
    bool operator==(const AvailableSpace&) const = default;
};

// What a leaf is asked: its content-box size when the known sizes are fixed and the rest fits the room.
// Only the width is offered as room: a leaf's size never depends on the height it could take (a text wraps
// at a width, an image keeps its aspect ratio), so the engine reuses a leaf's size whatever height its
// parent offers.
struct MeasureInput {
    std::optional<float> known_width, known_height;
    AvailableSpace available_width;
    // The inner width of the nearest box around the leaf whose width is settled: the most a line can get
    // whatever the leaf is asked, so a text whose longest word is wider than that knows the word will break.
    std::optional<float> containing_width;
};

struct MeasureOutput {
    Size size;
    std::optional<float> first_baseline;  // from the top of the content box
    // The part of the width, at its end, that may hang past the end of a row's line (the space a word carries
    // to part it from the next one): it counts neither to whether the leaf fits on a line nor to the width
    // of a line it ends.
    float hanging_width = 0;
};

using MeasureFunction = std::function<MeasureOutput(const MeasureInput&, void* node_context)>;

// The result for one box, in whole pixels, relative to its parent's border box.
struct Layout {
    float x = 0, y = 0, width = 0, height = 0;
    float content_width = 0, content_height = 0;  // extent of the children, for scroll containers
    float first_baseline = 0;                     // from the top of the border box
};

// How a leaf gets its content size: not at all (a box that may take children), from the measure function, or
// as a replaced element (a picture): measured too, but a width or height in px in its style is also its
// narrowest content size, so a flex line never squeezes a picture below the size it was given.
enum class Measured : std::uint8_t { No, Yes, Replaced };

class LayoutTree {
  public:
    LayoutTree();
    ~LayoutTree();
    LayoutTree(const LayoutTree&) = delete;
    LayoutTree& operator=(const LayoutTree&) = delete;

    // Drops every node but keeps the storage, so a tree rebuilt every frame stops allocating.
    void clear();

    NodeId new_node(const Style& style);
    NodeId new_leaf(const Style& style, void* context, Measured measured = Measured::Yes);
    void add_child(NodeId parent, NodeId child);
    const std::vector<NodeId>& children(NodeId node) const;
    std::size_t node_count() const { return count_; }

    const Style& style(NodeId node) const;
    // Changing a style drops the cached sizes of the node and of every box around it.
    void set_style(NodeId node, const Style& style);
    void mark_dirty(NodeId node);
    void set_context(NodeId node, void* context);
    void* context(NodeId node) const;

    void set_measure_function(MeasureFunction measure) { measure_ = std::move(measure); }

    void compute_layout(NodeId root, AvailableSpace width, AvailableSpace height);
    const Layout& layout(NodeId node) const;

    // A readable dump, one box per line, indented by depth: "label x y width height".
    void set_label(NodeId node, std::string_view label);
    std::string dump(NodeId root) const;

    std::size_t measure_calls() const { return measure_calls_; }

  private:
    struct Request;
    struct CacheKey;
    struct CacheEntry;
    struct Node;
    struct Scratch;  // per-depth work lists, reused so a rebuilt tree lays out without allocating

    Size compute_node(NodeId node, const Request& request);
    static CacheKey cache_key(const Node& node, const Request& request);
    void update_reads_room_height(NodeId node);
    Size compute_leaf(NodeId node, const Request& request);
    Size compute_flex(NodeId node, const Request& request);
    // Hidden children take no room; absolutely positioned ones are placed against the padding box.
    void layout_out_of_flow_children(NodeId node, Size border_box);
    void hide(NodeId node);
    void round_layout(NodeId node, float parent_abs_x, float parent_abs_y, float parent_round_x,
                      float parent_round_y);
    void dump_node(NodeId node, int depth, std::string& out) const;

    std::vector<Node> nodes_;
    std::vector<Layout> rounded_;      // by node: what callers read
    std::vector<std::string> labels_;  // by node, for dumps
    std::size_t count_ = 0;
    MeasureFunction measure_;
    std::size_t measure_calls_ = 0;
    std::unique_ptr<Scratch> scratch_;
};

}  // namespace platform::layout
