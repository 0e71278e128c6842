#include "terminal/screen_model.hpp"

#include <vterm.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <utility>

#include "character_judgement.hpp"
#include "libvterm_state.h"
#include "output_filter.hpp"
#include "scrollback_ring.hpp"
#include "screen_model_testing.hpp"
#include "text_writer.hpp"
#include "base/utf8.hpp"
#include "vantorel_core/text/text.hpp"

namespace terminal {

namespace {

using detail::AttributeRun;
using detail::StoredRow;

// libvterm's mark for the column that the double-width character before it covers.
constexpr std::uint32_t wide_continuation_mark = 0xFFFFFFFF;
// No code point below this one is printed two cells wide.
constexpr std::uint32_t first_wide_code_point = 0x1100;

// In this libvterm version a default colour also tests as RGB, so the default flag is asked first.
[[gnu::always_inline]] inline TerminalColor foreground_of(const VTermColor& color) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&color))
        return TerminalColor::default_color();
    if (VTERM_COLOR_IS_INDEXED(&color))
        return TerminalColor::indexed(color.indexed.idx);
    return TerminalColor::rgb(color.rgb.red, color.rgb.green, color.rgb.blue);
}

[[gnu::always_inline]] inline TerminalColor background_of(const VTermColor& color) {
    if (VTERM_COLOR_IS_DEFAULT_BG(&color))
        return TerminalColor::default_color();
    if (VTERM_COLOR_IS_INDEXED(&color))
        return TerminalColor::indexed(color.indexed.idx);
    return TerminalColor::rgb(color.rgb.red, color.rgb.green, color.rgb.blue);
}

// Whether libvterm prints the character over two cells; Hangul syllables and Han ideographs, most wide
// text, are known without its table search.
[[gnu::always_inline]] inline bool is_wide_character(std::uint32_t first) {
    if (first < first_wide_code_point || first == wide_continuation_mark)
        return false;
    if ((first >= 0xac00 && first <= 0xd7a3) || (first >= 0x4e00 && first <= 0x9fff))
        return true;
    return detail::judge_character(first).width == 2;
}

// A second half whose first half was written over: it reads and draws as a blank cell.
bool is_orphan_half(const VTermScreenCell* previous, const VTermScreenCell& cell) {
    return cell.chars[0] == wide_continuation_mark && (previous == nullptr || !is_wide_character(previous->chars[0]));
}

// The most bytes a cell's text takes: its character and marks, four bytes each at most.
constexpr std::size_t most_cell_bytes = 4 * VTERM_MAX_CHARS_PER_CELL;

// One code point as UTF-8 at `out`; the end of what was written.
[[gnu::always_inline]] inline char* put_utf8(char* out, std::uint32_t c) {
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Writes the cell's character and combining marks at `out` (room for `most_cell_bytes`); nothing for
// an empty cell or a wide half. The end of what was written.
[[gnu::always_inline]] inline char* put_cell_text(char* out, const VTermScreenCell& cell) {
    const std::uint32_t first = cell.chars[0];
    // Most cells of most output: one ASCII character, written without the general encoder.
    if (first < 0x80 && (first == 0 || cell.chars[1] == 0)) {
        if (first != 0)
            *out++ = static_cast<char>(first);
        return out;
    }
    if (first == wide_continuation_mark)
        return out;
    // A wide character whose second half was written over (or cut off by a resize) shows as a blank
    // cell, as its second half does: a terminal never shows half a character. libvterm gives such a
    // cell the width 1; a whole wide character has the width 2, so that case costs no look-up.
    if (cell.width == 1 && is_wide_character(first))
        return out;
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
        out = put_utf8(out, cell.chars[i]);
    return out;
}

void append_cell_text(std::string& out, const VTermScreenCell& cell) {
    char bytes[most_cell_bytes];
    out.append(bytes, static_cast<std::size_t>(put_cell_text(bytes, cell) - bytes));
}

// A cell that reads back exactly as a missing one: no text, default colours, no flags.
bool is_plain_blank(const VTermScreenCell& cell) {
    return cell.chars[0] == 0 && !cell.attrs.bold && !cell.attrs.reverse &&
           VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) && VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
}

