#include "conversation/shown_text.hpp"

#include "agent/bridge/event_text.hpp"

namespace vantorel::conversation {

std::string_view shown_message_text(vantorel_core::Language language, std::string_view text, std::string& storage) {
    if (!text.starts_with(agent::kOutputCutMarker)) return text;
    storage.assign(vantorel_core::i18n_lookup(language, "timeline.cut_marker"));
    storage.push_back('\n');
    storage.append(text.substr(agent::kOutputCutMarker.size()));
    return storage;
}

}  // namespace vantorel::conversation
