// The frame's pairing dialog, pane hint, help card and workspace views dialog, drawn by the window's
// render.

#include <gtest/gtest.h>

#include "handlers/dialog_rows.hpp"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "frame/frame_steps.hpp"
#include "frame_host.hpp"
#include "handlers/choose_split_layout.hpp"
#include "platform/process/lookup.hpp"
#include "shell/state_writer.hpp"
#include "testing/child.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/store/settings.hpp"
#include "widget_test_support.hpp"

namespace vantorel::testing {
namespace {

namespace ui = platform::ui;
using shell::RootView;
using vantorel_core::SplitLayout;

constexpr std::uint32_t kWhite = 0xffffff;

// The QR panel ends 0.75 rem above the code line and is centred on the window's 1440 px width.
struct QrSquare {
    // Edges in window pixels; right and bottom lie one past the last pixel of the square.
    int left, right, top, bottom;
};
// Works out the square from the drawn code line, so the code must already be on screen in a 1440
// px wide window. The side should be even, because it is halved around x = 720: 222 gives 609 to
// 831. Adding 0.5 before the cast rounds the bottom edge to the nearest pixel.
QrSquare square_above(FrameHost& host, const std::string& code, int side) {
    const ui::ElementInfo line = host.text(code);
    const int bottom = static_cast<int>(line.bounds.origin.y - 0.75f * host.view().font_size + 0.5f);
    return {720 - side / 2, 720 + side / 2, bottom - side, bottom};
}

TEST(PairingDialog, WaitingThenTheCodeWithItsQrSquare) {
    FrameHost host;
    EXPECT_FALSE(host.has("pair-close"));
    host.set([](RootView& v) {
        v.pair_dialog_open = true;
        // An open dialog with an empty code is the waiting state.
        v.pair_code.clear();
    });
    EXPECT_TRUE(host.shows_text(std::string(vantorel_core::i18n_lookup(host.view().language, "pair.title"))));
    EXPECT_TRUE(host.has("pair-close"));
    const std::string waiting(vantorel_core::i18n_lookup(host.view().language, "pair.generating"));
    EXPECT_TRUE(host.shows_text(waiting));

    // A 31-byte address needs version 3: 29 modules, 6 px each, with 24 px of white around them.
    host.set([](RootView& v) { v.pair_code = "ABC123"; });
    EXPECT_FALSE(host.shows_text(waiting));
    const ui::ElementInfo code_line = host.text("ABC123");
    EXPECT_EQ(code_line.font_weight, ui::FontWeight::Bold);
    // 29 modules of 6 px are 174 px, and 24 px of white on both sides make 222.
    const QrSquare sq = square_above(host, "ABC123", 222);
    const ui::Pixmap pixels = host.window->pixels();
    // Probes 2 px inside three corners must be white and probes 3 px outside the left, right and
    // top edges must not be, which pins the panel's size and place to within a few pixels.
    EXPECT_EQ(pixel_at(pixels, sq.left + 2, sq.bottom - 2), kWhite);
    EXPECT_EQ(pixel_at(pixels, sq.right - 2, sq.bottom - 2), kWhite);
    EXPECT_EQ(pixel_at(pixels, sq.left + 2, sq.top + 2), kWhite);
    EXPECT_NE(pixel_at(pixels, sq.left - 3, sq.bottom - 2), kWhite);
    EXPECT_NE(pixel_at(pixels, sq.right + 3, sq.bottom - 2), kWhite);
    EXPECT_NE(pixel_at(pixels, sq.left + 20, sq.top - 3), kWhite);
    // The finder pattern's corner is the first dark module inside the quiet zone.
    EXPECT_EQ(pixel_at(pixels, sq.left + 25, sq.top + 25), 0x000000u);

    // Closed by its button, the code stays; reopening (as the pairing button does) waits again.
    host.click("pair-close");
    EXPECT_FALSE(host.has("pair-close"));
    EXPECT_EQ(host.view().pair_code, "ABC123");
    host.set([](RootView& v) { v.pair_dialog_open = true; v.pair_code.clear(); });
    host.window->key_down("escape");
    EXPECT_FALSE(host.view().pair_dialog_open);
}

TEST(PairingDialog, ACodeTooLongForAnySymbolStillShowsTheCode) {
    // The code breaks into lines of the card's width: a window tall enough to hold them all shows
    // what stands above the first.
    FrameHost host({1440, 3600});
    // In byte mode the largest QR symbol holds 2953 bytes even at its lowest error correction, and
    // the address adds 25 bytes of its own to these 3000 digits.
    const std::string code(3000, '7');
    host.set([&](RootView& v) {
        v.pair_dialog_open = true;
        v.pair_code = code;
    });
    EXPECT_TRUE(host.shows_text(code));
    const ui::ElementInfo line = host.text(code);
    // A panel would end 0.75 rem above the line, 12 px at a 16 px font, so a point 14 px up would
    // fall in its white margin if one were drawn.
    const int above = static_cast<int>(line.bounds.origin.y) - 14;
    ASSERT_GE(above, 0) << "the code's first line is in the window";
    EXPECT_NE(pixel_at(host.window->pixels(), 720, above), kWhite);
}

// The code is percent-encoded before it joins the address. Left as it is, "x=1&c=2" would end the
// value at the ampersand and add a second c parameter.
TEST(PairingDialog, AddressKeepsTheCodeAsOneQueryValue) {
    const struct {
        const char* code;
        const char* address;
    } cases[] = {
        {"482913", "https://vantorel.app/p?c=482913"},
        {"a& b", "https://vantorel.app/p?c=a%26%20b"},
        {"x=1&c=2", "https://vantorel.app/p?c=x%3D1%26c%3D2"},
    };
    for (const auto& c : cases) EXPECT_EQ(frame::pairing_page_address(c.code), c.address) << c.code;
}

// Checks the whole path from code to drawn symbol with an independent decoder, which catches a
// symbol that looks right but cannot be read. The decoder has to be on PATH; without it the test
// fails rather than being skipped.
TEST(PairingDialog, ADecoderReadsThePairingAddressFromTheDialog) {
    const char* path = std::getenv("PATH");
    const auto zbarimg = platform::process::find_executable("zbarimg", path ? path : "", std::filesystem::current_path());
    ASSERT_TRUE(zbarimg) << "zbarimg (zbar-tools) is not installed";
    FrameHost host;
    host.set([](RootView& v) {
        v.pair_dialog_open = true;
        // The space and the ampersand make the decoded text show that the symbol carries the
        // encoded address, not the bare code.
        v.pair_code = "K7 &Q2";
    });
    testing_support::TempDir dir;
    const std::filesystem::path png = dir / "pairing.png";
    ASSERT_TRUE(host.window->write_png(png.string()).ok());
    // --raw prints the decoded data without a symbology prefix and -q drops the summary, so the
    // output is the address and a newline.
    const testing_support::ChildResult read = testing_support::run_child({zbarimg->string(), "--raw", "-q", png.string()});
    EXPECT_EQ(read.exit_status, 0) << read.err;
    EXPECT_EQ(read.out, "https://vantorel.app/p?c=K7%20%26Q2\n");
}

TEST(PairingDialog, TheQrStaysBlackOnWhiteUnderALightTheme) {
    // Declared before the host, so it is destroyed after it.
    ThemeGuard theme;
    FrameHost host;
    host.set([](RootView& v) {
        v.pair_dialog_open = true;
        v.pair_code = "ABC123";
    });
    vantorel_core::set_current_theme_index(1);  // light
    // The theme is set by a free function and not through the view, so the new colours are checked
    // only after an explicit redraw.
    host.redraw();
    const QrSquare sq = square_above(host, "ABC123", 222);
    const ui::Pixmap pixels = host.window->pixels();
    EXPECT_EQ(pixel_at(pixels, sq.left + 2, sq.bottom - 2), kWhite);
    EXPECT_EQ(pixel_at(pixels, sq.left + 25, sq.top + 25), 0x000000u);
    // The code's text follows the theme while the square above it keeps its fixed black and white.
    EXPECT_TRUE(is_theme(host.text("ABC123").text_color, 6));
}

TEST(PaneHint, OpensOnceForTheFirstMultiPaneLayoutAndItsAcknowledgementIsSaved) {
    FrameHost host;
    host.window->click({ui::ElementId("split", 0)});
    EXPECT_FALSE(host.has("pane-hint-ok")) << "single never opens it";
    host.window->click({ui::ElementId("split", 3)});
    EXPECT_TRUE(host.has("pane-hint-ok"));
    EXPECT_TRUE(host.shows_text("Ctrl+Alt ←\u2009→\u2009↑\u2009↓"));
    EXPECT_TRUE(host.shows_text("Move between panes"));
    host.click("pane-hint-ok");
    EXPECT_FALSE(host.has("pane-hint-ok"));
    EXPECT_TRUE(host.view().pane_nav_hint_shown);
    // Changes to another multi-pane layout directly through the handler; the acknowledgement must
    // hold on this path too, not just for the split buttons.
    host.set([](RootView& v) { handlers::choose_split_layout(v, SplitLayout::LeftRight); });
    EXPECT_FALSE(host.has("pane-hint-ok"));
    // Settings are written in the background. Without this wait the load below could read the file
    // before the acknowledgement reaches it.
    ASSERT_TRUE(shell::wait_for_pending_saves(std::chrono::seconds(20)));
    EXPECT_TRUE(vantorel_core::settings_load(host.base.settings_file()).pane_nav_hint_shown);
}

TEST(PaneHint, RebindingLeavesTheChipAndTheHelpCardLiesOnTop) {
    FrameHost host;
    host.set([](RootView& v) {
        // Gives one of the pane actions a different key; the chip must go on showing the arrows.
        v.key_bindings[vantorel_core::ShortcutAction::LeftPanel] = vantorel_core::KeyBinding{"j", true, false, true};
        handlers::choose_split_layout(v, SplitLayout::Quad);
    });
    EXPECT_TRUE(host.shows_text("Ctrl+Alt ←\u2009→\u2009↑\u2009↓"));
    // The point is taken while the hint is the top layer, then reused for the click once the help
    // card lies over it.
    const ui::Point ok = host.window->center_of({ui::ElementId("pane-hint-ok")});
    // The hint's scrim covers the help button too: the help opens as its button would open it.
    host.set([](RootView& v) { v.help_open = true; });
    // The help card covers the hint: a click where "Got it" of the hint lies does not reach it.
    host.window->click(ok);
    // The click must leave the hint open, and closing the help must then uncover it again.
    EXPECT_TRUE(host.view().pane_hint_visible);
    host.click("help-close");
    EXPECT_TRUE(host.has("pane-hint-ok"));
}

// Every text of the pane hint and of the pairing dialog lies inside its 460 px card, within the card's
// padding, in every language: long translations wrap instead of running past the card's edges.
TEST(DialogCards, TextsStayInsideTheirCardsInEveryLanguage) {
    struct Dialog {
        const char* name;
        // A plain function pointer is enough because the openers below capture nothing.
        void (*open)(RootView&);
        float padding_rem;
        std::vector<const char*> keys;
    };
    const Dialog dialogs[] = {
        {"pane hint", [](RootView& v) { v.pane_hint_visible = true; }, 1.25f,
         {"pane_hint.title", "pane_hint.body", "common.got_it"}},
        {"pairing", [](RootView& v) {
             v.pair_dialog_open = true;
             // The waiting text is among the keys checked, and it is shown only while there is no
             // code.
             v.pair_code.clear();
         },
         1.0f, {"pair.title", "pair.hint", "pair.generating", "pair.noapp", "common.close"}},
    };
    for (const Dialog& dialog : dialogs) {
        FrameHost host;
        host.set(dialog.open);
        // With a 16 px font the texts must lie between 510 and 930 px for the pane hint, and
        // between 506 and 934 px for the pairing dialog.
        const float padding = dialog.padding_rem * host.view().font_size;
        // The card is centred on the 1440 px window.
        const float left = 720.0f - 230.0f + padding, right = 720.0f + 230.0f - padding;
        for (std::size_t index = 0; index < vantorel_core::Language::kCount; ++index) {
            const vantorel_core::Language language = vantorel_core::Language::from_index(index);
            // The dialog stays open while the language changes, so each pass measures the same
            // card laid out again with other texts.
            host.set([&](RootView& v) { v.language = language; });
            for (const char* key : dialog.keys) {
                SCOPED_TRACE(std::string(dialog.name) + " " + key + " language " + std::to_string(index));
                const ui::ElementInfo shown = host.text(vantorel_core::i18n_lookup(language, key));
                // A text of no width would pass both edge checks below without showing anything.
                ASSERT_GT(shown.bounds.size.width, 0.0f);
                // Half a pixel on either side allows for rounding in the layout.
                EXPECT_GE(shown.bounds.origin.x, left - 0.5f);
                EXPECT_LE(shown.bounds.origin.x + shown.bounds.size.width, right + 0.5f);
            }
        }
    }
}

TEST(HelpCard, CloseButtonEndsAtTheCardsRightPaddingInEveryLanguage) {
    FrameHost host;
    host.click("help-btn");
    for (std::size_t index = 0; index < vantorel_core::Language::kCount; ++index) {
        const vantorel_core::Language language = vantorel_core::Language::from_index(index);
        SCOPED_TRACE(index);
        host.set([&](RootView& v) { v.language = language; });
        const ui::ElementInfo close = host.element("help-close");
        EXPECT_EQ(close.text, vantorel_core::i18n_lookup(language, "common.got_it"));
        // The 460 px card is centred; its padding is 1.25 rem.
        const float card_right = 720.0f + 230.0f;
        // The check works in both directions: the button may neither stop short of the padding nor
        // run into it as its label changes length. At a 16 px font the edge is 950 - 20 = 930 px.
        EXPECT_NEAR(close.bounds.origin.x + close.bounds.size.width, card_right - 1.25f * host.view().font_size, 0.5f);
    }
}

TEST(HelpCard, HelpHoldsTheWizardBackAndEscapeClosesOneLayerAtATime) {
    FrameHost host;
    // Both layers are asked for at once, with the help in front, so the order in which Escape
    // closes them can be seen.
    host.set([](RootView& v) {
        v.signed_in = true;
        v.onboarding_open = true;
        v.help_open = true;
    });
    host.window->key_down("escape");
    EXPECT_FALSE(host.view().help_open);
    EXPECT_TRUE(host.view().onboarding_open) << "the first Escape closes the help only";
    host.window->key_down("escape");
    EXPECT_FALSE(host.view().onboarding_open);
    // Signed out, Escape never ends the wizard.
    host.set([](RootView& v) {
        v.signed_in = false;
        v.onboarding_open = true;
    });
    host.window->key_down("escape");
    EXPECT_TRUE(host.view().onboarding_open);
}

TEST(ViewsDialog, FolderLineFollowsTheStoredOrTheActivePanesFolder) {
    const struct {
        const char* name;
        // The stored folder wins over the active pane's: the trailing slash row has both and shows
        // shop, not elsewhere. The active pane's folder is used when nothing is stored.
        std::optional<std::string> stored;
        std::optional<std::string> active_root;
        // The line shows just the last part of the path, with either kind of slash as separator
        // and a trailing one ignored. With no folder at all that part is empty, which leaves
        // "/.vantorel/".
        const char* line;
        std::optional<std::string> folder;
    } cases[] = {
        {"no folder anywhere", std::nullopt, std::nullopt, "📂 /.vantorel/", std::nullopt},
        {"the active pane's", std::nullopt, "/home/u/shop", "📂 shop/.vantorel/", "/home/u/shop"},
        {"trailing slash", "/home/u/shop/", "/elsewhere", "📂 shop/.vantorel/", "/home/u/shop/"},
        {"Windows path", "C:\\work\\shop\\", std::nullopt, "📂 shop/.vantorel/", "C:\\work\\shop\\"},
    };
    FrameHost host;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.set([&](RootView& v) {
            v.views_dialog_open = true;
            v.views_dialog_root = c.stored;
            v.pane_roots.assign(1, c.active_root);
            v.active_pane = 0;
        });
        EXPECT_TRUE(host.shows_text(c.line));
        // The folder handed on is the path as it was given, trailing slash included; only the
        // label is shortened.
        EXPECT_EQ(handlers::views_dialog_folder(host.view()), c.folder);
        EXPECT_TRUE(host.shows_text("Create views for this folder"));
    }
    host.click("ws-views-close");
    EXPECT_FALSE(host.view().views_dialog_open);
    // Closing clears the open flag but keeps the stored folder, here the one from the last row.
    EXPECT_EQ(host.view().views_dialog_root, std::optional<std::string>("C:\\work\\shop\\"));
}

}  // namespace
}  // namespace vantorel::testing