// The bytes of a cell from its width on (its width, attributes and colours), as two numbers.
struct CellLook {
    std::uint64_t low;
    std::uint64_t high;
    bool operator==(const CellLook&) const = default;
};
static_assert(offsetof(VTermScreenCell, width) == sizeof(std::uint32_t) * VTERM_MAX_CHARS_PER_CELL &&
              sizeof(VTermScreenCell) == offsetof(VTermScreenCell, width) + sizeof(CellLook));

[[gnu::always_inline]] inline CellLook look_of(const VTermScreenCell& cell) {
    CellLook look;
    std::memcpy(&look, &cell.width, sizeof look);
    return look;
}

// How many of a row's cells are kept: the trailing plain blanks are not. Erased cells mostly look alike to
// the byte, so a cell without text that looks as the row's last cell does, when that one is a plain
// blank, is one too, found without taking its look apart.
int kept_cells(int col_count, const VTermScreenCell* cells) {
    int kept = col_count;
    if (kept == 0 || !is_plain_blank(cells[kept - 1]))
        return kept;
    const CellLook blank = look_of(cells[--kept]);
    // Any bit set when the cell has a text or looks otherwise than the last one.
    const auto differs = [&blank](const VTermScreenCell& cell) __attribute__((always_inline)) {
        const CellLook look = look_of(cell);
        return cell.chars[0] | (look.low ^ blank.low) | (look.high ^ blank.high);
    };
    // Four cells at a time while all four are such blanks, then cell by cell.
    while (kept >= 4 && (differs(cells[kept - 1]) | differs(cells[kept - 2]) | differs(cells[kept - 3]) |
                         differs(cells[kept - 4])) == 0)
        kept -= 4;
    while (kept > 0 && (differs(cells[kept - 1]) == 0 || is_plain_blank(cells[kept - 1])))
        --kept;
    return kept;
}

TerminalCell to_terminal_cell(const VTermScreenCell& cell) {
    TerminalCell out;
    out.text.clear();
    append_cell_text(out.text, cell);
    if (out.text.empty())
        out.text = " ";
    out.fg = foreground_of(cell.fg);
    out.bg = background_of(cell.bg);
    out.bold = cell.attrs.bold;
    out.inverse = cell.attrs.reverse;
    out.wide_continuation = cell.chars[0] == wide_continuation_mark;
    return out;
}

// A stored cell; an empty text is the second half of a wide character.
TerminalCell to_terminal_cell(std::string_view text, const AttributeRun& run) {
    TerminalCell out;
    if (!text.empty())
        out.text.assign(text);
    out.fg = run.fg;
    out.bg = run.bg;
    out.bold = (run.flags & AttributeRun::Bold) != 0;
    out.inverse = (run.flags & AttributeRun::Inverse) != 0;
    out.wide_continuation = text.empty();
    return out;
}

std::uint8_t flags_of(const VTermScreenCell& cell) {
    return static_cast<std::uint8_t>((cell.attrs.bold ? AttributeRun::Bold : 0) |
                                     (cell.attrs.reverse ? AttributeRun::Inverse : 0));
}

// The bits of a cell's attributes that libvterm sets (bold to baseline), in the low half of the number
// that holds them and the foreground colour; the rest of that word is padding.
constexpr std::uint64_t used_attribute_bits = 0xFFFFFFFF0003FFFFull;
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(VTermScreenCellAttrs) == 4 && sizeof(VTermColor) == 4 &&
                  offsetof(VTermScreenCell, fg) == offsetof(VTermScreenCell, attrs) + 4,
              "a cell's attributes and foreground are compared as one 8-byte number");

void trim_end_in_place(std::string& text) {
    text.resize(vantorel_core::trim_end(text).size());
}

}  // namespace

