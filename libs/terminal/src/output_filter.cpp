#include "output_filter.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

namespace terminal::detail {

namespace {

constexpr unsigned char esc = 0x1b;
constexpr unsigned char bel = 0x07;
constexpr std::size_t no_position = static_cast<std::size_t>(-1);
// Cancels what libvterm's parser is in, without doing anything else.
constexpr std::string_view cancel = "\x18";

bool is_cancel(unsigned char c) {
    return c == 0x18 || c == 0x1a;  // CAN, SUB
}
bool is_ignored(unsigned char c) {
    return c == 0x00 || c == 0x7f;  // NUL, DEL: libvterm's parser skips them everywhere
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

// Whether any byte of the text is from 0x80 on, eight at a time.
bool has_high_byte(std::string_view text) {
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, sizeof word);
        if ((word & 0x8080808080808080ull) != 0)
            return true;
    }
    for (; at < text.size(); ++at)
        if (static_cast<unsigned char>(text[at]) >= 0x80)
            return true;
    return false;
}

// One parameter of a control sequence: its sub-parameters, as written, joined by ':'.
struct Parameter {
    std::string text;
    std::size_t pieces = 1;
};

// The parameter with each number above the largest value written as that value, cut to `limit` pieces.
std::string clamped(std::string_view text, std::size_t limit) {
    std::string out;
    std::size_t pieces = 1;
    std::size_t from = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != ':')
            continue;
        const std::string_view piece = text.substr(from, i - from);
        const std::size_t digits = piece.find_first_not_of('0');
        const std::string_view significant = digits == std::string_view::npos ? std::string_view() : piece.substr(digits);
        if (significant.size() > 5 ||
            (significant.size() == 5 && significant > std::to_string(OutputFilter::max_parameter_value)))
            out += std::to_string(OutputFilter::max_parameter_value);
        else
            out += piece;
        if (i == text.size() || ++pieces > limit)
            break;
        out += ':';
        from = i + 1;
    }
    return out;
}

std::string joined(const std::vector<Parameter>& parameters) {
    std::string out;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (i > 0)
            out += ';';
        out += parameters[i].text;
    }
    return out;
}

}  // namespace

