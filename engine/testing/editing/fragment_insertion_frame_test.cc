// Pasting fragments in laid-out pages: what preparation strips and drops, where the insertion
// puts blocks, lists and lines, how it merges them with what surrounds them, word-aware spaces,
// the short way for one text, that the trial render stays hidden from the page, and that one undo
// restores the page.

#include <gtest/gtest.h>

#include <string>

#include "engine/bindings/callbacks/event_listener.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/events/event_listener_store.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/edits/fragment_insertion_edit.h"
#include "engine/editing/edits/markup_fragment.h"
#include "engine/editing/edits/prepared_fragment.h"
#include "engine/editing/pasted_markup_sanitizer.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/editing/undo/edit_history_entry.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/events/input_event.h"
#include "engine/html/forms/text_insertion_event.h"
#include "engine/html/forms/form_names.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

constexpr uint32_t kPasteOptions =
    FragmentInsertionEdit::kPreventNesting | FragmentInsertionEdit::kSimplifyMarkup;

class FragmentInsertionTest : public LaidOutPageTest {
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
  // Shows `inside` in an editable root (`attributes` on it) with the caret where `|` is (inside
  // a text), or selecting the text between two `|`.
  void Show(const std::string& inside, const std::string& attributes = "contenteditable") {
    ShowTextPage("<div id=e " + attributes + ">" + inside + "</div>");
    Run("(() => {"
        "  const w = document.createTreeWalker(document.getElementById('e'), NodeFilter.SHOW_TEXT);"
        "  const ends = [];"
        "  for (let t; (t = w.nextNode());) {"
        "    for (let i; (i = t.data.indexOf('|')) >= 0;) {"
        "      t.deleteData(i, 1); ends.push([t, i]);"
        "    }"
        "  }"
        "  const b = ends[0], x = ends[ends.length - 1];"
        "  getSelection().setBaseAndExtent(b[0], b[1], x[0], x[1]);"
        "})()");
    Relayout();
  }
  std::string Html() { return Run("document.getElementById('e').innerHTML"); }
  // The caret (or selection start) as "text|rest" in its text, or "TAG@offset".
  std::string Caret() {
    return Run(
        "{ const s = getSelection(); const n = s.anchorNode; "
        "(s.isCollapsed ? '' : 'range ') + "
        "(n.nodeType === 3 ? n.data.slice(0, s.anchorOffset) + '|' + "
        "n.data.slice(s.anchorOffset) : n.nodeName + '@' + s.anchorOffset) }");
  }
  DocumentFragment* Fragment(const std::string& markup) {
    RefString text;
    MakeRefString(&text, markup.c_str());
    return CreateFragmentFromMarkup(frame_->document(), text);
  }
  // Pastes `markup` at the selection; the edit, for its record.
  FragmentInsertionEdit* Paste(const std::string& markup, uint32_t options = kPasteOptions) {
    FragmentInsertionEdit* edit = FragmentInsertionEdit::Create(
        frame_->document(), Fragment(markup), options, kInputTypeInsertFromPaste);
    EXPECT_TRUE(edit->Apply());
    Relayout();
    return edit;
  }
  std::string Marker() { return "<br class=\"kiln-interchange-newline\">"; }
  // Undoes the last edit and checks that the page is as it was.
  void ExpectUndoRestores(const std::string& before) {
    EXPECT_TRUE(FrameEditor::Of(*frame_)->Undo());
    EXPECT_EQ(Html(), before);
  }
};

