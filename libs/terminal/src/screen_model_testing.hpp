#pragma once
// A seam for tests: makes storing a scrolled-off row fail, the one step of the screen model that can.

#include <functional>

#include "terminal/screen_model.hpp"

namespace terminal {

struct ScreenModelTesting {
    // Runs `hook` before each row is stored; an exception from it is the model's failure.
    static void set_row_store_hook(ScreenModel& model, std::function<void()> hook);
};

}  // namespace terminal