namespace vantorel::testing {
namespace {

TEST(ViewsDialog, OpenedFromAPanesViewsButtonMakesItActiveAndFollowsItsFolder) {
    FrameHost host;
    const std::filesystem::path shop = host.base.root() / "shop";
    std::filesystem::create_directories(shop);
    host.set([&](RootView& v) {
        v.set_split_layout(SplitLayout::LeftRight);
        // The slots have to exist before pane_roots[1] is written; the new layout has two panes.
        v.ensure_pane_slots();
        v.pane_roots[0] = (host.base.root() / "other").string();
        v.pane_roots[1] = shop.string();
    });
    host.window->click({ui::ElementId("pane-views", 1)});
    EXPECT_EQ(host.view().active_pane, 1u);
    EXPECT_TRUE(host.shows_text("📂 shop/.vantorel/"));

    // Opened on a pane without a folder, the dialog follows that pane once it gets one.
    host.set([](RootView& v) {
        // With nothing stored, the dialog falls back to the active pane, which is pane 1 since the
        // click.
        v.views_dialog_root.reset();
        v.pane_roots[1].reset();
    });
    EXPECT_TRUE(host.shows_text("📂 /.vantorel/"));
    // The dialog is already open here, so the line must be worked out again on redraw and not
    // fixed at opening. This test does not create the folder, as the line needs only its name.
    host.set([&](RootView& v) { v.pane_roots[1] = (host.base.root() / "garden").string(); });
    EXPECT_TRUE(host.shows_text("📂 garden/.vantorel/"));
}

}  // namespace
}  // namespace vantorel::testing

