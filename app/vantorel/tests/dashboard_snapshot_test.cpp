/*
 * Runs dashboard_snapshot from project folder to finished picture and reads back what it left in
 * the slots a window shares with its job. The job is built from those slots, the call stores a
 * record, a picture and a done flag, and the tests look at them after the call returns or its
 * thread is joined, so no polling is needed. Failure is provoked with a loopback port nobody
 * listens on, success with a Python server run as a child process. The conversion from renderer
 * pixels to a UI image is also tested alone, through dashboard_picture.
 */
#include "dashboard/snapshot.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/process/command.hpp"
#include "platform/process/pipe.hpp"
#include "platform/ui/image.hpp"
#include "quilldash/render.hpp"
#include "state/root_view.hpp"
#include "testing/http_server.hpp"
#include "testing/temp_dir.hpp"

namespace vantorel::dashboard {
namespace {

using namespace std::chrono_literals;
using testing_support::TempDir;

// The root view's own slot types, so the job is tested against what a window holds.
struct WindowSlots {
    // Shared ownership lets a running job keep its slots after the window has dropped them, which
    // the lifetime test below depends on.
    std::shared_ptr<shell::DashboardResultSlot> result = std::make_shared<shell::DashboardResultSlot>();
    std::shared_ptr<shell::DashboardImageSlot> image = std::make_shared<shell::DashboardImageSlot>();
    // Starts false, so a true value after the run can only come from the job.
    std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);

    DashboardJob job_for(const std::filesystem::path& folder) const {
        return dashboard_job_for(folder, result, image, done);
    }
    DashboardResultValue record() const { return result->load(); }
    DashboardImageValue picture() const { return image->load(); }
};

DashboardFetchOptions short_deadline() {
    // The day is pinned to 1 March 2025, so results do not depend on when the tests run, and the 3
    // second limit keeps a stuck request from holding up the suite.
    return DashboardFetchOptions{[] { return std::chrono::year{2025} / 3 / 1; }, 3s};
}

// The picture's pixel as B, G, R, A.
std::array<int, 4> pixel_at(const platform::ui::Image& image, int x, int y) {
    // Rows are packed without padding, four bytes a pixel. In a picture 1040 wide, pixel (30, 30)
    // starts at (30 * 1040 + 30) * 4 = 124920. The coordinates are not checked, so they must lie
    // inside the picture.
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

// Writes a complete project entry whose address nothing answers, so loading the file succeeds and
// the request fails. The tests expect the name Shop back in the record even then.
void write_unreachable_project(const TempDir& project) {
    std::filesystem::create_directories(project / ".vantorel");
    testing_support::write_file(project / ".vantorel" / "dashboard.local.toml",
                                "[[project]]\nname = \"Shop\"\nadmin_url = \"http://127.0.0.1:" +
                                    std::to_string(testing_support::unused_loopback_port()) +
                                    "\"\ntoken = \"sk-live-1\"\n");
}

TEST(DashboardSnapshot, WithoutSecretsFileStoresTheSetUpRecordAndItsPicture) {
    TempDir project;
    WindowSlots window;
    // A Korean window, whose set-up page is the renderer's checked-in one.
    DashboardJob job = window.job_for(project.path());
    // Must be set before the job is moved into the call; the expected message and fixture are both
    // Korean.
    job.language = vantorel_core::Language::Korean;
    dashboard_snapshot(std::move(job), short_deadline());

    EXPECT_TRUE(window.done->load());
    auto record = window.record();
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->not_configured);
    EXPECT_EQ(record->message, "아직 대시보드가 설정되지 않았어요.");

    // The same picture as the renderer's checked-in set-up page, in the UI's channel order.
    auto picture = window.picture();
    ASSERT_TRUE(picture);
    const quilldash::PageImage expected = quilldash::render_page(
        testing_support::read_file(std::filesystem::path(VANTOREL_SOURCE_DIR) /
                                   "libs/quilldash/tests/fixtures/dashboard_setup.html"),
        1040, false);
    EXPECT_EQ(picture->format, platform::ui::PixelFormat::Bgra8);
    EXPECT_EQ(picture->width, 1040);
    // Height and buffer size are asserted, not just expected, because the loop below indexes both
    // buffers without bounds checks.
    ASSERT_EQ(static_cast<std::uint32_t>(picture->height), expected.height);
    ASSERT_EQ(picture->pixels.size(), expected.pixels.size());
    std::size_t differing = 0;
    // Steps one pixel at a time: bytes 0 and 2 trade places, green and alpha stay. Counting the
    // differing pixels reports a mismatch as one number instead of one failure per byte.
    for (std::size_t i = 0; i < expected.pixels.size(); i += 4)
        differing += picture->pixels[i] != expected.pixels[i + 2] ||
                     picture->pixels[i + 1] != expected.pixels[i + 1] ||
                     picture->pixels[i + 2] != expected.pixels[i] ||
                     picture->pixels[i + 3] != expected.pixels[i + 3];
    EXPECT_EQ(differing, 0u);
}

TEST(DashboardSnapshot, AnUnreachableApiGivesTheWarningPicture) {
    TempDir project;
    write_unreachable_project(project);
    WindowSlots window;
    auto started = std::chrono::steady_clock::now();
    dashboard_snapshot(window.job_for(project.path()), short_deadline());
    // Far looser than the 3 second deadline, so a slow machine passes and a hang-like delay does
    // not.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);

    EXPECT_TRUE(window.done->load());
    auto record = window.record();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->name, "Shop");
    EXPECT_FALSE(record->not_configured);
    ASSERT_TRUE(record->message);
    // Only the middle of the message is fixed; the text before and after it is left open.
    EXPECT_NE(record->message->find(": Connection Failed: "), std::string::npos) << *record->message;

