#pragma once
// What stands between a program's output and libvterm 0.1.4. It passes the bytes on unchanged, except
// where that libvterm would crash or does too little:
// - A control sequence with more parameters than libvterm's parser holds (it writes past its table and
//   crashes) is passed on in a form it can hold: SGR and mode settings are split into several sequences
//   of at most `max_parameters` each (they act one parameter after another, so nothing is lost); any
//   other sequence is cut to its first `max_parameters`. A sequence longer than `max_sequence_bytes` is
//   dropped whole.
// - ESC 7 / ESC 8 (and the saving modes 1048 and 1049) save and restore the character sets, which
//   libvterm's own save leaves out: after a restore the filter writes the saved designations and shifts.
// - Switching between 80 and 132 columns (CSI ? 3 h / l) clears the screen and homes the cursor, as a
//   VT100 does; the size stays.
// - CSI n b (repeat the last character) never reaches libvterm, whose own repeat loops for ever after a
//   character without width and writes past the row after a wide one. The filter writes the last printed
//   character (with the marks that combine with it) n times instead, n at most the screen's cells (0 and 1
//   mean once), so the screen is what the same characters written out in full give: they wrap, stop at
//   the margin with autowrap off, and shift the row in insert mode as any printed text does. With nothing
//   printed yet (or only marks without a character to combine with) the sequence does nothing.
// - C1 controls written in UTF-8 (U+0080 to U+009F) are dropped: libvterm runs them in ways no terminal
//   does (one in insert mode writes past the row). A UTF-8 character cut short by a control or an escape
//   is written as one replacement character, since libvterm would join its first bytes with the bytes
//   after the control, a C1 control among them.
// - CSI 3 J (erase the saved lines) and CSI 18 t (report the size in characters) are handed to the
//   owner, which keeps the scrollback and knows the size.
// The filter follows libvterm's parser states closely enough that it counts the parameters of every
// sequence libvterm collects, whatever the chunks are cut like. It keeps no more than one unfinished
// sequence between chunks.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace terminal::detail {

// Whether libvterm gives the character (one UTF-8 code point, possibly incomplete) a cell of its own.
// Marks that combine, format characters and anything undecodable count as without width.
bool has_width(std::string_view character);
// Whether the character (one whole UTF-8 code point) is one libvterm adds to the cell before it: a
// mark, a joiner or another character without width above the controls.
bool is_mark(std::string_view character);
// Where the printed character that `text` ends with begins, with the marks after it and a character the
// end cuts short; text.size() when the text ends otherwise, or when the bytes before that character do
// not end in a whole character (a write cut there would decode them differently).
std::size_t last_character_start(std::string_view text);

class OutputFilter {
  public:
    // libvterm 0.1.4 keeps 16 parameters (parameters and sub-parameters alike); one more crashes it.
    static constexpr std::size_t max_parameters = 16;
    static constexpr std::size_t max_sequence_bytes = 1024;

    // Where the filtered bytes go, and the two requests the filter cannot carry out itself.
    class Target {
      public:
        virtual void write(std::string_view bytes) = 0;
        virtual void clear_scrollback() = 0;
        virtual void report_size() = 0;
        // The printed text a chunk ends with (after the rest of the chunk): a mark the next chunk begins
        // with belongs to its last character.
        virtual void write_text_end(std::string_view text) = 0;

      protected:
        ~Target() = default;
    };

    // `screen_cells`: the screen's rows times its columns, the most one repeat writes.
    explicit OutputFilter(std::size_t screen_cells) : screen_cells_(screen_cells) {}

    void feed(std::string_view bytes, Target& target);

    // Whether the last chunk fed ended in printed text (not in a sequence, a string or a control).
    bool ended_in_text() const { return ended_in_text_; }

    // True while any of G0 to G3 holds a set other than ASCII (line drawing, UK).
    bool other_sets_designated() const {
        return charsets_.sets[0] != 'B' || charsets_.sets[1] != 'B' || charsets_.sets[2] != 'B' ||
               charsets_.sets[3] != 'B';
    }

  private:
    enum class State : std::uint8_t { Ground, Escape, Csi, CsiDropped };

    // The designated sets G0 to G3 (their final bytes) and which of them are shifted into GL and GR.
    struct Charsets {
        char sets[4] = {'B', 'B', 'B', 'B'};
        std::uint8_t left = 0;
        std::uint8_t right = 1;
        bool operator==(const Charsets&) const = default;
    };

    // What the filter gathered of the control sequence it is in.
    struct Sequence {
        char leader = 0;
        bool intermediate = false;
        char first_intermediate = 0;
        bool in_parameters = false;  // past the leader, before any intermediate
        std::size_t separators = 0;
        std::size_t length = 0;  // bytes from the ESC on
        std::uint32_t value = 0;   // of the parameter being read
        std::uint32_t first = 0;   // the first parameter's value
        bool modes[3] = {};        // among the parameters: 3, 1048, 1049
    };

    // What an ESC sequence without '[' changes of the character sets.
    void on_escape_final(char final_byte);
    // Follows SO and SI, the strings (OSC, DCS) and the last character printed in a stretch of text.
    void note_text(std::string_view text);
    // Notes the value of the parameter just read.
    void end_parameter();
    // Whether a finished control sequence asks for more than libvterm does by itself.
    bool sequence_acts(char final_byte) const;
    // The requests of a finished control sequence, once libvterm has it.
    void on_sequence_end(char final_byte, Target& target);
    void write_rewritten(std::string_view bytes, Target& target) const;
    // Writes the last printed character `count` times, for CSI b.
    void write_repeat(std::uint32_t count, Target& target) const;
    void restore_charsets(Target& target);

    State state_ = State::Ground;
    std::string held_;  // an unfinished sequence (or a lone ESC) from the end of the last chunk
    bool escape_has_intermediate_ = false;
    char escape_intermediate_ = 0;
    Sequence sequence_;
    Charsets charsets_;
    Charsets saved_charsets_;
    bool in_string_ = false;  // in an OSC or DCS string, whose text is not printed
    // The last bytes printed, controls left out: enough to hold the last character and the marks that
    // combine with it, the only thing a repeat needs.
    static constexpr std::size_t printed_tail_bytes = 32;
    std::string printed_tail_;
    bool held_c1_lead_ = false;  // the last chunk ended with the lead byte of a C1 control or of text
    bool ended_in_text_ = false;
    std::size_t screen_cells_;
};

}  // namespace terminal::detail
