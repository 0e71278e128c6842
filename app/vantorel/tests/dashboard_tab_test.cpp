// The dashboard tab: which screen and body show for the window's project and the job's two slots, the three
// buttons, and the native cards (their width, chart and bar row).

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dashboard/snapshot.hpp"
#include "handlers/workspace_handlers.hpp"
#include "planner/dashboard_cards.hpp"
#include "planner/dashboard_tab.hpp"
#include "planner_test_support.hpp"
#include "platform/ui/image.hpp"
#include "root_view_host.hpp"
#include "shell/update_steps.hpp"
#include "style/theme_color.hpp"
#include "testing/reference_picture.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "widget_test_support.hpp"

namespace vantorel::testing {
namespace {

namespace ui = platform::ui;
using dashboard::DashboardCard;
using dashboard::DashboardData;
using vantorel_core::Json;

// One recorded call of the track_feature service. The defaulted comparison covers both fields, so
// a test can compare the whole list of events and fail on an extra event as well as on wrong
// metadata.
struct FeatureEvent {
    std::string feature;
    Json metadata;
    bool operator==(const FeatureEvent&) const = default;
};

// A flat test image with every byte set to 200. The buffer holds four bytes per pixel, so 64 x 40
// gives 10240 bytes and 0 x 0 gives an empty buffer. The sizes are cast before they are
// multiplied, so the product is not formed in int.
std::shared_ptr<const ui::Image> picture(int width, int height) {
    return std::make_shared<const ui::Image>(ui::Image{
        width, height, ui::PixelFormat::Bgra8,
        std::vector<std::uint8_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 200)});
}

// Six cards of every shape, as a fetch from the admin API gives them.
DashboardData six_cards() {
    // The reference picture is drawn from these values, so changing a text or a number here
    // changes what PictureOfTheCardsBody compares. The message after the cards is left empty; a
    // record that carries one is covered separately in BodyFollowsTheSlotsAndTheLoadingFlag.
    return DashboardData{"Acme Shop",
                         {{DashboardCard::Line{"MRR", "$12,480", {10, 12, 11, 15, 14, 18, 21}, "Est."}},
                          {DashboardCard::Line{"Revenue (30d)", "$38,215", {5, 9, 7, 12, 8, 6, 13}, std::nullopt}},
                          {DashboardCard::Figure{"Active subscriptions", "1,204"}},
                          {DashboardCard::Bars{"New subscriptions (30d)", "96", {3, 0, 4, 8, 2, 6, 5}}},
                          {DashboardCard::Figure{"Payments (30d)", "1,877"}},
                          {DashboardCard::Figure{"Subscribers today", "—"}}},
                         std::nullopt,
                         false};
}

class DashboardTabTest : public ::testing::Test {
  protected:
    // The member initialisers below run before this body, so the window is already shown and both
    // recorders exist when the services are replaced here.
    DashboardTabTest() {
        // The closure holds its own shared pointer to the same vector the test reads. The feature
        // name is copied into a string because a string_view does not keep its text alive.
        host.services().track_feature = [sent = sent](std::string_view feature, const Json& metadata) {
            sent->push_back({std::string(feature), metadata});
        };
        // Starting a job only notes its folder: no work runs and this stub never raises the done
        // flag, so a test that needs a finished job has to store the flag itself.
        host.services().start_dashboard_snapshot = [jobs = jobs](dashboard::DashboardJob job) {
            jobs->push_back(job.project_folder);
        };
        host.install();
    }

    // Declared first because the initialiser of shown uses it; members are destroyed in reverse
    // order, so the host also outlives the shown window handle.
    RootViewHost host;
    std::shared_ptr<std::vector<FeatureEvent>> sent = std::make_shared<std::vector<FeatureEvent>>();
    std::shared_ptr<std::vector<std::filesystem::path>> jobs = std::make_shared<std::vector<std::filesystem::path>>();
    // The view draws the dashboard tab alone, without the rest of the shell. The 900 px width is
    // what PictureFitsTheWidthItIsGiven measures against.
    RootViewHost::Shown shown = host.show_first(
        [](shell::RootView& view, ui::Context<shell::RootView>& cx, ui::Window&) {
            return dashboard::render_dashboard_tab(view, cx);
        },
        {900, 520});

