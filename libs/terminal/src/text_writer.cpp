#include "text_writer.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/utf8.hpp"
#include "character_judgement.hpp"

namespace terminal::detail {

namespace {

constexpr std::string_view replacement_character = "\xef\xbf\xbd";
// libvterm decodes at most 1024 code points of a write at once (its buffer of 4096 bytes); a mark after
// the last of them would reach it apart from its character.
constexpr std::size_t most_points_per_write = 512;
constexpr int most_in_cell = VTERM_MAX_CHARS_PER_CELL;

bool is_printable_ascii(unsigned char c) {
    return c >= 0x20 && c < 0x7f;
}

// One UTF-8 character as libvterm's decoder reads it (where it begins and ends).
struct Decoded {
    enum Kind : std::uint8_t {
        Valid,       // `code_point`, a Unicode scalar value
        Invalid,     // shown as one replacement character
        Incomplete,  // the text ends before the character does
        CutShort,    // another byte than a continuation byte comes before the character ends
    } kind;
    std::size_t length;  // the bytes it takes
    std::uint32_t code_point = 0;
};

Decoded decode(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    std::uint32_t value = 0;
    std::uint32_t least = 0;
    // libvterm reads the old five- and six-byte forms as one character each; none is a scalar value.
    if (lead >= 0xc0 && lead < 0xe0) {
        length = 2, value = lead & 0x1f, least = 0x80;
    } else if (lead >= 0xe0 && lead < 0xf0) {
        length = 3, value = lead & 0x0f, least = 0x800;
    } else if (lead >= 0xf0 && lead < 0xf8) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else if (lead >= 0xf8 && lead < 0xfc) {
        length = 5, value = lead & 0x03, least = 0x200000;
    } else if (lead >= 0xfc && lead < 0xfe) {
        length = 6, value = lead & 0x01, least = 0x4000000;
    } else {
        return {Decoded::Invalid, 1};  // a continuation byte without a lead, or 0xfe, 0xff
    }
    std::size_t next = at + 1;
    for (; next < at + length; ++next) {
        if (next == text.size())
            return {Decoded::Incomplete, next - at};
        const auto c = static_cast<unsigned char>(text[next]);
        if ((c & 0xc0) != 0x80)
            return {Decoded::CutShort, next - at};
        value = value << 6 | (c & 0x3f);
    }
    // Only scalar values pass: libvterm would store a value above U+10FFFF as it is, which no UTF-8
    // carries.
    if (value < least || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff) || value == 0xfffe ||
        value == 0xffff)
        return {Decoded::Invalid, length};
    return {Decoded::Valid, length, value};
}

// The shifts that make GL decode UTF-8 for one write, and the ones that give it back its set: none when
// GL already does, or when the program designated another set to all four.
struct Shifts {
    std::string_view into;
    std::string_view back;
};

Shifts utf8_shifts(VTerm* vt) {
    static constexpr std::string_view locking_shifts[] = {"\x0f", "\x0e", "\x1bn", "\x1bo"};
    VantorelCharsets sets{};
    vantorel_vterm_charsets(vt, &sets);
    const int gl = sets.gl & 3;
    if (sets.sets[gl] == 'u')
        return {};
    for (int set = 0; set < 4; ++set)
        if (sets.sets[set] == 'u')
            return {locking_shifts[set], locking_shifts[gl]};
    return {};
}

// libvterm's judgement, without a look-up for most of East Asian text: Hangul syllables and the unified
// Han ideographs join nothing.
[[gnu::always_inline]] inline bool is_combining(std::uint32_t cp) {
    if ((cp >= 0xac00 && cp <= 0xd7a3) || (cp >= 0x4e00 && cp <= 0x9fff))
        return false;
    return judge_character(cp).combining;
}

int width_of(std::uint32_t cp) {
    return judge_character(cp).width;
}

// The character at `at` when it is a whole, valid UTF-8 sequence of two to four bytes for a scalar value
// from U+00A0 on: its length, and its code point in `code_point`; 0 for anything else (which decode()
// then judges). Most of the text that is not ASCII is such characters: away from the text's end their
// bytes are read as one number and tested at once.
[[gnu::always_inline]] inline std::size_t whole_character(std::string_view text, std::size_t at,
                                                          std::uint32_t& code_point) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + at;
    const std::size_t left = text.size() - at;
    if (left < 4) [[unlikely]] {
        const Decoded d = decode(text, at);
        if (d.kind != Decoded::Valid || d.code_point < 0xa0)
            return 0;
        code_point = d.code_point;
        return d.length;
    }
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, p, sizeof bytes);  // the first byte in the low bits
    static_assert(std::endian::native == std::endian::little);
    if ((bytes & 0x00c0c0f0u) == 0x008080e0u) {
        const std::uint32_t cp = (bytes & 0x0fu) << 12 | (bytes & 0x3f00u) >> 2 | (bytes & 0x3f0000u) >> 16;
        if (cp < 0x800 || (cp >= 0xd800 && cp <= 0xdfff) || cp >= 0xfffe)
            return 0;
        code_point = cp;
        return 3;
    }
    if ((bytes & 0xc0e0u) == 0x80c0u) {
        const std::uint32_t cp = (bytes & 0x1fu) << 6 | (bytes & 0x3f00u) >> 8;
        if (cp < 0xa0)
            return 0;
        code_point = cp;
        return 2;
    }
    if ((bytes & 0xc0c0c0f8u) == 0x808080f0u) {
        const std::uint32_t cp =
            (bytes & 0x07u) << 18 | (bytes & 0x3f00u) << 4 | (bytes & 0x3f0000u) >> 10 | (bytes & 0x3f000000u) >> 24;
        if (cp < 0x10000 || cp > 0x10ffff)
            return 0;
        code_point = cp;
        return 4;
    }
    return 0;
}

