#pragma once
// What stands between a program's output and libvterm 0.3.3's parser. It follows that parser byte for
// byte (its states, what cancels what, how an escape becomes a C1 control), whatever the chunks are cut
// like, and passes the bytes on unchanged except where libvterm would fail or does too little:
// - A control sequence with more parameters than libvterm's parser holds (it writes past its table) is
//   passed on in a form it can hold: SGR and mode settings are split into several sequences of at most
//   `max_parameters` each (they act one parameter after another, so nothing is lost); any other
//   sequence is cut to its first `max_parameters`. A parameter above `max_parameter_value` (libvterm
//   adds its digits up, and the counts up with the cursor's position, past what its numbers hold) is
//   passed on as that value, which moves as far on any screen. An OSC command number keeps its first
//   digits. A sequence longer than `max_sequence_bytes` is dropped whole.
// - CSI n b (repeat the last character) never reaches libvterm, whose own repeat loops for ever after a
//   character without width and writes past the row after a wide one: the target repeats it.
// - A status request (DCS $ q) carries no byte from 0x80 on to libvterm, which would shift such a byte
//   as a negative number: each is passed on as '?', which asks for nothing libvterm knows.
// - ESC 7 / ESC 8 (and the saving modes 1048 and 1049) save and restore the character sets, which
//   libvterm's own save leaves out; after RIS a restore gives the cursor at home in the default pen.
// - Switching between 80 and 132 columns (CSI ? 3 h / l) clears the screen and homes the cursor, as a
//   VT100 does; the size stays.
// - CSI 18 t (report the size in characters) is answered by the target, which knows the size.
// Printed text that holds anything but ASCII is handed over apart from everything else (`write_text`),
// so the target can mend it character by character; ASCII text stays with the bytes around it.
// The filter keeps no more than one unfinished sequence between chunks.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace terminal::detail {

class OutputFilter {
  public:
    // libvterm keeps 16 parameters (parameters and sub-parameters alike); one more writes past them.
    static constexpr std::size_t max_parameters = 16;
    static constexpr std::uint32_t max_parameter_value = 65535;
    static constexpr std::uint32_t max_osc_command = 99999;
    static constexpr std::size_t max_sequence_bytes = 1024;

    // Where the filtered bytes go, and the requests the filter cannot carry out itself.
    class Target {
      public:
        // Sequences, strings, controls and ASCII text, as libvterm reads them.
        virtual void write(std::string_view bytes) = 0;
        // Printed text with a byte from 0x80 on (and the controls among it); never an escape.
        virtual void write_text(std::string_view text) = 0;
        // An escape begins: printed text before it is over (a character it was cut in is cut short),
        // whether libvterm gets the escape now or once the filter has the rest of it.
        virtual void end_text() = 0;
        // CSI n b: the last character printed, n times (0 and 1 mean once).
        virtual void repeat(std::uint32_t count) = 0;
        virtual void report_size() = 0;
        virtual void save_charsets() = 0;
        virtual void restore_charsets() = 0;
        virtual void forget_saved_cursor() = 0;

      protected:
        ~Target() = default;
    };

    void feed(std::string_view bytes, Target& target);

  private:
    enum class State : std::uint8_t {
        Ground,
        Escape,  // after ESC (and any intermediates)
        CsiLeader,
        CsiParameters,
        CsiIntermediates,
        OscCommand,
        DcsCommand,
        String,  // OSC, DCS, APC, PM or SOS
    };
    // libvterm's string states: an ESC in them may be the start of ST. (A DCS's command is not one yet.)
    bool in_string() const { return state_ == State::String || state_ == State::OscCommand; }
    bool in_csi() const {
        return state_ == State::CsiLeader || state_ == State::CsiParameters || state_ == State::CsiIntermediates;
    }

    // What the filter gathered of the control sequence it is in.
    struct Sequence {
        char leader = 0;
        std::uint8_t leaders = 0;
        bool intermediate = false;
        std::size_t separators = 0;
        std::size_t length = 0;   // bytes from the ESC (or the '[') on; past the limit, dropped
        std::uint32_t value = 0;  // of the parameter being read
        std::uint32_t first = 0;  // the first parameter's value
        bool too_large = false;   // a parameter above max_parameter_value
        bool modes[3] = {};       // among the parameters: 3, 1048, 1049
    };

    void end_parameter();
    bool dropped() const { return sequence_.length > max_sequence_bytes; }
    // What a finished control sequence asks of the target once libvterm has it.
    void on_sequence_end(char final_byte, Target& target);
    // The sequence (ESC '[' … final) in a form libvterm can hold.
    void write_rewritten(std::string_view bytes, Target& target) const;

    State state_ = State::Ground;
    bool escape_in_string_ = false;  // an ESC inside a string: ST, or the end of the string
    std::size_t escape_intermediates_ = 0;
    Sequence sequence_;
    std::string held_;  // an unfinished control sequence from the end of earlier chunks
    bool status_request_ = false;  // the string is a DCS $ q
    std::size_t dcs_command_length_ = 0;
    char dcs_command_[2] = {};
    std::uint32_t osc_command_ = 0;
    bool osc_command_started_ = false;
};

}  // namespace terminal::detail