VTermKey vterm_key_of(TerminalKey key) {
    switch (key) {
        case TerminalKey::Up:
            return VTERM_KEY_UP;
        case TerminalKey::Down:
            return VTERM_KEY_DOWN;
        case TerminalKey::Left:
            return VTERM_KEY_LEFT;
        case TerminalKey::Right:
            return VTERM_KEY_RIGHT;
        case TerminalKey::Home:
            return VTERM_KEY_HOME;
        case TerminalKey::End:
            return VTERM_KEY_END;
    }
    return VTERM_KEY_NONE;
}

VTermModifier vterm_modifiers_of(KeyModifiers modifiers) {
    int mod = VTERM_MOD_NONE;
    if (modifiers.shift)
        mod |= VTERM_MOD_SHIFT;
    if (modifiers.alt)
        mod |= VTERM_MOD_ALT;
    if (modifiers.ctrl)
        mod |= VTERM_MOD_CTRL;
    return static_cast<VTermModifier>(mod);
}

constexpr std::string_view paste_start = "\x1b[200~";
constexpr std::string_view paste_end = "\x1b[201~";

struct ScreenModel::Impl final : detail::OutputFilter::Target {
    Impl(std::uint16_t row_count, std::uint16_t col_count)
        : rows(row_count), cols(col_count), vt(vterm_new(rows, cols)), screen(vterm_obtain_screen(vt)),
          scrollback(scrollback_limit), text_writer(vt, screen, rows, cols) {
        vterm_set_utf8(vt, 1);
        // What libvterm sends back (answers to queries, the bytes of keys) goes to `output`.
        vterm_output_set_callback(vt, &Impl::on_output, this);
        vterm_screen_set_callbacks(screen, &callbacks, this);
        vterm_screen_enable_altscreen(screen, 1);
        vterm_screen_reset(screen, 1);
        vantorel_vterm_charsets(vt, &initial_charsets);
        save_initial_cursor();
    }
    ~Impl() { vterm_free(vt); }

    static void on_output(const char* bytes, size_t size, void* user) {
        auto* self = static_cast<Impl*>(user);
        if (self->output->size() + size <= reply_limit)
            self->output->append(bytes, size);
    }

    // The filter's output.
    void write(std::string_view bytes) override { text_writer.write(bytes); }
    void write_text(std::string_view bytes) override { text_writer.write_text(bytes); }
    void end_text() override { text_writer.end_text(); }
    void repeat(std::uint32_t count) override { text_writer.repeat(count); }

    void report_size() override {
        const std::string answer = "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(cols) + "t";
        on_output(answer.data(), answer.size(), this);
    }

    void save_charsets() override { vantorel_vterm_charsets(vt, &saved_charsets); }
    void forget_saved_cursor() override { save_initial_cursor(); }

    // What a restore gives while the program saved nothing: the cursor at home in the default pen, as a
    // terminal does. libvterm's own saved pen starts zeroed, which is black on black, and it keeps
    // whatever was saved across a reset.
    void save_initial_cursor() {
        saved_charsets = initial_charsets;
        text_writer.write("\x1b" "7");
    }

    // Designates the saved sets and shifts again where they differ from the current ones.
    void restore_charsets() override {
        VantorelCharsets now{};
        vantorel_vterm_charsets(vt, &now);
        std::string out;
        for (int set = 0; set < 4; ++set) {
            // UTF-8 has no designation of its own; ASCII reads the same.
            const char wanted = saved_charsets.sets[set] == 'u' ? 'B' : saved_charsets.sets[set];
            const char current = now.sets[set] == 'u' ? 'B' : now.sets[set];
            if (wanted != current) {
                out += '\x1b';
                out += static_cast<char>('(' + set);
                out += wanted;
            }
        }
        if (saved_charsets.gl != now.gl) {
            static constexpr std::string_view shifts[] = {"\x0f", "\x0e", "\x1bn", "\x1bo"};
            out += shifts[saved_charsets.gl & 3];
        }
        if (saved_charsets.gr != now.gr && saved_charsets.gr >= 1) {
            static constexpr std::string_view shifts[] = {"", "\x1b~", "\x1b}", "\x1b|"};
            out += shifts[saved_charsets.gr & 3];
        }
        text_writer.write(out);
    }