// Where the first character of `text` ends (its controls and C1 controls before it skipped): 0 when it is
// cut by the text's end, or not valid (then written as a replacement character of its own anyway).
std::size_t first_character_end(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c < 0x20 || c == 0x7f) {
            ++at;
            continue;
        }
        if (c < 0x80)
            return at + 1;
        const Decoded d = decode(text, at);
        if (d.kind != Decoded::Valid)
            return 0;
        if (d.code_point < 0xa0) {
            at += d.length;
            continue;
        }
        return at + d.length;
    }
    return 0;
}

bool joins(const VantorelTextState& s) {
    return s.cursor.row == s.glyph_pos.row && s.cursor.col == s.glyph_pos.col + s.glyph_width;
}

}  // namespace

void TextWriter::to_vterm(std::string_view bytes) {
    if (!bytes.empty())
        vterm_input_write(vt_, bytes.data(), bytes.size());
}

void TextWriter::resolve_pending() {
    if (pending_size_ > 0) {
        pending_size_ = 0;
        to_vterm(replacement_character);
    }
}

void TextWriter::write(std::string_view bytes) {
    resolve_pending();
    to_vterm(bytes);
}

void TextWriter::write_text(std::string_view text) {
    if (pending_size_ == 0) {
        process(text);
        return;
    }
    std::string joined(pending_, pending_size_);
    pending_size_ = 0;
    joined.append(text);
    process(joined);
}

void TextWriter::repeat(std::uint32_t count) {
    resolve_pending();
    VantorelTextState s;
    vantorel_vterm_text_state(vt_, &s);
    if (s.glyph_length == 0 || s.glyph_width <= 0)
        return;
    std::string glyph;
    for (int i = 0; i < s.glyph_length; ++i)
        vantorel_core::append_utf8(glyph, static_cast<char32_t>(s.glyph[i]));
    const std::size_t times = std::clamp<std::size_t>(count, 1, std::max<std::size_t>(std::size_t{rows_} * cols_, 1));
    // Written in pieces of a few kilobytes, each a whole number of glyphs.
    const std::size_t per_piece = std::max<std::size_t>(1, 4096 / glyph.size());
    std::string piece;
    for (std::size_t k = 0; k < std::min(times, per_piece); ++k)
        piece += glyph;
    for (std::size_t left = times; left > 0;) {
        const std::size_t now = std::min(left, per_piece);
        process(std::string_view(piece).substr(0, now * glyph.size()));
        left -= now;
    }
}

