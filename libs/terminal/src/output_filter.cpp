#include "output_filter.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace terminal::detail {

namespace {

constexpr char esc = 0x1b;
constexpr char shift_out = 0x0e;  // G1 into GL
constexpr char shift_in = 0x0f;   // G0 into GL
constexpr std::size_t no_position = static_cast<std::size_t>(-1);
constexpr char c1_lead = static_cast<char>(0xc2);  // U+0080 to U+00BF begin with it in UTF-8

constexpr std::string_view replacement_character = "\xef\xbf\xbd";

bool is_continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The second byte of a C1 control in UTF-8 (U+0080 to U+009F).
bool is_c1_second(unsigned char c) {
    return c >= 0x80 && c <= 0x9f;
}

bool is_cancel(unsigned char c) {
    return c == 0x18 || c == 0x1a;  // CAN, SUB
}
bool is_intermediate(unsigned char c) {
    return c >= 0x20 && c <= 0x2f;
}
bool is_leader(unsigned char c) {
    return c >= 0x3c && c <= 0x3f;
}
bool is_digit(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool is_final(unsigned char c) {
    return c >= 0x40 && c <= 0x7e;
}
// libvterm designates only the sets it has tables for.
bool is_known_set(char final_byte) {
    return final_byte == '0' || final_byte == 'A' || final_byte == 'B';
}


// One parameter of a control sequence: its sub-parameters, as written, joined by ':'.
struct Parameter {
    std::string_view text;
    std::size_t pieces = 1;
};

// The texts of parameters first to last (exclusive), joined by ';'.
std::string joined(const std::vector<Parameter>& parameters, std::size_t first, std::size_t last) {
    std::string out;
    for (std::size_t i = first; i < last; ++i) {
        if (i > first)
            out += ';';
        out += parameters[i].text;
    }
    return out;
}

// A parameter cut to `limit` pieces.
std::string_view cut_pieces(std::string_view text, std::size_t limit) {
    std::size_t pieces = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ':' && ++pieces > limit)
            return text.substr(0, i);
    }
    return text;
}

}  // namespace

bool has_width(std::string_view character) {
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(character.data());
    utf8proc_int32_t code_point = -1;
    if (utf8proc_iterate(bytes, static_cast<utf8proc_ssize_t>(character.size()), &code_point) !=
            static_cast<utf8proc_ssize_t>(character.size()) ||
        code_point < 0)
        return false;
    if (code_point < 0x80)
        return code_point >= 0x20 && code_point != 0x7f;
    switch (utf8proc_category(code_point)) {
        case UTF8PROC_CATEGORY_MN:
        case UTF8PROC_CATEGORY_ME:
        case UTF8PROC_CATEGORY_MC:
        case UTF8PROC_CATEGORY_CF:
        case UTF8PROC_CATEGORY_CC:
        case UTF8PROC_CATEGORY_CN:
        case UTF8PROC_CATEGORY_CO:
        case UTF8PROC_CATEGORY_CS:
        case UTF8PROC_CATEGORY_ZL:
        case UTF8PROC_CATEGORY_ZP:
            return false;
        default:
            return utf8proc_charwidth(code_point) >= 1;
    }
}

bool is_mark(std::string_view character) {
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(character.data());
    utf8proc_int32_t code_point = -1;
    return utf8proc_iterate(bytes, static_cast<utf8proc_ssize_t>(character.size()), &code_point) ==
               static_cast<utf8proc_ssize_t>(character.size()) &&
           code_point >= 0xa0 && !has_width(character);
}

std::size_t last_character_start(std::string_view text) {
    constexpr std::size_t most_bytes = 32;  // a character and its marks: libvterm keeps six in a cell
    std::size_t end = text.size();
    for (std::size_t back = 1; back <= 3 && back <= end; ++back) {
        const auto byte = static_cast<unsigned char>(text[end - back]);
        if (is_continuation(static_cast<char>(byte)))
            continue;
        if (byte >= 0xc0 && (byte >= 0xf0 ? 4u : byte >= 0xe0 ? 3u : 2u) > back)
            end -= back;
        break;
    }
    const auto code_point_start = [&](std::size_t before) {
        std::size_t start = before - 1;
        while (start > 0 && before - start < 4 && is_continuation(text[start]))
            --start;
        return start;
    };
    while (end > 0 && text.size() - end <= most_bytes) {
        const std::size_t start = code_point_start(end);
        const std::string_view piece = text.substr(start, end - start);
        if (has_width(piece)) {
            if (start == 0 || static_cast<unsigned char>(text[start - 1]) < 0x80)
                return start;
            const std::size_t before = code_point_start(start);
            const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data() + before);
            utf8proc_int32_t code_point = -1;
            const bool whole = utf8proc_iterate(bytes, static_cast<utf8proc_ssize_t>(start - before), &code_point) ==
                                   static_cast<utf8proc_ssize_t>(start - before) &&
                               code_point >= 0;
            return whole ? start : text.size();
        }
        if (!is_mark(piece))
            break;
        end = start;
    }
    return text.size();
}