    // What libvterm sends while `produce` runs, kept apart from the replies waiting.
    template <class Produce>
    std::string captured(Produce&& produce) {
        std::string bytes;
        output = &bytes;
        produce();
        output = &replies;
        return bytes;
    }

    static int on_push_line(int col_count, const VTermScreenCell* cells, void* user) {
        auto* self = static_cast<Impl*>(user);
        // An exception must not unwind through libvterm's C frames: it is kept and raised again once
        // libvterm has returned.
        try {
            self->store_pushed_line(col_count, cells);
        } catch (...) {
            if (!self->callback_failure)
                self->callback_failure = std::current_exception();
        }
        return 1;
    }

    // CSI 3 J: the saved lines go.
    static int on_clear_scrollback(void* user) {
        auto* self = static_cast<Impl*>(user);
        self->scrollback.clear();
        self->main_offset = 0;
        return 1;
    }

    static int on_set_property(VTermProp property, VTermValue* value, void* user) {
        auto* self = static_cast<Impl*>(user);
        if (property == VTERM_PROP_ALTSCREEN)
            self->alternate_active = value->boolean != 0;
        return 1;
    }

    // A run for the cell at `col` unless it looks as the last run does in everything the snapshot
    // carries (italic and underline begin no run of their own).
    __attribute__((noinline)) static void add_run(StoredRow& row, int col, const VTermScreenCell& cell) {
        const std::uint8_t flags = flags_of(cell);
        const TerminalColor fg = foreground_of(cell.fg);
        const TerminalColor bg = background_of(cell.bg);
        if (!row.runs.empty() && row.runs.back().flags == flags && row.runs.back().fg == fg && row.runs.back().bg == bg)
            return;
        row.runs.push_back(AttributeRun{static_cast<std::uint32_t>(col), fg, bg, flags});
    }