    ui::TestWindow& window() { return *shown.window; }
    const shell::RootView& view() { return shown.view.read(); }
    // Applies an edit to the view and lets the window settle, so that queries made afterwards see
    // the frame drawn from the new state. The helper needs its full name because this member hides
    // it.
    void change(const std::function<void(shell::RootView&)>& edit) {
        vantorel::testing::change(shown.view, edit);
        window().run_until_idle();
    }
    // Looks the text up in the view's current language, so expectations built on it do not depend
    // on one language.
    std::string text_of(std::string_view key) { return std::string(vantorel_core::i18n_lookup(view().language, key)); }
    std::filesystem::path dashboard_file() const { return host.project() / ".vantorel" / "dashboard.md"; }
    // The file is written before the view changes, because the frame drawn by that change already
    // chooses between the set-up card and the dashboard. A file created later is noticed only
    // after a refresh, as the set-up card test does.
    void open_project(bool with_dashboard) {
        if (with_dashboard) testing_support::write_file(dashboard_file(), "# dashboard\n");
        change([&](shell::RootView& v) {
            v.pane_roots = {host.project().string()};
            v.active_pane = 0;
        });
    }
    // Both slots and the running flag are set in one edit, so no frame mixes old and new values. A
    // null image or an empty record clears its slot, which keeps table cases independent of the
    // case before them.
    void set_slots(std::shared_ptr<const ui::Image> image, std::optional<DashboardData> record, bool running) {
        change([&](shell::RootView& v) {
            v.dashboard_image->store(std::move(image));
            v.dashboard_result->store(std::move(record));
            v.dashboard_running = running;
        });
    }
    bool shows(const ui::ElementId& id) { return !window().find({id}).empty(); }
};

TEST_F(DashboardTabTest, WithoutAProjectOnlyTheHintShows) {
    struct Case {
        std::string name;
        std::vector<std::optional<std::string>> roots;
        std::size_t active;
    };
    // Two ways to have no project: index 1 in a list of one pane is one past the end, and index 0
    // is a valid pane that has no folder.
    const std::vector<Case> cases = {
        {"active index equal to the list's length", {host.project().string()}, 1},
        {"pane without a folder", {std::nullopt}, 0},
    };
    // The dashboard file exists in the host's project, so a missing file cannot be the reason the
    // dashboard stays hidden.
    testing_support::write_file(dashboard_file(), "# dashboard\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        change([&](shell::RootView& v) {
            v.pane_roots = c.roots;
            v.active_pane = c.active;
        });
        EXPECT_EQ(window().find_text(text_of("dashboard.no_project")).size(), 1u);
        // Neither button may appear: dash-init belongs to the set-up card and dash-refresh to the
        // dashboard itself.
        EXPECT_FALSE(shows("dash-init"));
        EXPECT_FALSE(shows("dash-refresh"));
    }
}

TEST_F(DashboardTabTest, SetUpCardUntilTheDashboardFileOrFolderExists) {
    open_project(false);
    EXPECT_TRUE(shows("dash-init"));
    EXPECT_EQ(window().element({ui::ElementId("dash-init")}).text, text_of("dashboard.init_btn"));
    EXPECT_EQ(window().find_text(text_of("dashboard.init_title")).size(), 1u);
    EXPECT_FALSE(shows("dash-refresh"));
    // The card is at most 420 px wide with 1.25 rem padding: the long body wraps inside it.
    const ui::Bounds body = window().element_with_text(text_of("dashboard.init_body")).bounds;
    // The padding is taken off both sides: at a font size of 16 px the limit is 420 - 2 * 20 = 380
    // px, plus half a pixel for rounding.
    EXPECT_LE(body.size.width, 420.0f - 2 * 1.25f * view().font_size + 0.5f);
    EXPECT_GT(body.size.height, 1.5f * 0.75f * view().font_size) << "more than one line";

    // A folder of that name counts as present.
    std::filesystem::create_directories(dashboard_file());
    // Creating the folder changes nothing in the view, so the window has to be asked for a new
    // frame before the path is looked at again.
    window().window().refresh();
    window().run_until_idle();
    EXPECT_FALSE(shows("dash-init"));
    EXPECT_TRUE(shows("dash-refresh"));
    EXPECT_TRUE(shows("dash-web"));
}

