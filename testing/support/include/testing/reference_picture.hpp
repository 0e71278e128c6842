#pragma once
// Pictures a test renders, compared with reference pictures a person has looked at. Small differences in
// anti-aliasing pass; a misplaced box, a wrong colour or a missing glyph run does not.
//
// With VANTOREL_UPDATE_REFERENCE=1 in the environment the comparison writes the rendered picture as the new
// reference instead (look at it before checking it in).

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>

#include "platform/ui/backend.hpp"

namespace testing_support {

struct PictureTolerance {
    int channel = 24;        // a pixel is off when one of its channels differs by more than this
    std::size_t pixels = 50;  // how many pixels may be off
};

struct PictureDifference {
    bool same_size = true;
    std::size_t pixels_off = 0;
    int worst_channel = 0;  // the largest difference of one channel anywhere
};

PictureDifference compare_pictures(const platform::ui::Pixmap& actual, const platform::ui::Pixmap& expected,
                                   int channel_tolerance);

// Writes `actual` to `actual_copy` (for a person to look at when the comparison fails), then compares it with
// the PNG at `reference`.
::testing::AssertionResult matches_reference_picture(const platform::ui::Pixmap& actual,
                                                     const std::filesystem::path& reference,
                                                     const std::filesystem::path& actual_copy,
                                                     PictureTolerance tolerance = {});

}  // namespace testing_support
