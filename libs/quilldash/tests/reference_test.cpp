// Fixture pages rendered at 1040 px and compared with reference pictures a person has looked at.
// Set VANTOREL_UPDATE_REFERENCE=1 to write new references (then look at them before checking them in).
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "quilldash/render.hpp"

namespace quilldash {
namespace {

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

class ReferencePicture : public testing::TestWithParam<const char*> {};

TEST_P(ReferencePicture, MatchesTheCheckedInPicture) {
    const std::string name = GetParam();
    const std::filesystem::path fixtures(VANTOREL_TEST_FIXTURES);
    const PageImage actual = render_page(read_file(fixtures / (name + ".html")), 1040, false);
    const std::filesystem::path reference = fixtures / (name + ".png");
    const std::filesystem::path written = std::filesystem::path(VANTOREL_BINARY_DIR) / (name + ".actual.png");
    ASSERT_NE(stbi_write_png(written.c_str(), static_cast<int>(actual.width), static_cast<int>(actual.height), 4,
                             actual.pixels.data(), static_cast<int>(actual.width * 4)),
              0);
    if (const char* update = std::getenv("VANTOREL_UPDATE_REFERENCE"); update && std::string(update) == "1") {
        std::filesystem::copy_file(written, reference, std::filesystem::copy_options::overwrite_existing);
        GTEST_SKIP() << "wrote " << reference;
    }
    int width = 0, height = 0, channels = 0;
    stbi_uc* expected = stbi_load(reference.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(expected, nullptr) << reference;
    ASSERT_EQ(static_cast<std::uint32_t>(width), actual.width);
    ASSERT_EQ(static_cast<std::uint32_t>(height), actual.height);
    // Small differences in glyph coverage are allowed; a misplaced box or glyph run is not.
    std::size_t off_pixels = 0;
    for (std::size_t i = 0; i < actual.pixels.size(); i += 4) {
        bool off = false;
        for (int c = 0; c < 4; ++c) off = off || std::abs(int(actual.pixels[i + c]) - int(expected[i + c])) > 24;
        off_pixels += off ? 1 : 0;
    }
    stbi_image_free(expected);
    EXPECT_LE(off_pixels, 50u) << "pixels differing by more than 24 in a channel; see " << written;
}

INSTANTIATE_TEST_SUITE_P(Pages, ReferencePicture,
                         testing::Values("dashboard_cards", "dashboard_setup", "dashboard_warning", "sample_page"));

}  // namespace
}  // namespace quilldash
