// The paragraph operations of compound edits in laid-out pages: leaving an empty list item or an
// empty quoted paragraph, stepping out of a link's edge, giving a paragraph its own block,
// cleaning up after a deletion, and moving paragraphs (by copy and as clones), each undone by
// the history it recorded.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/css/properties/style_ids.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/boundaries/paragraph_boundaries.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/edits/compound_edit.h"
#include "engine/editing/edits/styling_edit.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/editing/style/edit_style.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/events/input_event.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class ScriptedEdit final : public CompoundEdit {
 public:
  using Body = std::function<void(ScriptedEdit*, EditAbortFlag*)>;
  ScriptedEdit(Document* document, Body body) : CompoundEdit(document), body_(std::move(body)) {}
  void DoApply(EditAbortFlag* abort) override { body_(this, abort); }
  EditInputType InputKind() const override { return kInputTypeInsertParagraph; }

 private:
  Body body_;
};

// The style record of the first styling edit the command applied anywhere below it, as
// declaration text; "none" when it applied none.
std::string AppliedStyle(const CompoundEdit* edit) {
  for (uint32_t i = 0; i < edit->child_count(); ++i) {
    if (const auto* styling = dynamic_cast<const StylingEdit*>(edit->child(i))) {
      return styling->style() != nullptr ? RefStringToUtf8(styling->style()->AsText())
                                         : std::string("no record");
    }
    if (const auto* composite = dynamic_cast<const CompoundEdit*>(edit->child(i))) {
      std::string found = AppliedStyle(composite);
      if (found != "none") return found;
    }
  }
  return "none";
}

DisplayPosition At(Node* node, int32_t offset) {
  return MakeDisplayPosition({Position::Make(node, offset), Affinity::kDownstream});
}

class ParagraphMovesTest : public LaidOutPageTest {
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
  FrameEditor& Editor() { return *FrameEditor::Of(*frame_); }
  void Select(Node* base, int32_t base_offset, Node* extent, int32_t extent_offset) {
    SelectionEndpoints endpoints;
    endpoints.base = Position::Make(base, base_offset);
    endpoints.extent = Position::Make(extent, extent_offset);
    SelectionOwner::Of(*frame_)->SetSelection(endpoints, SelectionOptions::Programmatic, 0, 0);
  }
  Text* TextOf(const char* id) { return static_cast<Text*>(ById(id)->firstChild()); }
  std::string Html(const char* id = "e") {
    return Run(std::string("document.getElementById('") + id + "').innerHTML");
  }
  // What the script selection shows: the anchor's text, its offsets and the selected text.
  std::string Selected() { return Run("String(getSelection())"); }
  ScriptedEdit* Apply(ScriptedEdit::Body body) {
    auto* edit = MakeGarbageCollected<ScriptedEdit>(frame_->document(), std::move(body));
    (void)edit->Apply();
    return edit;
  }
};

