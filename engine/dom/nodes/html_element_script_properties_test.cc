// The script properties of HTML elements without layout: text to fragments, outerText,
// contentEditable, the read-write test, translate, draggable and the context menu reference.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

// Starts a test with a body element in the document, so that a test picks attached or detached
// elements by whether it appends them under body_. The calls of a test share errors_, so one that
// expects a refusal clears it before going on.
class HtmlElementScriptPropertiesTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    body_ = NewHtml("body");
    document()->AppendChild(body_, &errors_);
  }

  // The cast is unchecked: `tag` has to name an element that NewElement makes as an HtmlElement.
  HtmlElement* NewHtml(const char* tag) { return static_cast<HtmlElement*>(NewElement(tag)); }

  // The children as text: 'data' for texts, the node name for the rest.
  static std::string Children(Node* parent) {
    std::string out;
    for (Node* child = parent->firstChild(); child != nullptr; child = child->nextSibling()) {
      if (!out.empty()) out += " ";
      // The quotes keep an empty text visible: a text of no characters gives '' while a missing
      // one gives nothing. They also leave `out` non-empty after it, so the separator above still
      // works.
      out += child->IsTextNode()
                 ? "'" + RefStringToUtf8(static_cast<CharacterData*>(child)->data()) + "'"
                 : RefStringToUtf8(child->nodeName());
    }
    return out;
  }

  HtmlElement* body_ = nullptr;
};

TEST_F(HtmlElementScriptPropertiesTest, TextBecomesTextRunsAndLineBreakElements) {
  struct Case {
    const char* text;
    const char* children;
  };
  // A CR LF pair is one break, while a lone CR or LF is one each, so "\r\n\n" makes two BRs. The
  // run before a break is written even when empty, but nothing follows a final break: "\n" gives
  // '' BR, not '' BR ''.
  const Case kCases[] = {
      {"a\r\nb", "'a' BR 'b'"},       {"\n", "'' BR"},           {"a\n", "'a' BR"},
      {"a\r\rb", "'a' BR '' BR 'b'"}, {"\r\n\n", "'' BR '' BR"}, {"plain", "'plain'"},
  };
  HtmlElement* div = NewHtml("div");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    DocumentFragment* fragment = div->TextToFragment(Str(c.text), &errors_);
    // Asserted rather than expected, because Children would follow the null pointer.
    ASSERT_NE(fragment, nullptr);
    EXPECT_EQ(Children(fragment), c.children);
  }
  // Without a box no style keeps the breaks: innerText builds the same children.
  body_->AppendChild(div, &errors_);
  div->SetInnerText(Str("a\r\nb"), &errors_);
  EXPECT_EQ(Children(div), "'a' BR 'b'");
  // Setting the text again replaces all three children of the earlier call instead of adding to
  // them.
  div->SetInnerText(Str("one"), &errors_);
  EXPECT_EQ(Children(div), "'one'");
  EXPECT_FALSE(errors_.HadError());
}