void TextWriter::process(std::string_view text) {
    VantorelTextState s;
    vantorel_vterm_text_state(vt_, &s);
    if (s.single_shift) {
        // After SS2 or SS3 libvterm decodes one character alone and the rest in a call of its own: the
        // text is written the same way, so what follows that character is placed by libvterm's state.
        const std::size_t first = first_character_end(text);
        if (first > 0 && first < text.size()) {
            process(text.substr(0, first));
            process(text.substr(first));
            return;
        }
    }
    bool fresh = true;                // `s` is libvterm's state after everything written
    const bool autowrap = s.autowrap;  // text never changes it
    bool gl_known = true;             // SO and SI change GL
    bool gl_is_table = s.gl_is_table;
    bool gl_is_utf8 = s.gl_is_utf8;

    std::size_t out_from = 0;   // the bytes from here on are gathered for the next write
    std::size_t points = 0;     // code points gathered
    bool last_high = false;     // the last byte gathered is from 0x80 on
    int cell = -1;              // code points of the glyph a mark now joins; -1: libvterm's state says
    bool rejoining = false;     // the glyph in the row's last cell is being written again with marks
    std::string rejoin;

    const auto flush = [&](std::size_t up_to) {
        if (up_to > out_from) {
            to_vterm(text.substr(out_from, up_to - out_from));
            fresh = false;
            out_from = up_to;
        }
        points = 0;
        last_high = false;
    };
    const auto drop = [&](std::size_t at, std::size_t length) {
        flush(at);
        out_from = at + length;
    };
    const auto state = [&](std::size_t at) -> const VantorelTextState& {
        flush(at);
        if (!fresh) {
            vantorel_vterm_text_state(vt_, &s);
            fresh = true;
        }
        return s;
    };
    const auto end_rejoin = [&] {
        if (rejoining) {
            // libvterm decodes a write that begins with ASCII by GL's set, and the marks after it apart
            // (where they would not join) unless that set is UTF-8.
            const Shifts shifts = static_cast<unsigned char>(rejoin[0]) < 0x80 ? utf8_shifts(vt_) : Shifts{};
            to_vterm(shifts.into);
            to_vterm(rejoin);
            to_vterm(shifts.back);
            fresh = false;
            rejoining = false;
        }
    };
    // With autowrap off, a wide glyph that ends at the row's end leaves the cursor on the row's last cell
    // (libvterm leaves it on the glyph's first), once its marks are written: what comes next overwrites
    // that cell. A tab moves there whatever the margins.
    bool step_to_last_cell = false;
    const auto step = [&](std::size_t at) {
        if (step_to_last_cell) {
            flush(at);
            to_vterm("\t");
            fresh = false;
            step_to_last_cell = false;
        }
    };
    // A mark that libvterm would not add to the glyph at the row's end (the cursor stands on it, not after
    // it; or, with autowrap off, on the last cell of a wide glyph): the glyph is written again in its cell
    // with the marks, as one write.
    const auto begin_rejoin = [&](const VantorelTextState& at) {
        // A glyph that is a mark standing alone is not written again: libvterm would not join it either.
        if (at.glyph_length == 0 || at.glyph_width <= 0 || at.glyph_pos.col == 0 || at.cursor.row != at.glyph_pos.row ||
            at.glyph_pos.col + at.glyph_width < at.glyph_row_width || is_combining(at.glyph[0]))
            return false;
        const bool on_glyph = at.cursor.col == at.glyph_pos.col;
        const bool on_its_last_cell = !autowrap && at.glyph_width == 2 && at.cursor.col == at.glyph_pos.col + 1;
        if (!on_glyph && !on_its_last_cell)
            return false;
        // The glyph is still in its cell (nothing erased or overwrote it since).
        VTermScreenCell in_cell{};
        vterm_screen_get_cell(screen_, at.glyph_pos, &in_cell);
        for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL; ++k) {
            if (in_cell.chars[k] != (k < at.glyph_length ? at.glyph[k] : 0))
                return false;
            if (in_cell.chars[k] == 0)
                break;
        }
        rejoin.clear();
        for (int k = 0; k < at.glyph_length; ++k)
            if (k == 0 || width_of(at.glyph[k]) <= 0)
                vantorel_core::append_utf8(rejoin, static_cast<char32_t>(at.glyph[k]));
        const VTermPos target = at.glyph_pos;
        fresh = false;
        if (on_its_last_cell) {
            to_vterm("\b");
        } else {
            // Back a cell and forward by a tab: the wait to wrap ends and the cursor is on the glyph again
            // (a cursor sequence could be held inside the margins).
            to_vterm("\b\t");
            VTermPos now{};
            vterm_state_get_cursorpos(vterm_obtain_state(vt_), &now);
            if (now.col > target.col)
                to_vterm("\b");
        }
        rejoining = true;
        step_to_last_cell = !autowrap && at.glyph_width == 2;
        return true;
    };

    // Whatever is not a mark ends the glyph before it.
    const auto end_glyph = [&](std::size_t at) {
        if (rejoining || step_to_last_cell) [[unlikely]] {
            end_rejoin();
            step(at);
        }
    };

    const std::size_t size = text.size();
    std::size_t i = 0;
    // A character (not a mark) of `length` bytes at `i`, gathered into the write; a write that holds as
    // many characters as libvterm decodes at once goes first.
    const auto gather_character = [&](std::size_t length) {
        if (points >= most_points_per_write)
            flush(i);
        cell = 1;
        ++points;
        last_high = true;
        i += length;
    };
    while (i < size) {
        // Most text: printable ASCII, controls and whole characters that are no mark, while GL decodes
        // UTF-8 and no glyph is being written again. Each is only counted and gathered, as the general
        // steps below would do with it; anything else goes to those steps.
        if (!rejoining && !step_to_last_cell && autowrap && cols_ >= 2 && gl_known && gl_is_utf8 && !gl_is_table) {
            while (i < size) {
                const auto c = static_cast<unsigned char>(text[i]);
                std::uint32_t cp = 0;
                if (is_printable_ascii(c)) {
                    if (points >= most_points_per_write)
                        flush(i);
                    ++points;
                    cell = 1;
                    last_high = false;
                    ++i;
                } else if (c < 0x80) {
                    if (c == 0x0e || c == 0x0f)
                        break;
                    ++points;
                    cell = -1;
                    last_high = false;
                    ++i;
                } else if (const std::size_t length = whole_character(text, i, cp); length == 0) {
                    break;
                } else if (!is_combining(cp)) {
                    gather_character(length);
                } else if (cell > 0 && cell < most_in_cell && width_of(cp) <= 0) {
                    // A mark without a width of its own, joining the glyph gathered before it.
                    ++cell;
                    ++points;
                    last_high = true;
                    i += length;
                } else {
                    break;
                }
            }
            if (i >= size)
                break;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            end_glyph(i);
            if (!is_printable_ascii(c)) {
                // A control ends libvterm's decoding of the text; a mark after it is libvterm's to place.
                if (c == 0x0e || c == 0x0f)
                    gl_known = false;
                cell = -1;
                last_high = false;
                ++points;
                ++i;
                continue;
            }
            // A run of printable ASCII.
            if (last_high && (!gl_known || gl_is_table))
                flush(i);
            if (!gl_known) {
                const VantorelTextState& now = state(i);
                gl_is_table = now.gl_is_table;
                gl_is_utf8 = now.gl_is_utf8;
                gl_known = true;
            }
            std::size_t end = i + 1;
            while (end < size && is_printable_ascii(static_cast<unsigned char>(text[end])))
                ++end;
            for (std::size_t at = i; at < end;) {
                if (points >= most_points_per_write)
                    flush(at);
                const std::size_t take = std::min(end - at, most_points_per_write - points);
                points += take;
                at += take;
            }
            // With GL other than UTF-8, libvterm ends its decoding of a write that begins with ASCII at the
            // next byte from 0x80 on: a mark there reaches it as a write of its own, and its state says
            // where the mark joins.
            cell = gl_is_utf8 ? 1 : -1;
            last_high = false;
            i = end;
            continue;
        }

        const Decoded d = decode(text, i);
        if (d.kind == Decoded::Incomplete) {
            end_glyph(i);
            flush(i);
            std::copy(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(), pending_);
            pending_size_ = size - i;
            return;
        }
        if (d.kind == Decoded::CutShort || d.kind == Decoded::Invalid) {
            // One replacement character, written as one, so libvterm never decodes a byte that is not
            // part of a scalar value: cut short, libvterm would wait for the rest of it over a control
            // (and join it with the bytes after the control) or over a write that begins with ASCII.
            // A mark after it is placed by libvterm's state, as after any write.
            end_glyph(i);
            drop(i, d.length);
            to_vterm(replacement_character);
            fresh = false;
            cell = -1;
            i += d.length;
            continue;
        }
        const std::uint32_t cp = d.code_point;
        if (cp >= 0x80 && cp < 0xa0) {
            // A C1 control. A mark after it goes to libvterm in a write of its own now: libvterm's state
            // says where it joins.
            if (rejoining) {
                out_from = i + d.length;
            } else {
                drop(i, d.length);
                if (cell > 0)
                    cell = -1;
            }
            i += d.length;
            continue;
        }

        if (is_combining(cp)) {
            bool own_glyph = false;
            if (cell < 0) {
                const VantorelTextState& now = state(i);
                if (joins(now))
                    cell = now.glyph_length;
                else if (begin_rejoin(now))
                    cell = now.glyph_length;
                else
                    cell = 0, own_glyph = true;  // it begins a glyph of its own
            }
            bool keep = cell < most_in_cell;
            if (keep && cell > 0 && width_of(cp) > 0) {
                // Written at the start of a write, it joins without adding its width; it cannot join a
                // glyph at the row's end. Dropped there, the marks after it are placed by libvterm's state.
                keep = !rejoining && joins(state(i));
                if (!keep && !rejoining) {
                    drop(i, d.length);
                    cell = -1;
                    i += d.length;
                    continue;
                }
            }
            if (!keep) {
                drop(i, d.length);
            } else if (rejoining) {
                rejoin.append(text.substr(i, d.length));
                out_from = i + d.length;
                ++cell;
            } else {
                ++cell;
                ++points;
                last_high = true;
            }
            // A mark that stands alone is no character the next mark could join in the same write: what
            // libvterm does with the next one depends on its state.
            if (own_glyph)
                cell = -1;
            i += d.length;
            continue;
        }

        end_glyph(i);
        if (!autowrap || cols_ < 2) {
            const int width = width_of(cp);
            if (width == 2 && cols_ < 2) {
                drop(i, d.length);  // never fits
                cell = -1;
                i += d.length;
                continue;
            }
            if (width == 2) {
                // Autowrap off: a wide character that does not fit goes over the row's last two cells.
                const VantorelTextState& now = state(i);
                int col = now.cursor.col;
                if (col > 0 && col + 2 > now.row_width) {
                    to_vterm("\b");
                    fresh = false;
                    --col;
                }
                step_to_last_cell = col + 2 >= now.row_width;
            }
        }
        gather_character(d.length);
    }
    end_glyph(size);
    flush(size);
}

}  // namespace terminal::detail
