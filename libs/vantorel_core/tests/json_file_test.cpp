#include "vantorel_core/store/json_file.hpp"
#include "vantorel_core/store/json_top_level.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "testing/temp_dir.hpp"

namespace vantorel_core {
namespace {

using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

TEST(StrictJson, ReadingRules) {
    struct Case {
        std::string text;
        bool readable;
    };
    const Case cases[] = {
        {R"({"a":1})", true},
        {" \t\r\n[1, 2]\n ", true},
        {"\xEF\xBB\xBF[]", false},           // byte-order mark
        {R"({"a":1,"a":2})", false},         // repeated key
        {R"({"a":{"b":1},"b":{"b":2}})", true},  // the same key in two objects
        {R"([{"x":1,"y":2,"x":3}])", false},
        {"[\"\xFF\"]", false},               // invalid UTF-8
        {"[] x", false},                     // trailing content
        {"[] []", false},
        {"", false},
        {"[1,]", false},
        {"// c\n[]", false},                 // no comments
        {"\f[]", false},                     // form feed is not JSON white space
    };
    for (const Case& c : cases) EXPECT_EQ(parse_json_strict(c.text).has_value(), c.readable) << c.text;
}

TEST(StrictJson, NumberKinds) {
    EXPECT_EQ(decode_u64(*parse_json_strict("18446744073709551615")), 18446744073709551615ULL);
    EXPECT_THROW(decode_u64(*parse_json_strict("-1")), DecodeError);
    EXPECT_THROW(decode_u64(*parse_json_strict("1.5")), DecodeError);
    EXPECT_THROW(decode_u64(*parse_json_strict("1.0")), DecodeError);
    EXPECT_THROW(decode_u64(*parse_json_strict("18446744073709551616")), DecodeError);
    EXPECT_THROW(decode_u8(*parse_json_strict("256")), DecodeError);
    EXPECT_EQ(decode_i32(*parse_json_strict("-5")), -5);
    EXPECT_THROW(decode_f32(*parse_json_strict("1e39")), DecodeError);  // infinite as a 32-bit float
    EXPECT_FLOAT_EQ(decode_f32(*parse_json_strict("14")), 14.0f);
    EXPECT_THROW(decode_string(*parse_json_strict("1")), DecodeError);
}

TEST(StrictJson, RecordReaderTakesObjectsAndPositionalArrays) {
    Json object = *parse_json_strict(R"({"b":2,"extra":{"deep":[1]},"a":1})");
    RecordReader from_object(object, {"a", "b", "c"});
    EXPECT_EQ(from_object.required("a"), 1);
    EXPECT_EQ(from_object.required("b"), 2);
    EXPECT_EQ(from_object.find("c"), nullptr);
    EXPECT_THROW(from_object.required("c"), DecodeError);

    Json positional = *parse_json_strict("[1,2]");
    RecordReader from_array(positional, {"a", "b", "c"});
    EXPECT_EQ(from_array.required("b"), 2);
    EXPECT_EQ(from_array.find("c"), nullptr);

    Json too_long = *parse_json_strict("[1,2,3,4]");
    EXPECT_THROW(RecordReader(too_long, {"a", "b", "c"}), DecodeError);
    Json scalar = *parse_json_strict("3");
    EXPECT_THROW(RecordReader(scalar, {"a"}), DecodeError);
}

// Objects keep their members in the order read or added, past the size where a key index is built, and a
// key found, replaced, erased or repeated behaves as it does in a small object.
TEST(StrictJson, ObjectsOfEverySizeKeepOrderAndFindTheirKeys) {
    for (const std::size_t members : {std::size_t{3}, std::size_t{9}, std::size_t{5000}}) {
        SCOPED_TRACE(members);
        std::string text = "{";
        // Keys in descending order, so an object that sorted them would read back reversed.
        for (std::size_t i = members; i-- > 0;) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + (i ? "," : "}");
        Json object = *parse_json_strict(text);
        ASSERT_EQ(object.size(), members);
        EXPECT_EQ(to_compact_json(object), text);
        for (std::size_t i = 0; i < members; ++i) EXPECT_EQ(object.at("k" + std::to_string(i)), i);
        EXPECT_FALSE(object.contains("k" + std::to_string(members)));

        object.erase("k0");
        object["k1"] = "one";
        object["new"] = true;
        EXPECT_FALSE(object.contains("k0"));
        EXPECT_EQ(object.find("k1")->get<std::string>(), "one");
        EXPECT_EQ(object.begin().key(), "k" + std::to_string(members - 1));
        EXPECT_EQ((--object.end()).key(), "new");
        EXPECT_EQ(object.size(), members);
        for (std::size_t i = 2; i < members; ++i) EXPECT_EQ(object.at("k" + std::to_string(i)), i);

        // Repeated keys: refused by the stores' reader, the last value at the first place for the outside one.
        std::string repeated = text;
        repeated.insert(1, "\"k1\":\"first\",");
        EXPECT_FALSE(parse_json_strict(repeated));
        Json outside = *parse_outside_json(repeated);
        EXPECT_EQ(outside.begin().key(), "k1");
        EXPECT_EQ(outside.at("k1"), 1);
        EXPECT_EQ(outside.size(), members);
    }
}

// An outside text is read only while what it builds stays within a few times its bytes: a body of tiny
// containers is refused however few bytes it has over the floor, one of the same bytes in strings or in
// small records is read.
TEST(JsonRead, OutsideReadingIsBoundedInMemory) {
    const std::size_t count = std::size_t{1} << 18;
    std::string tiny = "[";
    for (std::size_t i = 0; i < count * 4; ++i) tiny += i ? ",[]" : "[]";
    tiny += "]";
    std::string strings = "[";
    std::string records = "[";
    for (std::size_t i = 0; i < count; ++i) {
        strings += i ? ",\"abcdefghijklmnopqrstuvwxyz0123\"" : "\"abcdefghijklmnopqrstuvwxyz0123\"";
        records += (i ? ",{\"id\":" : "{\"id\":") + std::to_string(i) + "}";
    }
    strings += "]";
    records += "]";
    EXPECT_FALSE(parse_outside_json(tiny));
    EXPECT_TRUE(parse_json_strict(tiny));  // the stores' own files are not bounded
    auto read = parse_outside_json(strings);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), count);
    // A long array of one-member records, as a listing answers, is read too.
    auto listed = parse_outside_json(records);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->size(), count);
    // Small texts fall under the floor whatever their shape.
    EXPECT_TRUE(parse_outside_json("[[],[],[],{},{\"a\":[]}]"));
}