TEST_F(DashboardTabTest, BodyFollowsTheSlotsAndTheLoadingFlag) {
    open_project(true);
    // Two records without cards that differ only in the message: with no message the body says "No
    // data", with one the message takes that place.
    DashboardData without_cards{"Acme", {}, std::nullopt, false};
    DashboardData with_message{"Acme", {}, "https://admin.example/api: HTTP 401", false};
    struct Case {
        std::string name;
        std::shared_ptr<const ui::Image> image;
        std::optional<DashboardData> record;
        bool running;
        std::vector<std::string> texts;  // shown
        std::vector<std::string> absent;
        bool picture;
    };
    // Each row is a complete state, and together they fix the precedence: a picture hides the
    // record and the loading note, cards stay visible while a job runs, and the running flag picks
    // between the two placeholder texts only when both slots are empty.
    const std::vector<Case> cases = {
        {"nothing yet, loading", nullptr, std::nullopt, true, {"Loading…"}, {"Dashboard ready — loading shortly."}, false},
        {"nothing yet, idle", nullptr, std::nullopt, false, {"Dashboard ready — loading shortly."}, {"Loading…"}, false},
        {"record without cards", nullptr, without_cards, false, {"No data"}, {}, false},
        {"record with a message", nullptr, with_message, false, {"https://admin.example/api: HTTP 401"}, {"No data"}, false},
        {"cards while a job runs", nullptr, six_cards(), true, {"Acme Shop", "Updating…", "MRR", "$12,480"}, {}, false},
        {"cards when idle", nullptr, six_cards(), false, {"Acme Shop", "Subscribers today"}, {"Updating…"}, false},
        {"picture over record", picture(64, 40), six_cards(), true, {}, {"Acme Shop", "Updating…", "Loading…"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_slots(c.image, c.record, c.running);
        // The position is checked only where the name and the note are both drawn, which needs a
        // running job, a record with cards and no picture. Of the rows above, only "cards while a
        // job runs" qualifies.
        if (c.running && c.record && !c.image && !c.record->cards.empty()) {
            EXPECT_GT(window().element_with_text("Updating…").bounds.left(),
                      window().element_with_text(c.record->name).bounds.right())
                << "the loading note follows the name";
        }
        // A count of one also fails when a text is drawn twice.
        for (const std::string& t : c.texts) EXPECT_EQ(window().find_text(t).size(), 1u) << t;
        for (const std::string& t : c.absent) EXPECT_TRUE(window().find_text(t).empty()) << t;
        // The two bodies exclude each other; the placeholder and message rows count as
        // dash-widgets, not only the rows with cards.
        EXPECT_EQ(shows("dash-quilldash"), c.picture);
        EXPECT_EQ(shows("dash-widgets"), !c.picture);
    }
}

// The picture shows at its own size where it fits; a page wider than the tab (the 1040 px page in a 900 px
// window) is scaled down to the tab's width less its padding, its height in proportion.
TEST_F(DashboardTabTest, PictureFitsTheWidthItIsGiven) {
    open_project(true);
    // The widths lie on both sides of the available room, and the empty image checks that a zero
    // width does no harm to the layout.
    const struct {
        int width, height;
        bool fits;
    } cases[] = {{64, 40, true}, {800, 300, true}, {1040, 700, false}, {1800, 400, false}, {0, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        set_slots(picture(c.width, c.height), std::nullopt, false);
        const ui::Bounds body = window().element({ui::ElementId("dash-quilldash")}).bounds;
        const ui::Bounds page = window().element({ui::ElementId("dash-quilldash"), ui::ElementId("dash-page")}).bounds;
        // The room inside the body's padding, the same on both sides.
        const float room = body.size.width - 2 * (page.origin.x - body.origin.x);
        // For a page that is too wide the expected size follows from the measured room: if that
        // were 868 px, the 1040 x 700 page would show 868 px wide and 700 * 868 / 1040, about 584
        // px, high.
        const float shown_width = c.fits ? static_cast<float>(c.width) : room;
        // The zero width is handled apart because 0 / 0 in floating point gives NaN, which no
        // tolerance check accepts.
        const float shown_height = c.width == 0 ? 0 : static_cast<float>(c.height) * shown_width / static_cast<float>(c.width);
        // Shows that the body does have padding; without it the measured room could equal the
        // whole window width.
        EXPECT_LT(room, 900.0f);
        EXPECT_NEAR(page.size.width, shown_width, 1.0f);
        EXPECT_NEAR(page.size.height, shown_height, 1.0f);
        EXPECT_LE(page.right(), 900.0f);
    }
}

TEST_F(DashboardTabTest, InitCreatesTheDashboardFilesAndSendsItsEvent) {
    open_project(false);
    window().click({ui::ElementId("dash-init")});
    EXPECT_TRUE(std::filesystem::is_regular_file(dashboard_file()));
    EXPECT_TRUE(std::filesystem::is_regular_file(host.project() / ".vantorel" / "dashboard.local.toml"));
    // Comparing the whole list requires one event and no more, with this name and this metadata.
    EXPECT_EQ(*sent, (std::vector<FeatureEvent>{{"workspace.view.init", Json{{"view", "dashboard"}}}}));
    // No refresh is requested between the click and this check, so the click itself has to bring
    // up the new frame.
    EXPECT_TRUE(shows("dash-refresh")) << "the next frame shows the dashboard";
}

TEST_F(DashboardTabTest, InitWithoutAFolderDoesNothing) {
    // A default-constructed directory_iterator is the end iterator, so this is true when the
    // project folder is empty.
    const auto before = std::filesystem::directory_iterator(host.project()) == std::filesystem::directory_iterator();
    change([](shell::RootView& v) {
        // The handler returns true for an empty folder too, so the result does not tell whether
        // anything was created; the checks below do.
        EXPECT_TRUE(handlers::init_workspace_view(v, vantorel_core::WorkspaceTab::Dashboard, ""));
    });
    EXPECT_TRUE(sent->empty());
    EXPECT_FALSE(std::filesystem::exists(host.project() / ".vantorel"));
    EXPECT_EQ(std::filesystem::directory_iterator(host.project()) == std::filesystem::directory_iterator(), before);
}

TEST_F(DashboardTabTest, RefreshForgetsTheLastProjectSoTheNextFreeStepStartsAJob) {
    open_project(true);
    change([](shell::RootView& v) {
        v.show_workbench = false;
        v.workspace_tab = vantorel_core::WorkspaceTab::Dashboard;
    });
    // One round of the update steps. The trigger runs before the completion is taken, so in the
    // round that takes a done flag the trigger still sees a running job, and a new job can start
    // in the next round at the earliest.
    auto step = [&] {
        change([](shell::RootView& v) {
            shell::update_steps::trigger_dashboard_refresh(v);
            shell::update_steps::take_dashboard_completion(v);
            ++v.tick;
        });
    };
    step();
    // The later counts build on this first job, so the test stops here if it did not start.
    ASSERT_EQ(jobs->size(), 1u);
    // The job is still running: two refreshes start nothing until it is done.
    window().click({ui::ElementId("dash-refresh")});
    // The click clears the remembered key although a job is running; the second click finds it
    // already empty and leaves it so.
    EXPECT_FALSE(view().dashboard_job_key.has_value());
    window().click({ui::ElementId("dash-refresh")});
    EXPECT_FALSE(view().dashboard_job_key.has_value());
    step();
    step();
    EXPECT_EQ(jobs->size(), 1u) << "no second job while one runs";
    // Plays the part of the finishing job, since the stub only records that a job was asked for.
    view().dashboard_done->store(true);
    step();  // takes the done flag
    step();  // the forgotten project starts a new job without waiting for the refetch interval
    EXPECT_EQ(jobs->size(), 2u);
    // The job started in the round before has set the remembered project again, so a further round
    // starts nothing.
    step();
    EXPECT_EQ(jobs->size(), 2u);
}

TEST_F(DashboardTabTest, WebEditOpensTheLocalPage) {
    open_project(true);
    // A marker value: the refresh button would clear this key, so finding it unchanged at the end
    // shows that the web button does not touch it.
    change([](shell::RootView& v) { v.dashboard_job_key = "kept"; });
    // Hovering may itself ask for a redraw, so the pointer is moved and the window settled before
    // the count is taken. What remains to be measured is the click alone.
    window().hover({ui::ElementId("dash-web")});
    window().run_until_idle();
    const std::uint64_t redraws = window().window().notify_count();
    window().click({ui::ElementId("dash-web")});
    EXPECT_EQ(window().window().notify_count(), redraws) << "the click asks for no redraw";
    EXPECT_EQ(host.backend().fake_services().opened_urls, std::vector<std::string>{"http://localhost:5176"});
    EXPECT_EQ(view().dashboard_job_key, std::optional<std::string>("kept"));
}

TEST_F(DashboardTabTest, CardsAreTwoHundredTwentyWideWithTheirChartOrBars) {
    open_project(true);
    // Each card shape appears with and without enough data: lines with two, one and no values,
    // bars with and without a series, and a plain figure.
    DashboardData record{"Acme",
                         {{DashboardCard::Line{"two values", "1", {3, 5}, std::nullopt}},
                          {DashboardCard::Line{"one value", "2", {3}, "note"}},
                          {DashboardCard::Line{"no values", "3", {}, std::nullopt}},
                          {DashboardCard::Bars{"bars", "4", {0, 5, -2, 10}}},
                          {DashboardCard::Bars{"no bars", "5", {}}},
                          {DashboardCard::Figure{"figure", "6"}}},
                         std::nullopt,
                         false};
    set_slots(nullptr, record, false);
    auto& w = window();
    // A line needs two values for a chart, so one value or none draws the card without it. Bars
    // need only a series that is not empty.
    const bool charts[] = {true, false, false, false, false, false};
    const bool bars[] = {false, false, false, true, false, false};
    for (std::size_t i = 0; i < record.cards.size(); ++i) {
        SCOPED_TRACE(record.cards[i].title());
        // Cards are identified by their position in the record, so index i here matches entry i of
        // the tables above.
        const ui::ElementId card("dash-card", i);
        const ui::ElementInfo frame = w.element({card});
        EXPECT_FLOAT_EQ(frame.bounds.size.width, 220.0f);
        EXPECT_EQ(w.find({card, ui::ElementId("dash-chart")}).size(), charts[i] ? 1u : 0u);
        EXPECT_EQ(w.find({card, ui::ElementId("dash-bars")}).size(), bars[i] ? 1u : 0u);
        if (charts[i]) {
            const ui::Bounds chart = w.element({card, ui::ElementId("dash-chart")}).bounds;
            // The height is fixed, while the width follows the font size: at 16 px the next check
            // expects 220 - 2 * (12 + 1) = 194 px.
            EXPECT_FLOAT_EQ(chart.size.height, 36.0f);
            // As wide as the card's content box: 0.75 rem padding and the 1 px border on each side.
            EXPECT_NEAR(chart.size.width, 220.0f - 2 * (0.75f * view().font_size + 1), 0.5f);
        }
    }
    const ui::ElementId bar_card("dash-card", 3);
    const ui::Bounds row = w.element({bar_card, ui::ElementId("dash-bars")}).bounds;
    EXPECT_FLOAT_EQ(row.size.height, 36.0f);
    // The largest value, 10, takes the full 36 px and 5 takes half, 18 px. The values 0 and -2
    // would give no visible bar and are raised to the 2 px floor.
    const float expected[] = {2, 18, 2, 36};
    for (std::size_t k = 0; k < 4; ++k) {
        const ui::Bounds bar = w.element({bar_card, ui::ElementId("dash-bar", k)}).bounds;
        EXPECT_NEAR(bar.size.height, expected[k], 0.01f) << "bar " << k;
        EXPECT_NEAR(bar.bottom(), row.bottom(), 0.01f) << "bars stand on the row's bottom edge";
        // The four bars share the row's width equally, whatever their values.
        EXPECT_NEAR(bar.size.width, row.size.width / 4, 0.5f);
    }
}

// Records the strokes of a canvas's paint step.
class StrokeRecorder : public ui::PaintContext {
  public:
    explicit StrokeRecorder(ui::Window& window) : window_(window) {}
    // One entry per stroked path, in paint order: its points and its colour. Fills are ignored by
    // the overrides below.
    std::vector<std::pair<std::vector<ui::Point>, ui::Color>> strokes;
    void fill_rect(ui::Bounds, ui::Color, ui::Corners<float>) override {}
    void stroke_path(const ui::Path& path, const ui::PathStyle& style) override {
        std::vector<ui::Point> points;
        // Keeps just the first point of each command, which is enough for a line of straight
        // segments; further points of a curve command would be lost here.
        for (const auto& command : path.commands()) points.push_back(command.points[0]);
        // A path painted without a stroke colour is still recorded, with a default colour, so it
        // counts as a stroke rather than vanishing.
        strokes.emplace_back(std::move(points), style.stroke.value_or(ui::Color{}));
    }
    void fill_path(const ui::Path&, ui::Color) override {}
    void handle_input(const ui::FocusHandle&, ui::Bounds, std::shared_ptr<ui::InputHandler>) override {}
    ui::Window& window() override { return window_; }

  private:
    ui::Window& window_;
};

// Depth-first search that tests the node itself before its children, in order, and returns the
// first canvas or null. The pointer refers into the element tree, so the elements must outlive its
// use.
const ui::ElementNode* canvas_below(const ui::ElementNode& node) {
    if (node.kind == ui::ElementNode::Kind::Canvas) return &node;
    for (const auto& child : node.children) {
        if (const ui::ElementNode* found = canvas_below(*child)) return found;
    }
    return nullptr;
}

TEST_F(DashboardTabTest, LineChartPaintsItsOwnCopyOfTheSeriesInTheChartColour) {
    // Declared outside the block so that the elements outlive the record they were built from.
    std::vector<ui::Element> cards;
    {
        const std::vector<DashboardCard> record = {{DashboardCard::Line{"MRR", "$2", {3, 5}, std::nullopt}}};
        cards = dashboard::render_dashboard_cards(record);
    }  // the record is gone before the chart paints
    ASSERT_EQ(cards.size(), 1u);
    const ui::ElementNode* chart = canvas_below(*cards[0]);
    ASSERT_NE(chart, nullptr);
    StrokeRecorder recorder(window().window());
    // The paint step is called directly with chosen bounds, so the expected points do not depend
    // on any layout.
    chart->canvas->paint(ui::Bounds{{0, 0}, {100, 36}}, recorder);
    ASSERT_EQ(recorder.strokes.size(), 1u);
    // The points spread over the full width, and the values span the height less 2 px at top and
    // bottom: the smallest, 3, lies at 36 - 2 = 34 and the largest, 5, at 2.
    EXPECT_EQ(recorder.strokes[0].first, (std::vector<ui::Point>{{0, 34}, {100, 2}}));
    EXPECT_TRUE(same_color(recorder.strokes[0].second, ui::rgb(0x6AA7FF)));
}

TEST(DashboardBarHeights, FollowTheLargestValueWithATwoPixelFloor) {
    struct Case {
        std::string name;
        std::vector<double> series;
        std::vector<float> heights;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Heights are 36 * value / largest, at least 2: in {1, 2, 4} the 1 gives 9, and in {0.01, 10}
    // the 0.01 gives 0.036 and is raised to 2. A NaN gets the floor and does not disturb the
    // largest value, and with no positive value every bar is at the floor.
    const std::vector<Case> cases = {
        {"one positive value", {7}, {36}},
        {"all zero or negative", {0, -3, 0}, {2, 2, 2}},
        {"scaled to the largest", {1, 2, 4}, {9, 18, 36}},
        {"not a number", {nan, 4}, {2, 36}},
        {"tiny values stay at the floor", {0.01, 10}, {2, 36}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dashboard::dashboard_bar_heights(c.series), c.heights);
    }
}

TEST_F(DashboardTabTest, PictureOfTheCardsBody) {
    ThemeGuard theme;
    open_project(true);
    // The job is marked as not running, so the loading note is absent from the pixels being
    // compared.
    set_slots(nullptr, six_cards(), false);
    EXPECT_TRUE(testing_support::matches_reference_picture(
        window().pixels(), std::filesystem::path(VANTOREL_TEST_FIXTURES) / "dashboard_cards.png",
        std::filesystem::path(VANTOREL_BINARY_DIR) / "dashboard_cards.actual.png"));
}

}  // namespace
}  // namespace vantorel::testing
