/*
 * Turns the JSON-lines session files of Claude and Codex into chat messages, titles and session
 * lists. The readers share one line walker and one JSON parser, and small lookup helpers give null
 * for an absent or wrongly typed member, so a line of another shape is skipped instead of ending
 * the read. Each format has its own title and transcript reader, and both drop user texts that the
 * CLI injected. The scan walks the two session folders under HOME; the checked reader also tells
 * why a transcript could not be read.
 */
#include "vantorel_core/cli/cli_transcripts.hpp"

#include <chrono>

#include "base/env.hpp"
#include "base/utf8.hpp"
#include "vantorel_core/cli/codex_models.hpp"
#include "vantorel_core/text/text.hpp"
#include "vantorel_core/store/json_file.hpp"
#include "vantorel_core/store/whole_file.hpp"

namespace vantorel_core {

namespace {

constexpr std::size_t title_length = 60;
constexpr std::size_t claude_head = 32768;
constexpr std::size_t codex_header_head = 65536;
constexpr std::size_t codex_title_head = 262144;
// Bounds the folder walk as well as the result: once this many rollouts are collected, no further
// folder is entered.
constexpr std::size_t scan_rollout_limit = 500;

// Each line of a text, a CR before the LF dropped, a last line without LF included.
template <class Visit>
void for_each_line(std::string_view text, Visit&& visit) {
    // The visitor returns true to go on and false to stop. Empty lines are visited, so a caller
    // can count line numbers, but a final LF adds no empty line after it. "a\r\nb\r" gives "a" and
    // "b\r", since a CR is dropped only before an LF.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t lf = text.find('\n', start);
        std::string_view line = text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
        if (!line.empty() && line.back() == '\r' && lf != std::string_view::npos) line.remove_suffix(1);
        if (!visit(line)) return;
        if (lf == std::string_view::npos) return;
        start = lf + 1;
    }
}

// A line as JSON; nullopt for anything that is not exactly one valid value.
std::optional<Json> parse_line(std::string_view line) {
    return parse_outside_json(line);
}

// A value that is no object gives null just as an absent key does, so callers need not test types
// first. The pointer leads into `value` and is valid only while that lives.
const Json* member(const Json& value, std::string_view key) {
    if (!value.is_object()) return nullptr;
    auto it = value.find(std::string(key));
    return it == value.end() ? nullptr : &*it;
}

const Json* at_path(const Json& value, std::initializer_list<std::string_view> keys) {
    const Json* current = &value;
    // The walk stops at the first key that is absent, so a path such as payload, role is null when
    // payload itself is absent or no object.
    for (std::string_view key : keys) {
        current = member(*current, key);
        if (current == nullptr) return nullptr;
    }
    return current;
}

bool is_string(const Json* value, std::string_view expected) {
    // Null is accepted and compares unequal, so the result of a lookup can be passed in directly.
    return value != nullptr && value->is_string() && value->get_ref<const std::string&>() == expected;
}

const std::string* string_at(const Json& value, std::initializer_list<std::string_view> keys) {
    const Json* found = at_path(value, keys);
    // The string still belongs to the JSON value; a caller that keeps it must copy it before the
    // parsed line goes out of scope.
    return found != nullptr && found->is_string() ? found->get_ptr<const std::string*>() : nullptr;
}

// Expects trimmed text, so that leading white space does not use up the title's length.
std::string title_of(std::string_view trimmed) { return std::string(first_chars(trimmed, title_length)); }

std::optional<std::string> home_folder() { return env_var("HOME"); }

double modified_millis(const std::filesystem::path& path) {
    std::error_code error;
    auto time = std::filesystem::last_write_time(path, error);
    // An unreadable time gives 0, and so does one before 1970; a caller cannot tell the two apart.
    if (error) return 0;
    auto system = std::chrono::file_clock::to_sys(time);
    double millis = std::chrono::duration<double, std::milli>(system.time_since_epoch()).count();
    return millis < 0 ? 0 : millis;
}

bool is_claude_transcript(const std::filesystem::path& path) {
    const std::string stem = path.stem().string();
    // The stem becomes part of the session id, so it must be non-empty, valid UTF-8.
    return path.extension() == ".jsonl" && !stem.empty() && is_valid_utf8(stem);
}

}  // namespace

