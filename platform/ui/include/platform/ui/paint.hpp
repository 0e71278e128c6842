#pragma once
// Turning a frame's display list into pixels with cairo, and writing them as PNG.

#include <string>

#include "base/result.hpp"
#include "platform/ui/backend.hpp"

namespace platform::ui {

class Scene;

// Paints the scene into a pixmap of the given size (logical pixels × scale).
Pixmap rasterize(const Scene& scene, Size size, float scale = 1.0f);
vantorel_core::Status write_png(const Pixmap& pixmap, const std::string& path);
vantorel_core::Result<Pixmap> read_png(const std::string& path);

}  // namespace platform::ui