TEST_F(HtmlElementScriptPropertiesTest, OuterTextReplacesTheElementAndMergesItsNeighbours) {
  HtmlElement* detached = NewHtml("span");
  // An element with no parent has no place to leave the text in, so the call is refused.
  detached->SetOuterText(Str("x"), &errors_);
  EXPECT_EQ(errors_.code(), kNoModificationAllowedErrorCode);
  errors_.Clear();

  HtmlElement* div = NewHtml("div");
  body_->AppendChild(div, &errors_);
  div->AppendChild(NewText("x"), &errors_);
  HtmlElement* middle = NewHtml("b");
  div->AppendChild(middle, &errors_);
  div->AppendChild(NewText("y"), &errors_);
  // The children are 'x', the b element and 'y'. The text '1' takes the element's place and joins
  // both neighbours, leaving one text node instead of three.
  middle->SetOuterText(Str("1"), &errors_);
  EXPECT_FALSE(errors_.HadError());
  EXPECT_EQ(Children(div), "'x1y'");
  EXPECT_EQ(middle->parentNode(), nullptr);

  // With line breaks: the first and last runs merge with the texts around them.
  HtmlElement* other = NewHtml("i");
  // Puts the new element ahead of 'x1y' and then 'p' ahead of that, so it has a text on both
  // sides.
  div->InsertBefore(other, div->firstChild(), &errors_);
  div->InsertBefore(NewText("p"), other, &errors_);
  // The value becomes '1' BR '2'. Its first run joins 'p' to give 'p1' and its last joins 'x1y' to
  // give '2x1y', while the BR keeps the two apart.
  other->SetOuterText(Str("1\n2"), &errors_);
  EXPECT_EQ(Children(div), "'p1' BR '2x1y'");
  // An element alone in its parent leaves one text.
  HtmlElement* alone = NewHtml("p");
  body_->AppendChild(alone, &errors_);
  HtmlElement* inner = NewHtml("em");
  alone->AppendChild(inner, &errors_);
  // An empty value still leaves a text node behind, so the parent ends with '' and not without
  // children.
  inner->SetOuterText(Str(""), &errors_);
  EXPECT_EQ(Children(alone), "''");
}

TEST_F(HtmlElementScriptPropertiesTest, ContentEditableReadsKeywordsAndRefusesOtherWords) {
  struct Read {
    const char* attribute;  // null: absent
    const char* keyword;
  };
  // Keywords match in any case, and the empty value reads as "true". An unknown word reads like an
  // absent attribute, as "inherit".
  const Read kReads[] = {{nullptr, "inherit"},
                         {"", "true"},
                         {"TRUE", "true"},
                         {"False", "false"},
                         {"plaintext-ONLY", "plaintext-only"},
                         {"bogus", "inherit"}};
  for (const Read& c : kReads) {
    SCOPED_TRACE(c.attribute != nullptr ? c.attribute : "(absent)");
    HtmlElement* div = NewHtml("div");
    if (c.attribute != nullptr)
      div->SetAttributeByName(Str("contenteditable"), Str(c.attribute), &errors_);
    EXPECT_EQ(RefStringToUtf8(div->ContentEditable()), c.keyword);
  }

  HtmlElement* div = NewHtml("div");
  // The setter stores the keyword in lower case, whatever case it was given in.
  div->SetContentEditable(Str("False"), &errors_);
  EXPECT_EQ(RefStringToUtf8(div->GetAttributeByName(Str("contenteditable"))), "false");
  // "inherit" is not stored as a value: it takes the attribute away.
  div->SetContentEditable(Str("INHERIT"), &errors_);
  EXPECT_FALSE(div->HasAttributeByName(Str("contenteditable")));
  EXPECT_FALSE(errors_.HadError());
  // The setter is stricter than the getter: it refuses the empty string, which reads as "true"
  // when it is the attribute's value. "truefalse" shows that the whole word has to match, not just
  // its start.
  for (const char* refused : {"maybe", "", "truefalse"}) {
    SCOPED_TRACE(refused);
    div->SetContentEditable(Str(refused), &errors_);
    EXPECT_EQ(errors_.code(), kSyntaxErrorCode);
    // The attribute was absent before the call, so a refused word must not leave one behind.
    EXPECT_FALSE(div->HasAttributeByName(Str("contenteditable")));
    errors_.Clear();
  }
}

TEST_F(HtmlElementScriptPropertiesTest, ReadWriteFollowsTheElementsOwnContentEditableFirst) {
  struct Case {
    const char* attribute;  // null: absent
    bool read_write;
  };
  // Without styles, only the element's own attribute makes it read-write.
  const Case kCases[] = {{"", true},       {"true", true}, {"PLAINTEXT-only", true},
                         {"false", false}, {"x", false},   {nullptr, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.attribute != nullptr ? c.attribute : "(absent)");
    HtmlElement* div = NewHtml("div");
    body_->AppendChild(div, &errors_);
    if (c.attribute != nullptr)
      div->SetAttributeByName(Str("contenteditable"), Str(c.attribute), &errors_);
    EXPECT_EQ(div->MatchesReadWritePseudoClass(), c.read_write);
    // The two pseudo-classes are opposites: for "x", which is no keyword, read-write fails and
    // read-only matches.
    EXPECT_EQ(div->MatchesReadOnlyPseudoClass(), !c.read_write);
  }
}

