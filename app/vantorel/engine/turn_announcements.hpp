#pragma once
// The process-wide services of the built-in agent's turns as the application installs them at start-up:
// the defaults, the account's access token, and the end-of-turn sound and desktop notice.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent/turn/turn_services.hpp"

namespace platform::desktop {
class Desktop;
}

namespace vantorel::engine {

// A program that plays the system's "done" sound, with its arguments.
struct SoundPlayer {
    std::string program;
    std::vector<std::string> args;
};

// The first sound player found along `search_path`: canberra-gtk-play with the "complete" event, else
// paplay with the freedesktop "complete" sound when that file exists. None when neither is there.
std::optional<SoundPlayer> find_sound_player(std::string_view search_path,
                                             const std::string& sound_file =
                                                 "/usr/share/sounds/freedesktop/stereo/complete.oga");

using StartDetached = std::function<void(std::function<void()>)>;

// The defaults with the end-of-turn hooks: the notice through the desktop's notification, the sound
// through the player (nothing without one), each started without the turn waiting for it.
agent::TurnServices app_turn_services(std::shared_ptr<platform::desktop::Desktop> desktop,
                                      std::optional<SoundPlayer> player, StartDetached start);

// What start-up installs: the system desktop, the player found on PATH and detached threads.
void install_app_turn_services();

}  // namespace vantorel::engine
