/*
 * Turns bridge events into one line of text each and compares that text with scenario files, so
 * that a parser can be tested from recorded data. expect_scenario loads the cases, hands each
 * input line to the given parse function and compares the dumped result with the expected block as
 * one string. This works because dump_events and read_scenario both end an event with one line
 * feed. The log recorder is independent of that path: it occupies the process-wide logger slot
 * from construction to destruction.
 */
#include "event_dump.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "vantorel_core/store/json_value.hpp"

#include <fstream>

namespace agent::testing {

namespace {

std::string quoted(const std::string& text) {
    // Dumping as a JSON string escapes quotes and line feeds, so a value with several lines still
    // fills one dump line. The replace handler substitutes U+FFFD for invalid UTF-8 where the
    // default handler would throw, and the false argument leaves Hangul readable.
    return vantorel_core::Json(text).dump(-1, ' ', false,
                                             vantorel_core::Json::error_handler_t::replace);
}

vantorel_core::Json question_json(const AskQuestion& question) {
    vantorel_core::Json options = vantorel_core::Json::array();
    for (const AskOption& option : question.options) {
        options.push_back({{"label", option.label}, {"description", option.description}});
    }
    return {{"header", question.header},
            {"question", question.question},
            {"options", options},
            {"multiple", question.multiple}};
}

// The call id a tool event names, after its other fields; nothing when it names none.
std::string call_id(const std::string& id) {
    return id.empty() ? std::string() : " id " + quoted(id);
}

// Gathers the call operators of the lambdas into one visitor, from which std::visit picks by type.
// With no catch-all handler among them, a new event alternative fails to compile until it gets its
// own line.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

}  // namespace

std::string dump_event(const BridgeEvent& event) {
    return std::visit(
        Overloaded{
            [](const BridgeEvent::Status& e) { return "Status " + quoted(e.text); },
            [](const BridgeEvent::SessionId& e) { return "SessionId " + quoted(e.id); },
            [](const BridgeEvent::Model& e) { return "Model " + quoted(e.name); },
            [](const BridgeEvent::SlashCommands& e) {
                return "SlashCommands " + vantorel_core::Json(e.names).dump();
            },
            [](const BridgeEvent::TextDelta& e) { return "TextDelta " + quoted(e.text); },
            [](const BridgeEvent::ThinkingDelta& e) { return "ThinkingDelta " + quoted(e.text); },
            [](const BridgeEvent::ToolUse& e) {
                return "ToolUse " + quoted(e.name) + " " + quoted(e.input) + call_id(e.id);
            },
            [](const BridgeEvent::ToolResult& e) {
                // A denial takes precedence: a result that is both denied and an error is written
                // as denied.
                return "ToolResult " + quoted(e.output) + (e.denied ? " denied" : e.is_error ? " error" : " ok") +
                       call_id(e.id);
            },
            [](const BridgeEvent::PermissionRequest& e) {
                return "PermissionRequest " + quoted(e.request_id) + " " + quoted(e.tool_name) + " " +
                       quoted(e.input) + " " + quoted(e.input_json);
            },
            [](const BridgeEvent::Question& e) {
                vantorel_core::Json questions = vantorel_core::Json::array();
                for (const AskQuestion& question : e.questions)
                    questions.push_back(question_json(question));
                return "Question " + quoted(e.tool_use_id) + " " + questions.dump(-1, ' ', false);
            },
            [](const BridgeEvent::TurnEnd& e) {
                // An error that is present but empty still gives TurnEnd with an empty quoted
                // string, which differs from the bare TurnEnd of a turn without one.
                return e.error ? "TurnEnd " + quoted(*e.error) : std::string("TurnEnd");
            },
            [](const BridgeEvent::Notice& e) { return "Notice " + quoted(e.text); },
        },
        event.value);
}

std::string dump_events(const BridgeEvents& events) {
    std::string out;
    for (const BridgeEvent& event : events)
        out += dump_event(event) + "\n";
    return out;
}

std::vector<ScenarioCase> read_scenario(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("missing scenario file " + path.string());
    std::vector<ScenarioCase> cases;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. A lone ">" without the space counts as an event line.
        if (line.rfind("> ", 0) == 0) {
            cases.push_back({number, line.substr(2), ""});
        } else if (line.empty() || line[0] == '#') {
            // Skipped lines do not close a case, so comments and blank lines may stand between its
            // expected events.
            continue;
        } else {
            if (cases.empty())
                throw std::runtime_error("event before any input line in " + path.string());
            // getline drops the feed, and it is put back here. A last line without one therefore
            // still equals the dump_events form.
            cases.back().expected += line + "\n";
        }
    }
    return cases;
}

void expect_scenario(const std::string& relative_path,
                     const std::function<BridgeEvents(std::string_view)>& parse) {
    std::filesystem::path path = std::filesystem::path(VANTOREL_TEST_FIXTURES) / relative_path;
    std::vector<ScenarioCase> cases = read_scenario(path);
    // A file holding only comments has no cases and would otherwise pass without checking
    // anything.
    ASSERT_FALSE(cases.empty()) << relative_path;
    for (const ScenarioCase& scenario : cases) {
        EXPECT_EQ(dump_events(parse(scenario.input)), scenario.expected)
            << relative_path << ":" << scenario.line_number << " " << scenario.input;
    }
}

LogRecorder::LogRecorder(vantorel_core::log::Level threshold) : threshold_(threshold) {
    vantorel_core::log::install(this);
}

LogRecorder::~LogRecorder() {
    // The slot is cleared and an earlier logger is not put back, so two recorders must not overlap
    // in time.
    vantorel_core::log::install(nullptr);
}

bool LogRecorder::enabled(vantorel_core::log::Level level, std::string_view) const {
    // The comparison relies on the enum running from most to least severe: a threshold of Warn
    // admits Error only because Error has the smaller value.
    return level <= threshold_;
}

void LogRecorder::write(vantorel_core::log::Level level, std::string_view target, std::string_view message) {
    const char* name = level == vantorel_core::log::Level::Error  ? "error"
                       : level == vantorel_core::log::Level::Warn ? "warn"
                       : level == vantorel_core::log::Level::Info ? "info"
                                                                  : "debug";
    lines_.push_back(std::string(name) + " " + std::string(target) + " " + std::string(message));
}

}  // namespace agent::testing