namespace vantorel::testing {
namespace {

// A secondary window of the same application, drawn by its own render.
struct SecondaryWindow {
    // Opens the window in the host's application and on its backend, so the host must outlive it.
    // The callback stores the root view in the member, which lets tests change this window's state
    // directly, and running until idle gets the first frame drawn before a test looks for
    // elements.
    explicit SecondaryWindow(FrameHost& host) {
        ui::WindowOptions options;
        options.bounds = ui::Bounds{{0, 0}, {1440, 900}};
        auto handle = host.app.open_window(options, [&](ui::Window& w, ui::App& a) {
            view = RootView::new_for_window(w, host.base.project().string());
            return a.view(view);
        });
        EXPECT_TRUE(handle.ok());
        window = std::make_unique<ui::TestWindow>(host.app, *host.backend, *handle);
        window->run_until_idle();
    }
    bool hint_shown() { return !window->find({ui::ElementId("pane-hint-ok")}).empty(); }
    // Clicks the layout's button in this window, so the choice takes the same way as a user's.
    void choose(SplitLayout layout) { window->click({ui::ElementId("split", layout.value())}); }
    ui::Entity<RootView> view;
    std::unique_ptr<ui::TestWindow> window;
};

TEST(PaneHint, AcknowledgedInASecondaryWindowOnlyLastsForThatWindow) {
    FrameHost host;
    {
        SecondaryWindow second(host);
        second.choose(SplitLayout::LeftRight);
        ASSERT_TRUE(second.hint_shown());
        second.window->click({ui::ElementId("pane-hint-ok")});
        EXPECT_FALSE(second.hint_shown());
        second.choose(SplitLayout::Quad);
        EXPECT_FALSE(second.hint_shown()) << "that window stays free of it";
        // If the acknowledgement were saved by mistake, it would be on disk by now and the window
        // opened next would load it. Without the wait, that check could pass merely because a
        // write was still under way.
        ASSERT_TRUE(shell::wait_for_pending_saves(std::chrono::seconds(20)));
    }
    // Opened after the first secondary window is gone, so its state starts afresh.
    SecondaryWindow later(host);
    later.choose(SplitLayout::Quad);
    EXPECT_TRUE(later.hint_shown()) << "a window opened later shows it again";
    // The primary window never saw the acknowledgement either.
    host.window->click({ui::ElementId("split", SplitLayout(SplitLayout::TopBottom).value())});
    // The primary window keeps its own state, so its first multi-pane layout still opens the hint.
    EXPECT_TRUE(host.has("pane-hint-ok"));
}

}  // namespace
}  // namespace vantorel::testing

