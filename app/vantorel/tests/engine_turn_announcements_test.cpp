/*
 * Checks how a finished turn is announced: which program plays the sound, and how the notice and
 * sound hooks reach the desktop and that program. The first test fills a temporary directory step
 * by step and repeats the lookup after each change. The second wires the hooks to a recording
 * desktop and a shell script as the player, with a starter that counts its calls and runs the body
 * inline.
 */
#include "engine/turn_announcements.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine_test_support.hpp"
#include "platform/desktop/recording_desktop.hpp"
#include "testing/temp_dir.hpp"

namespace vantorel::engine {
namespace {

namespace fs = std::filesystem;

void write_program(const fs::path& path, const std::string& body) {
    testing_support::write_file(path, "#!/bin/sh\n" + body);
    // The execute bit lets the script be started as a program.
    fs::permissions(path, fs::perms::owner_all);
}

TEST(FindSoundPlayer, PrefersCanberraThenPaplayWithTheSoundFile) {
    testing_support::TempDir dir;
    const fs::path sound = dir.path() / "complete.oga";
    EXPECT_EQ(find_sound_player(dir.path().string(), sound.string()), std::nullopt);

    write_program(dir.path() / "paplay", "exit 0\n");
    EXPECT_EQ(find_sound_player(dir.path().string(), sound.string()), std::nullopt);  // no sound file
    testing_support::write_file(sound, "ogg");
    auto paplay = find_sound_player(dir.path().string(), sound.string());
    ASSERT_TRUE(paplay);
    EXPECT_EQ(paplay->program, (dir.path() / "paplay").string());
    EXPECT_EQ(paplay->args, (std::vector<std::string>{sound.string()}));

    // paplay and the sound file are still there, so this shows the order of preference; this
    // player gets a sound id, not a path.
    write_program(dir.path() / "canberra-gtk-play", "exit 0\n");
    auto canberra = find_sound_player(dir.path().string(), sound.string());
    ASSERT_TRUE(canberra);
    EXPECT_EQ(canberra->program, (dir.path() / "canberra-gtk-play").string());
    EXPECT_EQ(canberra->args, (std::vector<std::string>{"--id=complete"}));
}

TEST(AppTurnServices, NoticeThroughTheDesktopAndSoundThroughThePlayer) {
    testing_support::TempDir dir;
    const fs::path played = dir.path() / "played";
    write_program(dir.path() / "player", "printf '%s\\n' \"$@\" > '" + played.string() + "'\n");
    auto desktop = std::make_shared<platform::desktop::RecordingDesktop>();
    int started = 0;
    // Runs the body on the calling thread, so the notification can be checked as soon as
    // show_notice returns.
    StartDetached inline_start = [&started](std::function<void()> body) {
        ++started;
        body();
    };
    agent::TurnServices services =
        app_turn_services(desktop, SoundPlayer{(dir.path() / "player").string(), {"--id=complete", "a b"}}, inline_start);
    services.show_notice("vantorel", "작업이 완료됐어요");
    EXPECT_EQ(desktop->notifications(),
              (std::vector<platform::desktop::RecordingDesktop::Notification>{{"vantorel", "작업이 완료됐어요"}}));
    services.play_sound();
    EXPECT_EQ(started, 2);
    // The shell's redirection creates the file before printf fills it, so existence alone is not
    // enough.
    ASSERT_TRUE(testing::eventually([&] { return fs::exists(played) && fs::file_size(played) > 0; }));
    EXPECT_EQ(testing_support::read_file(played), "--id=complete\na b\n");

    // Without a player the sound hook does nothing and starts nothing.
    agent::TurnServices quiet = app_turn_services(desktop, std::nullopt, inline_start);
    quiet.play_sound();
    EXPECT_EQ(started, 2);
}

}  // namespace
}  // namespace vantorel::engine
