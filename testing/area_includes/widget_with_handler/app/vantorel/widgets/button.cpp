// A widget that knows what its click does, which the layering refuses.
#include "handlers/act.hpp"

void click() { act(); }