bool is_injected_cli_message(std::string_view text) {
    // Only the start of the text is tested, after leading white space. Some prefixes are left open
    // to cover a family of tags: "<command-" matches "<command-name>" as well as "<command-args>".
    // A text such as "see <system>" is kept.
    text = trim_start(text);
    static constexpr std::string_view prefixes[] = {"<environment_context>", "<permissions", "<user_instructions>",
                                                    "<system",               "<turn_aborted>", "<ide_",
                                                    "<command-",             "<local-command-"};
    for (std::string_view prefix : prefixes)
        if (text.substr(0, prefix.size()) == prefix) return true;
    return false;
}

// Joins the text parts with nothing between them: "ab" and "cd" give "abcd". Parts of other types
// are skipped, and content that is no array gives an empty text.
std::string codex_content_text(const Json& content) {
    std::string out;
    if (!content.is_array()) return out;
    for (const Json& part : content) {
        const Json* type = member(part, "type");
        if (!(is_string(type, "text") || is_string(type, "output_text") || is_string(type, "input_text"))) continue;
        const Json* text = member(part, "text");
        if (text != nullptr && text->is_string()) out += text->get_ref<const std::string&>();
    }
    return out;
}

std::optional<std::string> claude_message_text(const Json& line) {
    const Json* content = at_path(line, {"message", "content"});
    if (content == nullptr) return std::nullopt;
    // Plain string content is returned as it stands, even when blank, while an array whose text
    // parts are blank together gives none. Callers therefore still test the returned text for
    // blankness.
    if (content->is_string()) return content->get<std::string>();
    if (!content->is_array()) return std::nullopt;
    std::string out;
    for (const Json& part : *content) {
        if (!is_string(member(part, "type"), "text")) continue;
        const Json* text = member(part, "text");
        if (text != nullptr && text->is_string()) out += text->get_ref<const std::string&>();
    }
    if (trim(out).empty()) return std::nullopt;
    return out;
}

// The text must hold the complete first line: a header cut short is no valid JSON and gives none.
// The id may come back empty, which callers check for themselves.
std::optional<std::pair<std::string, std::string>> read_codex_session_meta(std::string_view text) {
    std::optional<std::pair<std::string, std::string>> out;
    for_each_line(text, [&](std::string_view line) {
        auto value = parse_line(line);
        if (value && is_string(member(*value, "type"), "session_meta")) {
            const std::string* id = string_at(*value, {"payload", "id"});
            const std::string* cwd = string_at(*value, {"payload", "cwd"});
            if (id != nullptr && cwd != nullptr) out = std::pair{*id, *cwd};
        }
        return false;  // only the first line counts
    });
    return out;
}

std::optional<std::string> codex_first_user_message(std::string_view text) {
    std::optional<std::string> out;
    for_each_line(text, [&](std::string_view line) {
        auto value = parse_line(line);
        // A line that fails to parse is passed over, which includes a last line cut by the head
        // limit. A user message that lies beyond the head is therefore not found, and the result
        // is none.
        if (!value || !is_string(member(*value, "type"), "response_item") ||
            !is_string(at_path(*value, {"payload", "role"}), "user"))
            return true;
        const Json* content = at_path(*value, {"payload", "content"});
        const std::string joined = content != nullptr ? codex_content_text(*content) : std::string();
        std::string_view trimmed = trim(joined);
        if (trimmed.empty() || is_injected_cli_message(trimmed)) return true;
        // The title is copied here because `trimmed` is a view into `joined`, which ends with this
        // call.
        out = title_of(trimmed);
        return false;
    });
    return out;
}