    auto picture = window.picture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 1040);
    // The page background #0c0d10 in the corner and the warning box #1b1712 inside it, as B, G, R, A.
    EXPECT_EQ(pixel_at(*picture, 0, 0), (std::array<int, 4>{0x10, 0x0d, 0x0c, 255}));
    // The page pads its content by 20px, so (0, 0) still shows the background while (30, 30) is
    // already past the box's border and rounded corner.
    EXPECT_EQ(pixel_at(*picture, 30, 30), (std::array<int, 4>{0x12, 0x17, 0x1b, 255}));
}

TEST(DashboardSnapshot, PicturesAreTheRenderersPixelsInUiOrder) {
    struct Case {
        const char* name;
        quilldash::PageImage page;
        bool has_picture;
    };
    // Two pixels in R, G, B, A. The second has alpha 0 yet keeps its colour bytes, so the expected
    // result 3, 2, 1, 0 also shows that nothing is multiplied by alpha.
    std::vector<std::uint8_t> two_pixels = {12, 13, 16, 255, 1, 2, 3, 0};
    // A picture needs width * height * 4 bytes: 2 by 1 needs 8, so a 12 byte buffer loses its last
    // four, while 2 by 2 needs 16 and gets no picture. In 32-bit arithmetic the last case would
    // wrap to 4 bytes and seem to fit, so the size check has to withstand overflow.
    const std::vector<Case> cases = {
        {"one row of two", {two_pixels, 2, 1}, true},
        {"longer buffer", {{12, 13, 16, 255, 1, 2, 3, 0, 9, 9, 9, 9}, 2, 1}, true},
        {"zero width", {two_pixels, 0, 1}, false},
        {"zero height", {two_pixels, 2, 0}, false},
        {"buffer too short", {two_pixels, 2, 2}, false},
        {"size that overflows", {two_pixels, 0xFFFFFFFFu, 0xFFFFFFFFu}, false},
    };
    for (const Case& c : cases) {
        auto picture = dashboard_picture(c.page);
        ASSERT_EQ(picture != nullptr, c.has_picture) << c.name;
        if (!picture)
            continue;
        EXPECT_EQ(picture->format, platform::ui::PixelFormat::Bgra8) << c.name;
        EXPECT_EQ(picture->width, 2);
        EXPECT_EQ(picture->height, 1);
        EXPECT_EQ(picture->pixels, (std::vector<std::uint8_t>{16, 13, 12, 255, 3, 2, 1, 0})) << c.name;
    }
}

// The two projects end differently, one unconfigured and one unreachable, so a result written to
// the wrong window would show up in the record or in the box colour.
TEST(DashboardSnapshot, TwoWindowsJobsWriteOnlyTheirOwnSlots) {
    TempDir unconfigured, unreachable;
    write_unreachable_project(unreachable);
    WindowSlots first, second;
    std::thread a([&] { dashboard_snapshot(first.job_for(unconfigured.path()), short_deadline()); });
    std::thread b([&] { dashboard_snapshot(second.job_for(unreachable.path()), short_deadline()); });
    // The lambdas capture the folders and slots by reference, so both threads must finish before
    // those are read or destroyed.
    a.join();
    b.join();
    ASSERT_TRUE(first.done->load() && second.done->load());
    EXPECT_TRUE(first.record()->not_configured);
    EXPECT_EQ(second.record()->name, "Shop");
    EXPECT_FALSE(second.record()->not_configured);
    EXPECT_EQ(pixel_at(*first.picture(), 30, 30), (std::array<int, 4>{0x1a, 0x16, 0x15, 255}));
    EXPECT_EQ(pixel_at(*second.picture(), 30, 30), (std::array<int, 4>{0x12, 0x17, 0x1b, 255}));
}