void OutputFilter::feed(std::string_view bytes, Target& target) {
    ended_in_text_ = false;
    std::size_t last_text_from = 0;  // where the text that ends the chunk begins
    std::size_t pass_from = 0;  // the start of the bytes to pass on unchanged
    // Where the sequence being read continues in this chunk; what came of it before is in held_.
    std::size_t sequence_from = state_ == State::Ground ? no_position : 0;
    const auto flush = [&](std::size_t up_to) {
        if (up_to <= pass_from)
            return;
        target.write(bytes.substr(pass_from, up_to - pass_from));
        pass_from = up_to;
    };
    // A control byte inside a sequence acts where it stands (libvterm runs it and goes on with the
    // sequence), so it is written at once and the sequence so far is held back.
    const auto write_control_out_of_line = [&](std::size_t at) {
        flush(sequence_from);
        held_.append(bytes.substr(sequence_from, at - sequence_from));
        target.write(bytes.substr(at, 1));
        sequence_from = pass_from = at + 1;
    };
    // Bytes are passed on in as few writes as possible: an escape sequence stays within the bytes passed
    // unless it has to be held, changed or acted on.
    const auto begin_escape = [&](std::size_t at) {
        if (!held_.empty()) {
            // An unfinished sequence from an earlier chunk is dropped whole, as libvterm would cancel it.
            flush(sequence_from);
            held_.clear();
            pass_from = at;
        } else if (other_sets_designated()) {
            flush(at);  // text is written in runs of its own while another set is designated
        }
        in_string_ = false;  // ESC \ ends a string, any other escape cancels it
        state_ = State::Escape;
        escape_has_intermediate_ = false;
        escape_intermediate_ = 0;
        sequence_ = Sequence{};
        sequence_.length = 1;
        sequence_from = at;
    };
    const auto drop_sequence = [&](std::size_t resume_at) {
        flush(sequence_from);
        held_.clear();
        pass_from = resume_at;
        sequence_from = no_position;
    };

    // The sequence stays as it was written: what was held back goes first, the rest is passed with the
    // bytes after it.
    const auto release_held = [&] {
        if (!held_.empty()) {
            flush(sequence_from);
            target.write(held_);
            held_.clear();
        }
        sequence_from = no_position;
    };
    // The sequence ends before `end`, with `final_byte` (0 when it ended as invalid).
    const auto end_sequence = [&](std::size_t end, char final_byte) {
        end_parameter();
        state_ = State::Ground;
        if (final_byte == 'b' && sequence_.leader == 0 && !sequence_.intermediate) {
            flush(sequence_from);
            held_.clear();
            sequence_from = no_position;
            pass_from = end;
            write_repeat(sequence_.first, target);
            return;
        }
        if (sequence_.separators >= max_parameters) {
            flush(sequence_from);
            if (final_byte != 0)
                write_rewritten(held_ + std::string(bytes.substr(sequence_from, end - sequence_from)), target);
            held_.clear();
            sequence_from = no_position;
            pass_from = end;
        } else {
            release_held();
        }
        if (final_byte != 0) {
            if (sequence_acts(final_byte))
                flush(end);
            on_sequence_end(final_byte, target);
        }
    };

    const std::size_t size = bytes.size();
    // libvterm's UTF-8 decoder keeps a lead byte across controls and whole escape sequences and joins it
    // with the bytes after them, and it runs C1 controls (U+0080 to U+009F) as no terminal does: one of
    // them in insert mode makes it write past the row. So in the text from `from` to `to` a C1 control is
    // dropped, and a character cut short by a control (or by the escape at `to`) is written as one
    // replacement character, as libvterm shows a character cut short by text. A character that the
    // chunk's end cuts is left to the screen model's writes, which hold it for the next chunk; only the
    // lead of a possible C1 control is held here.
    const auto guard_utf8 = [&](std::size_t from, std::size_t to) {
        for (std::size_t at = from; at < to; ++at) {
            const auto lead = static_cast<unsigned char>(bytes[at]);
            if (lead < 0xc0)
                continue;
            const std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
            std::size_t next = at + 1;
            while (next < size && next < at + length && is_continuation(bytes[next]))
                ++next;
            if (next < at + length && next == size) {
                if (bytes[at] == c1_lead) {
                    flush(at);
                    pass_from = size;
                    held_c1_lead_ = true;
                }
                return;
            }
            if (next < at + length) {
                const auto after = static_cast<unsigned char>(bytes[next]);
                if (after < 0x20 || after == 0x7f) {
                    flush(at);
                    target.write(replacement_character);
                    pass_from = next;
                }
            } else if (bytes[at] == c1_lead && is_c1_second(static_cast<unsigned char>(bytes[at + 1]))) {
                flush(at);
                pass_from = next;
            }
            at = next - 1;
        }
    };
    std::size_t start = 0;
    if (held_c1_lead_ && size > 0) {
        // The lead byte that ended the last chunk: a C1 control with this chunk's first byte, or text.
        held_c1_lead_ = false;
        if (is_c1_second(static_cast<unsigned char>(bytes[0]))) {
            start = pass_from = 1;
            if (!printed_tail_.empty() && printed_tail_.back() == c1_lead)
                printed_tail_.pop_back();
        } else if (static_cast<unsigned char>(bytes[0]) < 0x20 || bytes[0] == 0x7f) {
            target.write(replacement_character);  // cut short by a control or an escape
        } else {
            target.write(std::string_view(&c1_lead, 1));
        }
    }
    for (std::size_t i = start; i < size; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        switch (state_) {
            case State::Ground: {
                // Text up to the next ESC is passed on; only the last shift in it counts.
                const void* found = std::memchr(bytes.data() + i, esc, size - i);
                const std::size_t stop = found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data())
                                               : size;
                note_text(bytes.substr(i, stop - i));
                guard_utf8(i, stop);
                if (stop == size) {
                    ended_in_text_ = stop > i && !in_string_ && !held_c1_lead_;
                    last_text_from = i;
                    i = size;
                    break;
                }
                i = stop;
                begin_escape(i);
                break;
            }

            case State::Escape: {
                if (c == static_cast<unsigned char>(esc)) {
                    // ESC cancels the escape it is in: dropped, as when the chunk's end had cut it.
                    drop_sequence(i);
                    begin_escape(i);
                } else if (c < 0x20) {
                    if (c == static_cast<unsigned char>(shift_out) || c == static_cast<unsigned char>(shift_in))
                        charsets_.left = c == static_cast<unsigned char>(shift_out) ? 1 : 0;
                    if (is_cancel(c)) {
                        drop_sequence(i);  // the cancel byte itself is passed on
                        state_ = State::Ground;
                    } else {
                        write_control_out_of_line(i);
                    }
                } else if (c == '[') {
                    state_ = State::Csi;
                    ++sequence_.length;
                } else if (is_intermediate(c)) {
                    if (!escape_has_intermediate_)
                        escape_intermediate_ = static_cast<char>(c);
                    escape_has_intermediate_ = true;
                    if (++sequence_.length > max_sequence_bytes) {
                        drop_sequence(i + 1);
                        state_ = State::CsiDropped;
                    }
                } else if (c >= 0x30 && c <= 0x7e) {
                    state_ = State::Ground;
                    const std::size_t escape_from = sequence_from;
                    release_held();
                    // The text before a designation is written under the sets it was printed in.
                    if (escape_has_intermediate_)
                        flush(escape_from);
                    on_escape_final(static_cast<char>(c));
                    in_string_ = !escape_has_intermediate_ && (c == ']' || c == 'P');
                    if (c == '8' && !escape_has_intermediate_) {
                        flush(i + 1);
                        restore_charsets(target);
                    }
                } else if (++sequence_.length > max_sequence_bytes) {
                    // DEL and bytes from 0x80 on are ignored inside an escape; too many of them drop it.
                    drop_sequence(i + 1);
                    state_ = State::CsiDropped;
                }
                break;
            }

            case State::Csi: {
                Sequence& s = sequence_;
                // Parameters first: most of a sequence's bytes are digits and separators.
                if (c >= '0' && c <= ';' && !s.intermediate) {
                    s.in_parameters = true;
                    if (is_digit(c)) {
                        s.value = std::min<std::uint32_t>(s.value * 10 + (c - '0'), 100000);
                    } else {
                        end_parameter();
                        ++s.separators;
                    }
                    if (++s.length > max_sequence_bytes) {
                        drop_sequence(i + 1);
                        state_ = State::CsiDropped;
                    }
                    break;
                }
                if (c == static_cast<unsigned char>(esc)) {
                    // ESC cancels the sequence and begins the next one.
                    drop_sequence(i);
                    begin_escape(i);
                    break;
                }
                if (c < 0x20) {
                    if (c == static_cast<unsigned char>(shift_out) || c == static_cast<unsigned char>(shift_in))
                        charsets_.left = c == static_cast<unsigned char>(shift_out) ? 1 : 0;
                    if (is_cancel(c)) {
                        drop_sequence(i);
                        state_ = State::Ground;
                    } else {
                        write_control_out_of_line(i);
                    }
                    break;
                }
                if (c == 0x7f) {
                    ++s.length;
                } else if (c >= 0x80) {
                    // Ends the sequence as invalid; libvterm reads the byte again as text.
                    end_sequence(i, 0);
                    --i;
                    break;
                } else if (is_leader(c) && !s.in_parameters && !s.intermediate) {
                    if (s.leader == 0)
                        s.leader = static_cast<char>(c);
                    ++s.length;
                } else if (is_intermediate(c)) {
                    if (!s.intermediate)
                        s.first_intermediate = static_cast<char>(c);
                    s.intermediate = true;
                    ++s.length;
                } else {
                    // A final byte, or a byte that ends the sequence as invalid (libvterm drops both).
                    end_sequence(i + 1, is_final(c) ? static_cast<char>(c) : 0);
                    break;
                }
                if (s.length > max_sequence_bytes) {
                    drop_sequence(i + 1);
                    state_ = State::CsiDropped;
                }
                break;
            }

            case State::CsiDropped: {
                if (c == static_cast<unsigned char>(esc)) {
                    begin_escape(i);
                } else if (c < 0x20) {
                    if (is_cancel(c))
                        state_ = State::Ground;
                    pass_from = i;  // the control byte is passed on
                    flush(i + 1);
                } else if (c >= 0x80) {
                    state_ = State::Ground;
                    pass_from = i;
                } else {
                    pass_from = i + 1;
                    if (is_final(c) && !is_leader(c))
                        state_ = State::Ground;
                }
                break;
            }
        }
    }

    if (state_ == State::Escape || state_ == State::Csi) {
        flush(sequence_from);
        held_.append(bytes.substr(sequence_from));
    } else if (ended_in_text_ && pass_from < size) {
        const std::size_t text_from = std::max(last_text_from, pass_from);
        flush(text_from);
        target.write_text_end(bytes.substr(text_from));
    } else {
        flush(size);
    }
}