void OutputFilter::feed(std::string_view bytes, Target& target) {
    const std::size_t size = bytes.size();
    std::size_t pass_from = 0;  // the start of the bytes still to pass on unchanged
    // Where the control sequence being read begins in this chunk (what came of it before is in held_);
    // no_position once it is dropped.
    std::size_t sequence_from = in_csi() && !dropped() ? 0 : no_position;
    std::size_t escape_at = no_position;  // the ESC in this chunk that began the escape being read

    const auto flush = [&](std::size_t up_to) {
        if (up_to > pass_from) {
            target.write(bytes.substr(pass_from, up_to - pass_from));
            pass_from = up_to;
        }
    };
    // The sequence never reaches libvterm: dropped, or carried out here. libvterm may be inside an
    // escape that the sequence's ESC would have ended (an ESC of an earlier chunk, or one the sequence's
    // own ESC cancels), which would swallow what comes next: that escape is cancelled.
    const auto withdraw_sequence = [&](std::size_t resume_at) {
        flush(sequence_from);
        target.write(cancel);
        held_.clear();
        pass_from = resume_at;
        sequence_from = no_position;
    };
    // Anything that cancels the sequence: libvterm drops it, so what was held back of it goes too.
    const auto abandon_sequence = [&](std::size_t resume_at) {
        if (sequence_from != no_position && !held_.empty()) {
            flush(sequence_from);
            held_.clear();
            pass_from = resume_at;
        }
        sequence_from = no_position;
    };
    const auto grow_sequence = [&](std::size_t at) {
        if (++sequence_.length > max_sequence_bytes)
            withdraw_sequence(at + 1);
    };

    for (std::size_t i = 0; i < size; ++i) {
        auto c = static_cast<unsigned char>(bytes[i]);
        if (state_ == State::Ground) {
            // Text up to the next ESC; controls among it act where they stand.
            const void* found = std::memchr(bytes.data() + i, esc, size - i);
            const std::size_t stop =
                found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data()) : size;
            const std::string_view text = bytes.substr(i, stop - i);
            if (has_high_byte(text)) {
                flush(i);
                target.write_text(text);
                pass_from = stop;
            }
            if (stop == size)
                break;
            target.end_text();
            i = stop;
            c = esc;
        }

        // A sequence too long to keep is skipped to where libvterm would have ended it; the controls
        // in it still act.
        const bool skipping = in_csi() && dropped();
        if (is_ignored(c)) {
            if (sequence_from != no_position)
                grow_sequence(i);
            continue;
        }
        if (is_cancel(c)) {
            abandon_sequence(i);
            escape_in_string_ = false;
            state_ = State::Ground;
            continue;
        }
        if (c == esc) {
            abandon_sequence(i);
            if (in_string()) {
                escape_in_string_ = true;
            } else {
                state_ = State::Escape;
                escape_at = i;
            }
            escape_intermediates_ = 0;
            continue;
        }
        // BEL ends a string (or, after an ESC in one, ends it and is ignored).
        const bool string_bel = c == bel && in_string();
        if (c < 0x20 && !string_bel) {
            // A control acts at once, inside a sequence too: libvterm runs it and goes on with the
            // sequence, so a sequence that may still change is held back behind it.
            if (sequence_from != no_position) {
                flush(sequence_from);
                held_.append(bytes.substr(sequence_from, i - sequence_from));
                target.write(bytes.substr(i, 1));
                sequence_from = pass_from = i + 1;
            } else if (state_ == State::Escape) {
                escape_at = no_position;  // the ESC goes on before the control
            }
            continue;
        }
        if (skipping) {
            flush(i);
            pass_from = i + 1;
        }

        // After an ESC: ESC and a byte from 0x40 to 0x5f are that byte's C1 control, except in a
        // string, where only ESC \ is (it ends the string); any other byte ends the string and is read
        // as part of an escape.
        bool c1 = false;
        if (in_string() && escape_in_string_) {
            escape_in_string_ = false;
            if (c == '\\') {
                c1 = true;
                c = 0x9c;
            } else {
                state_ = State::Escape;
                escape_at = no_position;
            }
        } else if (state_ == State::Escape && escape_intermediates_ == 0 && c >= 0x40 && c < 0x60) {
            c1 = true;
            c += 0x40;
        }

        switch (state_) {
            case State::Ground:
                break;

            case State::Escape: {
                if (c1) {
                    state_ = State::Ground;
                    if (c == 0x9b) {  // CSI
                        state_ = State::CsiLeader;
                        sequence_ = Sequence{};
                        // An ESC of an earlier chunk went on to libvterm already.
                        sequence_from = escape_at == no_position ? i : escape_at;
                        sequence_.length = i + 1 - sequence_from;
                    } else if (c == 0x90) {  // DCS
                        state_ = State::DcsCommand;
                        dcs_command_length_ = 0;
                    } else if (c == 0x9d) {  // OSC
                        state_ = State::OscCommand;
                        osc_command_ = 0;
                        osc_command_started_ = false;
                    } else if (c == 0x98 || c == 0x9e || c == 0x9f) {  // SOS, PM, APC
                        state_ = State::String;
                        status_request_ = false;
                    }
                    // Any other is a C1 control, which libvterm runs.
                } else if (is_intermediate(c)) {
                    ++escape_intermediates_;
                } else if (c >= 0x30 && c <= 0x7e) {
                    state_ = State::Ground;
                    if (escape_intermediates_ == 0 && (c == '7' || c == '8' || c == 'c')) {
                        flush(i + 1);
                        if (c == '7')
                            target.save_charsets();
                        else if (c == '8')
                            target.restore_charsets();
                        else
                            target.forget_saved_cursor();
                    }
                }
                // Other bytes are ignored inside an escape.
                escape_at = state_ == State::Escape ? escape_at : no_position;
                break;
            }

            case State::CsiLeader:
                if (is_leader(c)) {
                    if (sequence_.leaders++ == 0)
                        sequence_.leader = static_cast<char>(c);
                    if (!skipping)
                        grow_sequence(i);
                    break;
                }
                state_ = State::CsiParameters;
                [[fallthrough]];
            case State::CsiParameters:
                if (is_digit(c) || c == ':' || c == ';') {
                    Sequence& s = sequence_;
                    if (is_digit(c)) {
                        s.value = std::min<std::uint32_t>(s.value * 10 + (c - '0'), max_parameter_value + 1);
                    } else {
                        end_parameter();
                        ++s.separators;
                    }
                    if (skipping)
                        break;
                    grow_sequence(i);
                    // libvterm fails as it reads such a parameter, even in a sequence cancelled later:
                    // from here on the sequence is held back, to be rewritten or dropped.
                    if (sequence_from != no_position && (s.separators + 1 > max_parameters || s.value > max_parameter_value)) {
                        flush(sequence_from);
                        held_.append(bytes.substr(sequence_from, i + 1 - sequence_from));
                        sequence_from = pass_from = i + 1;
                    }
                    break;
                }
                end_parameter();
                state_ = State::CsiIntermediates;
                [[fallthrough]];
            case State::CsiIntermediates: {
                if (is_intermediate(c)) {
                    sequence_.intermediate = true;
                    if (!skipping)
                        grow_sequence(i);
                    break;
                }
                state_ = State::Ground;
                if (skipping)
                    break;
                if (!is_final(c)) {
                    // An invalid sequence: libvterm drops it with this byte.
                    if (!held_.empty())
                        withdraw_sequence(i + 1);
                    sequence_from = no_position;
                    break;
                }
                const Sequence& s = sequence_;
                const char final_byte = static_cast<char>(c);
                if (s.leaders == 0 && !s.intermediate && final_byte == 'b') {
                    withdraw_sequence(i + 1);
                    target.repeat(s.first);
                    break;
                }
                if (s.separators + 1 > max_parameters || s.too_large) {
                    std::string whole = std::move(held_);
                    held_.clear();
                    whole.append(bytes.substr(sequence_from, i + 1 - sequence_from));
                    flush(sequence_from);
                    write_rewritten(whole, target);
                    pass_from = i + 1;
                } else if (!held_.empty()) {
                    flush(sequence_from);
                    target.write(held_);
                    held_.clear();
                }
                sequence_from = no_position;
                flush(i + 1);
                on_sequence_end(final_byte, target);
                break;
            }

            case State::OscCommand:
                if (is_digit(c)) {
                    // libvterm adds the digits up in an int: the command keeps its first digits.
                    const std::uint32_t next = osc_command_ * 10 + (c - '0');
                    if (osc_command_started_ && next > max_osc_command) {
                        flush(i);
                        pass_from = i + 1;
                    } else {
                        osc_command_ = next;
                        osc_command_started_ = true;
                    }
                    break;
                }
                state_ = State::String;
                status_request_ = false;
                if (c == ';')
                    break;
                [[fallthrough]];
            case State::String:
                if (c == bel || (c1 && c == 0x9c)) {
                    state_ = State::Ground;
                } else if (status_request_ && c >= 0x80) {
                    flush(i);
                    target.write("?");
                    pass_from = i + 1;
                }
                break;

            case State::DcsCommand:
                if (dcs_command_length_ < sizeof dcs_command_)
                    dcs_command_[dcs_command_length_] = static_cast<char>(c);
                ++dcs_command_length_;
                if (is_final(c)) {
                    state_ = State::String;
                        status_request_ = dcs_command_length_ == 2 && dcs_command_[0] == '$' && dcs_command_[1] == 'q';
                }
                break;
        }
    }

    if (sequence_from != no_position) {
        flush(sequence_from);
        held_.append(bytes.substr(sequence_from));
        pass_from = size;
    }
    flush(size);
}

