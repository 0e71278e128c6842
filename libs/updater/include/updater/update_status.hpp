#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

namespace updater {

// A window's installer status, shared between the window and its installer thread.
struct UpdateStatus {
    enum class Kind : std::uint8_t { Idle, Downloading, Staging, Ready, Failed };

    Kind kind = Kind::Idle;
    std::uint8_t percent = 0;  // Downloading: whole percent 0 to 100
    std::string message;       // Failed: the text shown to the user

    static UpdateStatus idle() { return {}; }
    static UpdateStatus downloading(std::uint8_t percent) { return {Kind::Downloading, percent, {}}; }
    static UpdateStatus staging() { return {Kind::Staging, 0, {}}; }
    static UpdateStatus ready() { return {Kind::Ready, 0, {}}; }
    static UpdateStatus failed(std::string message) { return {Kind::Failed, 0, std::move(message)}; }

    bool operator==(const UpdateStatus&) const = default;
};

// A staged installer ready to be applied, written by the installer thread.
struct PendingInstall {
    std::filesystem::path install_dir;  // folder of the running executable
    std::filesystem::path installer;    // full path of the staged setup file
    std::string app_name;               // file name of the running executable, or "Vantorel"

    bool operator==(const PendingInstall&) const = default;
};

}  // namespace updater
