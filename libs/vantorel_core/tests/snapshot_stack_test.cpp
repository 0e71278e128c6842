#include "vantorel_core/state/snapshot_stack.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>

#include "vantorel_core/state/edit_buffer.hpp"

namespace vantorel_core {
namespace {

// Every snapshot pushed comes back byte for byte, whatever edit lies between two neighbours: the stack
// is checked against a deque of whole snapshots through pushes, pops from both ends and rebuilds.
TEST(SnapshotStack, GivesBackWhatAWholeSnapshotDequeWould) {
    struct Case {
        const char* name;
        std::vector<EditSnapshot> pushed;
    };
    const std::vector<Case> cases = {
        {"typing", {{"", 0}, {"a", 1}, {"ab", 2}, {"abc", 3}}},
        {"deleting", {{"abc", 3}, {"ab", 2}, {"", 0}}},
        {"an edit in the middle", {{"hello world", 5}, {"hello, world", 6}, {"help, world", 3}}},
        {"repeated bytes around the edit", {{"aaaa", 0}, {"aaaaaa", 2}, {"aa", 1}, {"aaaa", 4}}},
        {"the same text twice", {{"same", 1}, {"same", 2}}},
        {"whole replacement", {{"abc", 0}, {"xyz", 3}, {"", 0}, {"한글 text", 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SnapshotStack stack;
        std::deque<EditSnapshot> model;
        for (const EditSnapshot& snapshot : c.pushed) {
            stack.push_back(snapshot);
            model.push_back(snapshot);
            ASSERT_EQ(stack.size(), model.size());
            EXPECT_EQ(stack.back(), model.back());
            for (std::size_t i = 0; i < model.size(); ++i)
                EXPECT_EQ(stack.at(i), model[i]) << "index " << i;
        }
        SnapshotStack trimmed = stack;
        trimmed.pop_front();
        EXPECT_EQ(trimmed.front(), model[1 % model.size()]);
        while (!model.empty()) {
            EXPECT_EQ(stack.pop_back(), model.back());
            model.pop_back();
            ASSERT_EQ(stack.size(), model.size());
            if (!model.empty()) {
                EXPECT_EQ(stack.back(), model.back());
            }
        }
        EXPECT_TRUE(stack.empty());
    }
}

// A hundred undos and redos of random edits on a large text walk back and forth through every state
// exactly, and the history keeps the edits, not a copy of the text per step.
TEST(SnapshotStack, UndoAndRedoOfRandomEditsAfterALargePasteAreExact) {
    std::mt19937 random(138);
    std::string pasted;
    while (pasted.size() < 256 * 1024)
        pasted += "line " + std::to_string(pasted.size()) + " 한글\n";
    EditBuffer buffer = EditBuffer::with_text("");
    buffer.insert(pasted);
    std::vector<std::string> states = {"", buffer.text};
    for (int step = 0; step < 100; ++step) {
        buffer.set_cursor(random() % (buffer.text.size() + 1), SelectionMode::Collapse);
        switch (random() % 3) {
            case 0: buffer.insert("typed"); break;
            case 1: buffer.delete_backward(); break;
            default: buffer.insert("\n"); break;
        }
        if (buffer.text != states.back()) states.push_back(buffer.text);
    }
    EXPECT_LT(buffer.undo_stack.stored_bytes(), buffer.text.size() + 16 * 1024);
    for (std::size_t i = states.size(); i-- > 1;) {
        ASSERT_EQ(buffer.text, states[i]) << "before undo " << i;
        buffer.undo();
    }
    EXPECT_EQ(buffer.text, "");
    for (std::size_t i = 1; i < states.size(); ++i) {
        buffer.redo();
        ASSERT_EQ(buffer.text, states[i]) << "redo " << i;
    }
    EXPECT_TRUE(buffer.redo_stack.empty());
}

}  // namespace
}  // namespace vantorel_core
