#pragma once
// Lines of the command-line agents' stored transcripts, for tests that lay such files out: Claude's
// JSON lines with a plain-text user message or one text block of the assistant, Codex's session header
// and messages. The texts go in as they are (no JSON escaping): tests pass plain words.

#include <string>

namespace testing_support {

inline std::string claude_user(const std::string& text) {
    return R"({"type":"user","message":{"role":"user","content":")" + text + "\"}}\n";
}

inline std::string claude_assistant(const std::string& text) {
    return R"({"type":"assistant","message":{"role":"assistant","content":[{"type":"text","text":")" + text +
           "\"}]}}\n";
}

inline std::string codex_header(const std::string& id, const std::string& cwd) {
    return R"({"type":"session_meta","payload":{"id":")" + id + R"(","cwd":")" + cwd + "\"}}\n";
}

inline std::string codex_message(const std::string& role, const std::string& text) {
    return R"({"type":"response_item","payload":{"type":"message","role":")" + role +
           R"(","content":[{"type":"input_text","text":")" + text + "\"}]}}\n";
}

// A whole Codex transcript: its header and one user message.
inline std::string codex_file(const std::string& id, const std::string& cwd, const std::string& user) {
    return codex_header(id, cwd) + codex_message("user", user);
}

}  // namespace testing_support
