#include "vantorel_core/store/settings.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>

#include "base/env.hpp"
#include "vantorel_core/log/log.hpp"
#include "vantorel_core/store/json_file_kept.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "vantorel_core/text/theme.hpp"

namespace vantorel_core {

namespace {

// The double that prints as the shortest decimal reading back as the same 32-bit float, so the file says
// 15.0 or 16.5 rather than the float's full binary expansion.
double shortest_float_value(float value) { return std::strtod(fmt::format("{}", value).c_str(), nullptr); }

Json optional_texts_to_json(const std::vector<std::optional<std::string>>& texts) {
    Json out = Json::array();
    for (const auto& text : texts) out.push_back(text ? Json(*text) : Json(nullptr));
    return out;
}

std::vector<std::optional<std::string>> decode_optional_texts(const Json& value) {
    return decode_array<std::optional<std::string>>(value, [](const Json& element) -> std::optional<std::string> {
        if (element.is_null()) return std::nullopt;
        return decode_string(element);
    });
}

std::vector<std::string> decode_texts(const Json& value) { return decode_array<std::string>(value, decode_string); }

std::vector<std::pair<std::string, std::string>> decode_keybinds(const Json& value) {
    return decode_array<std::pair<std::string, std::string>>(value, [](const Json& pair) {
        if (!pair.is_array() || pair.size() != 2) throw DecodeError("keybinds: expected a pair");
        return std::pair{decode_string(pair[0]), decode_string(pair[1])};
    });
}

// Leaves in `keybinds` only the entries the window can use: a known action and a chord that reads and that
// the action may take. A later entry of the same action replaces an earlier one, as the window reads them.
void keep_usable_keybinds(SettingsRead& read) {
    std::vector<std::pair<std::string, std::string>>& entries = read.settings.keybinds;
    std::set<ShortcutAction::Value> bound;
    for (const auto& [name, text] : entries) {
        const std::optional<ShortcutAction> action = ShortcutAction::from_name(name);
        if (action && KeyBinding::parse(text)) bound.insert(*action);
    }
    std::map<ShortcutAction::Value, KeyBinding> taken;
    std::vector<std::pair<std::string, std::string>> kept;
    for (const auto& [name, text] : entries) {
        const std::optional<ShortcutAction> action = ShortcutAction::from_name(name);
        const std::optional<KeyBinding> chord = KeyBinding::parse(text);
        if (!action) {
            read.refused_keybinds.push_back({name, text, RefusedKeybind::Reason::UnknownAction, {}});
            continue;
        }
        if (!chord) {
            read.refused_keybinds.push_back({name, text, RefusedKeybind::Reason::UnreadableChord, {}});
            continue;
        }
        // Every other action holds the chord the file gave it so far; one the file binds only further on
        // holds nothing yet (its built-in chord is free); the rest hold their built-in ones. So of two
        // entries on one chord the first is used.
        std::map<ShortcutAction::Value, KeyBinding> held;
        for (const ShortcutAction::Value other : bound) held[other] = KeyBinding{};
        for (const auto& [other, binding] : taken) held[other] = binding;
        if (const std::optional<ChordRefusal> refusal = chord_refusal(*action, *chord, held)) {
            read.refused_keybinds.push_back({name, text, RefusedKeybind::Reason::Taken, *refusal});
            continue;
        }
        taken[*action] = *chord;
        kept.emplace_back(name, text);
    }
    entries = std::move(kept);
}

}  // namespace

bool is_split_layout_name(std::string_view name) {
    // The names `SplitLayout` reads (the settings store sits below the window state, so it keeps its own
    // list; a test holds the two together).
    constexpr std::string_view names[] = {"single", "left_right", "top_bottom", "quad", "left_stack_right",
                                          "three_column"};
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

std::filesystem::path settings_path() {
    std::filesystem::path base;
    if (auto xdg = env_var("XDG_CONFIG_HOME"))
        base = *xdg;
    else
        base = std::filesystem::path(env_var("HOME").value_or(".")) / ".config";
    return base / "vantorel" / "settings.json";
}

Json settings_to_json(const Settings& s) {
    Json out = Json::object();
    out["mode"] = s.mode;
    out["theme"] = s.theme;
    out["lang"] = s.lang;
    out["font_size"] = shortest_float_value(s.font_size);
    out["notifications"] = s.notifications;
    out["sound"] = s.sound;
    out["usage_analytics"] = s.usage_analytics;
    out["split_layout"] = s.split_layout;
    out["pane_roots"] = optional_texts_to_json(s.pane_roots);
    out["split_show_all"] = s.split_show_all;
    out["remote_access"] = s.remote_access;
    out["pane_nav_hint_shown"] = s.pane_nav_hint_shown;
    out["onboarding_shown"] = s.onboarding_shown;
    out["permission_mode"] = s.permission_mode;
    out["left_panel_open"] = s.left_panel_open;
    out["side_panel_open"] = s.side_panel_open;
    out["pane_cli_session"] = optional_texts_to_json(s.pane_cli_session);
    out["pane_mode"] = s.pane_mode;
    out["pane_model_mode"] = s.pane_model_mode;
    out["archived_cli_sessions"] = s.archived_cli_sessions;
    out["pinned_cli_sessions"] = s.pinned_cli_sessions;
    out["claude_enabled"] = s.claude_enabled;
    out["codex_enabled"] = s.codex_enabled;
    out["workspace_tabs"] = s.workspace_tabs;
    out["workspace_tab"] = s.workspace_tab;
    out["active_shell"] = s.active_shell;
    Json keybinds = Json::array();
    for (const auto& [action, binding] : s.keybinds) keybinds.push_back(Json::array({action, binding}));
    out["keybinds"] = keybinds;
    if (!s.pane_drafts.empty())
        out["pane_drafts"] = s.pane_drafts;
    if (!s.pane_session_labels.empty())
        out["pane_session_labels"] = s.pane_session_labels;
    if (s.kept_planner_edits.is_object())
        out["kept_planner_edits"] = s.kept_planner_edits;
    return out;
}

SettingsRead decode_settings_keys(const Json& value) {
    RecordReader r(value, {"mode", "theme", "lang", "font_size", "notifications", "sound", "usage_analytics",
                           "split_layout", "pane_roots", "split_show_all", "remote_access", "pane_nav_hint_shown",
                           "onboarding_shown", "permission_mode", "left_panel_open", "side_panel_open",
                           "pane_cli_session", "pane_mode", "pane_model_mode", "archived_cli_sessions",
                           "pinned_cli_sessions", "claude_enabled", "codex_enabled", "workspace_tabs",
                           "workspace_tab", "active_shell", "keybinds"});
    SettingsRead read;
    Settings& s = read.settings;
    // Each key on its own: a value of the wrong type or range leaves that key at its default (a privacy
    // switch at off) and is named in `fallen_back`; every other key keeps what the user chose.
    auto field = [&](const char* key, auto&& decode) {
        const Json* v = r.find(key);
        if (v == nullptr) return;
        try {
            decode(*v);
        } catch (const DecodeError&) {
            read.fallen_back.emplace_back(key);
        } catch (const Json::exception&) {
            read.fallen_back.emplace_back(key);
        }
    };
    auto flag = [&](const char* key, bool& target) {
        field(key, [&](const Json& v) { target = decode_bool(v); });
    };
    auto privacy_flag = [&](const char* key, bool& target) {
        field(key, [&](const Json& v) {
            target = false;
            target = decode_bool(v);
        });
    };
    auto texts = [&](const char* key, std::vector<std::string>& target) {
        field(key, [&](const Json& v) { target = decode_texts(v); });
    };
    auto optional_texts = [&](const char* key, std::vector<std::optional<std::string>>& target) {
        field(key, [&](const Json& v) { target = decode_optional_texts(v); });
    };
    // A text of the right type that names nothing the program knows is treated as a wrong type: named, kept
    // aside, and left at its default, so the next save never writes the default over it unsaid.
    auto known_text = [&](const char* key, std::string& target, auto&& known) {
        field(key, [&](const Json& v) {
            std::string value = decode_string(v);
            if (!known(value)) throw DecodeError(std::string(key) + ": unknown value");
            target = std::move(value);
        });
    };
    // A text the window reads by name, which falls back on its own for a name it does not know: the value
    // is kept as it was read (so the window falls back exactly as before), and a name the program does not
    // know is named and kept aside, since the next save writes what the window shows over it.
    auto named_text = [&](const char* key, std::string& target, const std::vector<std::string_view>& known) {
        field(key, [&](const Json& v) {
            target = decode_string(v);
            if (std::find(known.begin(), known.end(), target) == known.end()) read.fallen_back.emplace_back(key);
        });
    };
    auto named_texts = [&](const char* key, std::vector<std::string>& target,
                           const std::vector<std::string_view>& known) {
        field(key, [&](const Json& v) {
            target = decode_texts(v);
            if (std::any_of(target.begin(), target.end(), [&](const std::string& name) {
                    return std::find(known.begin(), known.end(), name) == known.end();
                }))
                read.fallen_back.emplace_back(key);
        });
    };
    // The names the window reads (the settings store sits below the window state, so it keeps its own
    // lists, as for the split layouts).
    const std::vector<std::string_view> roles = {"flow", "logic", "architect"};
    const std::vector<std::string_view> tabs = {"todo", "kanban", "calendar", "dashboard"};
    named_text("mode", s.mode, roles);
    known_text("theme", s.theme, [](const std::string& id) {
        return std::any_of(THEMES.begin(), THEMES.end(), [&](const Theme& theme) { return theme.id == id; });
    });
    known_text("lang", s.lang, [](const std::string& code) {
        return code == "zh-tw" || code == "zh-hk" || Language::from_code(code).code() == code;
    });
    field("font_size", [&](const Json& v) {
        const float size = decode_f32(v);
        if (!(size >= kMinFontSize && size <= kMaxFontSize)) throw DecodeError("font_size: out of range");
        s.font_size = size;
    });
    flag("notifications", s.notifications);
    flag("sound", s.sound);
    privacy_flag("usage_analytics", s.usage_analytics);
    known_text("split_layout", s.split_layout, is_split_layout_name);
    optional_texts("pane_roots", s.pane_roots);
    flag("split_show_all", s.split_show_all);
    privacy_flag("remote_access", s.remote_access);
    flag("pane_nav_hint_shown", s.pane_nav_hint_shown);
    flag("onboarding_shown", s.onboarding_shown);
    known_text("permission_mode", s.permission_mode, [](const std::string& name) {
        return name == "acceptEdits" || name == "plan" || name == "bypassPermissions";
    });
    flag("left_panel_open", s.left_panel_open);
    flag("side_panel_open", s.side_panel_open);
    optional_texts("pane_cli_session", s.pane_cli_session);
    named_texts("pane_mode", s.pane_mode, {"vantorel", "claude", "codex"});
    texts("pane_model_mode", s.pane_model_mode);
    texts("archived_cli_sessions", s.archived_cli_sessions);
    texts("pinned_cli_sessions", s.pinned_cli_sessions);
    flag("claude_enabled", s.claude_enabled);
    flag("codex_enabled", s.codex_enabled);
    named_texts("workspace_tabs", s.workspace_tabs, tabs);
    named_text("workspace_tab", s.workspace_tab, tabs);
    named_text("active_shell", s.active_shell, {"workspace", "workbench"});
    field("keybinds", [&](const Json& v) { s.keybinds = decode_keybinds(v); });
    keep_usable_keybinds(read);
    // The per-pane lists added later have no place in the positional form.
    if (value.is_object()) {
        if (auto v = value.find("pane_drafts"); v != value.end())
            field("pane_drafts", [&](const Json& j) { s.pane_drafts = decode_texts(j); });
        if (auto v = value.find("pane_session_labels"); v != value.end())
            field("pane_session_labels", [&](const Json& j) { s.pane_session_labels = decode_texts(j); });
        // The planner edits a quit could not write are the program's own: anything but an object is no edit.
        if (auto v = value.find("kept_planner_edits"); v != value.end() && v->is_object())
            s.kept_planner_edits = *v;
    }
    return read;
}

Settings decode_settings(const Json& value) { return decode_settings_keys(value).settings; }

SettingsRead settings_read(const std::filesystem::path& path) {
    SettingsRead read;
    bool decoded = false;
    std::optional<std::filesystem::path> kept_as;
    // A key written twice (a hand edit, a merge) costs nothing but the earlier value: the last one counts.
    std::vector<std::string> repeated;
    const ReadOutcome outcome = read_json_file_kept(
        path,
        [&](const Json& value) {
            read = decode_settings_keys(value);
            decoded = true;
            std::vector<std::string> kept_for = read.fallen_back;
            if (!read.refused_keybinds.empty()) kept_for.emplace_back("keybinds");
            return kept_for;
        },
        &kept_as, &repeated);
    if (decoded) read.repeated = std::move(repeated);
    // A file that does not read at all gives the defaults, but never with a privacy switch on.
    if (outcome == ReadOutcome::Unreadable && !decoded) {
        read = SettingsRead{};
        read.settings.usage_analytics = false;
        read.settings.remote_access = false;
        read.unreadable = true;
    }
    read.kept_as = std::move(kept_as);
    // The settings are read by several parts of the program at start: each fallen-back key is logged once
    // for the file it was read from, not at every read.
    static std::mutex logged_mutex;
    static std::set<std::string> logged;
    for (const std::string& key : read.fallen_back) {
        std::lock_guard lock(logged_mutex);
        if (logged.insert(path.string() + '\n' + key).second)
            log::warn("vantorel", "설정 값 오류 — 기본값 사용: {}", key);
    }
    for (const std::string& key : read.repeated) {
        std::lock_guard lock(logged_mutex);
        if (logged.insert(path.string() + "\nrepeated\n" + key).second)
            log::warn("vantorel", "설정 키 중복 — 마지막 값 사용: {}", key);
    }
    return read;
}

Settings settings_load(const std::filesystem::path& path) { return settings_read(path).settings; }

Status settings_save(const Settings& settings, const std::filesystem::path& path) {
    const AtomicWriteTexts texts{"설정 디렉터리 생성 실패", "설정 직렬화 실패", "설정 임시파일 쓰기 실패",
                                 "settings.json rename 실패"};
    return write_json_atomic_with(
        path, settings_to_json(settings),
        [](const std::filesystem::path& target) {
            std::filesystem::path temp = target;
            return temp.replace_extension(std::to_string(::getpid()) + ".tmp");
        },
        texts);
}

}  // namespace vantorel_core
