#pragma once
// Where every store write reports how it ended. The atomic writer notes each write here; what the program
// reads back is only the changes: a file whose write failed (with the reason, or a new reason), and a file
// that failed before and was written again. The window turns these into what it says, so no store can fail
// without a word, and none need remember to report.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vantorel_core {

struct StoreWriteChange {
    std::filesystem::path path;
    // Why the write failed (the system's text, "Permission denied"); none when the file was written again
    // after a failure.
    std::optional<std::string> reason;
    // The whole error, with the step and the temporary file, for the log.
    std::string detail;
};

// Notes one write of `path`: a failure when `reason` is given, else a success. Only a change of the file's
// state (a first failure, a failure for another reason, a success after a failure) is kept for the reader.
void note_store_write(const std::filesystem::path& path, const std::optional<std::string>& reason,
                      const std::string& detail = {});

// The changes noted since the last call, oldest first. At most a bounded number wait: a reader that never
// comes costs no more memory than that.
std::vector<StoreWriteChange> take_store_write_changes();

// The files whose last write failed, with the reason of that failure.
std::vector<StoreWriteChange> failing_store_writes();

}  // namespace vantorel_core
