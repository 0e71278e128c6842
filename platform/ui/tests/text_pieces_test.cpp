// Long texts laid out in pieces: the pieces show the lines one layout of the whole text shows, a changed
// text lays out again only the pieces around the change, and a window paints only the pieces in view.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "harness.hpp"
#include "platform/ui/paint.hpp"
#include "scene.hpp"
#include "text_pieces.hpp"
#include "text_system.hpp"

namespace platform::ui {
namespace {

using testing::Harness;

constexpr float kWidth = 300;
// Pieces from a few kilobytes on, so that texts a single layout lays out quickly are cut into several.
constexpr std::size_t kPiecesFrom = 4096;

std::string repeated(const std::string& piece, std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += piece;
    text.resize(bytes);
    return text;
}

std::string log_lines(std::size_t count, const char* line_end = "\n") {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += "12:00:" + std::to_string(i % 60) + " worker " + std::to_string(i) + " failed" + line_end;
    return text;
}

// A character boundary every `step` bytes or so (not inside a CR LF), and the text's end.
std::vector<std::size_t> sample_offsets(const std::string& text, std::size_t step) {
    std::vector<std::size_t> offsets;
    for (std::size_t at = 0; at < text.size(); at += step) {
        std::size_t boundary = at;
        while (boundary < text.size() && ((static_cast<unsigned char>(text[boundary]) & 0xC0) == 0x80 ||
                                          (boundary > 0 && text[boundary - 1] == '\r' && text[boundary] == '\n')))
            ++boundary;
        offsets.push_back(boundary);
    }
    offsets.push_back(text.size());
    return offsets;
}

// The pieces, joined again with the line breaks between them, are the text; each piece holds the runs over
// its bytes.
void expect_pieces_tile(const ShapedText& shaped, const std::string& text, const std::vector<TextRun>& runs) {
    ASSERT_FALSE(shaped.pieces.empty());
    std::size_t at = 0;
    double top = 0;
    for (const ShapedText::Piece& piece : shaped.pieces) {
        ASSERT_GE(piece.start, at);
        const std::string between = text.substr(at, piece.start - at);
        EXPECT_TRUE(between.empty() || between == "\n" || between == "\r\n") << "before the piece at " << piece.start;
        ASSERT_LE(piece.size, piece.shaped->text.size());
        EXPECT_EQ(piece.shaped->text.substr(0, piece.size), text.substr(piece.start, piece.size)) << piece.start;
        EXPECT_EQ(runs_within(piece.shaped->runs, 0, piece.size), runs_within(runs, piece.start, piece.start + piece.size))
            << piece.start;
        EXPECT_FLOAT_EQ(piece.top, static_cast<float>(top)) << piece.start;
        top += piece.height;
        at = piece.start + piece.size;
    }
    EXPECT_EQ(at, text.size());
}

// The same place for every sampled offset, up to the precision of a float far down a long text. A piece's
// last line may count a space at its end that a wrapped line leaves hanging: widths may differ by that.
void expect_same_lines(const ShapedText& pieces, const ShapedText& whole, const std::string& text) {
    constexpr float kPrecision = 0.05f;
    EXPECT_NEAR(pieces.exact_height, whole.exact_height, kPrecision);
    EXPECT_GE(pieces.width + 1, whole.width);
    EXPECT_LE(pieces.width, std::max(whole.width, kWidth) + 1);
    for (std::size_t offset : sample_offsets(text, 997)) {
        const CaretPosition a = pieces.caret_at(offset), b = whole.caret_at(offset);
        ASSERT_NEAR(a.origin.x, b.origin.x, kPrecision) << "@" << offset;
        ASSERT_NEAR(a.origin.y, b.origin.y, kPrecision) << "@" << offset;
        const float x = a.origin.x + 0.25f, y = a.origin.y + a.line_height / 2;
        ASSERT_EQ(pieces.index_at(x, y), whole.index_at(x, y)) << "@" << offset;
    }
}

struct LongText {
    const char* name;
    std::string text;
    WhiteSpace white_space = WhiteSpace::Normal;
};

// Cut at paragraphs and, in a long paragraph, where a line starts, the pieces put every offset where one
// layout of the whole text puts it: one long word, prose, lines with LF and CR LF ends and empty lines,
// control characters, Korean, and lines that do not wrap.
TEST(TextPieces, PiecesShowTheLinesOfOneLayout) {
    const LongText texts[] = {
        {"one word", repeated("aGVsbG8td29ybGQ", 24'000)},
        {"prose", repeated("The quick brown fox jumps over the lazy dog; ", 24'000)},
        {"log lines", log_lines(800)},
        {"CR LF and empty lines", log_lines(300, "\r\n") + "\r\n\r\n\n" + log_lines(300) + "\n"},
        {"control characters", repeated("tab\there\x01 bell\x07 lone\rcr ", 24'000)},
        {"Korean", repeated("한글 텍스트를 붙여 넣습니다 ", 24'000)},
        {"long paragraphs between lines", repeated("x", 12'000) + "\n" + repeated("word ", 12'000) + "\n\nend"},
        {"no wrap", log_lines(800), WhiteSpace::NoWrap},
    };
    for (const LongText& t : texts) {
        SCOPED_TRACE(t.name);
        TextStyle style;
        style.white_space = t.white_space;
        TextRun bold;
        bold.start = 100;
        bold.end = 9'000;
        bold.color = rgb(0xff0000);
        bold.weight = FontWeight::Bold;
        const std::vector<TextRun> runs{bold};
        TextSystem in_pieces(kPiecesFrom), in_one(SIZE_MAX, SIZE_MAX);
        const auto pieces = in_pieces.shape(t.text, &runs, 0, style, kWidth);
        const auto whole = in_one.shape(t.text, &runs, 0, style, kWidth);
        ASSERT_GT(pieces->pieces.size(), 3u);
        expect_pieces_tile(*pieces, t.text, runs);
        expect_same_lines(*pieces, *whole, t.text);
    }
}

struct Edit {
    const char* name;
    std::size_t at;
    std::size_t removed;
    std::string inserted;
};

// An edit lays out only the pieces around it again; the others are the same layouts as before. Lines
// broken at paragraphs stay exactly those of one layout of the new text.
TEST(TextPieces, AnEditLaysOutOnlyThePiecesAroundIt) {
    const std::string lines = log_lines(1'000);
    const std::string word = repeated("aGVsbG8td29ybGQ", 30'000);
    const Edit edits[] = {
        {"a letter in the middle", 15'000, 0, "x"},
        {"a letter deleted", 15'000, 1, ""},
        {"a line break typed", 15'000, 0, "\n"},
        {"a line break deleted", lines.find('\n', 15'000), 1, ""},
        {"a letter at the start", 0, 0, "x"},
        {"a letter at the end", lines.size(), 0, "x"},
        {"a block pasted", 12'000, 0, log_lines(300)},
        {"a block deleted", 10'000, 9'000, ""},
    };
    for (const std::string* text : {&lines, &word}) {
        for (const Edit& e : edits) {
            SCOPED_TRACE(std::string(e.name) + (text == &word ? " in one word" : " in lines"));
            const std::size_t at = std::min(e.at, text->size());
            std::string changed = *text;
            changed.replace(at, e.removed, e.inserted);
            TextSystem system(kPiecesFrom), in_one(SIZE_MAX, SIZE_MAX);
            const auto before = system.shape(*text, nullptr, 0, TextStyle{}, kWidth);
            const std::size_t shaped_before = system.shape_count();
            const auto after = system.shape(changed, nullptr, 0, TextStyle{}, kWidth);
            expect_pieces_tile(*after, changed, {});
            // A pasted block is laid out; of the rest, the piece the edit falls in, and a neighbour.
            const std::size_t budget = 4 + e.inserted.size() / 2048;
            EXPECT_LE(system.shape_count() - shaped_before, budget);
            std::size_t reused = 0;
            for (const ShapedText::Piece& piece : after->pieces)
                for (const ShapedText::Piece& old : before->pieces) reused += piece.shaped == old.shaped;
            // Every piece is reused but those the edit falls in (a deleted block takes its pieces away).
            EXPECT_GE(reused + budget + e.removed / 256, before->pieces.size());
            if (text == &lines) expect_same_lines(*after, *in_one.shape(changed, nullptr, 0, TextStyle{}, kWidth), changed);
            // Before the edit, every offset stays where it was.
            for (std::size_t offset : sample_offsets(text->substr(0, at > 8'192 ? at - 8'192 : 0), 211)) {
                const CaretPosition a = after->caret_at(offset), b = before->caret_at(offset);
                ASSERT_FLOAT_EQ(a.origin.x, b.origin.x) << "@" << offset;
                ASSERT_FLOAT_EQ(a.origin.y, b.origin.y) << "@" << offset;
            }
        }
    }
}

// A selection that grows by a letter changes the runs of one piece: that piece alone is laid out again.
TEST(TextPieces, ChangedRunsLayOutTheirPiecesOnly) {
    const std::string text = log_lines(1'000);
    TextSystem system(kPiecesFrom);
    TextRun selection;
    selection.start = 15'000;
    selection.end = 15'010;
    selection.color = rgb(0xffffff);
    selection.background = rgb(0x0000ff);
    const std::vector<TextRun> selected{selection};
    selection.end += 1;
    const std::vector<TextRun> grown{selection};
    system.shape(text, &selected, 1, TextStyle{}, kWidth);
    const std::size_t shaped_before = system.shape_count();
    const auto after = system.shape(text, &grown, 2, TextStyle{}, kWidth);
    EXPECT_EQ(system.shape_count() - shaped_before, 1u);
    expect_pieces_tile(*after, text, grown);
}

std::size_t painted_texts(const Window& window);

// The picture of a long word in pieces is the picture of it in one layout: no line shows twice (a part's
// hidden lines stay under the next piece) and none is missing. One word breaks where the shaper finds a
// break inside it, the other only between characters.
TEST(TextPieces, APictureInPiecesIsThePictureInOneLayout) {
    for (const std::string& word : {repeated("aGVsbG8td29ybGQtMDEyMzQ1Njc4OQ", 17'000), repeated("x", 17'000)}) {
        SCOPED_TRACE(word.substr(0, 10));
        StyledText styled(word);
        Harness h([&](Window&) { return div().block().w(px(kWidth)).child(styled_text(styled)); }, {320, 500});
        const Pixmap in_pieces = h.window->pixels();
        ASSERT_GE(painted_texts(h.window->window()), 2u);

        TextSystem in_one(SIZE_MAX, SIZE_MAX);
        Scene scene;
        scene.push({Scene::Text{in_one.shape(word, nullptr, 0, TextStyle{}, kWidth), styled.layout().bounds().origin,
                                rgb(0x000000)},
                    Bounds{{0, 0}, {320, 500}}, 1});
        KeptRaster raster;
        raster.update(scene, {320, 500});
        const Pixmap& whole = raster.pixmap();
        ASSERT_EQ(in_pieces.bytes.size(), whole.bytes.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < whole.bytes.size(); ++i) differing += std::abs(in_pieces.bytes[i] - whole.bytes[i]) > 24;
        EXPECT_EQ(differing, 0u);
    }
}

std::size_t painted_texts(const Window& window) {
    std::size_t count = 0;
    for (const Scene::Item& item : window.scene().items()) count += std::holds_alternative<Scene::Text>(item.primitive);
    return count;
}

// A frame paints the pieces its scroll box shows, and a caret asked for the end of a megabyte, painted
// again and again, shapes nothing.
TEST(TextPieces, AWindowPaintsThePiecesInViewAndACaretShapesNothing) {
    const std::string text = log_lines(20'000);
    StyledText styled(text);
    std::optional<CaretPosition> caret;
    Harness h([&](Window&) {
        const TextLayout layout = styled.layout();
        return div().id("box").w(px(kWidth)).h(px(200)).overflow_y_scroll().flex_col().child(
            div().flex_none().relative_position().child(styled_text(styled)).child(
                canvas(nullptr, [&, layout](Bounds, PaintContext&) { caret = layout.position_for_index(text.size()); })
                    .absolute()
                    .size_full()));
    });
    ASSERT_TRUE(caret.has_value());
    EXPECT_GT(caret->origin.y, 20'000.0f * 20);  // below twenty thousand lines
    EXPECT_LE(painted_texts(h.window->window()), 2u);
    const std::size_t shaped = h.window->window().text_shape_count();
    for (int i = 0; i < 5; ++i) {
        h.window->window().refresh();
        h.window->run_until_idle();
    }
    EXPECT_EQ(h.window->window().text_shape_count(), shaped);
    // Scrolled to the end, the last lines are painted.
    h.window->scroll_wheel(h.window->center_of({"box"}), {0, -1e7f}, ScrollUnit::Pixels);
    h.window->run_until_idle();
    bool last_shown = false;
    for (const Scene::Item& item : h.window->window().scene().items())
        if (const auto* t = std::get_if<Scene::Text>(&item.primitive))
            last_shown = last_shown || t->shaped->text.find("worker 19999 failed") != std::string::npos;
    EXPECT_TRUE(last_shown);
    EXPECT_LE(painted_texts(h.window->window()), 2u);
}

}  // namespace
}  // namespace platform::ui
