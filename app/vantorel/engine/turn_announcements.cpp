/*
 * Gives the agent's turns their closing sound and desktop notice. A player is looked up once at
 * start-up, the two hooks are built around it and the desktop, and both are merged into the
 * services already installed. Each hook hands its work to a `StartDetached` function, so whatever
 * the work needs is copied into it.
 */
#include "engine/turn_announcements.hpp"

#include <filesystem>
#include <system_error>
#include <thread>

#include "base/env.hpp"
#include "platform/desktop/system_desktop.hpp"
#include "platform/process/command.hpp"
#include "platform/process/lookup.hpp"

namespace vantorel::engine {

namespace fs = std::filesystem;

std::optional<SoundPlayer> find_sound_player(std::string_view search_path, const std::string& sound_file) {
    // The error code overloads report failure without throwing; a failed lookup just means no
    // player.
    std::error_code ignored;
    const fs::path cwd = fs::current_path(ignored);
    if (auto canberra = platform::process::find_executable("canberra-gtk-play", search_path, cwd))
        return SoundPlayer{canberra->string(), {"--id=complete"}};
    // paplay is of use only with a file to play, so the file is checked first.
    if (fs::is_regular_file(sound_file, ignored)) {
        if (auto paplay = platform::process::find_executable("paplay", search_path, cwd))
            return SoundPlayer{paplay->string(), {sound_file}};
    }
    return std::nullopt;
}

agent::TurnServices app_turn_services(std::shared_ptr<platform::desktop::Desktop> desktop,
                                      std::optional<SoundPlayer> player, StartDetached start) {
    agent::TurnServices services = agent::default_turn_services();
    if (player) {
        services.play_sound = [player = *player, start] {
            start([player] {
                platform::process::Command command(player.program);
                command.args(player.args)
                    .standard_input(platform::process::Stdio::Null)
                    .standard_output(platform::process::Stdio::Null)
                    .standard_error(platform::process::Stdio::Null);
                // The child is left to the reaper: the sound plays on by itself.
                (void)command.spawn();
            });
        };
    } else {
        // Without a player the hook is replaced by an empty one, so the default sound hook does
        // not run in its place.
        services.play_sound = [] {};
    }
    services.show_notice = [desktop, start](std::string_view title, std::string_view text) {
        if (!desktop)
            return;
        // The title and text are views that may be gone when the body runs, so they are copied
        // into strings.
        start([desktop, title = std::string(title), text = std::string(text)] {
            // A desktop without notifications shows nothing; the turn is over either way.
            (void)desktop->notify(title, text);
        });
    };
    return services;
}

void install_app_turn_services() {
    const std::string search_path = vantorel_core::env_var("PATH").value_or("");
    // If the system cannot start a thread, the announcement is dropped and the exception does not
    // reach the turn.
    StartDetached detached = [](std::function<void()> body) {
        try {
            std::thread(std::move(body)).detach();
        } catch (const std::system_error&) {
        }
    };
    const agent::TurnServices app = app_turn_services(std::make_shared<platform::desktop::SystemDesktop>(),
                                                      find_sound_player(search_path), detached);
    // What other start-up steps installed stays (the access token is the account area's hook); these two hooks
    // are this one's.
    agent::TurnServices services = agent::installed_turn_services();
    // Only the two hooks are taken from `app`; its other members are plain defaults and would
    // overwrite what is installed.
    services.play_sound = app.play_sound;
    services.show_notice = app.show_notice;
    agent::install_turn_services(std::move(services));
}

}  // namespace vantorel::engine