namespace vantorel::testing {
namespace {

TEST(PairingDialog, TheUpdateLoopBringsTheRequestedCodeIntoTheDialog) {
    const struct {
        const char* name;
        const char* delivered;  // what the code request put into the slot
        bool shows_code;
    } cases[] = {{"a code arrives", "K7Q2XZ", true}, {"the request failed", "", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameHost host;
        host.set([](RootView& v) {
            v.pair_dialog_open = true;
            v.pair_code.clear();
        });
        const std::string waiting(vantorel_core::i18n_lookup(host.view().language, "pair.generating"));
        EXPECT_TRUE(host.shows_text(waiting));
        host.with_view([&](RootView& v, ui::Context<RootView>&) {
            // Puts the answer in the slot and leaves pair_code alone; the window's update loop has
            // to fetch it from there.
            v.pair_code_slot->store(PairCodeAnswer{std::string(c.delivered)});
        });
        // A few update steps of 50 ms.
        host.backend->advance(host.app, std::chrono::milliseconds(200), std::chrono::milliseconds(10));
        if (c.shows_code) {
            EXPECT_TRUE(host.shows_text(c.delivered));
        }
        EXPECT_FALSE(host.shows_text(waiting)) << "an answer ends the wait, with or without a code";
        // The failure text and the code exclude each other: an empty answer shows the one, a
        // filled answer the other.
        EXPECT_EQ(host.has("pair-failure"), !c.shows_code);
        // After a failure the code is empty, just as it was during the wait, so an empty code
        // alone cannot tell the two states apart.
        EXPECT_EQ(host.view().pair_code, c.delivered);
    }
}

}  // namespace
}  // namespace vantorel::testing

namespace vantorel::testing {
namespace {

TEST(UpdateControls, ClosingTheOfferInOneWindowLeavesAnotherWindowsOffer) {
    FrameHost host;
    SecondaryWindow second(host);
    const updater::ReleaseInfo release{"9.9.9", {}};
    // The two windows have separate slots, so the same release is stored once in each.
    host.set([&](RootView& v) { v.release_info->store(release); });
    second.view.update([&](RootView& v, ui::Context<RootView>& cx) {
        v.release_info->store(release);
        // This update bypasses the host's helper, so it asks for the redraw itself, and running
        // until idle then draws the offer.
        cx.notify();
    });
    second.window->run_until_idle();
    // The offer is put away in two steps, and the second button must be there once the first has
    // been clicked.
    host.click("update-later");
    host.click("dismiss-update");
    // Several more frames are drawn because a render that took the release from the slot again
    // would bring the offer back.
    for (int frame = 0; frame < 3; ++frame) host.redraw();
    EXPECT_FALSE(host.has("update-now"));
    EXPECT_FALSE(host.has("do-update"));
    // The other window must still show its offer, exactly once.
    EXPECT_EQ(second.window->find({ui::ElementId("update-now")}).size(), 1u);
}

}  // namespace
}  // namespace vantorel::testing