void OutputFilter::note_text(std::string_view text) {
    const void* out = memrchr(text.data(), shift_out, text.size());
    const void* in = memrchr(text.data(), shift_in, text.size());
    if (out != nullptr || in != nullptr)
        charsets_.left = std::less<const void*>()(in, out) ? 1 : 0;
    if (in_string_) {
        // BEL, CAN and SUB end a string; its text is no output.
        const std::size_t end = text.find_first_of("\x07\x18\x1a");
        if (end == std::string_view::npos)
            return;
        in_string_ = false;
        text.remove_prefix(end + 1);
    }
    // The printed bytes' tail, controls left out (they print nothing). Only the last few bytes of the
    // stretch are looked at; a stretch shorter than the tail adds to what earlier ones left.
    char kept[printed_tail_bytes];
    std::size_t count = 0;
    std::size_t at = text.size();
    while (at > 0 && count < printed_tail_bytes) {
        const auto c = static_cast<unsigned char>(text[--at]);
        if (c >= 0x20 && c != 0x7f)
            kept[printed_tail_bytes - ++count] = static_cast<char>(c);
    }
    if (count == 0)
        return;
    const std::string_view added(kept + printed_tail_bytes - count, count);
    if (count == printed_tail_bytes) {
        printed_tail_.assign(added);
        return;
    }
    printed_tail_.append(added);
    if (printed_tail_.size() > printed_tail_bytes)
        printed_tail_.erase(0, printed_tail_.size() - printed_tail_bytes);
}