std::optional<std::string> claude_first_user_message(std::string_view text) {
    std::optional<std::string> out;
    for_each_line(text, [&](std::string_view line) {
        auto value = parse_line(line);
        if (!value || !is_string(at_path(*value, {"message", "role"}), "user")) return true;
        auto message = claude_message_text(*value);
        if (!message) return true;
        std::string_view trimmed = trim(*message);
        // Injected texts are passed over and the search goes on, so the title comes from the first
        // message that is the user's own.
        if (trimmed.empty() || is_injected_cli_message(trimmed)) return true;
        out = title_of(trimmed);
        return false;
    });
    return out;
}

std::vector<ChatMessage> read_claude_transcript(std::string_view text) {
    std::vector<ChatMessage> messages;
    for_each_line(text, [&](std::string_view line) {
        auto value = parse_line(line);
        if (!value) return true;
        const Json* role = at_path(*value, {"message", "role"});
        if (role == nullptr || !role->is_string()) return true;
        if (is_string(role, "user")) {
            // A user line that holds only tool results has no text part and gives none. It is
            // skipped, so the assistant message before it stays the last one and can be continued
            // by the next assistant line.
            auto message = claude_message_text(*value);
            if (!message || trim(*message).empty() || is_injected_cli_message(*message)) return true;
            messages.push_back({ChatRole::User, std::move(*message)});
        } else if (is_string(role, "assistant")) {
            // Text and tool calls are gathered in the order of the parts. A tool call leaves only
            // a line with its name, or "tool" when the name is no string; its input is not kept.
            std::string built;
            const Json* content = at_path(*value, {"message", "content"});
            if (content != nullptr && content->is_array()) {
                for (const Json& part : *content) {
                    const Json* type = member(part, "type");
                    if (type == nullptr || !type->is_string()) continue;
                    if (is_string(type, "text")) {
                        const Json* t = member(part, "text");
                        if (t != nullptr && t->is_string()) built += t->get_ref<const std::string&>();
                    } else if (is_string(type, "tool_use")) {
                        const Json* name = member(part, "name");
                        built += "\n🔧 " + (name != nullptr && name->is_string() ? name->get<std::string>() : "tool") + "\n";
                    }
                }
            }
            std::string_view trimmed = trim(built);
            if (trimmed.empty()) return true;
            // Assistant lines that follow each other form one message, so a reply spread over
            // several lines shows as one. "Hi" followed by a line that calls the tool Read gives
            // "Hi\n🔧 Read": the second text is trimmed first, then joined by one line feed.
            if (!messages.empty() && messages.back().role != ChatRole::User) {
                messages.back().text += "\n";
                messages.back().text += trimmed;
            } else {
                messages.push_back({ChatRole::Assistant, std::string(trimmed)});
            }
        }
        return true;
    });
    return messages;
}

std::vector<ChatMessage> read_codex_transcript(std::string_view text) {
    std::vector<ChatMessage> messages;
    for_each_line(text, [&](std::string_view line) {
        auto value = parse_line(line);
        // Other response items are left out by their payload type, so tool calls do not appear in
        // a Codex transcript.
        if (!value || !is_string(member(*value, "type"), "response_item") ||
            !is_string(at_path(*value, {"payload", "type"}), "message"))
            return true;
        const std::string* role = string_at(*value, {"payload", "role"});
        const Json* content = at_path(*value, {"payload", "content"});
        const std::string joined = content != nullptr ? codex_content_text(*content) : std::string();
        std::string_view trimmed = trim(joined);
        if (trimmed.empty() || role == nullptr) return true;
        // Roles other than user and assistant are dropped. Assistant messages in a row stay
        // separate entries here, unlike in the Claude reader.
        if (*role == "user" && !is_injected_cli_message(trimmed))
            messages.push_back({ChatRole::User, std::string(trimmed)});
        else if (*role == "assistant")
            messages.push_back({ChatRole::Assistant, std::string(trimmed)});
        return true;
    });
    return messages;
}