TEST_F(HtmlElementScriptPropertiesTest, TranslateInheritsFromTheNearestElementThatSays) {
  HtmlElement* outer = NewHtml("div");
  body_->AppendChild(outer, &errors_);
  HtmlElement* inner = NewHtml("span");
  outer->AppendChild(inner, &errors_);
  // With no translate attribute on the element or its ancestors the answer is true.
  EXPECT_TRUE(inner->Translate());
  struct Case {
    const char* outer;
    const char* inner;  // null: absent
    bool translate;
  };
  // An empty inner value counts as yes and overrides the outer "no". An unknown word such as
  // "maybe" says nothing, so the outer "no" decides.
  const Case kCases[] = {{"no", nullptr, false},
                         {"NO", "yes", true},
                         {"no", "", true},
                         {"no", "maybe", false},
                         {"yes", "no", false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.outer) + "/" + (c.inner != nullptr ? c.inner : "(absent)"));
    outer->SetAttributeByName(Str("translate"), Str(c.outer), &errors_);
    if (c.inner != nullptr) {
      inner->SetAttributeByName(Str("translate"), Str(c.inner), &errors_);
    } else {
      // Both elements serve all the cases, so an absent value has to be made by removal, whatever
      // the case before it set.
      inner->RemoveAttributeByName(Str("translate"));
    }
    EXPECT_EQ(inner->Translate(), c.translate);
  }
  inner->SetTranslate(false, &errors_);
  EXPECT_EQ(RefStringToUtf8(inner->GetAttributeByName(Str("translate"))), "no");
  EXPECT_EQ(inner->TranslateState(), kTranslateNo);
}

TEST_F(HtmlElementScriptPropertiesTest, DraggableAndTheContextMenuReference) {
  HtmlElement* div = NewHtml("div");
  body_->AppendChild(div, &errors_);
  EXPECT_FALSE(div->Draggable());
  div->SetAttributeByName(Str("draggable"), Str("TRUE"), &errors_);
  EXPECT_TRUE(div->Draggable());
  div->SetDraggable(false, &errors_);
  EXPECT_FALSE(div->Draggable());

  HtmlElement* menu = NewHtml("menu");
  // The reference is kept as an id, so the menu needs one, and needs to be in the tree to be found
  // by it.
  menu->SetAttributeByName(Str("id"), Str("m"), &errors_);
  body_->AppendChild(menu, &errors_);
  HtmlElement* child = NewHtml("span");
  div->AppendChild(child, &errors_);
  // Neither the child nor an ancestor names a menu yet.
  EXPECT_EQ(child->AssignedMenuElement(), nullptr);
  div->SetMenuElement(menu, &errors_);
  EXPECT_EQ(RefStringToUtf8(div->GetAttributeByName(Str("contextmenu"))), "m");
  // The child finds its parent's menu.
  EXPECT_EQ(child->AssignedMenuElement(), menu);
  // A menu its id does not find is written as the empty value.
  HtmlElement* loose = NewHtml("menu");
  // This menu has the same id but is never inserted, so looking up "m" finds the first menu.
  // Writing "m" would point at the wrong element.
  loose->SetAttributeByName(Str("id"), Str("m"), &errors_);
  div->SetMenuElement(loose, &errors_);
  EXPECT_EQ(RefStringToUtf8(div->GetAttributeByName(Str("contextmenu"))), "");
  EXPECT_EQ(child->AssignedMenuElement(), nullptr);
}

}  // namespace
}  // namespace engine
