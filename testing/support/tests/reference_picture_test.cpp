// The comparison behind every reference-picture test: what counts as the same picture.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/paint.hpp"
#include "testing/reference_picture.hpp"
#include "testing/temp_dir.hpp"

namespace testing_support {
namespace {

using platform::ui::Pixmap;

// A 4 x 3 opaque mid-grey picture, its rows padded as a pixmap's may be.
Pixmap grey(int stride = 20) {
    Pixmap p;
    p.width = 4;
    p.height = 3;
    p.stride = stride;
    // Fills the padding with 128 as well. The default stride of 20 is 16 bytes of pixels and 4 of
    // padding a row; the loop below then makes each pixel's alpha 255.
    p.bytes.assign(static_cast<std::size_t>(p.stride * p.height), 128);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) p.bytes[static_cast<std::size_t>(y * p.stride + x * 4 + 3)] = 255;
    return p;
}

// Takes the picture by value, so the caller's stays unchanged and calls can be nested to alter
// several channels.
Pixmap with_channel(Pixmap p, int x, int y, int channel, int value) {
    p.bytes[static_cast<std::size_t>(y * p.stride + x * 4 + channel)] = static_cast<std::uint8_t>(value);
    return p;
}

TEST(ComparePictures, CountsPixelsBeyondTheChannelTolerance) {
    struct Case {
        std::string name;
        Pixmap actual;
        bool same_size;
        std::size_t pixels_off;
        int worst;
    };
    // Narrows the width but leaves the bytes alone. The expected counts for this case are zero, as
    // pictures of different sizes are not compared pixel by pixel.
    Pixmap other_size = grey();
    other_size.width = 3;
    Pixmap padding_differs = grey();
    padding_differs.bytes[16] = 0;  // past the last pixel of row 0
    // The tolerance is inclusive: a difference of 24 passes and 25 counts. The worst difference is
    // reported even when it is within tolerance. In the two-channel case the differences are 127
    // and 128, so one pixel is off and the worst is 128.
    const std::vector<Case> cases = {
        {"identical", grey(), true, 0, 0},
        {"one channel within the tolerance", with_channel(grey(), 1, 1, 2, 128 + 24), true, 0, 24},
        {"one channel just beyond it", with_channel(grey(), 1, 1, 2, 128 + 25), true, 1, 25},
        {"alpha counts too", with_channel(grey(), 3, 2, 3, 0), true, 1, 255},
        {"two channels of one pixel are one pixel",
         with_channel(with_channel(grey(), 0, 0, 0, 255), 0, 0, 1, 0), true, 1, 128},
        {"another row padding, the same pixels", grey(16), true, 0, 0},
        {"the row padding is not compared", padding_differs, true, 0, 0},
        {"another size", other_size, false, 0, 0},
    };
    for (const Case& c : cases) {
        // The reference here has the padded stride of 20, so the grey(16) case compares two
        // different row layouts.
        const PictureDifference d = compare_pictures(c.actual, grey(), 24);
        EXPECT_EQ(d.same_size, c.same_size) << c.name;
        EXPECT_EQ(d.pixels_off, c.pixels_off) << c.name;
        EXPECT_EQ(d.worst_channel, c.worst) << c.name;
    }
}

TEST(MatchesReferencePicture, PassesWithinTheToleranceAndFailsBeyondIt) {
    TempDir dir;
    const Pixmap reference = grey(16);
    ASSERT_TRUE(platform::ui::write_png(reference, (dir / "ref.png").string()).ok());

    EXPECT_TRUE(matches_reference_picture(reference, dir / "ref.png", dir / "same.actual.png"));
    EXPECT_TRUE(std::filesystem::exists(dir / "same.actual.png")) << "the rendered picture is kept to look at";

    // Two pixels of row 0 have their first channel moved from 128 to 0, well beyond the tolerance
    // of 24. An allowance of 2 pixels therefore passes and an allowance of 1 fails.
    Pixmap two_off = with_channel(with_channel(reference, 0, 0, 0, 0), 1, 0, 0, 0);
    EXPECT_TRUE(matches_reference_picture(two_off, dir / "ref.png", dir / "a.png", {24, 2}));
    EXPECT_FALSE(matches_reference_picture(two_off, dir / "ref.png", dir / "b.png", {24, 1}));
    // A missing reference must count as a failure; otherwise a test whose picture was never stored
    // would pass.
    EXPECT_FALSE(matches_reference_picture(reference, dir / "missing.png", dir / "c.png"));
}

}  // namespace
}  // namespace testing_support