std::string claude_project_dir_name(std::string_view root) {
    // "/home/a/b" becomes "-home-a-b". The mapping cannot be undone for certain: "/a/b" and "/a-b"
    // give the same name.
    std::string out(root);
    for (char& c : out)
        if (c == '/') c = '-';
    return out;
}

std::optional<std::vector<std::string>> parse_codex_models_cache(std::string_view text) {
    auto value = parse_line(text);
    if (!value || !value->is_object()) return std::nullopt;
    const Json* models = member(*value, "models");
    if (models == nullptr || !models->is_array()) return std::nullopt;
    std::vector<ListedModel> listed;
    ListedModels walk(*models);
    while (auto model = walk.next_listed_model()) listed.push_back(std::move(*model));
    // An empty list counts as no usable cache, so a result that is present holds at least one
    // slug.
    if (listed.empty()) return std::nullopt;
    // The lowest priority number comes first and equal priorities are ordered by slug: a with 2, c
    // with 1 and b with 1 give b, c, a.
    std::stable_sort(listed.begin(), listed.end(), [](const ListedModel& a, const ListedModel& b) {
        if (a.priority != b.priority) return a.priority < b.priority;
        return a.slug < b.slug;
    });
    std::vector<std::string> slugs;
    for (auto& model : listed) slugs.push_back(std::move(model.slug));
    return slugs;
}

std::string read_file_head(const std::filesystem::path& path, std::size_t limit) {
    // The limit can cut inside a multi-byte character, so the bytes are made valid UTF-8 before
    // anything parses them. The last line may still be incomplete, which the line readers pass
    // over.
    return to_valid_utf8(read_file_start(path, limit).contents);
}

std::vector<ChatMessage> read_cli_transcript_file(CliKind kind, const std::filesystem::path& path) {
    // Whole and valid UTF-8, or nothing: a transcript cut at its first bad byte would show a wrong history.
    const WholeFile file = read_file_text(path, cli_transcript_limit);
    if (!file.ok()) return {};
    return read_cli_transcript(kind, file.contents);
}

CliTranscriptFile read_cli_transcript_checked(CliKind kind, const std::filesystem::path& path) {
    CliTranscriptFile out;
    const WholeFile file = read_file_text(path, cli_transcript_limit);
    if (!file.ok()) {
        // A file that does not exist is kept apart from one that exists but cannot be read; the
        // detail carries the read error's message in both cases.
        out.failure = file.error->failure == ReadFailure::Missing ? CliTranscriptFailure::Missing
                                                                  : CliTranscriptFailure::Unreadable;
        out.detail = file.error->message();
        return out;
    }
    std::size_t number = 0;
    for_each_line(file.contents, [&](std::string_view line) {
        ++number;
        if (trim(line).empty() || parse_line(line)) return true;
        out.failure = CliTranscriptFailure::InvalidLine;
        out.detail = std::to_string(number);
        return false;
    });
    // Messages are built in a second pass, only after the whole file has parsed, so a result with
    // a failure carries no messages.
    if (!out.failure) out.messages = read_cli_transcript(kind, file.contents);
    return out;
}

void collect_codex_rollouts(const std::filesystem::path& folder, std::vector<std::filesystem::path>& paths) {
    // Tested on entry and again before each directory entry, because a nested call may have filled
    // the shared list in the meantime.
    if (paths.size() >= scan_rollout_limit) return;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) return;
    for (const auto& entry : entries) {
        if (paths.size() >= scan_rollout_limit) return;
        // Folder links are not followed: a link loop would otherwise be walked without end.
        std::error_code status_error;
        // The status of the entry itself is used, so a link to a folder is not seen as a folder.
        // It goes on to the name test below, where a link named like a rollout file is still
        // collected.
        auto status = entry.symlink_status(status_error);
        if (!status_error && std::filesystem::is_directory(status)) {
            collect_codex_rollouts(entry.path(), paths);
            continue;
        }
        const std::string name = entry.path().filename().string();
        // For "rollout-1.jsonl", 15 bytes long, the suffix is compared from byte 9. The size test
        // comes before the subtraction, which would wrap around for a shorter name.
        if (is_valid_utf8(name) && name.rfind("rollout-", 0) == 0 && name.size() >= 6 &&
            name.compare(name.size() - 6, 6, ".jsonl") == 0)
            paths.push_back(entry.path());
    }
}

