/*
 * Plain value types whose helpers return new values and leave their operands unchanged; y grows
 * downwards, as a rectangle's bottom is its top plus its height.
 */
#pragma once
// Points, sizes, rectangles and colours in logical pixels of a window.

#include <algorithm>
#include <cstdint>

namespace platform::ui {

struct Point {
    float x = 0, y = 0;
    Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    Point operator-(Point o) const { return {x - o.x, y - o.y}; }
    bool operator==(const Point&) const = default;
};

struct Size {
    float width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

struct Bounds {
    Point origin;
    Size size;

    float left() const { return origin.x; }
    float top() const { return origin.y; }
    float right() const { return origin.x + size.width; }
    float bottom() const { return origin.y + size.height; }
    Point center() const { return {origin.x + size.width / 2, origin.y + size.height / 2}; }
    // Right and bottom edges are excluded, so rectangles sharing an edge never both claim a point:
    // with left 0 and width 10, x = 0 is inside and x = 10 is not.
    bool contains(Point p) const { return p.x >= left() && p.x < right() && p.y >= top() && p.y < bottom(); }
    bool empty() const { return size.width <= 0 || size.height <= 0; }
    // Without overlap the size is clamped to zero, so empty() holds: x spans 0..10 and 20..25 give
    // left 20, width 0.
    Bounds intersect(const Bounds& o) const {
        float l = std::max(left(), o.left()), t = std::max(top(), o.top());
        float r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
        return {{l, t}, {std::max(0.0f, r - l), std::max(0.0f, b - t)}};
    }
    bool operator==(const Bounds&) const = default;
};

// Straight (not premultiplied) RGBA, each channel 0..1.
struct Color {
    float r = 0, g = 0, b = 0, a = 0;
    Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
    // Scales the existing alpha, where with_alpha replaces it; the result is not clamped, so a
    // factor above 1 can leave 0..1.
    Color multiplied_alpha(float factor) const { return {r, g, b, a * factor}; }
    bool operator==(const Color&) const = default;
};

// 0xRRGGBB, opaque.
constexpr Color rgb(std::uint32_t hex) {
    // The top byte is ignored: 0xff8000 gives red 1, green 128/255, blue 0.
    return {static_cast<float>((hex >> 16) & 0xff) / 255.0f, static_cast<float>((hex >> 8) & 0xff) / 255.0f,
            static_cast<float>(hex & 0xff) / 255.0f, 1.0f};
}
// 0xRRGGBBAA.
constexpr Color rgba(std::uint32_t hex) {
    // Needs all eight digits: 0xff8000 would read as red 0 and alpha 0, fully transparent.
    return {static_cast<float>((hex >> 24) & 0xff) / 255.0f, static_cast<float>((hex >> 16) & 0xff) / 255.0f,
            static_cast<float>((hex >> 8) & 0xff) / 255.0f, static_cast<float>(hex & 0xff) / 255.0f};
}

template <class T>
struct Corners {
    // Clockwise from the top left, which is also the order for brace initialisation.
    T top_left{}, top_right{}, bottom_right{}, bottom_left{};
    bool operator==(const Corners&) const = default;
};

}  // namespace platform::ui