TEST(AtomicWrite, PrettyFormIsExact) {
    Json value = Json::object();
    value["text"] = "line\nquote\" back\\ tab\t \x01 / 한글 😀 \b\f\r";
    value["list"] = Json::array();
    value["empty"] = Json::object();
    value["n"] = 42;
    value["ok"] = true;
    value["none"] = nullptr;
    value["nested"] = Json::array({Json::object({{"k", 1}}), 2});
    EXPECT_EQ(to_pretty_json(value),
              "{\n"
              "  \"text\": \"line\\nquote\\\" back\\\\ tab\\t \\u0001 / 한글 😀 \\b\\f\\r\",\n"
              "  \"list\": [],\n"
              "  \"empty\": {},\n"
              "  \"n\": 42,\n"
              "  \"ok\": true,\n"
              "  \"none\": null,\n"
              "  \"nested\": [\n"
              "    {\n"
              "      \"k\": 1\n"
              "    },\n"
              "    2\n"
              "  ]\n"
              "}");
}

TEST(AtomicWrite, TemporaryNamesCarryPidCounterAndTag) {
    const std::string pid = std::to_string(::getpid());
    auto first = counter_temp_path("/d/_index.json", std::string_view("idx"));
    auto second = counter_temp_path("/d/68dfe32d5d50b9b8.json", std::nullopt);
    auto bare = counter_temp_path("/d/noext", std::string_view("win"));
    std::smatch m;
    const std::string first_name = first.filename().string();
    ASSERT_TRUE(std::regex_match(first_name, m, std::regex("_index\\." + pid + "\\.(\\d+)\\.idx\\.tmp")));
    const unsigned long n = std::stoul(m[1]);
    EXPECT_EQ(second.filename().string(), "68dfe32d5d50b9b8." + pid + "." + std::to_string(n + 1) + ".tmp");
    EXPECT_EQ(bare.filename().string(), "noext." + pid + "." + std::to_string(n + 2) + ".win.tmp");
    EXPECT_EQ(first.parent_path(), "/d");
}