void OutputFilter::write_repeat(std::uint32_t count, Target& target) const {
    // The last character with a width and the marks printed after it (libvterm keeps at most six code
    // points in a cell). The tail may begin inside a character: decoding starts at its first lead byte.
    // Bytes that do not decode, or a character still incomplete, leave nothing to repeat.
    constexpr int most_in_cell = 6;
    const std::string_view tail = printed_tail_;
    std::size_t at = 0;
    while (at < tail.size() && (static_cast<unsigned char>(tail[at]) & 0xC0) == 0x80)
        ++at;
    // The character's bytes, gathered piece by piece: a C1 control among them is left out.
    std::string character;
    bool have_character = false;
    int code_points = 0;
    while (at < tail.size()) {
        const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(tail.data() + at);
        utf8proc_int32_t code_point = -1;
        const utf8proc_ssize_t length =
            utf8proc_iterate(bytes, static_cast<utf8proc_ssize_t>(tail.size() - at), &code_point);
        if (length <= 0 || code_point < 0) {
            have_character = false;
            at += 1;
            continue;
        }
        const std::string_view piece = tail.substr(at, static_cast<std::size_t>(length));
        if (code_point >= 0x80 && code_point <= 0x9f) {
            // A C1 control: never written, so nothing of the character.
        } else if (has_width(piece)) {
            character.assign(piece);
            have_character = true;
            code_points = 1;
        } else if (have_character && code_points < most_in_cell) {
            character.append(piece);
            ++code_points;
        }
        at += piece.size();
    }
    if (!have_character)
        return;
    const std::size_t times =
        std::clamp<std::size_t>(count, 1, std::max<std::size_t>(screen_cells_, 1));
    // Written in pieces of a few kilobytes, each a whole number of characters.
    const std::size_t per_piece = std::max<std::size_t>(1, 4096 / character.size());
    std::string piece;
    for (std::size_t k = 0; k < std::min(times, per_piece); ++k)
        piece += character;
    for (std::size_t left = times; left > 0;) {
        const std::size_t now = std::min(left, per_piece);
        target.write(std::string_view(piece).substr(0, now * character.size()));
        left -= now;
    }
}

