// The block-format base in laid-out pages, through a small derived command that records each
// paragraph it is given and may rebuild its text: which paragraphs a selection takes in, how
// text keeping its white space is split at paragraph boundaries, which starts have a block of
// their own, and the selection found again by index after the text nodes were replaced.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/edits/block_format_edit.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/heap/gc_allocation.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

std::string Describe(const Position& position) {
  Node* node = position.AnchorNode();
  if (node == nullptr) return "null";
  std::string name;
  if (node->IsTextNode()) {
    const RefString& data = static_cast<Text*>(node)->data();
    for (uint32_t i = 0; i < data.Length(); ++i) {
      name += data[i] == u'\n' ? '/' : static_cast<char>(data[i]);
    }
    name = "'" + name + "'";
  } else {
    name = "<node>";
  }
  return name + "@" + std::to_string(position.StoredOffset());
}

// Records "start..end" for each paragraph; with `replace_texts`, puts a fresh copy in place of
// the text each paragraph starts in, so that no position of the old selection survives.
class RecordingFormatEdit final : public BlockFormatEdit {
 public:
  RecordingFormatEdit(Document* document, std::vector<std::string>* log, bool replace_texts)
      : BlockFormatEdit(document, HtmlTagName("blockquote"), Str("color:red")),
        log_(log),
        replace_texts_(replace_texts) {}
  void FormatRange(const Position& start, const Position& end, const Position&, Element**,
                   EditAbortFlag* abort) override {
    log_->push_back(Describe(start) + ".." + Describe(end));
    Node* node = start.AnchorNode();
    if (!replace_texts_ || node == nullptr || !node->IsTextNode()) return;
    Text* copy = Text::Create(document(), static_cast<Text*>(node)->data());
    Node* next = node->nextSibling();
    Node* parent = node->parentNode();
    RemoveNode(node, abort);
    if (*abort != 0) return;
    if (next != nullptr) {
      InsertBefore(copy, next, abort);
    } else {
      AppendToParent(copy, parent, abort);
    }
  }

 private:
  static RefString Str(const char* text) {
    RefString out;
    MakeRefString(&out, text);
    return out;
  }
  std::vector<std::string>* log_;
  bool replace_texts_;
};

class BlockFormatEditTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    InstallEditingLayer();
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  void TearDown() override {
    LaidOutPageTest::TearDown();
    UninstallEditingLayer();
  }
  // Shows the editable root with `inside`, the selection between the two `|` (or a caret at
  // one), in text.
  void Show(const std::string& inside) {
    ShowTextPage("<div id=e contenteditable>" + inside + "</div>");
    Run("(() => {"
        "  const w = document.createTreeWalker(document.getElementById('e'), NodeFilter.SHOW_TEXT);"
        "  const ends = [];"
        "  for (let t; (t = w.nextNode());) {"
        "    for (let i; (i = t.data.indexOf('|')) >= 0;) { t.deleteData(i, 1); ends.push([t, i]); "
        "}"
        "  }"
        "  const e = document.getElementById('e');"
        "  const b = ends[0] || [e, 0], x = ends[ends.length - 1] || [e, 0];"
        "  getSelection().setBaseAndExtent(b[0], b[1], x[0], x[1]);"
        "})()");
    Relayout();
  }
  std::vector<std::string> Format(bool replace_texts = false) {
    std::vector<std::string> log;
    auto* edit = MakeGarbageCollected<RecordingFormatEdit>(frame_->document(), &log, replace_texts);
    EXPECT_TRUE(edit->Apply());
    return log;
  }
  std::string Html() { return Run("document.getElementById('e').innerHTML"); }
  std::string Selected() { return Run("getSelection().toString()"); }
};

TEST_F(BlockFormatEditTest, EachSelectedParagraphIsFormattedOnce) {
  struct Case {
    const char* name;
    const char* inside;
    std::vector<std::string> paragraphs;
  } cases[] = {
      {"three blocks",
       "<p>a|b</p><p>cd</p><p>e|f</p>",
       {"'ab'@0..'ab'@2", "'cd'@0..'cd'@2", "'ef'@0..'ef'@2"}},
      {"a selection ending at a paragraph's start leaves it out",
       "<p>a|b</p><p>cd</p><p>|ef</p>",
       {"'ab'@0..'ab'@2", "'cd'@0..'cd'@2"}},
      {"a caret", "<p>ab</p><p>c|d</p>", {"'cd'@0..'cd'@2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show(c.inside);
    EXPECT_EQ(Format(), c.paragraphs);
  }
}

// Paragraph boundaries inside text that keeps its white space split the text, so that each
// paragraph's text is a node of its own.
TEST_F(BlockFormatEditTest, PreservedLineFeedsSplitTheText) {
  Show("<div style=white-space:pre-wrap>ab\nc|d\nef\ng|h</div>");
  const std::vector<std::string> paragraphs = Format();
  EXPECT_EQ(paragraphs,
            (std::vector<std::string>{"'cd'@0..'cd'@2", "'ef'@0..'ef'@2", "'gh'@0..'gh'@2"}));
  EXPECT_EQ(Run("[...document.getElementById('e').firstChild.childNodes]"
                ".map(t => t.data.replace(/\\n/g, '/')).join('|')"),
            "ab/|cd|/|ef|/|gh");
}

// Which paragraph starts have a block of their own: a place right in the editing root, or in an
// empty block; not text in a block, nor a line break in the root. And where a line feed is.
TEST_F(BlockFormatEditTest, OwnBlocksAndLineFeeds) {
  ShowTextPage(
      "<div id=e contenteditable><p id=p>ab</p><p id=b></p><br id=r>"
      "<div id=w style=white-space:pre>x\ny</div></div>");
  Node* text = ById("p")->firstChild();
  Node* pre = ById("w")->firstChild();
  struct Case {
    const char* name;
    Position position;
    bool own_block;
    bool newline;
  } cases[] = {
      {"the root", MakePositionWithKind(ById("e"), 0, AnchorKind::BeforeChildren), true, false},
      {"an empty block", MakePositionWithKind(ById("b"), 0, AnchorKind::BeforeChildren), true,
       false},
      {"text in a block", Position::Make(text, 0), false, false},
      {"before a line break in the root", MakePositionWithKind(ById("r"), 0, AnchorKind::Before),
       false, false},
      {"at a line feed", Position::Make(pre, 1), false, true},
      {"past the data", Position::Make(pre, 3), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsParagraphStartItsOwnBlock(c.position), c.own_block);
    EXPECT_EQ(IsNewlineAt(c.position), c.newline);
  }
}

// The selection covers the same characters afterwards although every text it was in was
// replaced.
TEST_F(BlockFormatEditTest, TheSelectionIsFoundAgainByIndex) {
  Show("<p>a|bc</p><p>de|f</p>");
  const std::string before = Selected();
  EXPECT_EQ(before, "bc\n\nde");
  Format(/*replace_texts=*/true);
  EXPECT_EQ(Html(), "<p>abc</p><p>def</p>");
  EXPECT_EQ(Selected(), before);
  EXPECT_EQ(Run("getSelection().anchorNode.isConnected && getSelection().focusNode.isConnected"),
            "true");
}

}  // namespace
}  // namespace engine
