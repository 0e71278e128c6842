// The real program's own start-up: the signal dispositions it sets for itself before any mode runs.

#include <gtest/gtest.h>

#include <string>

#include "testing/child.hpp"
#include "testing/file_limits.hpp"
#include "testing/temp_dir.hpp"

namespace {

using testing_support::ScopedEnv;
using testing_support::TempDir;

// Started with SIGXFSZ at its default action under a file-size limit smaller than the file it writes, the
// program gets EFBIG for that write, reports the failure, answers the next call and ends normally: it set
// SIGXFSZ aside itself, so the limit does not kill it (and lose what it had not saved).
TEST(ProgramStart, AWritePastTheFileSizeLimitIsAnErrorNotTheEndOfTheProgram) {
    TempDir dir;
    ScopedEnv data{"VANTOREL_DATA_DIR", (dir / "data").c_str()};
    testing_support::ChildResult run;
    {
        testing_support::FileSizeLimit limit(16, testing_support::SizeSignal::Untouched);
        run = testing_support::run_child(
            {VANTOREL_EXECUTABLE, "--mcp-serve"},
            "{\"id\":1,\"method\":\"tools/call\",\"params\":{\"name\":\"kanban_add\",\"arguments\":{\"title\":"
            "\"a card whose board is larger than the limit\"}}}\n"
            "{\"id\":2,\"method\":\"initialize\"}\n");
    }
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_NE(run.out.find("\"isError\":true"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"id\":2,"), std::string::npos) << run.out;
}

}  // namespace