// Enter in an empty list item: the item gives way to a new block after, before or in the middle
// of its list, or to a new item of the outer list it ends; undo brings the list back.
TEST_F(ParagraphMovesTest, LeavingAnEmptyListItem) {
  struct Case {
    const char* name;
    const char* markup;
    const char* html;
  } cases[] = {
      {"last item", "<ul><li>a</li><li id=i><br></li></ul>", "<ul><li>a</li></ul><div><br></div>"},
      {"only item", "<ul><li id=i><br></li></ul>", "<div><br></div>"},
      {"middle item", "<ol><li>a</li><li id=i><br></li><li>b</li></ol>",
       "<ol><li>a</li></ol><div><br></div><ol><li>b</li></ol>"},
      {"first item", "<ul><li id=i><br></li><li>b</li></ul>", "<div><br></div><ul><li>b</li></ul>"},
      {"end of an outer item", "<ul><li>a<ul><li id=i><br></li></ul></li></ul>",
       "<ul><li>a</li><li><br></li></ul>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowTextPage(std::string("<div id=e contenteditable>") + c.markup + "</div>");
    const std::string before = Html();
    Select(ById("i"), 0, ById("i"), 0);
    bool left = false;
    Apply(
        [&](ScriptedEdit* self, EditAbortFlag* abort) { left = self->LeaveEmptyListItem(abort); });
    EXPECT_TRUE(left);
    EXPECT_EQ(Html(), c.html);
    // The caret is in the new block, ready for typing.
    EXPECT_TRUE(Run("getSelection().isCollapsed && "
                    "getSelection().anchorNode.closest('li,div:not(#e)') !== null") == "true")
        << Run("getSelection().anchorNode.outerHTML");
    ASSERT_TRUE(Editor().Undo());
    EXPECT_EQ(Html(), before);
  }
  // Not an empty item, or a list that is the editing root itself: nothing happens.
  ShowTextPage(
      "<div id=e contenteditable><ul><li id=i>a</li></ul></div>"
      "<ul contenteditable id=r><li id=j><br></li></ul>");
  for (const char* id : {"i", "j"}) {
    Select(ById(id), 0, ById(id), 0);
    bool left = true;
    Apply(
        [&](ScriptedEdit* self, EditAbortFlag* abort) { left = self->LeaveEmptyListItem(abort); });
    EXPECT_FALSE(left) << id;
  }
  EXPECT_EQ(Html(), "<ul><li id=\"i\">a</li></ul>");
  EXPECT_EQ(Html("r"), "<li id=\"j\"><br></li>");
}

// The block that takes an empty item's place keeps the look the caret had in the item (with the
// editor's typing style), less what the new place already shows; a plain item styles nothing.
TEST_F(ParagraphMovesTest, LeavingAnEmptyListItemKeepsItsStyle) {
  struct Case {
    const char* name;
    const char* markup;
    const char* typing;  // font-weight of the editor's typing style, or null
    const char* style;   // what the styling edit is given, or "none"
  } cases[] = {
      {"plain item", "<ul><li>a</li><li id=i><br></li></ul>", nullptr, "none"},
      {"item of an italic list", "<ul style='font-style:italic'><li>a</li><li id=i><br></li></ul>",
       nullptr, "font-style: italic;"},
      {"coloured item", "<ol><li id=i style='color:rgb(0, 128, 0)'><br></li><li>b</li></ol>",
       nullptr, "color: rgb(0, 128, 0);"},
      {"typing style", "<ul><li id=i><br></li></ul>", "bold", "font-weight: bold;"},
      {"typing style the new place shows already",
       "<div style='font-weight:bold'><ul><li id=i><br></li></ul></div>", "bold", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowTextPage(std::string("<div id=e contenteditable>") + c.markup + "</div>");
    Select(ById("i"), 0, ById("i"), 0);
    if (c.typing != nullptr) {
      Editor().SetTypingStyle(EditStyle::FromProperty(kPropertyFontWeight, Str(c.typing)));
    }
    bool left = false;
    ScriptedEdit* edit = Apply(
        [&](ScriptedEdit* self, EditAbortFlag* abort) { left = self->LeaveEmptyListItem(abort); });
    EXPECT_TRUE(left);
    EXPECT_EQ(AppliedStyle(edit), c.style);
  }
}

// The frame editor's new paragraph in an empty list item leaves the list the same way; in an
// item with text it still breaks the line.
TEST_F(ParagraphMovesTest, NewParagraphInAnEmptyListItem) {
  struct Case {
    const char* markup;
    const char* html;
  } cases[] = {
      {"<ul><li>a</li><li id=i><br></li></ul>", "<ul><li>a</li></ul><div><br></div>"},
      {"<ul><li id=i><br></li></ul>", "<div><br></div>"},
      {"<ul><li>a</li><li id=i><br></li><li>b</li></ul>",
       "<ul><li>a</li></ul><div><br></div><ul><li>b</li></ul>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    ShowTextPage(std::string("<div id=e contenteditable>") + c.markup + "</div>");
    Select(ById("i"), 0, ById("i"), 0);
    ASSERT_TRUE(Editor().InsertParagraphSeparator());
    EXPECT_EQ(Html(), c.html);
  }
  ShowTextPage("<div id=e contenteditable><ul><li id=i>ab</li></ul></div>");
  Select(TextOf("i"), 1, TextOf("i"), 1);
  ASSERT_TRUE(Editor().InsertParagraphSeparator());
  EXPECT_EQ(Html(), "<ul><li id=\"i\">a</li><li>b</li></ul>");
}

// An empty paragraph in nested quoting blocks becomes a line break before the outermost one;
// the paragraph and the quotes it emptied go. A paragraph with quoted content before it stays.
TEST_F(ParagraphMovesTest, LeavingAnEmptyQuotedParagraph) {
  ShowTextPage(
      "<div id=e contenteditable>x<blockquote type=cite><blockquote type=cite>"
      "<div id=q><br></div></blockquote></blockquote></div>");
  Select(ById("q"), 0, ById("q"), 0);
  bool left = false;
  Apply([&](ScriptedEdit* self, EditAbortFlag* abort) {
    left = self->LeaveEmptyQuotedParagraph(abort);
  });
  EXPECT_TRUE(left);
  EXPECT_EQ(Html(), "x<br><br>");
  ASSERT_TRUE(Editor().Undo());

  ShowTextPage(
      "<div id=e contenteditable><blockquote type=cite>quoted<div id=q><br></div>"
      "</blockquote><blockquote id=plain><div id=p><br></div></blockquote></div>");
  for (const char* id : {"q", "p"}) {
    Select(ById(id), 0, ById(id), 0);
    left = true;
    Apply([&](ScriptedEdit* self, EditAbortFlag* abort) {
      left = self->LeaveEmptyQuotedParagraph(abort);
    });
    EXPECT_FALSE(left) << id;
  }
}

// A caret at the visual edge of an inline link steps outside it; inside, or at a line break the
// link holds, it stays.
TEST_F(ParagraphMovesTest, PositionOutsideLinkEdge) {
  ShowTextPage(
      "<div id=e contenteditable>x<a id=a href='#'>link</a>y<a id=b href='#'>z<br></a></div>");
  Node* link = ById("a");
  Text* text = TextOf("a");
  Select(text, 2, text, 2);
  struct Case {
    const char* name;
    Position position;
    Position expected;
  } cases[] = {
      {"last place", Position::Make(text, 4), Position::AfterNodeInParent(link)},
      {"first place", Position::Make(text, 0), Position::BeforeNodeInParent(link)},
      {"inside", Position::Make(text, 2), Position::Make(text, 2)},
      {"before a line break the link holds", Position::Make(TextOf("b"), 1),
       Position::Make(TextOf("b"), 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Position result;
    Apply([&](ScriptedEdit* self, EditAbortFlag* abort) {
      result = self->PositionOutsideLinkEdge(c.position, abort);
    });
    EXPECT_TRUE(Position::Equals(result, c.expected))
        << result.AnchorNode() << " " << result.StoredOffset();
  }
  EXPECT_EQ(Html(), "x<a id=\"a\" href=\"#\">link</a>y<a id=\"b\" href=\"#\">z<br></a>");
}

// The second line of a block gets a block of its own; a paragraph already in its own block,
// or one inside an editing root without height, gets what it needs and no more.
TEST_F(ParagraphMovesTest, EnsureOwnBlockForParagraph) {
  ShowTextPage("<div id=e contenteditable>one<br><b id=t>two</b></div>");
  Select(TextOf("t"), 1, TextOf("t"), 1);
  Element* block = nullptr;
  Apply([&](ScriptedEdit* self, EditAbortFlag* abort) {
    block = self->EnsureOwnBlockForParagraph(Position::Make(TextOf("t"), 1), abort);
  });
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(Html(), "one<br><div><b id=\"t\">two</b></div>");
  ASSERT_TRUE(Editor().Undo());
  EXPECT_EQ(Html(), "one<br><b id=\"t\">two</b>");

  ShowTextPage("<div id=e contenteditable><p id=p>own</p></div><div id=z contenteditable></div>");
  block = ById("p");
  Select(TextOf("p"), 1, TextOf("p"), 1);
  Apply([&](ScriptedEdit* self, EditAbortFlag* abort) {
    block = self->EnsureOwnBlockForParagraph(Position::Make(TextOf("p"), 1), abort);
  });
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(Html(), "<p id=\"p\">own</p>");
  Apply([&](ScriptedEdit* self, EditAbortFlag* abort) {
    block = self->EnsureOwnBlockForParagraph(Position::Make(ById("z"), 0), abort);
  });
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(Html("z"), "<div><br></div>");
}

// After a deletion empties a paragraph, what is left of it goes: a lone line break, an empty
// block, or a preserved line feed.
TEST_F(ParagraphMovesTest, CleanUpAfterDeletion) {
  struct Case {
    const char* name;
    const char* markup;
    const char* html;
  } cases[] = {
      {"empty block", "<div>a</div><div id=c><br></div><div>b</div>", "<div>a</div><div>b</div>"},
      {"line break inside an inline", "<div>a</div><span id=c><br></span><div>b</div>",
       "<div>a</div><div>b</div>"},
      {"line feed", "<div>a</div><pre id=c>\n\nb</pre>", "<div>a</div><pre id=\"c\">\nb</pre>"},
      {"content stays", "<div id=c>a</div>", "<div id=\"c\">a</div>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowTextPage(std::string("<div id=e contenteditable>") + c.markup + "</div>");
    Select(ById("c"), 0, ById("c"), 0);
    Apply([](ScriptedEdit* self, EditAbortFlag* abort) {
      self->CleanUpAfterDeletion(abort, DisplayPosition());
    });
    EXPECT_EQ(Html(), c.html);
  }
}

// A moved paragraph keeps the selection on the same characters, found again by text index;
// moving into itself refuses; the whole move undoes as one entry.
TEST_F(ParagraphMovesTest, MoveParagraphRangeKeepsTheSelection) {
  ShowTextPage("<div id=e contenteditable><div id=a>one</div><div id=b>two<br></div></div>");
  Text* two = TextOf("b");
  Select(two, 1, two, 3);
  const DisplayPosition start = At(two, 0);
  const DisplayPosition end = At(two, 3);
  const DisplayPosition destination = At(TextOf("a"), 0);
  EXPECT_TRUE(Apply([&](ScriptedEdit* self, EditAbortFlag* abort) {
                self->MoveParagraphRange(start, end, destination, abort, 0, 0, nullptr);
              })
                  ->EnsureHistoryEntry()
                  ->steps()
                  .size() > 0);
  EXPECT_EQ(Html(), "<div id=\"a\">twoone</div>");
  EXPECT_EQ(Selected(), "wo");
  ASSERT_TRUE(Editor().Undo());
  EXPECT_EQ(Html(), "<div id=\"a\">one</div><div id=\"b\">two<br></div>");

  // A destination strictly inside the moved range.
  ShowTextPage("<div id=e contenteditable><div id=a>abcd</div></div>");
  Select(TextOf("a"), 1, TextOf("a"), 1);
  EditAbortFlag flag = 0;
  Apply([&](ScriptedEdit* self, EditAbortFlag* abort) {
    self->MoveParagraphRange(At(TextOf("a"), 0), At(TextOf("a"), 4), At(TextOf("a"), 2), abort, 0,
                             0, nullptr);
    flag = *abort;
  });
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(Html(), "<div id=\"a\">abcd</div>");
}

// An empty paragraph moved with its own style takes its look along as a record applied at the
// empty paragraph it lands in: its inline look and the typing style, never its block's own
// properties. A paragraph with content, or a move matching the destination, applies none.
TEST_F(ParagraphMovesTest, MovedEmptyParagraphKeepsItsStyle) {
  struct Case {
    const char* name;
    const char* source;  // the moved paragraph, id s; an empty one ends in a line break
    const char* typing;  // font-weight of the editor's typing style, or null
    int32_t style_mode;
    std::vector<const char*> shows;  // declarations in the applied record ("none": no record)
    const char* lacks;
  } cases[] = {
      {"bold block",
       "<div id=s style='font-weight:bold;text-align:center'><br></div>",
       nullptr,
       0,
       {"font-weight: bold;"},
       "text-align"},
      {"inside an inline element",
       "<div id=s><i><br></i></div>",
       nullptr,
       0,
       {"font-style: italic;", "font-weight: normal;"},
       "text-align"},
      {"typing style merged",
       "<div id=s style='font-style:italic'><br></div>",
       "bold",
       0,
       {"font-style: italic;", "font-weight: bold;"},
       "text-align"},
      {"matching the destination",
       "<div id=s style='font-weight:bold'><br></div>",
       nullptr,
       1,
       {"none"},
       nullptr},
      {"with content", "<div id=s style='font-weight:bold'>x</div>", nullptr, 0, {"none"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowTextPage(std::string("<div id=e contenteditable><div id=d><br></div>") + c.source +
                 "</div>");
    Node* text = ById("s")->firstChild();
    const bool empty = !text->IsTextNode();
    const DisplayPosition start = empty ? At(ById("s"), 0) : At(text, 0);
    const DisplayPosition end = empty ? start : At(text, 1);
    Select(ById("d"), 0, ById("d"), 0);
    if (c.typing != nullptr) {
      Editor().SetTypingStyle(EditStyle::FromProperty(kPropertyFontWeight, Str(c.typing)));
    }
    EditAbortFlag flag = 0;
    ScriptedEdit* edit = Apply([&](ScriptedEdit* self, EditAbortFlag* abort) {
      self->MoveParagraphRange(start, end, At(ById("d"), 0), abort, 1, c.style_mode, nullptr);
      flag = *abort;
    });
    EXPECT_EQ(flag, 0);
    const std::string applied = AppliedStyle(edit);
    for (const char* declaration : c.shows) {
      if (std::string(declaration) == "none") {
        EXPECT_EQ(applied, "none");
      } else {
        EXPECT_NE(applied.find(declaration), std::string::npos) << applied;
      }
    }
    if (c.lacks != nullptr) {
      EXPECT_EQ(applied.find(c.lacks), std::string::npos) << applied;
    }
  }
}

// Moving a paragraph as clones copies its element structure into the block and deletes the
// original with its emptied wrappers; the lines around it stay apart.
TEST_F(ParagraphMovesTest, MoveParagraphAsClones) {
  ShowTextPage(
      "<div id=e contenteditable><div id=o>one<br><b><i id=t>two</i></b><br>three</div>"
      "<div id=d></div></div>");
  Text* two = TextOf("t");
  Select(two, 1, two, 1);
  Apply([&](ScriptedEdit* self, EditAbortFlag* abort) {
    self->MoveParagraphAsClones(At(two, 0), At(two, 3), static_cast<Element*>(ById("d")), ById("o"),
                                abort);
  });
  EXPECT_EQ(Html("d"), "<div id=\"o\"><b><i id=\"t\">two</i></b></div>");
  EXPECT_EQ(Html("o"), "one<br>three");
}

}  // namespace
}  // namespace engine