    void store_pushed_line(int col_count, const VTermScreenCell* cells) {
        if (alternate_active)
            return;
        if (row_store_hook)
            row_store_hook();
        const int kept = kept_cells(col_count, cells);
        StoredRow& row = scrollback.push();
        row.cell_count = static_cast<std::uint32_t>(kept);
        // Room for a coloured line's few runs at once, rather than growing step by step.
        row.runs.reserve(8);
        // A new run begins where a cell looks different from the one before: its attributes and both
        // colours, which lie side by side in libvterm's cell, compared as two numbers. A masked look is
        // never all ones, so the first cell always begins a run.
        std::uint64_t look = ~std::uint64_t{0};
        std::uint32_t look_bg = 0;
        const auto note_run = [&](int col, const VTermScreenCell& cell) __attribute__((always_inline)) {
            std::uint64_t attrs_fg = 0;
            std::uint32_t bg = 0;
            std::memcpy(&attrs_fg, &cell.attrs, sizeof attrs_fg);
            std::memcpy(&bg, &cell.bg, sizeof bg);
            attrs_fg &= used_attribute_bits;
            if (attrs_fg != look || bg != look_bg) [[unlikely]] {
                look = attrs_fg;
                look_bg = bg;
                add_run(row, col, cell);
            }
        };
        // Most rows are plain ASCII, one byte per cell: written straight into the row's text.
        row.text.resize(static_cast<std::size_t>(kept));
        char* text = row.text.data();
        int col = 0;
        for (; col < kept; ++col) {
            const VTermScreenCell& cell = cells[col];
            const std::uint32_t first = cell.chars[0];
            // Anything but one ASCII character (or none): an empty cell has no second character either.
            if ((first >= 0x80) | (cell.chars[1] != 0)) [[unlikely]]
                break;
            note_run(col, cell);
            text[col] = first != 0 ? static_cast<char>(first) : ' ';
        }
        if (col == kept)
            return;
        // From the first other cell on, each cell's size is kept too. The rest of the row is written into
        // a buffer of the most it can take and added to the row's text at once; the buffer only grows.
        row.text.resize(static_cast<std::size_t>(col));
        row.sizes.assign(static_cast<std::size_t>(kept), 1);
        const std::size_t most = static_cast<std::size_t>(kept - col) * most_cell_bytes;
        if (tail_bytes.size() < most)
            tail_bytes.resize(most);
        char* const tail = tail_bytes.data();
        char* out = tail;
        bool single_bytes = true;  // every cell so far has a text of one byte
        std::uint8_t* const sizes = row.sizes.data();
        for (; col < kept; ++col) {
            const VTermScreenCell& cell = cells[col];
            const std::uint32_t first = cell.chars[0];
            char* const before = out;
            // Most cells of wide text: a wide character without marks, whose second half follows. libvterm
            // gives the width 2 only where that half follows, so the row holds it. (libvterm copies a
            // cell's characters up to the first 0, so the second one is valid after a first.)
            if (cell.width == 2 && cell.chars[1] == 0 && is_wide_character(first)) {
                note_run(col, cell);
                out = put_utf8(out, first);
                sizes[col] = static_cast<std::uint8_t>(out - before);
                sizes[++col] = 0;
                single_bytes = false;
                continue;
            }
            // The spaces and other ASCII among such text: one byte each, as before the first other cell.
            if (first < 0x80 && (first == 0 || cell.chars[1] == 0)) {
                note_run(col, cell);
                *out++ = first != 0 ? static_cast<char>(first) : ' ';
                continue;  // its size is the 1 the sizes began with
            }
            // The second half of a wide character belongs to the run of its first half.
            if (first != wide_continuation_mark) {
                note_run(col, cell);
                out = put_cell_text(out, cell);
                if (out == before)
                    *out++ = ' ';
            } else if (is_orphan_half(col > 0 ? &cells[col - 1] : nullptr, cell)) {
                note_run(col, cell);
                *out++ = ' ';
            }
            sizes[col] = static_cast<std::uint8_t>(out - before);
            single_bytes &= out - before == 1;
        }
        row.text.append(tail, static_cast<std::size_t>(out - tail));
        // A row whose every cell has one byte needs no sizes.
        if (single_bytes)
            row.sizes.clear();
    }

    std::size_t held() const { return alternate_active ? 0 : scrollback.size(); }
    std::size_t offset() const { return alternate_active ? 0 : main_offset; }

    void set_offset(std::size_t value) {
        if (!alternate_active)
            main_offset = std::min(value, scrollback.size());
    }

    // Calls `on_live(live_row)` or `on_scrollback(stored_row)` for visible row `row`.
    template <class OnLive, class OnScrollback>
    void visit_visible_row(std::uint16_t row, OnLive&& on_live, OnScrollback&& on_scrollback) const {
        const std::size_t n = offset();
        if (row < n)
            on_scrollback(scrollback.row(held() - n + row));
        else
            on_live(static_cast<int>(row - n));
    }

    VTermScreenCell live_cell(int row, int col) const {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen, VTermPos{row, col}, &cell);
        return cell;
    }

    std::string live_row_text(int row) const {
        std::string text;
        VTermScreenCell previous{};
        for (int col = 0; col < cols; ++col) {
            const VTermScreenCell cell = live_cell(row, col);
            const bool orphan = is_orphan_half(col > 0 ? &previous : nullptr, cell);
            previous = cell;
            if (cell.chars[0] == wide_continuation_mark && !orphan)
                continue;
            const std::size_t before = text.size();
            append_cell_text(text, cell);
            if (text.size() == before)
                text += ' ';
        }
        trim_end_in_place(text);
        return text;
    }

    // The second half of a wide character has no text, so the row's text is its cells' texts joined.
    static std::string_view stored_row_text(const StoredRow& row) {
        return vantorel_core::trim_end(row.text);
    }

    static const VTermScreenCallbacks callbacks;

    std::uint16_t rows;
    std::uint16_t cols;
    VTerm* vt = nullptr;
    VTermScreen* screen = nullptr;
    detail::ScrollbackRing scrollback;
    std::size_t main_offset = 0;
    bool alternate_active = false;
    std::exception_ptr callback_failure;
    std::function<void()> row_store_hook;
    detail::OutputFilter filter;
    detail::TextWriter text_writer;
    std::string tail_bytes;  // a pushed row's cells after its first one that is not plain ASCII
    VantorelCharsets initial_charsets{};
    VantorelCharsets saved_charsets{};
    std::string replies;
    std::string* output = &replies;
};

