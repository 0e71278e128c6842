#include "platform/process/outcome.hpp"

#include <cstring>
#include <string>

namespace platform::process {

SystemError system_error(int code) {
    char buffer[256];
    // The GNU strerror_r returns a pointer that may or may not be `buffer`.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    return SystemError{code, std::string(text) + " (os error " + std::to_string(code) + ")"};
}

}  // namespace platform::process