// With `with_titles` false, Claude files are not opened and sessions without a user message are
// listed too. With it true, a session that yields no title is left out.
std::vector<CliSessionEntry> scan_cli_sessions(bool with_titles) {
    std::vector<CliSessionEntry> out;
    auto home = home_folder();
    if (!home) return out;
    const std::filesystem::path home_path(*home);

    std::error_code error;
    std::filesystem::directory_iterator projects(home_path / ".claude" / "projects", error);
    if (!error) {
        for (const auto& project : projects) {
            std::error_code status_error;
            if (!std::filesystem::is_directory(project.status(status_error)) || status_error) continue;
            std::string project_text = project.path().filename().string();
            if (!is_valid_utf8(project_text)) project_text.clear();
            // Guesses the working folder back from the project folder's name: "-home-a-b" gives
            // "/home/a/b", but a real dash is turned as well, so "my-app" reads "my/app". It is
            // only the fallback for a session whose own `cwd` was not read.
            for (char& c : project_text)
                if (c == '-') c = '/';
            std::error_code list_error;
            std::filesystem::directory_iterator sessions(project.path(), list_error);
            if (list_error) continue;
            for (const auto& session : sessions) {
                if (!is_claude_transcript(session.path())) continue;
                CliSessionEntry entry;
                entry.kind = CliKind::Claude;
                // The kind prefix keeps ids of the two CLIs apart and gives the form "claude:abc".
                entry.id = "claude:" + session.path().stem().string();
                entry.path = session.path();
                std::optional<std::string> cwd;
                if (with_titles) {
                    const std::string head = read_file_head(session.path(), claude_head);
                    auto title = claude_first_user_message(head);
                    if (!title) continue;
                    entry.title = std::move(*title);
                    // The head already read for the title is searched again, and the first line
                    // with a string `cwd` wins; it need not be the line the title came from.
                    for_each_line(head, [&](std::string_view line) {
                        auto value = parse_line(line);
                        if (!value) return true;
                        const Json* found = member(*value, "cwd");
                        if (found == nullptr || !found->is_string()) return true;
                        cwd = found->get<std::string>();
                        return false;
                    });
                }
                entry.cwd = cwd.value_or(project_text);
                entry.modified = modified_millis(session.path());
                out.push_back(std::move(entry));
            }
        }
    }

    std::vector<std::filesystem::path> rollouts;
    collect_codex_rollouts(home_path / ".codex" / "sessions", rollouts);
    for (const auto& path : rollouts) {
        auto meta = read_codex_session_meta(read_file_head(path, codex_header_head));
        if (!meta || meta->first.empty()) continue;
        CliSessionEntry entry;
        entry.kind = CliKind::Codex;
        if (with_titles) {
            // The larger head is read only when titles are wanted; id and folder come from the
            // header alone.
            auto title = codex_first_user_message(read_file_head(path, codex_title_head));
            if (!title) continue;
            entry.title = std::move(*title);
        }
        entry.id = "codex:" + meta->first;
        entry.path = path;
        // The header records the folder itself, so nothing is guessed from names here.
        entry.cwd = meta->second;
        entry.modified = modified_millis(path);
        out.push_back(std::move(entry));
    }
    // The entries are not sorted: Claude sessions come before Codex ones, each in the order the
    // folders were walked. A caller that wants the newest first must sort by `modified`.
    return out;
}

std::vector<ChatMessage> read_cli_transcript(CliKind kind, std::string_view text) {
    // A kind other than Codex is read as Claude, so a new kind would need its own branch here.
    return kind == CliKind::Codex ? read_codex_transcript(text) : read_claude_transcript(text);
}

}  // namespace vantorel_core