void OutputFilter::end_parameter() {
    Sequence& s = sequence_;
    if (s.separators == 0)
        s.first = s.value;
    if (s.value == 3)
        s.modes[0] = true;
    else if (s.value == 1048)
        s.modes[1] = true;
    else if (s.value == 1049)
        s.modes[2] = true;
    s.value = 0;
}

void OutputFilter::on_escape_final(char final_byte) {
    if (escape_has_intermediate_) {
        const char designator = escape_intermediate_;
        if (designator >= '(' && designator <= '+' && is_known_set(final_byte))
            charsets_.sets[designator - '('] = final_byte;
        return;
    }
    switch (final_byte) {
        case '7':
            saved_charsets_ = charsets_;
            break;
        case 'c':
            charsets_ = saved_charsets_ = Charsets{};
            break;
        case 'n':
            charsets_.left = 2;
            break;
        case 'o':
            charsets_.left = 3;
            break;
        case '~':
            charsets_.right = 1;
            break;
        case '}':
            charsets_.right = 2;
            break;
        case '|':
            charsets_.right = 3;
            break;
        default:
            break;
    }
}

bool OutputFilter::sequence_acts(char final_byte) const {
    const Sequence& s = sequence_;
    if (s.intermediate)
        return false;
    if (s.leader == 0)
        return (final_byte == 'J' && s.first == 3 && s.separators == 0) || (final_byte == 't' && s.first == 18);
    return s.leader == '?' && (final_byte == 'h' || final_byte == 'l') && (s.modes[0] || s.modes[1] || s.modes[2]);
}

void OutputFilter::on_sequence_end(char final_byte, Target& target) {
    const Sequence& s = sequence_;
    if (s.leader == 0 && !s.intermediate) {
        if (final_byte == 'J' && s.first == 3 && s.separators == 0)
            target.clear_scrollback();
        else if (final_byte == 't' && s.first == 18)
            target.report_size();
        return;
    }
    if (s.leader == '?' && !s.intermediate && (final_byte == 'h' || final_byte == 'l')) {
        const bool set = final_byte == 'h';
        if (s.modes[1] || s.modes[2]) {
            if (set)
                saved_charsets_ = charsets_;
            else
                restore_charsets(target);
        }
        // 80 or 132 columns: the screen is cleared and the cursor homed; the margins are reset.
        if (s.modes[0])
            target.write("\x1b[r\x1b[H\x1b[2J");
        return;
    }
    if (s.leader == 0 && s.first_intermediate == '!' && final_byte == 'p')
        charsets_ = Charsets{};  // soft reset
}

