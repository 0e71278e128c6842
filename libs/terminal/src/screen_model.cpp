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

#include "output_filter.hpp"
#include "scrollback_ring.hpp"
#include "screen_model_testing.hpp"
#include "base/utf8.hpp"
#include "vantorel_core/text/text.hpp"

namespace terminal {

namespace {

using detail::AttributeRun;
using detail::StoredRow;

// libvterm's mark for the column that the double-width character before it covers.
constexpr std::uint32_t wide_continuation_mark = 0xFFFFFFFF;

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

// Appends the cell's character and combining marks; nothing for an empty cell or a wide half.
void append_cell_text(std::string& out, const VTermScreenCell& cell) {
    const std::uint32_t first = cell.chars[0];
    // Most cells of most output: one ASCII character, written without the general encoder.
    if (first < 0x80 && (first == 0 || cell.chars[1] == 0)) {
        if (first != 0)
            out.push_back(static_cast<char>(first));
        return;
    }
    if (first == wide_continuation_mark)
        return;
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
        vantorel_core::append_utf8(out, static_cast<char32_t>(cell.chars[i]));
}

// A cell that reads back exactly as a missing one: no text, default colours, no flags.
bool is_plain_blank(const VTermScreenCell& cell) {
    return cell.chars[0] == 0 && !cell.attrs.bold && !cell.attrs.reverse &&
           VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) && VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
}

// How many of a row's cells are kept: the trailing plain blanks are not.
int kept_cells(int col_count, const VTermScreenCell* cells) {
    int kept = col_count;
    while (kept > 0 && is_plain_blank(cells[kept - 1]))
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

// The bits of a cell's attributes that libvterm sets (bold to dhl), in the low half of the number
// that holds them and the foreground colour; the rest of that word is padding.
constexpr std::uint64_t used_attribute_bits = 0xFFFFFFFF00007FFFull;
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(VTermScreenCellAttrs) == 4 && sizeof(VTermColor) == 4 &&
                  offsetof(VTermScreenCell, fg) == offsetof(VTermScreenCell, attrs) + 4,
              "a cell's attributes and foreground are compared as one 8-byte number");

void trim_end_in_place(std::string& text) {
    text.resize(vantorel_core::trim_end(text).size());
}

}  // namespace

