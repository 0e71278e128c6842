// Feeds random output to a real terminal session for a given time and ends non-zero when the session's
// screen cannot be read; a crash ends the program itself, which the calling script reports.
//
//   terminal_soak <seconds> [seed] [dictionary]   starts a shell on a pseudo-terminal and has it run the emitter
//   terminal_soak --emit <seconds> <seed> [dictionary]  writes random output to its standard output for that long
//
// The output mixes random bytes with well-formed sequences (cursor moves to the edges, margins, origin,
// autowrap and insert modes, repeats, erasures, character sets, strings) and text: a few narrow, wide,
// combining and zero-width characters, and, given the terminal fuzz target's dictionary (written by
// fuzz/terminal_feed/make-dictionary from the Unicode classes), every character and sequence in it, in
// runs that pile marks, jamo and selectors onto one character.

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "terminal/session.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// The entries of a libFuzzer dictionary: one quoted string a line, with \xNN, \\ and \" escapes.
std::vector<std::string> read_dictionary(const char* path) {
    std::vector<std::string> entries;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const auto open = line.find('"');
        const auto close = line.rfind('"');
        if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open)
            continue;
        std::string entry;
        for (std::size_t i = open + 1; i < close; ++i) {
            if (line[i] == '\\' && i + 1 < close && line[i + 1] == 'x' && i + 3 < close) {
                entry += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
                i += 3;
            } else if (line[i] == '\\' && i + 1 < close) {
                entry += line[++i];
            } else {
                entry += line[i];
            }
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<std::string> dictionary;

const std::vector<std::string_view> characters = {
    "a",  "Z",  " ",  "~",  "\xc3\xa9", "\xe4\xb8\xad", "\xed\x95\x9c", "\xf0\x9f\x98\x80", "\xef\xbc\xa1",
    "\xe2\x94\x80", "\xcc\x81", "\xe2\x80\x8d", "\xe2\x80\x8b", "\xef\xb8\x8f", "\xe2\x9d\xa4", "\t", "\r\n", "\b",
};
const std::vector<std::string_view> sequences = {
    "\x1b[?69h", "\x1b[?69l", "\x1b[?6h",  "\x1b[?6l",   "\x1b[?7l",   "\x1b[?7h",  "\x1b[4h", "\x1b[4l",
    "\x1b[?1049h", "\x1b[?1049l", "\x1b[?3h", "\x1b[?3l", "\x1b" "7", "\x1b" "8", "\x1b(0", "\x1b(B",
    "\x1b)0",   "\x0e",    "\x0f",      "\x1b" "c",  "\x1b[!p",  "\x1b[s",   "\x1b[r",  "\x1b]0;title\x07",
    "\x1bPq#0;1;2\x1b\\", "\x1b[3J", "\x1b[18t", "\x1b[6n", "\x1b[c", "\x1b[2J", "\x1b[K", "\x1bM", "\x1b" "D",
};
const std::string_view finals = "@ABCDEFGHIJKLMPSTXZ`abdefghlmnqrstu";

std::string random_sequence(std::mt19937& random) {
    std::string out = "\x1b[";
    const auto leader = random() % 6;
    if (leader == 0) out += '?';
    if (leader == 1) out += '>';
    const auto parameters = random() % 5 == 0 ? random() % 24 : random() % 4;
    for (std::uint32_t i = 0; i < parameters; ++i) {
        if (i > 0) out += random() % 8 == 0 ? ':' : ';';
        // Values near the screen's edges and far past them.
        static const std::uint32_t values[] = {0, 1, 2, 3, 7, 8, 9, 10, 23, 24, 25, 78, 79, 80, 81, 132, 1000, 65535};
        out += std::to_string(random() % 3 == 0 ? random() % 200 : values[random() % std::size(values)]);
    }
    if (random() % 16 == 0) out += '$';
    out += finals[random() % finals.size()];
    return out;
}

std::string random_output(std::mt19937& random, std::size_t pieces) {
    std::string out;
    for (std::size_t i = 0; i < pieces; ++i) {
        switch (random() % 8) {
            case 0:
            case 1:
                out += characters[random() % characters.size()];
                break;
            case 2:
                // A run from the dictionary: the same entry several times (marks, jamo, selectors piling
                // onto the character before) or a few different ones.
                if (!dictionary.empty()) {
                    const std::string& entry = dictionary[random() % dictionary.size()];
                    const auto repeats = random() % 4 == 0 ? 1 + random() % 40 : 1;
                    for (std::uint32_t k = 0; k < repeats; ++k) out += entry;
                    for (auto n = random() % 3; n > 0; --n) out += dictionary[random() % dictionary.size()];
                } else {
                    out += characters[random() % characters.size()];
                }
                break;
            case 3:
                out += sequences[random() % sequences.size()];
                break;
            case 4:
            case 5:
                out += random_sequence(random);
                break;
            case 6:
                out += "\x1b[" + std::to_string(random() % 3 == 0 ? random() % 5000 : random() % 100) + "b";
                break;
            default:
                for (auto n = random() % 8; n > 0; --n) out += static_cast<char>(random() % 256);
                break;
        }
    }
    return out;
}

int emit(int seconds, std::uint32_t seed) {
    std::mt19937 random(seed);
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        const std::string chunk = random_output(random, 256);
        if (::write(STDOUT_FILENO, chunk.data(), chunk.size()) < 0) return 1;
    }
    // Leaves the emitter's modes and prints the end mark on a clean screen.
    const std::string_view reset = "\x1b" "c\x1b[?1049l\r\nsoak-end\r\n";
    return ::write(STDOUT_FILENO, reset.data(), reset.size()) < 0 ? 1 : 0;
}

