// The two pattern languages read from outside: a glob (the first line) and an ignore file (the lines up to
// the first empty one), each then matched against every remaining line as a relative path.

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "platform/walk/glob.hpp"
#include "platform/walk/ignore_rules.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantorel_fuzz::FuzzInput input(data, size);
    const std::string_view pattern = input.take_line();
    std::string ignore_file;
    while (!input.empty()) {
        const std::string_view line = input.take_line();
        if (line.empty()) break;
        ignore_file.append(line).push_back('\n');
    }
    auto glob = platform::walk::Glob::compile(pattern);
    const auto rules = platform::walk::IgnoreRules::parse(ignore_file);
    while (!input.empty()) {
        const std::string_view path = input.take_line();
        if (glob) (void)glob->matches(path);
        (void)rules.match(path, platform::walk::EntryType::File);
        (void)rules.match(path, platform::walk::EntryType::Directory);
    }
    return 0;
}
