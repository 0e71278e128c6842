#include "updater/update_status.hpp"

#include <gtest/gtest.h>

namespace updater {
namespace {

using vantorel_core::Language;

TEST(ShownUpdateFailure, EachComposedFailureShowsInTheWindowsLanguage) {
    struct Case {
        std::string composed;
        Language language;
        const char* shown;
    } cases[] = {
        {update_failure_text("update.fail.download_request"), Language::English, "Update download request failed"},
        {update_failure_text("update.fail.apply", update_failure_text("update.fail.installer_write")),
         Language::English, "Could not apply: Could not write the installer"},
        {update_failure_text("update.fail.restart", update_failure_text("update.fail.helper_start")),
         Language::German, "Neustart fehlgeschlagen: Austauschhelfer konnte nicht gestartet werden"},
        // A system's own text inside a wrapped failure is kept as it came.
        {update_failure_text("update.fail.apply", "No such file or directory (os error 2)"), Language::English,
         "Could not apply: No such file or directory (os error 2)"},
        // A cause that holds braces is not taken for a placeholder.
        {update_failure_text("update.fail.apply", "bad {name}"), Language::French,
         "Échec de l’application : bad {name}"},
        // Korean is the composed form itself.
        {update_failure_text("update.fail.apply", update_failure_text("update.fail.temp_folder")), Language::Korean,
         "적용 실패: 업데이트 임시 폴더 생성 실패"},
        // Not one of the updater's failures: unchanged.
        {"disk full", Language::English, "disk full"},
        {"적용 실패: ", Language::English, "적용 실패: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.composed);
        EXPECT_EQ(shown_update_failure(c.composed, c.language), c.shown);
    }
}

TEST(ShownUpdateFailure, ComposedTextsAreTheKoreanTheLogsKeep) {
    EXPECT_EQ(update_failure_text("update.fail.apply", "x"), "적용 실패: x");
    EXPECT_EQ(update_failure_text("update.fail.script_write"), "스왑 스크립트 쓰기 실패");
}

}  // namespace
}  // namespace updater
