/*
 * Checks the relay wire format from both ends: hand-built requests must decode to an expected
 * text, and encoded answers and events must equal hand-built buffers byte for byte. Requests go
 * through build_request into decode_relay_request, and decoded flattens the value or the error
 * into one string, so one comparison covers both outcomes. The builders name fields by vtable slot
 * (4 for the first field, then 6, 8 and so on) and not by generated accessors, so they pin slots
 * and order on their own. Strings and child tables are created before the table that refers to
 * them is started, since FlatBuffers forbids nesting.
 */
#include "relay/wire_codec.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "wire_dump.hpp"

namespace relay {
namespace {

using testing::describe;
using testing::dump_event;
using testing::dump_response;

// A request as a phone may write it: every field optional, strings in ascending slot order before the table.
struct RawRequest {
    std::optional<std::uint8_t> kind;
    std::optional<std::string> session_id, text, permission_id, response, pair_code;
};

// AddOffset skips a null offset, so an unset string leaves no field in the table, while an empty
// string is written as a present field of length 0. The pair code cases depend on that difference.
std::vector<std::uint8_t> build_request(const RawRequest& raw) {
    flatbuffers::FlatBufferBuilder fbb;
    fbb.ForceDefaults(true);  // a phone may write kind 0 explicitly; it must read the same
    auto str = [&](const std::optional<std::string>& s) {
        return s ? fbb.CreateString(*s) : flatbuffers::Offset<flatbuffers::String>();
    };
    // Declarators run left to right, so session_id is created first. The builder grows from the
    // end of the buffer towards the front, which puts the first string last in memory; the
    // truncation tests rely on this.
    auto session = str(raw.session_id), text = str(raw.text), permission = str(raw.permission_id),
         response = str(raw.response), pair = str(raw.pair_code);
    auto start = fbb.StartTable();
    fbb.AddOffset(14, pair);
    fbb.AddOffset(12, response);
    fbb.AddOffset(10, permission);
    fbb.AddOffset(8, text);
    fbb.AddOffset(6, session);
    // With forced defaults a kind of 0 writes its byte and an unset kind writes none, so the
    // decoder meets both forms.
    if (raw.kind) fbb.AddElement<std::uint8_t>(4, *raw.kind, 0);
    fbb.Finish(flatbuffers::Offset<wire::RelayRequest>(fbb.EndTable(start)));
    // Copies the bytes out, because the builder frees its buffer on return.
    return {fbb.GetBufferPointer(), fbb.GetBufferPointer() + fbb.GetSize()};
}

// A failure reads "error: message / cause", which cannot be mistaken for a decoded request, whose
// text begins with the name of its kind.
std::string decoded(const std::vector<std::uint8_t>& bytes) {
    auto result = decode_relay_request(bytes);
    if (!result) {
        std::string out = "error: " + result.error().message;
        for (const auto& cause : result.error().causes) out += " / " + cause;
        return out;
    }
    return describe(*result);
}

TEST(RelayWire, DecodesRequestsByKind) {
    struct Case {
        const char* name;
        RawRequest raw;
        std::string expected;
    };
    // Rows fill kind, session_id, text, permission_id, response and pair_code in that order. Kinds
    // 7 and 255 expect List just like kind 0, so an unknown kind is no error and its strings are
    // dropped. For kind 3 the response must match "approve" or "always" exactly: a changed case, a
    // trailing space or no response at all expects reject. An empty pair code must decode like an
    // absent one, as describe would otherwise append " pair_code=".
    const Case cases[] = {
        {"empty root table", {}, "List"},
        {"explicit kind 0 with strings", {0, "s", "t", {}, {}, {}}, "List"},
        {"kind 7 drops its strings", {7, "s", "t", "p", "approve", {}}, "List"},
        {"kind 255", {255, {}, {}, {}, {}, {}}, "List"},
        {"history", {1, "s1", {}, {}, {}, {}}, "History(s1)"},
        {"history without session", {1, {}, {}, {}, {}, {}}, "History()"},
        {"send", {2, "s1", "hello", {}, {}, {}}, "Send(s1,hello)"},
        {"send without text", {2, "s1", {}, {}, {}, {}}, "Send(s1,)"},
        {"subscribe without session", {4, {}, {}, {}, {}, {}}, "Subscribe()"},
        {"subscribe", {4, "claude:x", {}, {}, {}, {}}, "Subscribe(claude:x)"},
        {"approve", {3, "s", {}, "p", "approve", {}}, "Permission(s,p,approve)"},
        {"always", {3, "s", {}, "p", "always", {}}, "Permission(s,p,always)"},
        {"reject", {3, "s", {}, "p", "reject", {}}, "Permission(s,p,reject)"},
        {"Approve capitalised", {3, "s", {}, "p", "Approve", {}}, "Permission(s,p,reject)"},
        {"Always capitalised", {3, "s", {}, "p", "Always", {}}, "Permission(s,p,reject)"},
        {"Reject capitalised", {3, "s", {}, "p", "Reject", {}}, "Permission(s,p,reject)"},
        {"approve with a trailing space", {3, "s", {}, "p", "approve ", {}}, "Permission(s,p,reject)"},
        {"no response", {3, "s", {}, "p", {}, {}}, "Permission(s,p,reject)"},
        {"no ids", {3, {}, {}, {}, "always", {}}, "Permission(,,always)"},
        {"pair code present", {0, {}, {}, {}, {}, "123456"}, "List pair_code=123456"},
        {"pair code empty", {0, {}, {}, {}, {}, ""}, "List"},
        {"pair code absent", {0, {}, {}, {}, {}, {}}, "List"},
        {"pair code beside a send", {2, "s", "t", {}, {}, "9"}, "Send(s,t) pair_code=9"},
        {"utf-8 texts", {2, "세션", "안녕 👋", {}, {}, {}}, "Send(세션,안녕 👋)"},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the name tells which row failed.
    for (const auto& c : cases) EXPECT_EQ(decoded(build_request(c.raw)), c.expected) << c.name;
}

TEST(RelayWire, MalformedRequestsFailWithTheParseError) {
    auto with_session = [](std::string session) { return build_request({1, std::move(session), {}, {}, {}, {}}); };
    // The buffer as flatc lays it out: the first string created sits at the end, its NUL the last byte but
    // padding. Find the NUL after "abcd" to break it.
    auto no_nul = with_session("abcd");
    const std::string needle = "abcd";
    // The search gives the position of the "a", so at + 4 is the NUL. The assertion has to come
    // before the write, because writing through an end iterator is undefined.
    auto at = std::search(no_nul.begin(), no_nul.end(), needle.begin(), needle.end());
    ASSERT_NE(at, no_nul.end());
    *(at + 4) = 'x';
    // Keeps everything up to and including "abcd" and cuts the NUL with the padding behind it: if
    // the text starts at offset p, the new size is p + 4. The string's length field still says 4,
    // so the missing terminator is what has to be noticed.
    auto truncated_nul = with_session("abcd");
    truncated_nul.resize(static_cast<std::size_t>(std::search(truncated_nul.begin(), truncated_nul.end(),
                                                              needle.begin(), needle.end()) -
                                                  truncated_nul.begin()) + 4);

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string cause_has;
    };
    // Buffers of 0 to 3 bytes cannot hold the 4-byte root offset, and 0xff, 0, 0, 0 is
    // little-endian 255, far past a 4-byte buffer. The literal "a\xff" "b" is split because a hex
    // escape takes in each hex digit that follows, and b is one.
    const Case cases[] = {
        {"0 bytes", {}, "shorter than 4 bytes"},
        {"1 byte", {4}, "shorter than 4 bytes"},
        {"2 bytes", {4, 0}, "shorter than 4 bytes"},
        {"3 bytes", {4, 0, 0}, "shorter than 4 bytes"},
        {"root offset past the end", {0xff, 0, 0, 0}, "root offset"},
        {"root offset zero", {0, 0, 0, 0, 0, 0, 0, 0}, "root offset"},
        {"string without its NUL", no_nul, "NUL at RelayRequest.session_id"},
        {"buffer ends where the NUL belongs", truncated_nul, "NUL at RelayRequest.session_id"},
        {"session id not UTF-8", with_session("a\xff" "b"), "UTF-8 at RelayRequest.session_id"},
        {"text not UTF-8", build_request({2, "s", "\xc3\x28", {}, {}, {}}), "UTF-8 at RelayRequest.text"},
        {"response an overlong encoding", build_request({3, "s", {}, "p", "\xc0\xaf", {}}),
         "UTF-8 at RelayRequest.response"},
        {"pair code a lone surrogate", build_request({0, {}, {}, {}, {}, "\xed\xa0\x80"}),
         "UTF-8 at RelayRequest.pair_code"},
        {"permission id cut short in UTF-8", build_request({3, "s", {}, "\xe2\x82", {}, {}}),
         "UTF-8 at RelayRequest.permission_id"},
    };
    for (const auto& c : cases) {
        auto result = decode_relay_request(c.bytes);
        // The checks below read error(), so a row that decodes ends the test here.
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.error().message, "request 파싱 실패") << c.name;
        // Pins a single cause, and does so before causes[0] is indexed.
        ASSERT_EQ(result.error().causes.size(), 1u) << c.name;
        EXPECT_NE(result.error().causes[0].find(c.cause_has), std::string::npos)
            << c.name << ": " << result.error().causes[0];
    }
}

// Cuts each request to every length from 0 to one byte short. A prefix must either fail with the
// parse error or decode exactly like the full buffer, so a silently shortened text shows up as a
// different string.
TEST(RelayWire, EveryTruncationFailsUnlessItCutsOnlyTrailingPadding) {
    // The first string decides the tail, since its text plus NUL is padded to a multiple of 4:
    // "s1" takes 3 bytes and gets 1 of padding, "session-42" takes 11 and gets 1, "abc" takes 4
    // and gets none. The last request has no strings at all.
    const RawRequest requests[] = {
        {3, "s1", {}, "perm", "always", {}},  // "s1" is created first: its NUL is followed by one padding byte
        {2, "session-42", "hello there", {}, {}, "123456"},
        {1, "abc", {}, {}, {}, {}},
        {{}, {}, {}, {}, {}, {}},
    };
    for (const auto& raw : requests) {
        const auto full = build_request(raw);
        const auto expected = decoded(full);
        // This counts the NUL along with the padding, so it comes to 2 for "s1". The bound alone
        // would let the NUL go, which is why an exact check follows the loop.
        std::size_t trailing_zeros = 0;
        while (trailing_zeros < full.size() && full[full.size() - 1 - trailing_zeros] == 0) ++trailing_zeros;
        for (std::size_t cut = 0; cut < full.size(); ++cut) {
            const std::vector<std::uint8_t> part(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
            const auto got = decoded(part);
            const std::size_t removed = full.size() - cut;
            // With position 0, rfind can match only at the start, which makes this a prefix test.
            // The closing " / " also demands that the error names a cause.
            if (got.rfind("error: request 파싱 실패 / ", 0) == 0) continue;
            // Only padding may go: zero bytes after the last byte the verifier reads, fewer than an alignment.
            EXPECT_EQ(got, expected) << expected << " cut to " << cut;
            // Strings are aligned to 4 bytes, so at most 3 bytes of padding can follow one.
            EXPECT_LT(removed, 4u) << expected << " cut to " << cut;
            EXPECT_LE(removed, trailing_zeros) << expected << " cut to " << cut;
        }
    }
    // The one padding byte behind "s1\0" can go; the NUL before it cannot.
    auto padded = build_request(requests[0]);
    // Confirms the tail '1', NUL, padding before the two cuts below rely on it.
    ASSERT_EQ(padded.back(), 0);
    ASSERT_EQ(padded[padded.size() - 2], 0);
    ASSERT_EQ(padded[padded.size() - 3], '1');
    EXPECT_EQ(decoded({padded.begin(), padded.end() - 1}), decoded(padded));
    EXPECT_EQ(decoded({padded.begin(), padded.end() - 2}).rfind("error: request 파싱 실패", 0), 0u);
}

// Damages valid requests and requires either a decoded value or the one parse error. A decoded
// value is not compared with anything, since a changed text byte may give a different but valid
// request.
TEST(RelayWire, RandomByteFlipsNeverCrash) {
    const std::vector<std::vector<std::uint8_t>> seeds = {
        build_request({3, "s1", {}, "perm", "always", "42"}),
        build_request({2, "세션", "hello there, a longer text", {}, {}, {}}),
        build_request({}),
    };
    // The fixed seed gives the same sequence in each run, so a failing round can be repeated.
    std::mt19937 random(20261215);
    int decoded_ok = 0;
    for (int round = 0; round < 4000; ++round) {
        // Each round starts from a fresh copy, so damage does not pile up over rounds.
        auto bytes = seeds[round % seeds.size()];
        const int flips = 1 + static_cast<int>(random() % 3);
        for (int i = 0; i < flips; ++i)
            bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
        // About one round in four is also cut, to a length from 0 up to the full size. This comes
        // after the flips because they take a remainder by bytes.size(), which must not be 0.
        if (random() % 4 == 0) bytes.resize(random() % (bytes.size() + 1));
        auto result = decode_relay_request(bytes);
        if (result) {
            ++decoded_ok;
        } else {
            EXPECT_EQ(result.error().message, "request 파싱 실패");
        }
    }
    // Many flips land in string contents or unused bytes and still decode; the mix must hold both outcomes.
    EXPECT_GT(decoded_ok, 0);
    EXPECT_LT(decoded_ok, 4000);
}

// Answers built by hand in the layout the phones expect: children in ascending slot order before their
// table, then the fields largest first, later slots first among equal sizes.
std::vector<std::uint8_t> finished(flatbuffers::FlatBufferBuilder& fbb, flatbuffers::uoffset_t root) {
    fbb.Finish(flatbuffers::Offset<void>(root));
    return {fbb.GetBufferPointer(), fbb.GetBufferPointer() + fbb.GetSize()};
}

// Puts the same time in slots 10 and 12. Defaults are not forced here, so a time of 0.0 leaves
// both fields out, as expected for the session without a time.
flatbuffers::uoffset_t raw_session(flatbuffers::FlatBufferBuilder& fbb, const char* id, const char* title,
                                   const char* project, double at) {
    auto i = fbb.CreateString(id), t = fbb.CreateString(title), p = fbb.CreateString(project);
    auto start = fbb.StartTable();
    fbb.AddElement<double>(12, at, 0.0);
    fbb.AddElement<double>(10, at, 0.0);
    fbb.AddOffset(8, p);
    fbb.AddOffset(6, t);
    fbb.AddOffset(4, i);
    return fbb.EndTable(start);
}

// Writes a message with a single part of type "text". Role 0 equals the default and is left out,
// and a null meta adds no field, so message "0" holds just its id and parts.
flatbuffers::uoffset_t raw_message(flatbuffers::FlatBufferBuilder& fbb, const char* id, std::uint8_t role,
                                   const char* text, const char* meta) {
    auto i = fbb.CreateString(id);
    auto ty = fbb.CreateString("text"), tx = fbb.CreateString(text);
    flatbuffers::Offset<flatbuffers::String> m;
    if (meta) m = fbb.CreateString(meta);
    auto part_start = fbb.StartTable();
    fbb.AddOffset(8, m);
    fbb.AddOffset(6, tx);
    fbb.AddOffset(4, ty);
    auto part = flatbuffers::Offset<void>(fbb.EndTable(part_start));
    auto parts = fbb.CreateVector(&part, 1);
    auto start = fbb.StartTable();
    fbb.AddOffset(8, parts);
    fbb.AddOffset(4, i);
    // Slot 6 is added after slot 4 because size counts before slot number: role takes 1 byte, an
    // offset 4.
    fbb.AddElement<std::uint8_t>(6, role, 0);
    return fbb.EndTable(start);
}

// The captureless lambdas in the cases convert to this plain function pointer. A null rows leaves
// the list field out, while one that returns no rows still writes an empty vector: "kind=2"
// against "kind=1 messages=[]". The slot is 6 for sessions and 8 for messages, and is unused
// without rows.
std::vector<std::uint8_t> raw_response(std::uint8_t kind, std::vector<flatbuffers::uoffset_t> (*rows)(flatbuffers::FlatBufferBuilder&),
                                       int list_slot, const char* error) {
    flatbuffers::FlatBufferBuilder fbb;
    flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<void>>> list;
    if (rows) {
        std::vector<flatbuffers::Offset<void>> offsets;
        for (auto o : rows(fbb)) offsets.emplace_back(o);
        list = fbb.CreateVector(offsets);
    }
    flatbuffers::Offset<flatbuffers::String> text;
    // The test is on the pointer and not the length, so an empty error text is still a present
    // field.
    if (error) text = fbb.CreateString(error);
    auto start = fbb.StartTable();
    fbb.AddOffset(10, text);
    if (rows) fbb.AddOffset(static_cast<flatbuffers::voffset_t>(list_slot), list);
    // Kind 0 is the default and is dropped, so a sessions answer carries no kind field.
    fbb.AddElement<std::uint8_t>(4, kind, 0);
    return finished(fbb, fbb.EndTable(start));
}

// The detail is read only when permission_id is given, so the two fields appear together or not at
// all. Session and text are written even when empty.
std::vector<std::uint8_t> raw_event(const char* session, const char* text, std::uint8_t kind, const char* permission_id,
                                    const char* detail) {
    flatbuffers::FlatBufferBuilder fbb;
    auto s = fbb.CreateString(session), t = fbb.CreateString(text);
    flatbuffers::Offset<flatbuffers::String> p, d;
    if (permission_id) {
        p = fbb.CreateString(permission_id);
        d = fbb.CreateString(detail);
    }
    auto start = fbb.StartTable();
    fbb.AddOffset(12, d);
    fbb.AddOffset(10, p);
    fbb.AddOffset(6, t);
    fbb.AddOffset(4, s);
    fbb.AddElement<std::uint8_t>(8, kind, 0);
    return finished(fbb, fbb.EndTable(start));
}

TEST(RelayWire, AnswersAreByteExactAndCarryOnlyWhatTheyHold) {
    struct Case {
        const char* name;
        RelayResponse answer;
        std::vector<std::uint8_t> by_hand;
        std::string dump;
    };
    // The time 1765800000123 dumps as 1.7658e+12, since %g keeps six significant digits. A change
    // in its low digits shows in the byte comparison and not in the dump.
    const Case cases[] = {
        {"no sessions", {RelayResponse::Sessions{}},
         raw_response(0, [](flatbuffers::FlatBufferBuilder&) { return std::vector<flatbuffers::uoffset_t>{}; }, 6, nullptr),
         "sessions=[]"},
        {"two sessions, one without a time",
         {RelayResponse::Sessions{{{"u1", "first", "/p", 1765800000123.0, 1765800000123.0}, {"codex:x", "", "", 0.0, 0.0}}}},
         raw_response(0,
                      [](flatbuffers::FlatBufferBuilder& fbb) {
                          auto a = raw_session(fbb, "u1", "first", "/p", 1765800000123.0);
                          auto b = raw_session(fbb, "codex:x", "", "", 0.0);
                          return std::vector<flatbuffers::uoffset_t>{a, b};
                      },
                      6, nullptr),
         "sessions=[{updated_at=1.7658e+12 activity_at=1.7658e+12 id='u1' title='first' project='/p'}"
         "{id='codex:x' title='' project=''}]"},
        {"empty history", {RelayResponse::History{}},
         raw_response(1, [](flatbuffers::FlatBufferBuilder&) { return std::vector<flatbuffers::uoffset_t>{}; }, 8, nullptr),
         "kind=1 messages=[]"},
        {"user and assistant messages",
         {RelayResponse::History{{{"0", {{"text", "hi", std::nullopt}}, 0}, {"1", {{"text", "hello", "m"}}, 1}}}},
         raw_response(1,
                      [](flatbuffers::FlatBufferBuilder& fbb) {
                          auto a = raw_message(fbb, "0", 0, "hi", nullptr);
                          auto b = raw_message(fbb, "1", 1, "hello", "m");
                          return std::vector<flatbuffers::uoffset_t>{a, b};
                      },
                      8, nullptr),
         "kind=1 messages=[{id='0' parts=[{type='text' text='hi'}]}{role=1 id='1' parts=[{type='text' text='hello' meta='m'}]}]"},
        {"ok", {RelayResponse::Ok{}}, raw_response(2, nullptr, 0, nullptr), "kind=2"},
        {"error", {RelayResponse::Error{"relay 인박스 미초기화"}}, raw_response(3, nullptr, 0, "relay 인박스 미초기화"),
         "kind=3 error='relay 인박스 미초기화'"},
        {"error with empty text", {RelayResponse::Error{""}}, raw_response(3, nullptr, 0, ""), "kind=3 error=''"},
    };
    for (const auto& c : cases) {
        const auto bytes = encode_relay_response(c.answer);
        EXPECT_EQ(bytes, c.by_hand) << c.name;
        flatbuffers::Verifier verifier(bytes.data(), bytes.size());
        // The null argument skips the file identifier check. This is an ASSERT because
        // dump_response follows offsets without checking them.
        ASSERT_TRUE(verifier.VerifyBuffer<wire::RelayResponse>(nullptr)) << c.name;
        EXPECT_EQ(dump_response(bytes), c.dump) << c.name;
    }
}

// A frame is the encoded event behind a 4-byte little-endian length that does not count itself: a
// 40-byte event would give 44 bytes starting 40, 0, 0, 0.
TEST(RelayWire, EventsAreByteExactAndFramedWithTheirLength) {
    struct Case {
        const char* name;
        RelayEvent event;
        std::vector<std::uint8_t> by_hand;
        std::string dump;
    };
    // The last value of each event is its kind. A kind of 0 is left out of the buffer, for the
    // permission prompt too, so its dump differs from a text event by permission_id and detail.
    const Case cases[] = {
        {"text", {"s1", "⟦think⟧x", std::nullopt, 0}, raw_event("s1", "⟦think⟧x", 0, nullptr, nullptr),
         "session_id='s1' text='⟦think⟧x'"},
        {"empty session and text", {"", "", std::nullopt, 0}, raw_event("", "", 0, nullptr, nullptr),
         "session_id='' text=''"},
        {"permission", {"s1", "", RelayPermissionPrompt{"current", "rm -rf build?"}, 0},
         raw_event("s1", "", 0, "current", "rm -rf build?"),
         "session_id='s1' text='' permission_id='current' detail='rm -rf build?'"},
        {"turn done", {"s1", "", std::nullopt, 1}, raw_event("s1", "", 1, nullptr, nullptr),
         "kind=1 session_id='s1' text=''"},
    };
    for (const auto& c : cases) {
        const auto bytes = encode_relay_event(c.event);
        EXPECT_EQ(bytes, c.by_hand) << c.name;
        EXPECT_EQ(dump_event(bytes), c.dump) << c.name;
        const auto frame = frame_relay_event(c.event);
        // Checked first so that the four reads of the length bytes stay in range.
        ASSERT_EQ(frame.size(), bytes.size() + 4) << c.name;
        // Bytes promote to int, so the top one is cast before its shift: a value of 128 or more
        // moved up by 24 would not fit a signed 32-bit int.
        const std::uint32_t length = frame[0] | frame[1] << 8 | frame[2] << 16 | static_cast<std::uint32_t>(frame[3]) << 24;
        EXPECT_EQ(length, bytes.size()) << c.name;
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), frame.begin() + 4)) << c.name;
    }
    // A length past 255 shows the byte order.
    const auto long_frame = frame_relay_event({"s", std::string(300, 'a'), std::nullopt, 0});
    // The 300 characters make n at least 300, so n >> 8 is not 0 and the second byte has to carry
    // it. It stays far below 65536, which leaves the upper two bytes 0.
    const std::uint32_t n = static_cast<std::uint32_t>(long_frame.size() - 4);
    EXPECT_EQ(long_frame[0], n & 0xff);
    EXPECT_EQ(long_frame[1], (n >> 8) & 0xff);
    EXPECT_EQ(long_frame[2], 0);
    EXPECT_EQ(long_frame[3], 0);
}

}  // namespace
}  // namespace relay