// libvterm 0.1.4 copies a window title onto the stack when the whole title arrives in one write, so
// a title of megabytes overflows the stack; cut into pieces, it keeps only a short start of it. The
// pieces are small enough for any thread's stack.
constexpr std::size_t write_piece_size = 16 * 1024;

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
        : rows(row_count), cols(col_count), scrollback(scrollback_limit),
          filter(std::size_t{row_count} * col_count) {
        vt = vterm_new(rows, cols);
        vterm_set_utf8(vt, 1);
        // What libvterm sends back (answers to queries, the bytes of keys) goes to `output`.
        vterm_output_set_callback(vt, &Impl::on_output, this);
        screen = vterm_obtain_screen(vt);
        vterm_screen_set_callbacks(screen, &callbacks, this);
        vterm_screen_enable_altscreen(screen, 1);
        vterm_screen_reset(screen, 1);
    }
    ~Impl() { vterm_free(vt); }

    static void on_output(const char* bytes, size_t size, void* user) {
        auto* self = static_cast<Impl*>(user);
        if (self->output->size() + size <= reply_limit)
            self->output->append(bytes, size);
    }

    // The filter's output: to libvterm, in pieces.
    void write(std::string_view bytes) override { write_out(bytes, false); }

    void write_text_end(std::string_view text) override { write_out(text, true); }

    // `ends_text`: the bytes are the printed text a chunk ends with, whose last character is written
    // on its own (see `to_vterm`).
    void write_out(std::string_view bytes, bool ends_text) {
        if (filter.other_sets_designated())
            write_character_set_runs(bytes, ends_text);
        else
            write_pieces(bytes, ends_text);
    }

    // A piece never ends between a character and the marks after it (see `to_vterm`).
    void write_pieces(std::string_view bytes, bool ends_text) {
        for (std::size_t at = 0; at < bytes.size();) {
            std::size_t size = std::min(write_piece_size, bytes.size() - at);
            size += leading_marks(bytes.substr(at + size, last_character_limit));
            write_whole_characters(bytes.substr(at, size), ends_text && at + size == bytes.size());
            at += size;
        }
    }

    // libvterm picks the decoding of a run of text by its first byte: a run that begins with UTF-8
    // decodes the ASCII after it as ASCII, past the set that should draw it (q as q rather than a line),
    // and where a run begins depends on how the output was cut. While another set is designated, ASCII
    // after other text is therefore written as a run of its own, so it is always drawn in its set.
    void write_character_set_runs(std::string_view bytes, bool ends_text) {
        std::size_t from = 0;
        for (std::size_t i = 1; i < bytes.size(); ++i) {
            if (static_cast<unsigned char>(bytes[i - 1]) >= 0x80 && static_cast<unsigned char>(bytes[i]) < 0x80) {
                write_pieces(bytes.substr(from, i - from), false);
                from = i;
            }
        }
        write_pieces(bytes.substr(from), ends_text);
    }

    void clear_scrollback() override {
        last_character.clear();
        scrollback.clear();
        main_offset = 0;
    }

    void report_size() override {
        last_character.clear();
        const std::string answer = "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(cols) + "t";
        on_output(answer.data(), answer.size(), this);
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
        // colours, which lie side by side in libvterm's cell, compared as two numbers.
        // A cell's attributes and both colours, as two numbers; a masked look is never all ones, so
        // the first cell always begins a run.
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
        // From the first other cell on, each cell's size is kept too.
        row.text.resize(static_cast<std::size_t>(col));
        row.sizes.assign(static_cast<std::size_t>(col), 1);
        for (; col < kept; ++col) {
            const VTermScreenCell& cell = cells[col];
            const std::size_t before = row.text.size();
            // The second half of a wide character belongs to the run of its first half.
            if (cell.chars[0] != wide_continuation_mark) {
                note_run(col, cell);
                append_cell_text(row.text, cell);
                if (row.text.size() == before)
                    row.text.push_back(' ');
            }
            row.sizes.push_back(static_cast<std::uint8_t>(row.text.size() - before));
        }
        // A row whose every cell has one byte needs no sizes.
        if (std::all_of(row.sizes.begin(), row.sizes.end(), [](std::uint8_t size) { return size == 1; }))
            row.sizes.clear();
    }

    // libvterm loses a UTF-8 character cut by the end of a chunk when plain ASCII text came before it
    // in that chunk (it shows U+FFFD instead). So the cut character's first bytes are kept back and
    // written together with the rest of it, which the next chunk brings; the byte order never changes.
    void write_whole_characters(std::string_view bytes, bool ends_text) {
        std::string completed;  // the character the last write cut, now whole (or its replacement)
        if (pending_size > 0) {
            const std::size_t wanted = utf8_length(static_cast<unsigned char>(pending[0])) - pending_size;
            std::size_t taken = 0;
            while (taken < wanted && taken < bytes.size() && is_continuation(bytes[taken]))
                pending[pending_size++] = bytes[taken++];
            bytes.remove_prefix(taken);
            if (taken < wanted && bytes.empty())
                return;  // still cut: wait for more
            // Never completed: shown as one replacement character, as when it arrives in one chunk.
            completed = taken < wanted ? std::string("\xef\xbf\xbd") : std::string(pending, pending_size);
            pending_size = 0;
        }
        const std::size_t cut = cut_character_start(bytes);
        std::string_view whole = bytes.substr(0, cut);
        for (std::size_t i = cut; i < bytes.size(); ++i)
            pending[pending_size++] = bytes[i];
        // The marks after the completed character go with it.
        if (!completed.empty()) {
            const std::size_t marks = leading_marks(whole);
            completed.append(whole.substr(0, marks));
            whole.remove_prefix(marks);
        }
        if (!ends_text) {
            to_vterm(completed);
            to_vterm(whole);
            return;
        }
        if (whole.empty()) {
            write_last_character(completed);
            return;
        }
        const std::size_t last = detail::last_character_start(whole);
        to_vterm(completed);
        to_vterm(whole.substr(0, last));
        write_last_character(whole.substr(last));
    }

    // libvterm adds a mark to the character before it only while the cursor stands just past that
    // character. After a character written in the row's last cell the cursor stays on it (to wrap with
    // the next character), and a mark that begins a write of its own is dropped there, though in the
    // same write it combines. So the character a chunk's text ends with is written on its own; when
    // the cursor did not move for it, it is kept, and written again in its cell with the marks the next
    // chunk begins with: a step back and forth (which also ends the wait to wrap), then the character
    // and its marks, which gives the cell what the uncut output gives. The pen cannot have changed in
    // between: anything but marks ends the wait.
    void to_vterm(std::string_view bytes) {
        if (bytes.empty())
            return;
        if (!last_character.empty()) {
            const std::size_t marks = leading_marks(bytes);
            if (marks > 0) {
                if (last_character.size() + marks <= last_character_limit)
                    last_character.append(bytes.substr(0, marks));
                const std::string again = "\b\x1b[C" + last_character;
                vterm_input_write(vt, again.data(), again.size());
                bytes.remove_prefix(marks);
                if (bytes.empty())
                    return;
            }
            last_character.clear();
        }
        vterm_input_write(vt, bytes.data(), bytes.size());
    }

    // `character`: a printed character and its marks, or marks alone (which go to the one kept).
    void write_last_character(std::string_view character) {
        if (character.empty())
            return;
        const std::size_t first = std::min(utf8_length_of(static_cast<unsigned char>(character[0])), character.size());
        if (!detail::has_width(character.substr(0, first))) {
            to_vterm(character);
            return;
        }
        VTermState* state = vterm_obtain_state(vt);
        VTermPos before{};
        VTermPos after{};
        vterm_state_get_cursorpos(state, &before);
        to_vterm(character);
        vterm_state_get_cursorpos(state, &after);
        if (before.row == after.row && before.col == after.col && character.size() <= last_character_limit)
            last_character.assign(character);
    }

    // The length of the marks that `bytes` begins with.
    static std::size_t leading_marks(std::string_view bytes) {
        std::size_t at = 0;
        while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) >= 0xC0) {
            const std::size_t length = std::min(utf8_length(static_cast<unsigned char>(bytes[at])), bytes.size() - at);
            if (!detail::is_mark(bytes.substr(at, length)))
                break;
            at += length;
        }
        return at;
    }

    static bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

    // The length of the character a byte begins: 1 for ASCII (and for a byte that begins none).
    static std::size_t utf8_length_of(unsigned char byte) { return byte < 0xC0 ? 1 : utf8_length(byte); }

    static std::size_t utf8_length(unsigned char lead) {
        if (lead >= 0xF0)
            return 4;
        if (lead >= 0xE0)
            return 3;
        return 2;
    }

    // Where a UTF-8 character that the end of `bytes` cuts begins, or bytes.size() when none is cut.
    static std::size_t cut_character_start(std::string_view bytes) {
        std::size_t start = bytes.size();
        for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
            const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
            if ((byte & 0xC0) == 0x80)
                continue;
            if ((byte & 0xC0) == 0xC0 && byte < 0xF8 && utf8_length(byte) > back)
                start = bytes.size() - back;
            break;
        }
        return start;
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
        for (int col = 0; col < cols; ++col) {
            const VTermScreenCell cell = live_cell(row, col);
            if (cell.chars[0] == wide_continuation_mark)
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
    char pending[4] = {};
    std::size_t pending_size = 0;
    // A character and its marks: libvterm keeps six code points in a cell.
    static constexpr std::size_t last_character_limit = 32;
    std::string last_character;
    std::function<void()> row_store_hook;
    detail::OutputFilter filter;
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
                for (int col = 0; col < m.cols; ++col)
                    snapshot.cells.push_back(to_terminal_cell(m.live_cell(live_row, col)));
            },
            [&](const StoredRow& stored) {
                stored.for_each_cell([&](std::string_view text, const AttributeRun& run) {
                    snapshot.cells.push_back(to_terminal_cell(text, run));
                });
                // A stored row may be wider than the screen only if the screen had been resized,
                // which it never is; shorter rows are filled with blanks.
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