const VTermScreenCallbacks ScreenModel::Impl::callbacks = {
    .damage = nullptr,
    .moverect = nullptr,
    .movecursor = nullptr,
    .settermprop = &ScreenModel::Impl::on_set_property,
    .bell = nullptr,
    .resize = nullptr,
    .sb_pushline = &ScreenModel::Impl::on_push_line,
    .sb_popline = nullptr,
    .sb_clear = &ScreenModel::Impl::on_clear_scrollback,
};

ScreenModel::ScreenModel(std::uint16_t rows, std::uint16_t cols) : impl_(std::make_unique<Impl>(rows, cols)) {}

ScreenModel::~ScreenModel() = default;

void ScreenModel::feed(std::string_view bytes) {
    if (bytes.empty())
        return;
    impl_->filter.feed(bytes, *impl_);
    if (impl_->callback_failure)
        std::rethrow_exception(std::exchange(impl_->callback_failure, nullptr));
}

std::string ScreenModel::take_replies() {
    return std::exchange(impl_->replies, std::string());
}

std::string ScreenModel::key_bytes(TerminalKey key, KeyModifiers modifiers) {
    Impl& m = *impl_;
    return m.captured([&] { vterm_keyboard_key(m.vt, vterm_key_of(key), vterm_modifiers_of(modifiers)); });
}

std::string ScreenModel::paste_bytes(std::string_view text) {
    Impl& m = *impl_;
    const std::string start = m.captured([&] { vterm_keyboard_start_paste(m.vt); });
    if (start.empty())
        return std::string(text);
    std::string out = start;
    // Neither marker may come from the pasted text itself, not even one that taking out another makes.
    std::string body(text);
    for (bool found = true; found;) {
        found = false;
        for (const std::string_view marker : {paste_start, paste_end}) {
            for (std::size_t at = body.find(marker); at != std::string::npos; at = body.find(marker)) {
                body.erase(at, marker.size());
                found = true;
            }
        }
    }
    out += body;
    out += m.captured([&] { vterm_keyboard_end_paste(m.vt); });
    return out;
}

TerminalSnapshot ScreenModel::snapshot() const {
    const Impl& m = *impl_;
    TerminalSnapshot snapshot;
    snapshot.rows = m.rows;
    snapshot.cols = m.cols;
    snapshot.cells.reserve(static_cast<std::size_t>(m.rows) * m.cols);
    for (std::uint16_t row = 0; row < m.rows; ++row) {
        m.visit_visible_row(
            row,
            [&](int live_row) {
                VTermScreenCell previous{};
                for (int col = 0; col < m.cols; ++col) {
                    const VTermScreenCell cell = m.live_cell(live_row, col);
                    TerminalCell& added = snapshot.cells.emplace_back(to_terminal_cell(cell));
                    if (is_orphan_half(col > 0 ? &previous : nullptr, cell)) {
                        added.wide_continuation = false;
                    } else if (added.wide_continuation) {
                        // The second half looks as its first half does (as a stored row keeps it): libvterm
                        // leaves it whatever pen the cell had before.
                        const TerminalCell& first = snapshot.cells[snapshot.cells.size() - 2];
                        added.fg = first.fg;
                        added.bg = first.bg;
                        added.bold = first.bold;
                        added.inverse = first.inverse;
                    }
                    previous = cell;
                }
            },
            [&](const StoredRow& stored) {
                stored.for_each_cell([&](std::string_view text, const AttributeRun& run) {
                    snapshot.cells.push_back(to_terminal_cell(text, run));
                });
                // A row stored before the screen narrowed is cut at the screen's width; shorter rows
                // are filled with blanks.
                snapshot.cells.resize(static_cast<std::size_t>(row + 1) * m.cols);
            });
    }
    VTermPos cursor{};
    vterm_state_get_cursorpos(vterm_obtain_state(m.vt), &cursor);
    snapshot.cursor.row = static_cast<std::uint16_t>(std::max(cursor.row, 0));
    snapshot.cursor.col = static_cast<std::uint16_t>(std::max(cursor.col, 0));
    return snapshot;
}

