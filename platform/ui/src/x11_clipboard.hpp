#pragma once
// The X11 clipboard (the CLIPBOARD selection) over a connection of its own, for texts of any size: a text
// larger than one request goes over in increments (the INCR protocol of the ICCCM), both ways, which SDL's
// clipboard does not do. A thread owns the connection: it hands the text this program put on the clipboard
// to whoever asks for it, and carries out the reads and writes the UI thread asks for.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "base/result.hpp"

namespace platform::ui {

class X11Clipboard {
  public:
    // How long a step of a transfer may wait for the other program: its answer to a read, each increment
    // of a large text either way.
    static constexpr std::chrono::milliseconds kDefaultPatience{2000};

    // None when no X server answers at `display` (empty: the DISPLAY variable).
    static std::unique_ptr<X11Clipboard> connect(const std::string& display = {},
                                                 std::chrono::milliseconds patience = kDefaultPatience);
    ~X11Clipboard();
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    // The clipboard's text; none when it holds none. Fails, saying why, when the program holding it does
    // not hand it over in time.
    vantorel_core::Result<std::optional<std::string>> read();
    // Puts `text` on the clipboard; this program holds it until another program takes the clipboard.
    vantorel_core::Status write(std::string text);

    struct Connection;

  private:
    explicit X11Clipboard(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> connection_;
};

}  // namespace platform::ui
