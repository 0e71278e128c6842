/*
 * Checks a rendered picture against a stored PNG, with some tolerance for small differences. The
 * rendering is saved first, then either becomes the new reference or is compared with the old one,
 * channel by channel. Failures come back as assertion results whose messages name the files
 * involved.
 */
#include "testing/reference_picture.hpp"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/ui/paint.hpp"

namespace testing_support {

PictureDifference compare_pictures(const platform::ui::Pixmap& actual, const platform::ui::Pixmap& expected,
                                   int channel_tolerance) {
    PictureDifference difference;
    if (actual.width != expected.width || actual.height != expected.height) {
        // With different sizes no pixel is compared, so same_size must be looked at before the
        // other fields.
        difference.same_size = false;
        return difference;
    }
    for (int y = 0; y < actual.height; ++y) {
        // Each picture uses its own stride, since rows may be padded differently even when the
        // widths match.
        const std::size_t actual_row = static_cast<std::size_t>(y) * static_cast<std::size_t>(actual.stride);
        const std::size_t expected_row = static_cast<std::size_t>(y) * static_cast<std::size_t>(expected.stride);
        for (int x = 0; x < actual.width; ++x) {
            bool off = false;
            for (std::size_t c = 0; c < 4; ++c) {
                const std::size_t column = static_cast<std::size_t>(x) * 4 + c;
                const int d = std::abs(int(actual.bytes[actual_row + column]) - int(expected.bytes[expected_row + column]));
                // The worst difference is kept even when it lies within the tolerance, which helps
                // in choosing one.
                difference.worst_channel = std::max(difference.worst_channel, d);
                // The limit itself is allowed: with a tolerance of 2, a difference of 2 passes and
                // 3 marks the pixel as off.
                off = off || d > channel_tolerance;
            }
            // A pixel counts once, however many of its four channels are off.
            difference.pixels_off += off ? 1 : 0;
        }
    }
    return difference;
}

::testing::AssertionResult matches_reference_picture(const platform::ui::Pixmap& actual,
                                                     const std::filesystem::path& reference,
                                                     const std::filesystem::path& actual_copy,
                                                     PictureTolerance tolerance) {
    // Written before any comparison, so the copy that the failure messages point to exists by
    // then.
    if (auto written = platform::ui::write_png(actual, actual_copy.string()); !written) {
        return ::testing::AssertionFailure() << "cannot write " << actual_copy << ": " << written.error().message;
    }
    // Only the exact value "1" switches to updating. The check then succeeds without comparing
    // anything, because the rendering itself has become the reference.
    if (const char* update = std::getenv("VANTOREL_UPDATE_REFERENCE"); update && std::string(update) == "1") {
        if (auto written = platform::ui::write_png(actual, reference.string()); !written) {
            return ::testing::AssertionFailure() << "cannot write " << reference << ": " << written.error().message;
        }
        std::cerr << "wrote the reference picture " << reference << "; look at it before checking it in\n";
        return ::testing::AssertionSuccess();
    }
    auto expected = platform::ui::read_png(reference.string());
    // A missing or unreadable reference is a failure, not a reason to create one.
    if (!expected) {
        return ::testing::AssertionFailure() << "cannot read the reference " << reference << ": "
                                             << expected.error().message;
    }
    const PictureDifference difference = compare_pictures(actual, *expected, tolerance.channel);
    if (!difference.same_size) {
        return ::testing::AssertionFailure() << "rendered " << actual.width << " x " << actual.height
                                             << ", the reference is " << expected->width << " x "
                                             << expected->height << "; see " << actual_copy;
    }
    // Exactly tolerance.pixels differing pixels still pass; one more fails.
    if (difference.pixels_off > tolerance.pixels) {
        return ::testing::AssertionFailure() << difference.pixels_off << " pixels differ by more than "
                                             << tolerance.channel << " in a channel (at most " << tolerance.pixels
                                             << " may); see " << actual_copy << " against " << reference;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace testing_support