std::string ScreenModel::row_text(std::uint16_t row) const {
    const Impl& m = *impl_;
    if (row >= m.rows)
        return {};
    std::string text;
    m.visit_visible_row(
        row, [&](int live_row) { text = m.live_row_text(live_row); },
        [&](const StoredRow& stored) { text = std::string(Impl::stored_row_text(stored)); });
    return text;
}

std::vector<std::string> ScreenModel::scrollback_lines() const {
    std::vector<std::string> lines;
    lines.reserve(impl_->held() + impl_->rows);
    for_each_line([&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

std::uint16_t ScreenModel::for_each_line(const std::function<void(std::string_view line)>& visit) const {
    const Impl& m = *impl_;
    const std::size_t held = m.held();
    for (std::size_t i = 0; i < held; ++i)
        visit(Impl::stored_row_text(m.scrollback.row(i)));
    for (int row = 0; row < m.rows; ++row)
        visit(m.live_row_text(row));
    return m.rows;
}

void ScreenModel::resize(std::uint16_t rows, std::uint16_t cols) {
    Impl& m = *impl_;
    rows = std::max<std::uint16_t>(rows, 1);
    cols = std::max<std::uint16_t>(cols, 1);
    if (rows == m.rows && cols == m.cols)
        return;
    vterm_set_size(m.vt, rows, cols);
    vantorel_vterm_fit_to_size(m.vt);
    m.rows = rows;
    m.cols = cols;
    m.text_writer.set_size(rows, cols);
    m.set_offset(m.main_offset);
    if (m.callback_failure)
        std::rethrow_exception(std::exchange(m.callback_failure, nullptr));
}

void ScreenModel::set_scrollback(std::size_t rows) {
    impl_->set_offset(rows);
}

void ScreenModel::scroll_by(std::int64_t rows) {
    const std::size_t offset = impl_->offset();
    if (rows >= 0) {
        const auto up = static_cast<std::uint64_t>(rows);
        impl_->set_offset(up > impl_->held() ? impl_->held() : offset + static_cast<std::size_t>(up));
    } else {
        // Negated in unsigned arithmetic, so the most negative value is safe too.
        const std::uint64_t down = 0 - static_cast<std::uint64_t>(rows);
        impl_->set_offset(down >= offset ? 0 : offset - static_cast<std::size_t>(down));
    }
}

void ScreenModel::scroll_to_bottom() {
    impl_->set_offset(0);
}

std::size_t ScreenModel::view_offset() const {
    return impl_->offset();
}

std::size_t ScreenModel::scrollback_rows() const {
    return impl_->held();
}

bool ScreenModel::alternate_screen() const {
    return impl_->alternate_active;
}

std::uint16_t ScreenModel::rows() const {
    return impl_->rows;
}

std::uint16_t ScreenModel::cols() const {
    return impl_->cols;
}

void ScreenModelTesting::set_row_store_hook(ScreenModel& model, std::function<void()> hook) {
    model.impl_->row_store_hook = std::move(hook);
}

TerminalSnapshot blank_snapshot(std::uint16_t rows, std::uint16_t cols) {
    TerminalSnapshot snapshot;
    snapshot.rows = rows;
    snapshot.cols = cols;
    snapshot.cells.assign(static_cast<std::size_t>(rows) * cols, TerminalCell{});
    return snapshot;
}

}  // namespace terminal
