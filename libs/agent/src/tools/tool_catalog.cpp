/*
 * Builds the list of built-in tools, each with a name, a description and a JSON Schema for its
 * arguments, and answers whether a name belongs to that list. Small helpers make the schema of one
 * parameter, `object_schema` gathers those under their names, and `tool_spec` joins the result to
 * the name and description. The texts and limits here only describe the tools; the handlers read
 * and check the arguments themselves. Nothing is cached, so each call builds the whole list anew.
 */
#include "agent/tools/tool_catalog.hpp"

#include <array>
#include <initializer_list>
#include <utility>

namespace agent {

namespace {

Json typed_param(const char* type, const std::string& description) {
    Json schema = Json::object();
    schema["type"] = type;
    schema["description"] = description;
    return schema;
}

Json integer_param(const std::string& description) { return typed_param("integer", description); }
Json bool_param(const std::string& description) { return typed_param("boolean", description); }

// A string limited to the given values: {"auto", "bing"} becomes "type": "string" with "enum":
// ["auto", "bing"]. The values are spelled exactly as the tool is to receive them.
Json enum_param(std::initializer_list<const char*> values, const std::string& description) {
    Json schema = Json::object();
    schema["type"] = "string";
    schema["enum"] = Json::array();
    for (const char* value : values) schema["enum"].push_back(value);
    schema["description"] = description;
    return schema;
}

using Properties = std::vector<std::pair<const char*, Json>>;

// "type", "properties", then "required" unless `required` is none.
Json object_schema(Properties properties, std::optional<std::vector<const char*>> required) {
    Json schema = Json::object();
    schema["type"] = "object";
    // Set to an object before the loop, so that a tool without parameters would still show {} here
    // and not null.
    schema["properties"] = Json::object();
    // `properties` is the function's own copy, so its schemas can be moved out. A name given twice
    // would keep only the later schema.
    for (auto& [name, property] : properties) schema["properties"][name] = std::move(property);
    if (required) {
        // An empty list still writes "required": [], unlike none, which leaves the key out.
        schema["required"] = Json::array();
        for (const char* name : *required) schema["required"].push_back(name);
    }
    return schema;
}

ToolSpec tool_spec(const char* name, const char* description, Json parameters) {
    return ToolSpec{name, description, std::move(parameters)};
}

// One replacement within a batch. Both strings are required here, while edit_file's own top-level
// pair is optional, because an item has no other way to say what to replace. `replace_all` is
// built by hand since `typed_param` would add a description.
Json edit_item_schema() {
    Json replace_all = Json::object();
    replace_all["type"] = "boolean";
    return object_schema({{"old_string", string_param("기존")},
                          {"new_string", string_param("신규")},
                          {"replace_all", std::move(replace_all)}},
                         std::vector<const char*>{"old_string", "new_string"});
}

Json edits_param() {
    Json schema = Json::object();
    schema["type"] = "array";
    schema["description"] = "배치 모드: 여러 {old_string,new_string,replace_all?} 를 순서대로 적용";
    schema["items"] = edit_item_schema();
    return schema;
}

// The names `is_builtin_tool_name` accepts, in the order `builtin_tool_specs` lists them. A new
// tool needs an entry in both places and a matching `kBuiltinToolCount`: more names than the count
// do not compile, while fewer leave empty entries at the end, and an empty name would then count
// as built in.
constexpr std::array<std::string_view, kBuiltinToolCount> kNames = {
    "read_file", "write_file", "edit_file", "list_dir",  "bash",   "grep",    "glob",
    "web_search", "web_fetch", "remember",  "recall",    "lsp",    "astgrep",
};

}  // namespace

// Stands outside the unnamed namespace because the header declares it; that declaration also lets
// `edit_item_schema` call it further up.
Json string_param(const std::string& description) { return typed_param("string", description); }

// An exact comparison, case included: "bash" is found, "Bash" and "bash " are not.
bool is_builtin_tool_name(std::string_view name) {
    for (std::string_view known : kNames)
        if (known.size() == name.size() && known == name) return true;
    return false;
}

std::vector<ToolSpec> builtin_tool_specs() {
    using Required = std::vector<const char*>;
    std::vector<ToolSpec> specs;
    // Room for the full list at once, so that adding a spec does not move the earlier ones.
    specs.reserve(kBuiltinToolCount);
    // The doubled backslash puts the two characters \t into the description, not a real tab. Only
    // `path` is required; the texts of the others state what applies without them.
    specs.push_back(tool_spec(
        "read_file",
        "파일을 줄번호 붙여 읽는다(`번호\\t내용`). 큰 파일은 offset(시작줄,1-based)+limit(최대 줄, 기본 2000)으로 나눠 "
        "읽는다. ⚠️ 줄번호는 메타데이터 — edit_file 의 old_string 에는 번호를 떼고 실제 내용만 넣어라.",
        object_schema({{"path", string_param("상대경로")},
                       {"offset", integer_param("시작 줄(1-based, 선택)")},
                       {"limit", integer_param("읽을 최대 줄 수(기본 2000)")}},
                      Required{"path"})));
    specs.push_back(tool_spec("write_file", "파일을 생성/덮어쓴다",
                         object_schema({{"path", string_param("상대경로")}, {"content", string_param("내용")}},
                                       Required{"path", "content"})));
    // Only `path` is required because there are two ways to call the tool: `old_string` with
    // `new_string`, or a list in `edits`. The schema does not say that one of them must be
    // present, so that is left to the handler.
    specs.push_back(tool_spec(
        "edit_file",
        "파일에서 old_string→new_string 치환. 기본은 **정확히 1곳**(여러 곳이면 모호 거부 — 더 구체적 문맥 또는 "
        "replace_all:true). old_string 은 파일과 정확히 일치해야 하니 먼저 read_file 로 확인(줄번호는 떼고). 한 파일을 "
        "여러 곳 고칠 땐 **edits[]** 배치로 한 번에 — 순차·원자적(하나라도 실패 시 아무것도 안 씀).",
        object_schema({{"path", string_param("상대경로")},
                       {"old_string", string_param("치환할 기존 문자열(단일 모드)")},
                       {"new_string", string_param("새 문자열(단일 모드)")},
                       {"replace_all", bool_param("모든 매치 치환(기본 false)")},
                       {"edits", edits_param()}},
                      Required{"path"})));
    // The only tool that passes none for `required`: its schema has no such key, and a call
    // without `path` fits it.
    specs.push_back(tool_spec("list_dir", "디렉터리 목록", object_schema({{"path", string_param("상대경로")}}, std::nullopt)));
    // The times given here repeat `kDefaultTimeoutMs` and `kMaxTimeoutMs` of the shell tool and
    // must change with them. `shell_timeout` clamps what arrives: 900000 becomes 600000 and 500
    // becomes 1000, while a negative number or a fraction counts as not given and yields 120000.
    specs.push_back(tool_spec(
        "bash",
        "프로젝트 루트에서 셸 명령 실행. 출력이 크면 head/tail 로 잘린다. 기본 120s 타임아웃(초과 시 강제 종료) — "
        "개발서버 등 오래 도는 건 `명령 &` 로 백그라운드 실행하거나 timeout_ms 를 올려라. 파일 찾기는 bash 대신 "
        "grep/glob 우선.",
        object_schema({{"command", string_param("실행할 셸 명령")},
                       {"timeout_ms", integer_param("타임아웃(ms, 기본 120000, 최대 600000)")}},
                      Required{"command"})));
    // The three `output_mode` values appear twice, in the description, which explains them, and in
    // the enum, which limits them; a new mode belongs in both. The limits on `context` and
    // `max_results` are only text, as `integer_param` writes no minimum or maximum.
    specs.push_back(tool_spec(
        "grep",
        "정규식(RE2 — lookahead/lookbehind/backreference 미지원)으로 파일 내용 검색(gitignore 존중). output_mode 로 "
        "결과 형태를 고른다: content=`path:line:내용`(기본), files_with_matches=매치 파일 경로만(가볍게 훑기), "
        "count=파일별 매치 수. glob 로 파일을 좁히고(예 \"**/*.rs\"), ignore_case 로 대소문자 무시, context 로 매치 "
        "앞뒤 줄을 함께 본다.",
        object_schema({{"pattern", string_param("정규식 패턴")},
                       {"path", string_param("검색 시작 하위경로(선택, 기본 루트)")},
                       {"glob", string_param("파일명 글롭 필터(선택, 예 **/*.ts)")},
                       {"output_mode", enum_param({"content", "files_with_matches", "count"}, "결과 형태(기본 content)")},
                       {"ignore_case", bool_param("대소문자 무시(기본 false)")},
                       {"context", integer_param("매치 앞뒤 문맥 줄 수(content 모드, 기본 0, 최대 10)")},
                       {"max_results", integer_param("최대 결과 수(기본 100)")}},
                      Required{"pattern"})));
    specs.push_back(tool_spec("glob", "글롭 패턴(예: **/*.rs)으로 파일 경로 찾기(gitignore 존중)",
                         object_schema({{"pattern", string_param("글롭 패턴")},
                                        {"max_results", integer_param("최대(기본 200)")}},
                                       Required{"pattern"})));
    // `engine` is an enum, so the schema itself rules out other engines, whereas the highest
    // `max_results` is stated only in words.
    specs.push_back(tool_spec(
        "web_search",
        "웹 검색(엔진 결과 페이지 크롤링 — 키/API 없음). engine=auto 면 DuckDuckGo→Bing 순(중국 등 DDG 차단 지역은 "
        "Bing). 결과로 제목·URL·요약을 준다 — 자세한 내용은 그 URL 을 web_fetch 로 읽어라. 최신 정보·문서·노하우를 "
        "찾을 때 사용.",
        object_schema({{"query", string_param("검색어")},
                       {"engine", enum_param({"auto", "duckduckgo", "bing"}, "검색 엔진(기본 auto)")},
                       {"max_results", integer_param("최대 결과(기본 8, 최대 20)")}},
                      Required{"query"})));
    specs.push_back(tool_spec(
        "web_fetch",
        "URL 에 접속해 본문을 읽기 좋은 텍스트로 가져온다(HTML→텍스트). 문서·API 응답·검색 결과 페이지를 직접 읽을 "
        "때. http(s) 만, 사설/내부 주소는 차단, 5MB 캡.",
        object_schema({{"url", string_param("가져올 http(s) URL")}}, Required{"url"})));
    specs.push_back(tool_spec(
        "remember",
        "이 프로젝트에 대해 **기억할 중요한 사실**(규약·아키텍처 결정·빌드/실행법·함정 등)을 .vantorel/memory.md 에 "
        "저장. 다음 세션부터 자동으로 컨텍스트에 포함된다. ⚠️ 코드·git 에서 바로 알 수 있는 건 저장하지 말 것(비자명한 "
        "것만). 메모리가 길어지면 read_file 후 edit_file 로 정리하라.",
        object_schema({{"note", string_param("기억할 한 줄(간결하게)")}}, Required{"note"})));
    specs.push_back(tool_spec(
        "recall",
        "ORVEX(Orvex recall) 의미검색 — **이전 세션에서 검증된 해결책·규약·함정**을 자연어로 회상한다. grep 과 달리 "
        "표현이 달라도 의미로 찾는다(예: '패닉 고치는 법', 'DB 타임아웃'). 비슷한 문제를 풀기 전 먼저 호출하면 과거 "
        "해결을 재사용할 수 있다. 결과는 곧바로 참고 가능한 메모리 목록. ORVEX 미설정 환경에선 조용히 비활성.",
        object_schema({{"query", string_param("자연어 질의(무엇을 풀려 하나? 어떤 과거 해결을 찾나?)")},
                       {"k", integer_param("상위 결과 개수(기본 5, 최대 20)")}},
                      Required{"query"})));
    // `operation` is a plain string, not an enum, so its allowed names stand only in the texts.
    // They are listed both in the tool's description and in the parameter's, and a change must
    // reach both.
    specs.push_back(tool_spec(
        "lsp",
        "LSP(Language Server Protocol) 기반 시맨틱 코드 탐색. grep 대신 정확한 심볼 정보가 필요할 때 사용. 지원 연산: "
        "goToDefinition(정의 위치), findReferences(모든 참조), hover(타입·문서), documentSymbol(파일 내 심볼 목록), "
        "workspaceSymbol(전역 심볼 검색), goToImplementation(구현 찾기), prepareCallHierarchy·incomingCalls·"
        "outgoingCalls(호출 계층). filePath 는 절대경로, line·character 는 1-based. LSP 서버는 확장자 기반 자동 "
        "검출(rust-analyzer, typescript-language-server, pyright, gopls 등). 없으면 fallback 으로 grep/read 사용.",
        object_schema(
            {{"operation", string_param("LSP 연산: goToDefinition | findReferences | hover | documentSymbol | "
                                        "workspaceSymbol | goToImplementation | prepareCallHierarchy | incomingCalls | "
                                        "outgoingCalls")},
             {"filePath", string_param("대상 파일 절대경로 (workspaceSymbol 제외하고 모두 필요)")},
             {"line", integer_param("1-based 줄번호 (심볼 위치 연산에 필요)")},
             {"character", integer_param("1-based 열번호 (심볼 위치 연산에 필요)")},
             {"query", string_param("검색어 (workspaceSymbol 전용)")}},
            Required{"operation", "filePath"})));
    // The languages are likewise written out twice as text, here and under `lang`, and the two
    // lists must stay the same. `lang` is required along with `pattern`; `path` may be left out,
    // and its text names the project root as the default.
    specs.push_back(tool_spec(
        "astgrep",
        "AST(추상 구문 트리) 기반 구조적 코드 검색. 텍스트 grep 과 달리 코드 구조(함수·클래스·조건문 등)를 인식해 "
        "정확히 매칭. 패턴 문법: $NAME = 단일 노드 메타변수, $$$ = 0개 이상 연속 노드. 예) \"function $N($$$) { $$$ }\", "
        "\"fn $NAME($$$) -> $RET { $$$ }\", \"def $N($$$):\". 지원 언어: typescript, tsx, javascript, python, go, rust, "
        "bash, json, ruby, c, cpp, css, html, yaml, markdown. lang 파라미터로 대상 언어 지정 필수. 결과는 `파일:줄: "
        "텍스트` 형태.",
        object_schema(
            {{"pattern", string_param("ast-grep 구조적 패턴. $NAME = 단일 노드, $$$ = 0개 이상. 예: \"console.log($$$)\", "
                                      "\"async function $F($$$) { $$$ }\" ")},
             {"lang", string_param("대상 언어: typescript | tsx | javascript | python | go | rust | bash | json | ruby | "
                                   "c | cpp | css | html | yaml | markdown")},
             {"path", string_param("검색 디렉터리 (기본: 프로젝트 루트)")}},
            Required{"pattern", "lang"})));
    return specs;
}

}  // namespace agent