int soak(int seconds, std::uint32_t seed, const std::string& dictionary_path) {
    const std::uint16_t rows = 24;
    const std::uint16_t cols = 80;
    auto session = terminal::spawn_session("/bin/bash", std::nullopt, rows, cols);
    if (!session) {
        std::fprintf(stderr, "terminal_soak: no session: %s\n", session.error().message.c_str());
        return 2;
    }
    char self[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return 2;
    session->write_input("exec '" + std::string(self, static_cast<std::size_t>(length)) + "' --emit " +
                         std::to_string(seconds) + " " + std::to_string(seed) +
                         (dictionary_path.empty() ? "" : " '" + dictionary_path + "'") + "\n");
    const auto give_up = Clock::now() + std::chrono::seconds(seconds + 60);
    std::uint64_t snapshots = 0;
    while (!session->output_ended() && Clock::now() < give_up) {
        const auto snapshot = session->screen_snapshot();
        if (snapshot.cells.size() != std::size_t{rows} * cols) {
            std::fprintf(stderr, "terminal_soak: the screen could not be read\n");
            return 1;
        }
        session->scrollback_lines();
        ++snapshots;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    bool ended_mark = false;
    for (const std::string& line : session->scrollback_lines())
        if (line.find("soak-end") != std::string::npos) ended_mark = true;
    if (!ended_mark) {
        std::fprintf(stderr, "terminal_soak: the emitter's end never showed\n");
        return 1;
    }
    std::printf("terminal_soak: %d s of random output, seed %u, %llu screens read, no crash\n", seconds, seed,
                static_cast<unsigned long long>(snapshots));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string_view(argv[1]) == "--emit") {
        if (argc >= 5)
            dictionary = read_dictionary(argv[4]);
        return emit(std::atoi(argv[2]), static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)));
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: terminal_soak <seconds> [seed] [dictionary]\n");
        return 2;
    }
    const std::uint32_t seed =
        argc >= 3 ? static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)) : std::random_device{}();
    const std::string dictionary_path = argc >= 4 ? argv[3] : "";
    if (!dictionary_path.empty() && read_dictionary(dictionary_path.c_str()).empty()) {
        std::fprintf(stderr, "terminal_soak: no entries in %s\n", dictionary_path.c_str());
        return 2;
    }
    return soak(std::atoi(argv[1]), seed, dictionary_path);
}
