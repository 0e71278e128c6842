#pragma once
// A stack of text snapshots (an undo or a redo stack) that stores edits, not whole texts: the newest
// snapshot is held in full, and each older one as the one edit that turns the snapshot above it back into
// it (one replaced byte range). A 2 MB text typed into a character at a time costs two copies of the text
// and a few bytes per step, where whole snapshots would cost 2 MB per step.
//
// It reads like a deque of EditSnapshot: `back()` is the newest, `front()` and `at()` rebuild an older one
// (for inspection; the editing operations never need them).

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace vantorel_core {

struct EditSnapshot {
    std::string text;
    std::size_t cursor = 0;

    bool operator==(const EditSnapshot&) const = default;
};

class SnapshotStack {
  public:
    SnapshotStack() = default;

    std::size_t size() const { return top_ ? older_.size() + 1 : 0; }
    bool empty() const { return !top_; }
    void clear();

    // The newest snapshot. The stack must not be empty.
    const EditSnapshot& back() const { return top_snapshot_; }
    // The oldest snapshot, and the one `index` places from the oldest; rebuilt from the newest.
    EditSnapshot front() const { return at(0); }
    EditSnapshot at(std::size_t index) const;

    void push_back(EditSnapshot snapshot);
    // Takes the newest snapshot off; the one below becomes the newest.
    EditSnapshot pop_back();
    // Forgets the oldest snapshot.
    void pop_front();

    // The bytes the stack keeps for its texts: the newest text, and every stored edit's record with its
    // inserted bytes.
    std::size_t stored_bytes() const;

    bool operator==(const SnapshotStack&) const = default;

  private:
    // Turns the text of the snapshot above into this one: the bytes [offset, offset + removed) of that
    // text become `inserted`.
    struct Edit {
        std::size_t offset = 0;
        std::size_t removed = 0;
        std::string inserted;
        std::size_t cursor = 0;

        bool operator==(const Edit&) const = default;
    };

    static Edit edit_between(std::string_view newer, std::string_view older, std::size_t older_cursor);
    static void apply(const Edit& edit, std::string& text);

    std::deque<Edit> older_;  // oldest first; the last one leads from the newest snapshot to the one below
    EditSnapshot top_snapshot_;
    bool top_ = false;
};

}  // namespace vantorel_core
