#pragma once
// Pixel images and vector paths, the two picture leaves of the element tree.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/ui/geometry.hpp"

namespace platform::ui {

enum class PixelFormat : std::uint8_t { Rgba8, Bgra8 };

// Straight-alpha pixels, four bytes each, rows packed (stride = width × 4).
struct Image {
    int width = 0, height = 0;
    PixelFormat format = PixelFormat::Rgba8;
    std::vector<std::uint8_t> pixels;
};

// A vector path in coordinates relative to the element's origin.
class Path {
  public:
    enum class Verb : std::uint8_t { Move, Line, Cubic, Close };
    struct Command {
        Verb verb;
        Point points[3];
        bool operator==(const Command& o) const {
            return verb == o.verb && points[0] == o.points[0] && points[1] == o.points[1] &&
                   points[2] == o.points[2];
        }
    };

    Path& move_to(Point p);
    Path& line_to(Point p);
    Path& curve_to(Point control1, Point control2, Point to);
    Path& quadratic_to(Point control, Point to);
    Path& close();

    const std::vector<Command>& commands() const { return commands_; }
    Bounds extent() const;

  private:
    std::vector<Command> commands_;
    Point last_;
};

enum class LineJoin : std::uint8_t { Miter, Round, Bevel };
enum class LineCap : std::uint8_t { Butt, Round, Square };

struct PathStyle {
    std::optional<Color> fill;
    std::optional<Color> stroke;
    float stroke_width = 1;
    LineJoin join = LineJoin::Miter;
    float miter_limit = 4;
    LineCap cap = LineCap::Butt;
    float tolerance = 0.1f;  // how far the flattened curve may stray from the true curve, px
    bool operator==(const PathStyle&) const = default;
};

}  // namespace platform::ui
