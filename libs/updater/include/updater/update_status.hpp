#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "vantorel_core/text/i18n.hpp"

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

// A failure text of the update steps, as the updater composes it: the Korean text of the table key `key`, the
// form the logs keep. `inner` fills the placeholder of a key that has one (a step's failure wrapped by the stage
// it broke, e.g. "적용 실패: 인스톨러 쓰기 실패").
std::string update_failure_text(std::string_view key, std::string_view inner = {});

// A `Failed` status's message made again in `language`, each wrapped failure inside it too; a cause that is no
// composed failure (a system's own text) is kept as it came.
std::string shown_update_failure(std::string_view text, vantorel_core::Language language);

// A staged installer ready to be applied, written by the installer thread.
struct PendingInstall {
    std::filesystem::path install_dir;  // folder of the running executable
    std::filesystem::path installer;    // full path of the staged setup file
    std::string app_name;               // file name of the running executable, or "Vantorel"

    bool operator==(const PendingInstall&) const = default;
};

}  // namespace updater