void OutputFilter::end_parameter() {
    Sequence& s = sequence_;
    if (s.separators == 0)
        s.first = std::min(s.value, max_parameter_value);
    if (s.value > max_parameter_value)
        s.too_large = true;
    if (s.value == 3)
        s.modes[0] = true;
    else if (s.value == 1048)
        s.modes[1] = true;
    else if (s.value == 1049)
        s.modes[2] = true;
    s.value = 0;
}

void OutputFilter::on_sequence_end(char final_byte, Target& target) {
    const Sequence& s = sequence_;
    if (s.intermediate || s.leaders > 1)
        return;
    if (s.leaders == 0 && final_byte == 't' && s.first == 18) {
        target.report_size();
    } else if (s.leader == '?' && (final_byte == 'h' || final_byte == 'l')) {
        if (s.modes[1] || s.modes[2]) {
            if (final_byte == 'h')
                target.save_charsets();
            else
                target.restore_charsets();
        }
        // 80 or 132 columns: the screen is cleared and the cursor homed; the margins are reset.
        if (s.modes[0])
            target.write("\x1b[r\x1b[H\x1b[2J");
    }
}

void OutputFilter::write_rewritten(std::string_view bytes, Target& target) const {
    // bytes: ESC (unless an earlier chunk passed it), '[', leader, parameters, intermediates, final, with
    // the bytes libvterm ignores among them. Rebuilt without those.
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
        if (is_ignored(c))
            continue;
        if (is_leader(c) && parameter_text.empty() && intermediates.empty())
            leader += static_cast<char>(c);
        else if ((is_digit(c) || c == ';' || c == ':') && intermediates.empty())
            parameter_text += static_cast<char>(c);
        else if (is_intermediate(c))
            intermediates += static_cast<char>(c);
        else {
            final_byte = static_cast<char>(c);
            break;
        }
    }
    // libvterm keeps the first leader byte only when there are more than it holds; none do here.
    std::vector<Parameter> parameters;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= parameter_text.size(); ++i) {
        if (i == parameter_text.size() || parameter_text[i] == ';') {
            const std::string_view text = std::string_view(parameter_text).substr(start, i - start);
            parameters.push_back({std::string(text), static_cast<std::size_t>(std::count(text.begin(), text.end(), ':')) + 1});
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
            kept.push_back({clamped(p.text, max_parameters - pieces), 0});
            pieces += std::min(p.pieces, max_parameters - pieces);
        }
        sequence(joined(kept));
        return;
    }

    // Groups that act together: a colour written as 38/48/58 ; 5 ; n or ; 2 ; r ; g ; b in SGR, one
    // parameter otherwise. Groups are packed into sequences of at most max_parameters pieces.
    std::size_t i = 0;
    std::size_t packed_pieces = 0;
    std::vector<Parameter> packed;
    const auto emit_packed = [&] {
        if (!packed.empty())
            sequence(joined(packed));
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
            packed.push_back({clamped(parameters[i].text, max_parameters), max_parameters});
            emit_packed();
        } else {
            for (std::size_t k = i; k < i + group; ++k)
                packed.push_back({clamped(parameters[k].text, max_parameters), parameters[k].pieces});
            packed_pieces += pieces;
        }
        i += group;
    }
    emit_packed();
}

}  // namespace terminal::detail
