// Where every store write reports how it ended: only a change of a file's state is given to the reader.

#include "vantorel_core/store/write_outcomes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "vantorel_core/store/json_file.hpp"
#include "testing/temp_dir.hpp"

namespace vantorel_core {
namespace {

// The files among `names` whose last write failed (other tests of the program may have left others).
std::vector<StoreWriteChange> failing_among(const std::vector<std::filesystem::path>& names) {
    std::vector<StoreWriteChange> failing;
    for (const StoreWriteChange& change : failing_store_writes())
        if (std::find(names.begin(), names.end(), change.path) != names.end()) failing.push_back(change);
    return failing;
}

std::vector<std::string> taken() {
    std::vector<std::string> out;
    for (const StoreWriteChange& change : take_store_write_changes())
        out.push_back(change.path.filename().string() + ": " + change.reason.value_or("written again"));
    return out;
}

TEST(StoreWriteOutcomes, OnlyAChangeOfAFilesStateIsGiven) {
    (void)take_store_write_changes();
    struct Step {
        const char* file;
        std::optional<std::string> reason;
        std::vector<std::string> given;
    };
    const Step steps[] = {
        {"a.json", std::nullopt, {}},  // a success is no news
        {"a.json", "Permission denied", {"a.json: Permission denied"}},
        {"a.json", "Permission denied", {}},  // the same reason again
        {"b.json", "Permission denied", {"b.json: Permission denied"}},
        {"a.json", "No space left on device", {"a.json: No space left on device"}},
        {"a.json", std::nullopt, {"a.json: written again"}},
        {"a.json", std::nullopt, {}},
        {"b.json", std::nullopt, {"b.json: written again"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.file) + " " + step.reason.value_or("ok"));
        note_store_write(step.file, step.reason);
        EXPECT_EQ(taken(), step.given);
    }
    EXPECT_TRUE(failing_among({"a.json", "b.json"}).empty());
}

TEST(StoreWriteOutcomes, TheAtomicWriterReportsEveryWriteWithTheSystemsReason) {
    (void)take_store_write_changes();
    testing_support::TempDir dir;
    testing_support::write_file(dir / "file", "x");
    // The parent "folder" is a regular file: the folder cannot be made.
    EXPECT_FALSE(write_json_atomic(dir / "file" / "child.json", Json::array()).ok());
    EXPECT_EQ(taken(), std::vector<std::string>{"child.json: Not a directory"});
    const std::filesystem::path child = dir / "file" / "child.json";
    ASSERT_EQ(failing_among({child}).size(), 1u);
    EXPECT_NE(failing_among({child})[0].detail.find("Not a directory"), std::string::npos);
    std::filesystem::remove(dir / "file");
    EXPECT_TRUE(write_json_atomic(dir / "file" / "child.json", Json::array()).ok());
    EXPECT_EQ(taken(), std::vector<std::string>{"child.json: written again"});
    EXPECT_TRUE(failing_among({child}).empty());
}

}  // namespace
}  // namespace vantorel_core