void OutputFilter::write_rewritten(std::string_view bytes, Target& target) const {
    // bytes: ESC, what libvterm ignores before '[', '[', leader, parameters (DEL ignored), intermediates,
    // final. Rebuilt without the ignored bytes.
    std::size_t at = bytes.find('[');
    if (at == std::string_view::npos)
        return;
    ++at;
    std::string leader;
    std::string parameter_text;
    std::string intermediates;
    char final_byte = 0;
    for (; at < bytes.size(); ++at) {
        const auto c = static_cast<unsigned char>(bytes[at]);
        if (c == 0x7f)
            continue;
        if (is_leader(c) && parameter_text.empty() && intermediates.empty())
            leader += static_cast<char>(c);
        else if ((is_digit(c) || c == ';' || c == ':') && intermediates.empty())
            parameter_text += static_cast<char>(c);
        else if (is_intermediate(c))
            intermediates += static_cast<char>(c);
        else {
            final_byte = is_final(c) ? static_cast<char>(c) : 0;
            break;
        }
    }
    if (final_byte == 0)
        return;  // an invalid sequence does nothing

    std::vector<Parameter> parameters;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= parameter_text.size(); ++i) {
        if (i == parameter_text.size() || parameter_text[i] == ';') {
            const std::string_view text = std::string_view(parameter_text).substr(start, i - start);
            parameters.push_back({text, static_cast<std::size_t>(std::count(text.begin(), text.end(), ':')) + 1});
            start = i + 1;
        }
    }
    const auto sequence = [&](const std::string& text) {
        std::string out = "\x1b[" + leader + text + intermediates;
        out += final_byte;
        target.write(out);
    };

    const bool sgr = leader.empty() && intermediates.empty() && final_byte == 'm';
    const bool modes = (leader.empty() || leader == "?") && intermediates.empty() &&
                       (final_byte == 'h' || final_byte == 'l');
    if (!sgr && !modes) {
        // Cut to the parameters libvterm keeps.
        std::vector<Parameter> kept;
        std::size_t pieces = 0;
        for (const Parameter& p : parameters) {
            if (pieces >= max_parameters)
                break;
            kept.push_back({cut_pieces(p.text, max_parameters - pieces), 0});
            pieces += std::min(p.pieces, max_parameters - pieces);
        }
        sequence(joined(kept, 0, kept.size()));
        return;
    }

    // Groups that act together: a colour written as 38/48/58 ; 5 ; n or ; 2 ; r ; g ; b in SGR, one
    // parameter otherwise. Groups are packed into sequences of at most max_parameters pieces.
    std::size_t i = 0;
    std::size_t packed_pieces = 0;
    std::vector<Parameter> packed;
    const auto emit_packed = [&] {
        if (!packed.empty())
            sequence(joined(packed, 0, packed.size()));
        packed.clear();
        packed_pieces = 0;
    };
    while (i < parameters.size()) {
        std::size_t group = 1;
        if (sgr && parameters[i].pieces == 1 &&
            (parameters[i].text == "38" || parameters[i].text == "48" || parameters[i].text == "58") &&
            i + 1 < parameters.size()) {
            if (parameters[i + 1].text == "5")
                group = 3;
            else if (parameters[i + 1].text == "2")
                group = 5;
        }
        group = std::min(group, parameters.size() - i);
        std::size_t pieces = 0;
        for (std::size_t k = i; k < i + group; ++k)
            pieces += parameters[k].pieces;
        if (packed_pieces + pieces > max_parameters)
            emit_packed();
        if (pieces > max_parameters) {
            // One parameter with more sub-parameters than libvterm keeps: cut.
            packed.push_back({cut_pieces(parameters[i].text, max_parameters), max_parameters});
            emit_packed();
        } else {
            for (std::size_t k = i; k < i + group; ++k)
                packed.push_back(parameters[k]);
            packed_pieces += pieces;
        }
        i += group;
    }
    emit_packed();
}

void OutputFilter::restore_charsets(Target& target) {
    const Charsets& saved = saved_charsets_;
    std::string out;
    for (int set = 0; set < 4; ++set) {
        out += esc;
        out += static_cast<char>('(' + set);
        out += saved.sets[set];
    }
    switch (saved.left) {
        case 0:
            out += shift_in;
            break;
        case 1:
            out += shift_out;
            break;
        case 2:
            out += "\x1bn";
            break;
        default:
            out += "\x1bo";
            break;
    }
    out += saved.right == 1 ? "\x1b~" : saved.right == 2 ? "\x1b}" : "\x1b|";
    target.write(out);
    charsets_ = saved;
}

}  // namespace terminal::detail