// Preparation strips the interchange newlines at both ends (also nested ones at the start) and
// says which it found; a fragment without them keeps every node.
TEST_F(FragmentInsertionTest, InterchangeNewlinesAtTheEndsAreStrippedAndFlagged) {
  struct Case {
    const char* name;
    std::string markup;
    const char* left;
    bool at_start;
    bool at_end;
  } cases[] = {
      {"both ends", Marker() + "ab" + Marker(), "ab", true, true},
      {"start only", Marker() + "ab", "ab", true, false},
      {"end only", "ab" + Marker(), "ab", false, true},
      {"nested in the first element", "<b>" + Marker() + "x</b>y", "<b>x</b>y", true, false},
      {"an ordinary line break stays", "<br>ab", "<br>ab", false, false},
      {"a middle marker stays", "a" + Marker() + "b", "a<br class=\"kiln-interchange-newline\">b",
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show("x|y");
    DocumentFragment* fragment = Fragment(c.markup);
    PreparedFragment prepared(frame_->document(), fragment,
                              SelectionOwner::Of(*frame_)->DisplaySelectionAfterUpdate());
    EXPECT_EQ(prepared.has_newline_at_start(), c.at_start);
    EXPECT_EQ(prepared.has_newline_at_end(), c.at_end);
    Element* holder =
        frame_->document()->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("div")).get());
    BindingErrorState errors;
    holder->AppendChild(prepared.fragment(), &errors);
    EXPECT_EQ(RefStringToUtf8(holder->InnerHtml()), c.left);
  }
}

// A listener on the root that rewrites the text about to go in decides what plain-text content
// gets: a listener that empties it makes the paste insert nothing.
class TextRewriter final : public EventListener {
 public:
  // A null text leaves the event's text as it is; `attribute` makes it count as set through an
  // attribute.
  explicit TextRewriter(const char* text, bool attribute = false)
      : EventListener(kNativeListener), keep_(text == nullptr), attribute_(attribute) {
    if (text != nullptr) MakeRefString(&text_, text);
  }
  void HandleEvent(ExecutionContext*, Event* event) override {
    if (!keep_) static_cast<TextInsertionEvent*>(event)->SetText(text_);
  }
  bool IsAttributeListener() const override { return attribute_; }

 private:
  RefString text_;
  bool keep_;
  bool attribute_;
};

