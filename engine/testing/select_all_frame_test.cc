// Select-all over laid-out pages (text is 10px squares on 10px lines) whose first or last
// content is an editing host: the document's ends have no caret place of their own there, yet
// the selection takes the whole document, and only ranges keep such an end.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/iterators/range_text_walker.h"
#include "engine/editing/selection/selection_mover.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class SelectAllTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    InstallFrameSelectionOwners();
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  void TearDown() override {
    LaidOutPageTest::TearDown();
    UninstallFrameSelectionOwners();
  }
  SelectionOwner& Owner() { return *SelectionOwner::Of(*frame_); }
  Node* TextOf(const char* id) { return ById(id)->firstChild(); }
  void Select(const Position& base, const Position& extent) {
    SelectionEndpoints endpoints;
    endpoints.base = base;
    endpoints.extent = extent;
    Owner().SetSelection(endpoints, SelectionOptions::Programmatic, 0, 0);
  }
  Position DocumentEnd() {
    return Position(frame_->document()->documentElement(), AnchorKind::AfterChildren);
  }
  std::string Selected() {
    RefString text = Owner().SelectedText(RangeTextWalkerFlags());
    std::string out;
    for (uint32_t i = 0; i < text.Length(); ++i) out += static_cast<char>(text[i]);
    return out;
  }
  std::string Shown() {
    const DisplaySelection& s = Owner().DisplaySelectionAfterUpdate();
    auto at = [](const Position& p) {
      if (p.IsNull()) return std::string("null");
      return NodeName(p.AnchorNode()) + "@" + std::to_string(p.OffsetInContainer());
    };
    return std::to_string(s.kind()) + " " + at(s.start()) + " " + at(s.end());
  }
};

// The whole document is selected whether editable content ends it, starts it, is all of it or
// sits between other content (the text walker ends a paragraph with a blank line); a character
// move then collapses the selection to the document's end or start.
TEST_F(SelectAllTest, SelectsEditableContentAtTheDocumentsEdges) {
  struct Case {
    const char* page;
    const char* text;
    const char* after_forward;
    const char* after_backward;
  };
  const Case cases[] = {
      {"<p id=p>ab</p><div id=e contenteditable>typed</div>", "ab\n\ntyped",
       "1 \"typed\" in e@5 \"typed\" in e@5", "1 \"ab\" in p@0 \"ab\" in p@0"},
      {"<div id=e contenteditable>typed</div>", "typed", "1 \"typed\" in e@5 \"typed\" in e@5",
       "1 \"typed\" in e@0 \"typed\" in e@0"},
      {"<div id=e contenteditable>typed</div><p id=p>ab</p>", "typed\nab",
       "1 \"ab\" in p@2 \"ab\" in p@2", "1 \"typed\" in e@0 \"typed\" in e@0"},
      {"<div contenteditable>x</div><div id=e contenteditable>typed</div>", "x\ntyped",
       "1 \"typed\" in e@5 \"typed\" in e@5", "1 \"x\" in div@0 \"x\" in div@0"},
      {"<p id=p>ab</p><div id=e contenteditable>typed</div><p id=q>cd</p>", "ab\n\ntyped\ncd",
       "1 \"cd\" in q@2 \"cd\" in q@2", "1 \"ab\" in p@0 \"ab\" in p@0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    ShowTextPage(c.page);
    Owner().SelectAll();
    EXPECT_EQ(Owner().DisplaySelectionAfterUpdate().kind(), kRangeSelection);
    EXPECT_EQ(Selected(), c.text);
    Owner().Modify(SelectionOwner::kAlterationMove, kMoveForward, kCharacterGranularity, 1);
    EXPECT_EQ(Shown(), c.after_forward);
    ShowTextPage(c.page);
    Owner().SelectAll();
    Owner().Modify(SelectionOwner::kAlterationMove, kMoveBackward, kCharacterGranularity, 1);
    EXPECT_EQ(Shown(), c.after_backward);
  }
}

// Inside the host select-all still selects the host alone.
TEST_F(SelectAllTest, InsideTheLastHostSelectsTheHost) {
  ShowTextPage("<p id=p>ab</p><div id=e contenteditable>typed</div>");
  Select(Position::Make(TextOf("e"), 2), Position::Make(TextOf("e"), 2));
  Owner().SelectAll();
  EXPECT_EQ(Selected(), "typed");
  EXPECT_EQ(Shown(), "2 \"typed\" in e@0 \"typed\" in e@5");
}

// Only a range keeps an end without a caret place: a caret there is no selection, two such ends
// with nothing between them make none, and the editing boundaries still hold a range made by
// hand.
TEST_F(SelectAllTest, OnlyRangesKeepEndsBesideEditableContent) {
  ShowTextPage("<p id=p>ab</p><div id=e contenteditable>typed</div>");
  Node* body = frame_->document()->Body();
  const Position after_host = Position::Make(body, 2);
  Select(after_host, after_host);
  EXPECT_EQ(Shown(), "0 null null");
  Select(after_host, DocumentEnd());
  EXPECT_EQ(Shown(), "0 null null");

  // From the page into the host: cut back at the host, as before.
  Select(Position::Make(TextOf("p"), 1), Position::Make(TextOf("e"), 2));
  EXPECT_EQ(Selected(), "b");
  // From the host to the document's end: held inside the host.
  Select(Position::Make(TextOf("e"), 2), DocumentEnd());
  EXPECT_EQ(Selected(), "ped");
  // From the page to the document's end: the host is taken in whole.
  Select(Position::Make(TextOf("p"), 1), after_host);
  EXPECT_EQ(Selected(), "b\n\ntyped");
}

}  // namespace
}  // namespace engine
