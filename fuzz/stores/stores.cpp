// The strict JSON reader and the record decoders of every store file: settings, workspace, window index
// and window files, session index and session files. The first byte picks the file kind, the rest is its
// text. A decoded record must survive being written and read back unchanged.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "vantorel_core/store/chat_records.hpp"
#include "vantorel_core/store/json_file.hpp"
#include "vantorel_core/store/settings.hpp"
#include "vantorel_core/store/window_store.hpp"
#include "vantorel_core/planner/workspace_store.hpp"

namespace {

using vantorel_core::Json;

// Takes the text's parsed value through decode, encode, print, strict parse and decode again, then
// compares the two records rather than the two texts. Input whose layout differs from the written
// form therefore passes as long as both decodes agree. T is named by the caller and must be
// default-constructible, assignable and comparable with ==.
template <class T, class Decode, class Encode>
void round_trip(const Json& value, Decode decode, Encode encode) {
    T record;
    try {
        record = decode(value);
    } catch (const vantorel_core::DecodeError&) {
        return;  // not the record's form: the store keeps its default
    }
    const std::string written = vantorel_core::to_pretty_json(encode(record));
    const auto reread = vantorel_core::parse_json_strict(written);
    if (!reread) std::abort();
    T again;
    try {
        // The same exception that ends the first decode quietly is fatal here, because this JSON
        // came from encode and not from the input.
        again = decode(*reread);
    } catch (const vantorel_core::DecodeError&) {
        std::abort();
    }
    if (!(again == record)) std::abort();
}

// Binds the element decoder, so that round_trip can call it with the value alone.
std::vector<std::string> decode_ids(const Json& value) {
    return vantorel_core::decode_array<std::string>(value, vantorel_core::decode_string);
}
Json encode_ids(const std::vector<std::string>& ids) { return Json(ids); }

std::vector<vantorel_core::SessionMeta> decode_index(const Json& value) {
    return vantorel_core::decode_array<vantorel_core::SessionMeta>(value, vantorel_core::decode_session_meta);
}
Json encode_index(const std::vector<vantorel_core::SessionMeta>& index) {
    // Starts as an array so that an index with no sessions is still written as one.
    Json out = Json::array();
    for (const auto& meta : index) out.push_back(vantorel_core::session_meta_to_json(meta));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantorel_fuzz::FuzzInput input(data, size);
    // Has to be taken before rest(), or the kind byte would be parsed as part of the JSON.
    const std::uint8_t kind = input.take_byte();
    const auto value = vantorel_core::parse_json_strict(input.rest());
    if (!value) return 0;
    // Each byte value lands on a kind: the digits '0' to '5' are 48 to 53, so they pick 0 to 5
    // directly, and 255 gives 3, the window state.
    switch (kind % 6) {
        case 0:
            round_trip<vantorel_core::Settings>(*value, vantorel_core::decode_settings, vantorel_core::settings_to_json);
            break;
        case 1:
            round_trip<vantorel_core::WorkspaceStore>(*value, vantorel_core::decode_workspace_store,
                                                      vantorel_core::workspace_store_to_json);
            break;
        case 2:
            round_trip<std::vector<std::string>>(*value, decode_ids, encode_ids);
            break;
        case 3:
            round_trip<vantorel_core::WindowState>(*value, vantorel_core::decode_window_state,
                                                   vantorel_core::window_state_to_json);
            break;
        case 4:
            round_trip<std::vector<vantorel_core::SessionMeta>>(*value, decode_index, encode_index);
            break;
        // Reached only by remainder 5.
        default:
            round_trip<std::vector<vantorel_core::ChatMessage>>(*value, vantorel_core::decode_chat_messages,
                                                                vantorel_core::chat_messages_to_json);
            break;
    }
    return 0;
}
