#include "agent/tools/memory_tools.hpp"

#include <fmt/format.h>

#include <cerrno>

#include "agent/tools/tool_arguments.hpp"
#include "agent/tools/tool_executor.hpp"
#include "confined_files.hpp"
#include "platform/http/client.hpp"
#include "base/env.hpp"
#include "base/utf8.hpp"
#include "vantorel_core/store/file_lock.hpp"
#include "vantorel_core/store/file_lock_try.hpp"
#include "vantorel_core/store/json_file.hpp"
#include "vantorel_core/store/whole_file.hpp"
#include "vantorel_core/text/text.hpp"

namespace agent {

using vantorel_core::ToolOutput;

namespace {

constexpr std::size_t size_notice_bytes = 8000;
constexpr const char* memory_header = "# 프로젝트 메모리 (vantorel)\n\n";

}  // namespace

ToolOutput remember_tool(const std::filesystem::path& root, const Json& arguments,
                         const vantorel_core::LockClock& lock_clock, const vantorel_core::StopCheck& stop) {
    const std::string* note_text = text_argument(arguments, "note");
    if (note_text == nullptr) return ToolOutput::failure("note 누락");
    const std::string note(vantorel_core::trim(*note_text));
    if (note.empty()) return ToolOutput::failure("빈 메모는 저장하지 않습니다");

    std::error_code error;
    const std::filesystem::path project = std::filesystem::canonical(root, error);
    if (error) return ToolOutput::failure("루트 경로 해석 실패");
    // The memory's folder and file are the program's own: they are reached through no link at all, so a
    // repository that ships either as a link (out of the project or not) gets an error, never a file
    // written through it.
    if (auto made = platform::files::create_folder_beneath(project, ".vantorel"); !made) {
        if (platform::files::is_link_error(made.error()))
            return ToolOutput::failure(fmt::format("메모리 저장 실패: .vantorel: {}", made.error().message));
        return ToolOutput::failure(fmt::format(".vantorel 생성 실패: {}", made.error().message));
    }
    const std::filesystem::path path = project / ".vantorel" / "memory.md";

    // Two turns of one project may remember at once: the read-append-write cycle runs under a lock. A lock
    // path planted as a link is refused at once, as a link in place of memory.md is, and so is anything
    // else that is not a lock file (a folder, a FIFO, a socket): waited on as a live lock, it would hold
    // the turn for the lock's whole patience and could never be taken over.
    const std::filesystem::path lock_path = path.parent_path() / "memory.lock";
    const std::filesystem::file_status lock_entry = std::filesystem::symlink_status(lock_path, error);
    if (std::filesystem::is_symlink(lock_entry))
        return ToolOutput::failure(fmt::format("메모리 저장 실패: {}", std::generic_category().message(ELOOP)));
    if (std::filesystem::exists(lock_entry) && !std::filesystem::is_regular_file(lock_entry))
        return ToolOutput::failure("메모리 저장 실패: .vantorel/memory.lock 이 잠금 파일이 아닙니다");
    vantorel_core::FileLock lock = vantorel_core::acquire_file_lock(lock_path, lock_clock, stop);
    // Without the lock another turn's note could be lost: the note is not written at all.
    if (!lock.held() && lock.refusal() == vantorel_core::LockRefusal::Stopped)
        return ToolOutput::failure(std::string(kStoppedCallText));
    if (!lock.held() && lock.refusal() == vantorel_core::LockRefusal::NotALockFile)
        return ToolOutput::failure("메모리 저장 실패: .vantorel/memory.lock 이 잠금 파일이 아닙니다");
    if (!lock.held()) return ToolOutput::failure("메모리 저장 실패: .vantorel/memory.lock 잠금을 얻지 못했습니다");
    // Read and written beneath the project without following any link.
    std::string text;
    auto existing = confined::read_whole(project, path, confined::Links::NotFollowed);
    if (existing) {
        text = std::move(existing.value());
        // A file that is not UTF-8 text is the user's, not ours to rewrite.
        if (!vantorel_core::is_valid_utf8(text))
            return ToolOutput::failure("메모리 저장 실패: memory.md 가 UTF-8 텍스트가 아닙니다");
    } else if (existing.error().code != ENOENT) {
        return ToolOutput::failure(fmt::format("메모리 저장 실패: {}", existing.error().message));
    }
    if (vantorel_core::trim(text).empty()) text = memory_header;
    else if (text.back() != '\n') text += '\n';
    text += "- " + note + "\n";
    // A fresh temporary name created exclusively beside the file, then renamed over it.
    if (auto written = confined::write_whole(project, path, text, confined::Links::NotFollowed); !written)
        return ToolOutput::failure(fmt::format("메모리 저장 실패: {}", written.error().message));
    std::string reply = fmt::format("메모리에 저장: {}", note);
    if (text.size() > size_notice_bytes)
        reply += "\n(메모리가 길어졌습니다 — .vantorel/memory.md 를 read_file 후 중복·오래된 항목을 정리/요약해 edit_file 로 줄여주세요.)";
    return ToolOutput::success(reply);
}

ToolOutput recall_tool(const std::filesystem::path& root, const Json& arguments, const RecallSettings& settings,
                       const vantorel_core::StopCheck& stop) {
    const std::string* query_text = text_argument(arguments, "query");
    if (query_text == nullptr) return ToolOutput::failure("query 누락");
    const std::string query(vantorel_core::trim(*query_text));
    if (query.empty()) return ToolOutput::failure("빈 쿼리는 검색하지 않습니다");
    auto base = vantorel_core::env_var("ORVEX_SERVICE_URL");
    if (!base) return ToolOutput::success("(ORVEX 회상 비활성 — ORVEX_SERVICE_URL 미설정)");
    std::string repo = vantorel_core::env_var("ORVEX_REPO_ID").value_or("");
    if (!vantorel_core::env_var("ORVEX_REPO_ID")) {
        const std::string last = root.filename().string();
        repo = !last.empty() && vantorel_core::is_valid_utf8(last) ? last : "default";
    }
    std::uint64_t k = integer_argument(arguments, "k").value_or(5);
    k = k == 0 ? 1 : std::min<std::uint64_t>(k, 20);
    std::string url = *base;
    while (!url.empty() && url.back() == '/') url.pop_back();
    url += "/recall";

    Json body = Json::object();
    body["query"] = query;
    body["repo_id"] = repo;
    body["k"] = k;
    platform::http::Request request;
    request.method = "POST";
    request.url = url;
    request.headers = {{"Content-Type", "application/json"}};
    request.body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
    request.timeouts.total = settings.timeout;
    request.cancelled = stop;
    const auto stopped = [](const platform::http::HttpError& error) {
        return error.kind == platform::http::ErrorKind::Cancelled;
    };
    auto sent = platform::http::send(std::move(request));
    if (!sent && stopped(sent.error())) return ToolOutput::failure(std::string(kStoppedCallText));
    if (!sent) return ToolOutput::failure(fmt::format("ORVEX 회상 실패: {}", sent.error().description));
    if (sent.value().status() >= 400)
        return ToolOutput::failure(fmt::format("ORVEX 회상 실패: HTTP status {}", sent.value().status()));
    auto text = sent.value().read_to_end();
    if (!text && stopped(text.error())) return ToolOutput::failure(std::string(kStoppedCallText));
    if (!text) return ToolOutput::failure(fmt::format("ORVEX 회상 실패: {}", text.error().description));
    std::optional<Json> parsed = vantorel_core::parse_outside_json(text.value());
    if (!parsed) return ToolOutput::failure("ORVEX 응답 파싱 실패: invalid JSON");
    const Json& answer = *parsed;
    std::string injection;
    if (answer.is_object())
        if (auto it = answer.find("injection"); it != answer.end() && it->is_string()) injection = it->get<std::string>();
    if (vantorel_core::trim(injection).empty()) return ToolOutput::success("(회상된 관련 메모리 없음)");
    return ToolOutput::success(injection);
}

}  // namespace agent