TEST(AtomicWrite, CreatesFoldersAndReplacesTheTarget) {
    TempDir dir;
    const auto target = dir / "a/b/c.json";
    ASSERT_TRUE(write_json_atomic(target, Json::array()).ok());
    EXPECT_EQ(read_file(target), "[]");
    ASSERT_TRUE(write_json_atomic(target, Json::array({1})).ok());
    EXPECT_EQ(read_file(target), "[\n  1\n]");
    // Nothing but the target is left behind.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir / "a/b")) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(AtomicWrite, FailureLeavesTheTargetAlone) {
    TempDir dir;
    write_file(dir / "file", "x");
    // The parent "folder" is a regular file, so nothing can be created there.
    Status result = write_json_atomic(dir / "file/child.json", Json::array());
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(result.error().message.empty());
    EXPECT_EQ(read_file(dir / "file"), "x");
}

// A write keeps the mode of the file it replaces, through a link the linked file's (the link itself stays);
// a new file gets the usual mode.
TEST(AtomicWrite, TheReplacedFilesModeIsKept) {
    struct Case {
        const char* name;
        bool through_link;
        std::optional<mode_t> mode;  // none: no file yet
        mode_t expected;
    };
    const mode_t usual = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0644 & ~mask);
    }();
    const Case cases[] = {
        {"private file", false, 0600, 0600},
        {"group-readable file", false, 0640, 0640},
        {"private file behind a link", true, 0600, 0600},
        {"new file", false, std::nullopt, usual},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir / "store" / "settings.json";
        if (c.mode) {
            write_file(file, "{}");
            ASSERT_EQ(::chmod(file.c_str(), *c.mode), 0);
        }
        auto written_path = file;
        if (c.through_link) {
            std::filesystem::create_directories(dir / "config");
            written_path = dir / "config" / "settings.json";
            std::filesystem::create_symlink(file, written_path);
        }
        ASSERT_TRUE(write_json_atomic(written_path, Json::array({1})).ok());
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.expected);
        EXPECT_EQ(read_file(file), "[\n  1\n]");
        EXPECT_EQ(std::filesystem::is_symlink(written_path), c.through_link);
    }
}

// Every reader stops at the same depth: at most 127 levels of arrays and objects.
TEST(JsonRead, NestingIsLimitedForEveryReader) {
    auto nested = [](std::size_t levels, char open, char close) {
        std::string text(levels, open);
        if (open == '{') {
            text.clear();
            for (std::size_t i = 0; i < levels; ++i) text += i + 1 < levels ? "{\"k\":" : "{";
        }
        return text + std::string(levels, close);
    };
    struct Case {
        std::size_t levels;
        bool read;
    };
    for (const Case c : {Case{1, true}, Case{json_max_nesting, true}, Case{json_max_nesting + 1, false},
                         Case{100000, false}}) {
        for (const auto& [open, close] : {std::pair{'[', ']'}, std::pair{'{', '}'}}) {
            const std::string text = nested(c.levels, open, close);
            SCOPED_TRACE(std::to_string(c.levels) + open);
            EXPECT_EQ(parse_json_strict(text).has_value(), c.read);
            EXPECT_EQ(parse_outside_json(text).has_value(), c.read);
        }
    }
    // The outside reader lets a key repeat (the last value counts); the stores' reader does not.
    EXPECT_EQ(to_compact_json(*parse_outside_json(R"({"a":1,"b":2,"a":3})")), R"({"a":3,"b":2})");
    EXPECT_FALSE(parse_json_strict(R"({"a":1,"a":3})"));
    EXPECT_FALSE(parse_outside_json("{} {}"));
    EXPECT_FALSE(parse_outside_json("\xFF"));
}

