#include "vantorel_core/state/editor_doc.hpp"

#include <gtest/gtest.h>

#include "base/utf8.hpp"

namespace vantorel_core {
namespace {

TEST(EditorDoc, OpenNormalisesLineEnds) {
    struct Case {
        const char* name;
        std::string file;
        std::string buffer;
        bool crlf;
        std::string saved_back;
    };
    const Case cases[] = {
        {"crlf round trip", "a\r\nb\r\n", "a\nb\n", true, "a\r\nb\r\n"},
        {"lf alone", "a\nb\n", "a\nb\n", false, "a\nb\n"},
        {"mixed line ends", "a\r\nb\n", "a\nb\n", true, "a\r\nb\n"},
        {"lone cr stays", "a\rb", "a\rb", false, "a\rb"},
        {"cr beside crlf stays", "a\r\r\nb", "a\r\nb", true, "a\r\r\nb"},
        {"empty", "", "", false, ""},
    };
    for (const Case& c : cases) {
        EditorDoc doc = EditorDoc::open("src/a.txt", "/p/src/a.txt", c.file, DocAccess::Editable);
        EXPECT_EQ(doc.buffer.text, c.buffer) << c.name;
        EXPECT_EQ(doc.saved_text, c.buffer) << c.name;
        EXPECT_EQ(doc.saved_bytes, c.file) << c.name;
        EXPECT_EQ(doc.crlf, c.crlf) << c.name;
        EXPECT_EQ(doc.text_for_save(), c.saved_back) << c.name;
    }
}

TEST(EditorDoc, OpenStartsAFreshBuffer) {
    EditorDoc doc = EditorDoc::open("a.txt", "/p/a.txt", "한\r\nx", DocAccess::ReadOnly);
    EXPECT_EQ(doc.rel_path, "a.txt");
    EXPECT_EQ(doc.full_path, "/p/a.txt");
    EXPECT_EQ(doc.buffer.selection_start, doc.buffer.text.size());
    EXPECT_EQ(doc.buffer.selection_end, doc.buffer.text.size());
    EXPECT_TRUE(doc.buffer.undo_stack.empty());
    EXPECT_TRUE(doc.read_only);
    EXPECT_FALSE(doc.external_change);
}

TEST(EditorDoc, EditedCrlfTextIsSavedWithCrlf) {
    EditorDoc doc = EditorDoc::open("a", "/a", "x\r\ny", DocAccess::Editable);
    doc.buffer.insert("\nz");
    EXPECT_EQ(doc.text_for_save(), "x\r\ny\r\nz");
}

// Lines keep the end they were read with: a changed line keeps its own, a line split off another takes that
// line's, lines joined keep the end of the last of them, and a file nobody typed in keeps every byte.
TEST(EditorDoc, EachLineKeepsItsOwnLineEnd) {
    struct Case {
        const char* name;
        std::string file;
        std::string edited;  // the buffer after the edit (LF line ends)
        std::string saved;
    };
    const Case cases[] = {
        {"typing on line 2 leaves line 4's end", "one\r\ntwo\r\nthree\r\nfour\nfive\r\n",
         "one\ntwo!\nthree\nfour\nfive\n", "one\r\ntwo!\r\nthree\r\nfour\nfive\r\n"},
        {"typing on an LF line", "one\r\ntwo\nthree\r\n", "one\ntwo!\nthree\n", "one\r\ntwo!\nthree\r\n"},
        {"splitting a CR LF line", "a\nbc\r\nd\n", "a\nb\nc\nd\n", "a\nb\r\nc\r\nd\n"},
        {"splitting an LF line", "ab\nc\r\n", "a\nb\nc\n", "a\nb\nc\r\n"},
        {"a new line after a CR LF line", "a\r\nb\n", "a\nnew\nb\n", "a\r\nnew\r\nb\n"},
        {"joining two lines keeps the second's end", "a\r\nb\nc\r\n", "ab\nc\n", "ab\nc\r\n"},
        {"a line removed", "a\r\nb\nc\r\nd\n", "a\nc\nd\n", "a\r\nc\r\nd\n"},
        {"a line added and another changed far below", "a\r\nb\nc\r\nd\ne\r\nf\n", "a\nnew\nb\nc\nd\nE\nf\n",
         "a\r\nnew\r\nb\nc\r\nd\nE\r\nf\n"},
        {"a new final line after a last line without end", "a\r\nb\nc", "a\nb\nc\nd", "a\r\nb\nc\nd"},
        {"all CR LF stays all CR LF", "a\r\nb\r\n", "a\nx\nb\n", "a\r\nx\r\nb\r\n"},
        {"no CR LF adds none", "a\nb", "a\nx\nb\n", "a\nx\nb\n"},
        // The line typed after Enter is split off the line above, even when the line below it changed too.
        {"a line split off while the next line changed", "one\ntwo\r\nthree\nfour\r\nfive\n",
         "one\ntwo\nX\nthre\nfour\nfive\n", "one\ntwo\r\nX\r\nthre\nfour\r\nfive\n"},
        {"a line split in its middle while the next line changed", "ab\r\ncd\n", "a\nb\ncD\n", "a\r\nb\r\ncD\n"},
        {"a line split off an LF line above a changed CR LF line", "ab\ncd\r\n", "ab\nnew\ncD\n",
         "ab\nnew\ncD\r\n"},

        {"an untouched file keeps every byte", "a\r\r\nb\rc\n\r\nd", "a\r\nb\rc\n\nd", "a\r\r\nb\rc\n\r\nd"},
    };
    for (const Case& c : cases) {
        EditorDoc doc = EditorDoc::open("a", "/a", c.file, DocAccess::Editable);
        doc.buffer.text = c.edited;
        EXPECT_EQ(doc.text_for_save(), c.saved) << c.name;
    }
}

// After a save, the ends written are the ones the next save keeps.
TEST(EditorDoc, TheEndsWrittenAreKeptByTheNextSave) {
    EditorDoc doc = EditorDoc::open("a", "/a", "a\r\nb\nc\r\n", DocAccess::Editable);
    doc.buffer.text = "a\nx\nb\nc\n";
    std::string written = doc.text_for_save();
    ASSERT_EQ(written, "a\r\nx\r\nb\nc\r\n");
    doc.mark_saved(written);
    EXPECT_EQ(doc.saved_bytes, written);
    doc.buffer.text = "a\nx\nb!\nc\n";
    EXPECT_EQ(doc.text_for_save(), "a\r\nx\r\nb!\nc\r\n");
}

// Any byte that differs is an outside change: line ends alone, or bytes that are not UTF-8.
TEST(EditorDoc, DiffersFromSavedComparesEveryByte) {
    EditorDoc doc = EditorDoc::open("a", "/a", "x\n", DocAccess::Editable);
    EXPECT_FALSE(doc.differs_from_saved("x\n"));
    EXPECT_TRUE(doc.differs_from_saved("x\r\n"));
    EXPECT_TRUE(doc.differs_from_saved("y\n"));
    EXPECT_TRUE(doc.differs_from_saved("x\n\n"));
    EXPECT_TRUE(doc.differs_from_saved("x"));
    EXPECT_TRUE(doc.differs_from_saved("x\r"));
    EXPECT_TRUE(doc.differs_from_saved("x\xe9\n"));

    EditorDoc dos = EditorDoc::open("a", "/a", "x\r\ny\r\n", DocAccess::Editable);
    EXPECT_FALSE(dos.differs_from_saved("x\r\ny\r\n"));
    EXPECT_TRUE(dos.differs_from_saved("x\ny\n"));
    EXPECT_TRUE(dos.differs_from_saved("x\r\ny\n"));
}

TEST(EditorDoc, UnsavedMarkAndSave) {
    EditorDoc doc = EditorDoc::open("a", "/a", "x", DocAccess::Editable);
    EXPECT_FALSE(doc.has_unsaved_edits());
    doc.buffer.insert("y");
    EXPECT_TRUE(doc.has_unsaved_edits());
    doc.external_change = true;
    EXPECT_FALSE(doc.has_unsaved_edits());
    doc.mark_saved("xy");
    EXPECT_EQ(doc.saved_text, "xy");
    EXPECT_EQ(doc.saved_bytes, "xy");
    EXPECT_FALSE(doc.external_change);
    EXPECT_FALSE(doc.has_unsaved_edits());
}

// `bytes` bytes of `fill` in lines of a hundred bytes each.
std::string lines_of(std::size_t bytes, char fill) {
    std::string text(bytes, fill);
    for (std::size_t i = 99; i < bytes; i += 100) text[i] = '\n';
    return text;
}

// A line too long to shape on every frame is shown cut with its length, and the file opens read-only; the
// other lines stay whole.
TEST(EditorDoc, ALongLineIsShownCutAndTheFileReadOnly) {
    const std::string korean = "가";
    std::string long_line;
    while (long_line.size() < 200'000) long_line += korean;
    const std::size_t characters = long_line.size() / korean.size();
    EditorDoc doc = EditorDoc::open_file_text("a", "/a", "first\n" + long_line + "\nlast\n", Language::English);
    EXPECT_TRUE(doc.read_only);
    const std::string kept(cut_to_bytes(long_line, 4096));
    EXPECT_EQ(doc.buffer.text, "first\n" + kept + " " +
                                   i18n_lookup_with(Language::English, "editor.line_cut_notice",
                                                    std::to_string(characters)) +
                                   "\nlast\n");
    EXPECT_EQ(i18n_lookup_with(Language::English, "editor.line_cut_notice", "66667"),
              "…(this line has 66667 characters: only its beginning is shown, read-only)");

    const std::string longest(4096, 'x');
    EditorDoc whole = EditorDoc::open_file_text("a", "/a", "first\n" + longest + "\n", Language::English);
    EXPECT_FALSE(whole.read_only);
    EXPECT_EQ(whole.buffer.text, "first\n" + longest + "\n");
}

TEST(EditorDoc, LargeFilesAreCutAndReadOnly) {
    const std::string limit = lines_of(kEditorTextLimitBytes, 'a');
    EditorDoc whole = EditorDoc::open_file_text("a", "/a", limit, Language::Korean);
    EXPECT_FALSE(whole.read_only);
    EXPECT_EQ(whole.buffer.text, limit);

    EditorDoc cut = EditorDoc::open_file_text("a", "/a", limit + "b", Language::Korean);
    EXPECT_TRUE(cut.read_only);
    EXPECT_EQ(cut.buffer.text, limit + "\n\n…(파일이 커서 일부만 표시 — 읽기 전용)");

    // A cut never splits a character: the three-byte 한 that straddles the limit is left out whole.
    const std::string straddling = lines_of(kEditorTextLimitBytes - 1, 'a') + "한";
    EditorDoc cut_on_boundary = EditorDoc::open_file_text("a", "/a", straddling, Language::English);
    EXPECT_EQ(cut_on_boundary.buffer.text,
              lines_of(kEditorTextLimitBytes - 1, 'a') +
                  "\n\n…(the file is too large: only its beginning is shown, read-only)");
}

// A line over the size cut is counted whole: the notice names all its characters, not those left after
// the 400,000-byte cut of the file.
TEST(EditorDoc, TheCutNoticeCountsTheWholeLine) {
    struct Case {
        const char* name;
        std::string file;
        std::size_t characters;
    };
    const Case cases[] = {
        {"a line past the file's cut", std::string(2'097'152, 'x'), 2'097'152},
        {"a line past the file's cut after a short one", "short\n" + std::string(500'000, 'y') + "\nend\n", 500'000},
        {"a long line inside the cut", "a\n" + std::string(10'000, 'z') + "\n", 10'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorDoc doc = EditorDoc::open_file_text("a", "/a", c.file, Language::English);
        EXPECT_TRUE(doc.read_only);
        EXPECT_NE(doc.buffer.text.find("(this line has " + std::to_string(c.characters) + " characters"),
                  std::string::npos);
    }
}

// A UTF-8 byte-order mark stays outside the editable text and is written back before it: typed at the
// start of the file, text goes after the mark; a file nobody typed in keeps its bytes.
TEST(EditorDoc, AByteOrderMarkStaysAMark) {
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        const char* name;
        std::string file;
        std::string typed_at_start;  // empty: untouched
        std::string buffer;
        std::string saved;
    };
    const Case cases[] = {
        {"untouched", bom + "one\ntwo\n", "", "one\ntwo\n", bom + "one\ntwo\n"},
        {"typed at the start", bom + "one\ntwo\n", "Z", "Zone\ntwo\n", bom + "Zone\ntwo\n"},
        {"typed at the start of crlf", bom + "one\r\ntwo\r\n", "Y\n", "Y\none\ntwo\n", bom + "Y\r\none\r\ntwo\r\n"},
        {"no mark", "one\n", "Z", "Zone\n", "Zone\n"},
        {"a mark alone", bom, "Z", "Z", bom + "Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorDoc doc = EditorDoc::open("a.py", "/p/a.py", c.file, DocAccess::Editable);
        EXPECT_EQ(doc.buffer.text.find(bom), std::string::npos);
        if (!c.typed_at_start.empty()) {
            doc.buffer.selection_start = doc.buffer.selection_end = 0;
            doc.buffer.insert(c.typed_at_start);
        }
        EXPECT_EQ(doc.buffer.text, c.buffer);
        EXPECT_EQ(doc.text_for_save(), c.saved);
        EXPECT_FALSE(doc.differs_from_saved(c.file)) << "the file as opened is no outside change";
        doc.mark_saved(doc.text_for_save());
        EXPECT_EQ(doc.text_for_save(), c.saved) << "a second save writes the same bytes";
    }
}

}  // namespace
}  // namespace vantorel_core
