#include "updater/manifest.hpp"

#include <string>

#include "vantorel_core/store/json_file.hpp"

namespace updater {

namespace {

using vantorel_core::Json;
using vantorel_core::Error;

// Reads a platform entry; none when a required field is missing or a field has the wrong type.
std::optional<Release> read_release(const Json& entry) {
    if (!entry.is_object()) return std::nullopt;
    Release release;
    auto url = entry.find("url");
    auto sha256 = entry.find("sha256");
    if (url == entry.end() || !url->is_string() || sha256 == entry.end() || !sha256->is_string())
        return std::nullopt;
    release.url = url->get<std::string>();
    release.sha256 = sha256->get<std::string>();
    if (auto page = entry.find("download_url"); page != entry.end()) {
        if (!page->is_string()) return std::nullopt;
        release.download_url = page->get<std::string>();
    }
    if (auto version = entry.find("version"); version != entry.end() && !version->is_null()) {
        if (!version->is_string()) return std::nullopt;
        release.version = version->get<std::string>();
    }
    return release;
}

}  // namespace

vantorel_core::Result<std::optional<ReleaseInfo>> parse_manifest(std::string_view text,
                                                                std::string_view platform_key) {
    // The download host is outside the program: its text goes through the depth-guarded reader.
    std::optional<Json> parsed = vantorel_core::parse_outside_json(text);
    if (!parsed) return Error{"매니페스트 JSON 파싱 실패", {"invalid JSON"}};
    const Json& manifest = *parsed;
    // A page that is JSON but not a manifest (a portal's or proxy's answer) is a failed check, never "no update".
    if (!manifest.is_object()) return Error{"매니페스트 형식 오류", {"not an object"}};
    auto platforms = manifest.find("platforms");
    if (platforms == manifest.end() || !platforms->is_object())
        return Error{"매니페스트 형식 오류", {"no platforms object"}};

    std::optional<std::string> top_version;
    if (auto version = manifest.find("version"); version != manifest.end() && version->is_string())
        top_version = version->get<std::string>();
    auto entry = platforms->find(std::string(platform_key));
    // A valid manifest that lists no release for this platform has nothing to offer it.
    if (entry == platforms->end()) return std::optional<ReleaseInfo>();

    std::optional<Release> release = read_release(*entry);
    if (!release) return Error{"플랫폼 릴리스 파싱 실패", {"invalid release entry"}};

    std::optional<std::string> version = release->version ? release->version : top_version;
    if (!version) return Error{"매니페스트에 version 없음(top-level/플랫폼 모두)"};
    return std::optional<ReleaseInfo>(ReleaseInfo{std::move(*version), std::move(*release)});
}

}  // namespace updater
