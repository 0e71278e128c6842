/*
 * Keeps a stack of text snapshots with only the newest held whole; each older one is stored as the
 * edit that turns the next newer text into it. A push makes the former top such an edit, and a pop
 * applies the last edit to bring back the snapshot below. Edits therefore apply newest first, each
 * to exactly the text it was computed from.
 */
#include "vantorel_core/state/snapshot_stack.hpp"

#include <algorithm>
#include <utility>

namespace vantorel_core {

SnapshotStack::Edit SnapshotStack::edit_between(std::string_view newer, std::string_view older,
                                                std::size_t older_cursor) {
    const std::size_t shorter = std::min(newer.size(), older.size());
    const std::size_t prefix =
        static_cast<std::size_t>(std::mismatch(newer.begin(), newer.begin() + static_cast<std::ptrdiff_t>(shorter),
                                               older.begin())
                                     .first -
                                 newer.begin());
    // The suffix may use only what the prefix left, so the two never overlap. For newer "aa" and
    // older "aaa" the prefix is 2 and the suffix 0, giving removed 0 and inserted "a"; an
    // unbounded suffix would make `removed` wrap below zero.
    const std::size_t rest = shorter - prefix;
    const std::size_t suffix = static_cast<std::size_t>(
        std::mismatch(newer.rbegin(), newer.rbegin() + static_cast<std::ptrdiff_t>(rest), older.rbegin()).first -
        newer.rbegin());
    Edit edit;
    edit.offset = prefix;
    edit.removed = newer.size() - prefix - suffix;
    edit.inserted = std::string(older.substr(prefix, older.size() - prefix - suffix));
    edit.cursor = older_cursor;
    return edit;
}

void SnapshotStack::apply(const Edit& edit, std::string& text) {
    text.replace(edit.offset, edit.removed, edit.inserted);
}

void SnapshotStack::clear() {
    older_.clear();
    top_snapshot_ = {};
    top_ = false;
}

EditSnapshot SnapshotStack::at(std::size_t index) const {
    if (index + 1 >= size())
        return top_snapshot_;
    EditSnapshot snapshot = top_snapshot_;
    // With three snapshots, at(0) applies older_[1] and then older_[0].
    for (std::size_t i = older_.size(); i-- > index;) {
        apply(older_[i], snapshot.text);
        snapshot.cursor = older_[i].cursor;
    }
    return snapshot;
}

void SnapshotStack::push_back(EditSnapshot snapshot) {
    if (top_)
        older_.push_back(edit_between(snapshot.text, top_snapshot_.text, top_snapshot_.cursor));
    top_snapshot_ = std::move(snapshot);
    top_ = true;
}

EditSnapshot SnapshotStack::pop_back() {
    if (!top_)
        return {};
    if (older_.empty()) {
        top_ = false;
        return std::exchange(top_snapshot_, {});
    }
    EditSnapshot popped = top_snapshot_;
    apply(older_.back(), top_snapshot_.text);
    top_snapshot_.cursor = older_.back().cursor;
    older_.pop_back();
    return popped;
}

void SnapshotStack::pop_front() {
    // No other edit builds on the oldest one, so it drops without any rebuilding.
    if (!older_.empty())
        older_.pop_front();
    else
        clear();
}

std::size_t SnapshotStack::stored_bytes() const {
    std::size_t bytes = top_ ? top_snapshot_.text.size() : 0;
    for (const Edit& edit : older_)
        bytes += sizeof(Edit) + edit.inserted.size();
    return bytes;
}

}  // namespace vantorel_core
