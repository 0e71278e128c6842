#pragma once
// The keys whose bytes depend on the modes the program in the terminal switched on: the cursor keys,
// Home and End. They send CSI forms (ESC [ A) normally and SS3 forms (ESC O A) while the program asked
// for application cursor keys; with Shift, Alt or Ctrl they send the modified CSI forms (ESC [ 1 ; 5 A).

#include <cstdint>

namespace terminal {

enum class TerminalKey : std::uint8_t { Up, Down, Left, Right, Home, End };

struct KeyModifiers {
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
};

}  // namespace terminal