// The top level of a message too deep to read: scalars kept, every container member given the stand-in,
// the text still judged as JSON as a whole.
TEST(JsonRead, TopLevelOfADeepMessage) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    struct Case {
        std::string text;
        std::optional<std::string> top;  // compact form, none: refused
    } cases[] = {
        {R"({"jsonrpc":"2.0","id":3,"error":)" + deep + "}", R"({"jsonrpc":"2.0","id":3,"error":"S"})"},
        {R"({"id":4,"x":null,"result":{"a":)" + deep + "}}", R"({"id":4,"x":null,"result":"S"})"},
        {R"({"id":5,"error":)" + deep.substr(1) + "}", std::nullopt},  // one bracket short: not JSON
        {"[" + deep + "]", std::nullopt},                             // not an object
        {"\xEF\xBB\xBF{\"id\":1}", std::nullopt},
        {"{\"id\":\"\xFF\"}", std::nullopt},
    };
    for (const Case& c : cases) {
        auto top = outside_json_top_level(c.text, Json("S"));
        ASSERT_EQ(top.has_value(), c.top.has_value()) << c.text.substr(0, 40);
        if (top) {
            EXPECT_EQ(to_compact_json(*top), *c.top);
        }
    }
}

// The lines of one source text that hand text to the JSON library's own reader, which has no depth
// guard. Qualifiers are the library's value types and every alias a file declares for one of them.
std::vector<std::string> unguarded_json_reads(const std::string& source) {
    static const std::regex alias(R"(using\s+(\w+)\s*=\s*(?:::)?(?:\w+::)*(\w*json)\b)",
                                  std::regex::icase);
    std::set<std::string> qualifiers{"json", "Json", "ordered_json", "basic_json"};
    for (std::sregex_iterator it(source.begin(), source.end(), alias), end; it != end; ++it)
        qualifiers.insert((*it)[1].str());
    std::string names;
    for (const std::string& name : qualifiers) names += (names.empty() ? "" : "|") + name;
    const std::regex read(R"(\b(?:)" + names +
                          R"()(?:<[^>]*>)?\s*::\s*(?:parse|accept|sax_parse|from_cbor|from_msgpack|from_bson|from_ubjson|from_bjdata)\s*\()");
    const std::regex literal(R"("\s*_json\b)");
    std::vector<std::string> found;
    std::istringstream lines(source);
    for (std::string line; std::getline(lines, line);) {
        const std::string code = line.substr(0, line.find("//"));
        if (std::regex_search(code, read) || std::regex_search(code, literal)) found.push_back(line);
    }
    return found;
}

TEST(JsonRead, FindsEveryWayOfCallingTheUnguardedReader) {
    struct Case {
        const char* source;
        bool found;
    } cases[] = {
        {"auto v = Json::parse(text);", true},
        {"auto v = nlohmann::json::parse(text, nullptr, false);", true},
        {"auto v = nlohmann::ordered_json::parse (a, b);", true},
        {"bool ok = ordered_json::accept(text);", true},
        {"using Value = nlohmann::ordered_json;\nValue v = Value::parse(t);", true},
        {"nlohmann::basic_json<>::sax_parse(t, &handler);", true},
        {"auto v = R\"({})\"_json;", true},
        {"auto v = vantorel_core::parse_outside_json(text);", false},
        {"auto binding = KeyBinding::parse(text);", false},
        {"// the reader never calls Json::parse(text) itself", false},
        {"Json::parse_event_t event;", false},
    };
    for (const Case& c : cases) EXPECT_EQ(!unguarded_json_reads(c.source).empty(), c.found) << c.source;
}

// Text from outside the program reaches the JSON library only through the guarded reader: every other call
// of the library's own reader in the program's sources fails here. Each allowed file says why it is safe.
TEST(JsonRead, NoProgramSourceCallsTheUnguardedReader) {
    const std::set<std::string> allowed = {
        // The guarded reader itself.
        "libs/vantorel_core/src/store/json_file.cpp",
        // Only names why a dashboard answer is not JSON: its callback drops every value as it is read, so no
        // tree is built however deep the answer nests.
        "app/vantorel/dashboard/data_source.cpp",
    };
    const std::filesystem::path root = VANTOREL_SOURCE_DIR;
    std::vector<std::string> offending;
    std::size_t scanned = 0;
    for (const char* top : {"libs", "platform", "app", "fuzz", "bench"}) {
        for (auto it = std::filesystem::recursive_directory_iterator(root / top);
             it != std::filesystem::recursive_directory_iterator(); ++it) {
            // Tests build their expected values from their own literal texts.
            if (it->is_directory() && it->path().filename() == "tests") {
                it.disable_recursion_pending();
                continue;
            }
            const std::string extension = it->path().extension().string();
            if (!it->is_regular_file() || (extension != ".cpp" && extension != ".hpp" && extension != ".h")) continue;
            const std::string relative = std::filesystem::relative(it->path(), root).generic_string();
            ++scanned;
            if (allowed.count(relative) != 0) continue;
            for (const std::string& line : unguarded_json_reads(read_file(it->path())))
                offending.push_back(relative + ": " + line);
        }
    }
    ASSERT_GT(scanned, 0u) << "no sources under " << root;
    EXPECT_TRUE(offending.empty()) << ::testing::PrintToString(offending);
}