TEST(DashboardSnapshot, AJobOutlivingItsWindowReplacesAndReleasesEverything) {
    TempDir project;
    WindowSlots window;
    auto old_picture = std::make_shared<platform::ui::Image>();
    // Weak pointers watch the objects without keeping them alive. The old picture is then moved
    // into the slot, which leaves the slot as its sole owner.
    std::weak_ptr<const platform::ui::Image> old_picture_seen = old_picture;
    window.image->value = std::move(old_picture);
    DashboardJob job = window.job_for(project.path());
    std::weak_ptr<shell::DashboardImageSlot> image_slot = window.image;
    std::weak_ptr<std::atomic<bool>> done_flag = window.done;
    window = WindowSlots{};  // the window is gone; only the job holds its slots now
    EXPECT_FALSE(image_slot.expired());
    // The job has to be moved in: a copy would leave this local one holding the slots, and the
    // expiry checks below would fail.
    dashboard_snapshot(std::move(job), short_deadline());
    EXPECT_TRUE(old_picture_seen.expired());
    EXPECT_TRUE(image_slot.expired());
    EXPECT_TRUE(done_flag.expired());
}

// The fake admin API of the test fixtures, which a person starts by hand to try the dashboard, started here
// on a free loopback port.
class FakeAdminApi {
  public:
    // A failed start does not throw; it leaves url_ empty, which the test checks before going on.
    // Otherwise the constructor blocks until the script prints its first line or closes its
    // output.
    FakeAdminApi() {
        auto spawned = platform::process::Command(VANTOREL_PYTHON3)
                           .arg(std::string(VANTOREL_TEST_FIXTURES) + "/dashboard/fake_admin_api.py")
                           .arg("0")
                           .standard_output(platform::process::Stdio::Pipe)
                           .spawn();
        if (!spawned)
            return;
        // Stored before the output is read, so the destructor stops the process even if no usable
        // line arrives.
        child_.emplace(std::move(spawned.value()));
        platform::process::BufferedReader out(
            std::make_unique<platform::process::ReadPipe>(std::move(*child_->take_stdout())));
        std::string line;
        // Keeps the part before the first space, or the whole line if there is none.
        if (out.read_line(line) && line.rfind("http://", 0) == 0)
            url_ = line.substr(0, line.find(' '));
    }
    ~FakeAdminApi() {
        if (child_) {
            // Killing comes first, since waiting on a server that is still running would block.
            child_->kill_tree();
            (void)child_->wait();
        }
    }
    const std::string& url() const { return url_; }

  private:
    // Empty until the process has been started, which is how the destructor knows whether there is
    // anything to stop.
    std::optional<platform::process::Child> child_;
    std::string url_;
};

TEST(DashboardSnapshot, TheFixtureAdminApiGivesSixCardsAndTheirPicture) {
    FakeAdminApi api;
    ASSERT_FALSE(api.url().empty()) << "the fake admin API did not start";
    TempDir project;
    std::filesystem::create_directories(project / ".vantorel");
    std::string secrets =
        testing_support::read_file(std::string(VANTOREL_TEST_FIXTURES) + "/dashboard/dashboard.local.toml");
    // 21 is the length of the address being searched for, so just that part is swapped and the
    // rest of the fixture stays. If the fixture's address changes, find returns npos and replace
    // throws.
    secrets.replace(secrets.find("http://127.0.0.1:8765"), 21, api.url());
    testing_support::write_file(project / ".vantorel" / "dashboard.local.toml", secrets);

    WindowSlots window;
    dashboard_snapshot(window.job_for(project.path()), short_deadline());
    auto record = window.record();
    ASSERT_TRUE(record);
    // The message is dereferenced only when the assertion fails, which is exactly when it holds a
    // value.
    ASSERT_FALSE(record->message) << *record->message;
    EXPECT_EQ(record->name, "Demo shop");
    ASSERT_EQ(record->cards.size(), 6u);
    // The size check above makes index 0 valid; std::get throws if the first card is not a Line.
    const auto& mrr = std::get<DashboardCard::Line>(record->cards[0].shape);
    EXPECT_EQ(mrr.note, "Stripe");
    EXPECT_EQ(mrr.series.size(), 30u);
    auto picture = window.picture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 1040);
    EXPECT_EQ(pixel_at(*picture, 30, 30), (std::array<int, 4>{0x1a, 0x16, 0x15, 255}));  // the first card
}

}  // namespace
}  // namespace vantorel::dashboard
