#pragma once
// Turning a frame's display list into pixels with cairo, and writing them as PNG.

#include <memory>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "platform/ui/backend.hpp"

namespace platform::ui {

class Scene;

// Paints the scene into a pixmap of the given size (logical pixels × scale).
Pixmap rasterize(const Scene& scene, Size size, float scale = 1.0f);

// A rectangle of device pixels.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};
// The pixels both rectangles cover; an empty rectangle (0 × 0 at the origin) when they share none.
PixelRect intersect(const PixelRect& a, const PixelRect& b);

// A window's picture kept from one frame to the next. Each update compares the new display list with the
// one it painted last and repaints only the rectangles where the two differ, each one cleared and painted
// again, clipped, by every item that reaches into it: the pixels come out exactly as painting the whole new
// list would give them. When the list is the one it painted last, edited since (a canvas repainted alone),
// only the edited items are compared.
class KeptRaster {
  public:
    KeptRaster();
    ~KeptRaster();
    KeptRaster(const KeptRaster&) = delete;
    KeptRaster& operator=(const KeptRaster&) = delete;

    // Brings the picture up to `scene` at `size` (logical pixels) × `scale` and gives the rectangles it
    // repainted: none when the scene paints what the last one painted, the whole picture on the first
    // update and after a change of size or scale.
    const std::vector<PixelRect>& update(const Scene& scene, Size size, float scale = 1.0f);
    const Pixmap& pixmap() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
vantorel_core::Status write_png(const Pixmap& pixmap, const std::string& path);
vantorel_core::Result<Pixmap> read_png(const std::string& path);

}  // namespace platform::ui