TEST(StoreRead, UnreadableFilesAreKeptAsBad) {
    TempDir dir;
    std::function<int(const Json&)> decode = [](const Json& v) { return static_cast<int>(decode_u8(v)); };
    const auto path = dir / "store.json";

    EXPECT_FALSE(read_json_file(path, decode).has_value());  // missing: nothing moved
    EXPECT_FALSE(std::filesystem::exists(dir / "store.json.bad"));

    write_file(path, "7");
    EXPECT_EQ(read_json_file(path, decode), 7);
    EXPECT_TRUE(std::filesystem::exists(path));

    // Each damaged file is kept under a name of its own: a later bad load never replaces an earlier copy,
    // and reading the same damaged file again keeps no second one.
    const std::pair<std::string, const char*> damaged[] = {{"{broken", "store.json.bad"},
                                                           {"300", "store.json.bad.1"},
                                                           {"\xEF\xBB\xBF" "7", "store.json.bad.2"},
                                                           {"\xFF", "store.json.bad.3"}};
    for (const auto& [content, kept_as] : damaged) {
        write_file(path, content);
        EXPECT_FALSE(read_json_file(path, decode).has_value()) << content;
        EXPECT_FALSE(read_json_file(path, decode).has_value()) << content;
        EXPECT_EQ(read_file(dir / kept_as), content);
        EXPECT_EQ(read_file(path), content);  // left for the next save to replace
    }
    EXPECT_EQ(read_file(dir / "store.json.bad"), "{broken");
    EXPECT_FALSE(std::filesystem::exists(dir / "store.json.bad.4"));
}

// Something other than a file in the store's place (a link to a device that never ends, a FIFO nobody
// writes, a socket) is refused like damaged content, at once: nothing is read from it, no other name is made
// for it however often it is read, and the next save replaces it.
TEST(StoreRead, AStoreThatIsNoFileIsRefusedAtOnce) {
    std::function<int(const Json&)> decode = [](const Json& v) { return static_cast<int>(decode_u8(v)); };
    const std::function<void(const std::filesystem::path&)> plants[] = {
        [](const std::filesystem::path& path) { std::filesystem::create_symlink("/dev/zero", path); },
        [](const std::filesystem::path& path) { std::filesystem::create_symlink("/dev/urandom", path); },
        [](const std::filesystem::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
    };
    for (const auto& plant : plants) {
        TempDir dir;
        const auto path = dir / "settings.json";
        plant(path);
        EXPECT_FALSE(read_json_file(path, decode).has_value());
        EXPECT_FALSE(read_json_file(path, decode).has_value());
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / "settings.json.bad")));
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / "settings.json.bad.1")));
        ASSERT_TRUE(write_json_atomic(path, Json(7), std::nullopt));
        EXPECT_EQ(read_json_file(path, decode), 7);
    }
}

// A save that lands between a reader's read and its verdict: the .bad copy holds the damaged bytes the
// reader judged, and the new save stays in place untouched.
TEST(StoreRead, SaveAfterTheReadIsNeverMovedAside) {
    TempDir dir;
    const auto path = dir / "store.json";
    const std::string damaged = "[1, \"two\"]";
    write_file(path, damaged);
    std::function<std::size_t(const Json&)> decode = [&](const Json& value) {
        // Another process saves while this reader is judging what it read.
        EXPECT_TRUE(write_json_atomic(path, Json::array({1, 2})).ok());
        return decode_array<std::uint8_t>(value, decode_u8).size();
    };
    EXPECT_FALSE(read_json_file(path, decode).has_value());
    EXPECT_EQ(read_file(dir / "store.json.bad"), damaged);
    EXPECT_EQ(read_file(path), to_pretty_json(Json::array({1, 2})));
}

}  // namespace
}  // namespace vantorel_core