TEST_F(FragmentInsertionTest, ATextInsertionListenerDecidesThePlainText) {
  struct Case {
    const char* name;
    const char* rewritten;
    const char* after;
  } cases[] = {
      {"rewritten", "Z", "xZy"},
      {"emptied", "", "xy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show("x|y", "contenteditable=plaintext-only");
    EXPECT_TRUE(ById("e")->AddEventListenerInternal(GetFormNames().before_text_inserted_event,
                                                    MakeGarbageCollected<TextRewriter>(c.rewritten),
                                                    AddEventListenerOptions::ForCapture(false)));
    Paste("ab");
    EXPECT_EQ(Html(), c.after);
  }
}

// Rendering the fragment once drops what would not show, but never table structure; and while
// the fragment is rendered the page's observers hear nothing of it.
TEST_F(FragmentInsertionTest, HiddenNodesLeaveTheFragmentTableRowsStay) {
  // A listener set through an attribute makes preparation render the fragment once.
  Show("x|y");
  EXPECT_TRUE(ById("e")->SetAttributeListener(GetFormNames().before_text_inserted_event,
                                              MakeGarbageCollected<TextRewriter>(nullptr, true)));
  Run("window.records = [];"
      "new MutationObserver(r => { for (const m of r) if (m.target.id == 'e') "
      "for (const n of [...m.addedNodes, ...m.removedNodes]) window.records.push(n.nodeName); })"
      ".observe(document.getElementById('e'), {childList: true, subtree: true});");
  Paste(
      "a<span style='display:none'>hidden</span>b"
      "<table><tbody><tr style='visibility:hidden'><td "
      "style='visibility:visible'>c</td></tr></tbody></table>");
  const std::string html = Html();
  EXPECT_EQ(html,
            "xab<table><tbody><tr style=\"visibility:hidden\"><td "
            "style=\"visibility:visible\">c</td></tr></tbody></table>y");
  // Only the insertion itself is seen: the holder the fragment was rendered in (a division put
  // into the root and taken out again) never shows in the records.
  const std::string records = Run("window.records.join(' ')");
  EXPECT_EQ(records.find("DIV"), std::string::npos) << records;
}

// One text pasted inside one text takes the short way: one replace step, no new node, and the
// selection covers the new text when asked to.
TEST_F(FragmentInsertionTest, OneTextIntoOneTextIsASingleReplaceStep) {
  Show("ab|cd|ef");
  const std::string before = Html();
  FragmentInsertionEdit* edit =
      Paste("XY", kPasteOptions | FragmentInsertionEdit::kSelectReplacement);
  EXPECT_EQ(Html(), "abXYef");
  ASSERT_NE(edit->history_entry(), nullptr);
  EXPECT_EQ(edit->history_entry()->steps().size(), 1u);
  EXPECT_EQ(Run("document.getElementById('e').childNodes.length"), "1");
  EXPECT_EQ(Run("getSelection().toString()"), "XY");
  ExpectUndoRestores(before);
}

// Pasting over a selection that ends in bold leaves the pasted text plain without match style:
// the insertion point moves out of the bold element.
TEST_F(FragmentInsertionTest, PastingOverASelectionEndingInBoldDoesNotBold) {
  Show("a|b<b>c|d</b>e");
  const std::string before = Html();
  Paste("XY");
  EXPECT_EQ(Html(), "aXY<b>d</b>e");
  ExpectUndoRestores(before);
}

// Where blocks go, lists merge and lines join.
TEST_F(FragmentInsertionTest, BlocksListsAndLinesLandAsTheUserSeesThem) {
  struct Case {
    const char* name;
    const char* inside;
    const char* markup;
    const char* after;
  } cases[] = {
      // The paragraph is split first, so the blocks never nest in it; then the first pasted
      // paragraph joins what came before the caret and the last what came after it.
      {"blocks pasted mid-paragraph split it", "<div>ab|cd</div>", "<div>X</div><div>Y</div>",
       "<div>abX</div><div>Ycd</div>"},
      {"a list pasted into an empty item merges its items", "<ul><li>a</li><li>|<br></li></ul>",
       "<ul><li>X</li><li>Y</li></ul>", "<ul><li>a</li><li>X</li><li>Y</li></ul>"},
      {"one pasted line joins the paragraph around it", "<div>ab|cd</div><div>z</div>",
       "<div>XY</div>", "<div>abXYcd</div><div>z</div>"},
      // The caret moves to the next paragraph: no new paragraph is made.
      {"a leading interchange newline at a paragraph end", "<div>ab|</div><div>z</div>",
       "<br class='kiln-interchange-newline'>XY", "<div>ab</div>XY<div>z</div>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show(c.inside);
    const std::string before = Html();
    Paste(c.markup);
    EXPECT_EQ(Html(), c.after);
    ExpectUndoRestores(before);
  }
}

// Word-aware replacing puts a space on each side of the pasted word, except before the
// punctuation that needs none and where a space is there already.
TEST_F(FragmentInsertionTest, SmartReplaceAddsSpacesExceptBeforeExemptPunctuation) {
  struct Case {
    const char* name;
    const char* inside;
    const char* after;
  } cases[] = {
      {"between two words", "one|two", "one\u00a0X two"},
      {"before a full stop", "one|.", "one\u00a0X."},
      {"after a space", "one |two", "one X two"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show(c.inside);
    Paste("<span>X</span>", kPasteOptions | FragmentInsertionEdit::kSmartReplace);
    std::string html = Html();
    for (size_t at; (at = html.find("&nbsp;")) != std::string::npos;) {
      html.replace(at, 6, "\u00a0");
    }
    EXPECT_EQ(html, c.after);
  }
}

// Fragments of awkward shapes go in wherever the caret is without harm, and one undo restores
// the page.
TEST_F(FragmentInsertionTest, AwkwardFragmentsInsertAndUndo) {
  const char* const kPlaces[] = {"<div>ab|cd</div>",
                                 "<ul><li>a|b</li></ul>",
                                 "<blockquote type=cite>q|r</blockquote>",
                                 "<h1>a|b</h1>",
                                 "<table><tbody><tr><td>a|b</td></tr></tbody></table>",
                                 "<p>a|b</p>",
                                 "<b>a|b</b>"};
  const char* const kFragments[] = {
      "<ul><ul><li>x</li></ul></ul>",
      "<p><div>x</div></p>",
      "<h2><h3>x</h3></h2>",
      "   ",
      "<table><tr><td>x</td></tr></table>",
      "<br class='kiln-interchange-newline'>",
      "<span style='font-weight:bold'>x</span><b style='font-weight:normal'>y</b>",
      "<div contenteditable=true>x</div><font>y</font>",
      "<blockquote type=cite><blockquote type=cite>x</blockquote></blockquote>",
      "<li>x</li><li>y</li>",
  };
  for (const char* place : kPlaces) {
    for (const char* markup : kFragments) {
      SCOPED_TRACE(std::string(place) + " <- " + markup);
      Show(place);
      const std::string before = Html();
      FragmentInsertionEdit* edit = FragmentInsertionEdit::Create(
          frame_->document(), Fragment(markup), kPasteOptions | FragmentInsertionEdit::kMatchStyle,
          kInputTypeInsertFromPaste);
      (void)edit->Apply();
      Relayout();
      if (Html() != before) ExpectUndoRestores(before);
    }
  }
}

// The record of what was inserted stays right while the cleanup removes or unwraps nodes.
TEST_F(FragmentInsertionTest, InsertionBoundsFollowRemovals) {
  struct Case {
    const char* name;
    const char* first;
    const char* last;
    const char* reference;
    const char* removed;
    bool keep_children;
    const char* expected;  // first, last, reference ids ("-" for none)
  } cases[] = {
      {"the first goes: the next node after its subtree", "a", "d", "d", "a", false, "c d d"},
      {"the last goes: its previous sibling", "a", "d", "d", "d", false, "a c -"},
      {"the only node goes", "a", "a", "a", "a", false, "- - c"},
      {"another node goes", "a", "d", "d", "b", false, "a d d"},
      {"the reference inside what goes moves past it", "a", "d", "b", "a", false, "c d c"},
      {"the first is unwrapped: its first child", "a", "d", "d", "a", true, "b d d"},
      {"the last is unwrapped: its last child", "c", "a", "a", "a", true, "c b b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowTextPage("<div id=r><p id=a><b id=b>x</b></p><p id=c>y</p><i id=d></i></div>");
    InsertionBounds bounds;
    bounds.first = ById(c.first);
    bounds.last = ById(c.last);
    bounds.reference = ById(c.reference);
    if (c.keep_children) {
      bounds.WillRemoveKeepingChildren(ById(c.removed));
    } else {
      bounds.WillRemoveNode(ById(c.removed));
    }
    auto id = [](Node* node) -> std::string {
      if (node == nullptr) return "-";
      if (!node->IsElementNode()) return "#text";
      return RefStringToUtf8(
          static_cast<Element*>(node)->GetAttributeByName(InternedNameOf("id").string()));
    };
    EXPECT_EQ(id(bounds.first) + " " + id(bounds.last) + " " + id(bounds.reference), c.expected);
  }
}

// Markup from outside the page loses what would run script once inserted; its text and
// formatting stay.
TEST_F(FragmentInsertionTest, ActiveContentLeavesOutsideMarkup) {
  struct Case {
    const char* name;
    const char* markup;
    const char* left;
  } cases[] = {
      {"a script element", "<b>a</b><script>x()</script>c", "<b>a</b>c"},
      {"an svg script", "<svg><script>x()</script><g></g></svg>", "<svg><g></g></svg>"},
      {"event handlers in any case", "<img src=i.png onerror=x() OnLoad=y() alt=a>",
       "<img src=\"i.png\" alt=\"a\">"},
      {"a script link", "<a href=' JavaScript:x()' title=t>l</a>", "<a title=\"t\">l</a>"},
      {"an ordinary link stays", "<a href='https://a.example/'>l</a>",
       "<a href=\"https://a.example/\">l</a>"},
      {"srcdoc goes", "<iframe srcdoc='<script>x()</script>'></iframe>", "<iframe></iframe>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show("x|y");
    DocumentFragment* fragment = Fragment(c.markup);
    RemoveActiveContent(fragment);
    Element* holder =
        frame_->document()->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("div")).get());
    BindingErrorState errors;
    holder->AppendChild(fragment, &errors);
    EXPECT_EQ(RefStringToUtf8(holder->InnerHtml()), c.left);
  }
}

}  // namespace
}  // namespace engine
