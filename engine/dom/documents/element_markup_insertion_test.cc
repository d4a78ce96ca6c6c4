// outerHTML, the four adjacent positions and the joined text of text children.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/attr.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

// Runs element operations on small trees and compares the resulting child lists, text, return
// values and error codes. The first fixture builds an html and body pair for the markup, position
// and text tests; the second serves the attribute and flag tests, which work on loose elements.
// Failures are reported through the shared errors_, so a test that provokes one clears it before a
// later check that depends on it. Children turns a child list into one string, so a single
// comparison covers order, kind and text.
class ElementMarkupInsertionTest : public DomTest {
 protected:
  void SetUp() override {
    // An override replaces the base's SetUp, so it has to be called here, ahead of the first use
    // of the document and errors_.
    DomTest::SetUp();
    html_ = NewElement("html");
    document()->AppendChild(html_, &errors_);
    body_ = NewElement("body");
    html_->AppendChild(body_, &errors_);
  }

  // The children of `parent`: element names, texts in quotes.
  static std::string Children(Node* parent) {
    // Any child that is not a text is shown by its nodeName, which is upper case for the HTML
    // elements used here: a span reads as SPAN.
    std::string out;
    for (Node* child = parent->firstChild(); child != nullptr; child = child->nextSibling()) {
      if (!out.empty()) out += " ";
      std::string text;
      RefString value =
          child->IsTextNode() ? static_cast<CharacterData*>(child)->data() : child->nodeName();
      // The cast keeps the low eight bits of a code unit, which is enough for the ASCII texts of
      // these tests.
      for (uint32_t i = 0; i < value.Length(); ++i) text += static_cast<char>(value[i]);
      out += child->IsTextNode() ? "'" + text + "'" : text;
    }
    return out;
  }

  // Filled by SetUp; gtest constructs a new fixture for every test, so no tree carries over.
  Element* html_ = nullptr;
  Element* body_ = nullptr;
};

TEST_F(ElementMarkupInsertionTest, OuterHtmlReplacesTheElementAndMergesTheTextsAtItsEdges) {
  body_->AppendChild(NewText("a"), &errors_);
  Element* target = NewElement("span");
  body_->AppendChild(target, &errors_);
  body_->AppendChild(NewText("d"), &errors_);
  target->SetOuterHtml(Str("b<i>x</i>c"), &errors_);
  ASSERT_FALSE(errors_.HadError());
  EXPECT_EQ(Children(body_), "'ab' I 'cd'");
  EXPECT_EQ(target->parentNode(), nullptr);

  // Text between two texts: both edges merge into one node.
  Element* div = NewElement("div");
  body_->AppendChild(div, &errors_);
  div->AppendChild(NewText("x"), &errors_);
  Element* only = NewElement("b");
  div->AppendChild(only, &errors_);
  div->AppendChild(NewText("y"), &errors_);
  // After the replacement div holds 'x' '-' 'y'. The trailing edge merges first into '-y', then
  // 'x' takes that over, so a single node is left.
  only->SetOuterHtml(Str("-"), &errors_);
  EXPECT_EQ(Children(div), "'x-y'");
}

TEST_F(ElementMarkupInsertionTest, OuterHtmlNeedsAParentElement) {
  // The document element's parent is the document, which the message names.
  html_->SetOuterHtml(Str("<p>"), &errors_);
  EXPECT_EQ(errors_.code(), kNoModificationAllowedErrorCode);
  EXPECT_NE(RefStringToUtf8(errors_.message()).find("'#document'"), std::string::npos)
      << RefStringToUtf8(errors_.message());
  // The parent's type is checked before the markup is parsed, so the refused call leaves the tree
  // as it was.
  EXPECT_EQ(document()->documentElement(), html_);
  // The next call expects the same code, so a stale error would let it pass without having failed.
  errors_.Clear();
  // A new element has no parent at all, which is a different branch from the document parent above
  // but gives the same code.
  NewElement("div")->SetOuterHtml(Str("<p>"), &errors_);
  EXPECT_EQ(errors_.code(), kNoModificationAllowedErrorCode);
}

TEST_F(ElementMarkupInsertionTest, AdjacentPositionsIgnoreCaseAndOtherKeywordsFail) {
  Element* target = NewElement("p");
  body_->AppendChild(target, &errors_);
  target->AppendChild(NewText("x"), &errors_);
  struct Case {
    const char* where;
    const char* tag;
  };
  const Case cases[] = {
      {"BeforeBegin", "a"}, {"afterBEGIN", "b"}, {"beforeend", "c"}, {"AFTEREND", "d"}};
  // The outer positions insert into body and the inner ones into the target, which is why the
  // results are checked on two parents.
  for (const Case& c : cases) {
    EXPECT_NE(target->InsertAdjacentElement(Str(c.where), NewElement(c.tag), &errors_), nullptr);
    ASSERT_FALSE(errors_.HadError()) << c.where;
  }
  EXPECT_EQ(Children(body_), "A P D");
  EXPECT_EQ(Children(target), "B 'x' C");

  // 't' lands before B, the first child so far, and the parsed EM lands after C, the last one.
  target->InsertAdjacentText(Str("afterBegin"), Str("t"), &errors_);
  target->InsertAdjacentHtml(Str("beforeEnd"), Str("<em>h</em>"), &errors_);
  EXPECT_EQ(Children(target), "'t' B 'x' C EM");

  // A bad keyword fails even without a parent; the outer positions of a detached element give
  // nothing.
  Element* detached = NewElement("div");
  // The keyword is compared whole, without trimming: a trailing space is enough to make it
  // unknown.
  for (const char* where : {"before", "", "beforebegin "}) {
    errors_.Clear();
    EXPECT_EQ(detached->InsertAtAdjacentPosition(Str(where), NewText("z"), &errors_), nullptr);
    EXPECT_EQ(errors_.code(), kSyntaxErrorCode) << where;
  }
  errors_.Clear();
  // The keyword is valid, but there is no parent to insert into: the result is null and no error
  // is set.
  EXPECT_EQ(detached->InsertAtAdjacentPosition(Str("afterend"), NewText("z"), &errors_), nullptr);
  EXPECT_FALSE(errors_.HadError());
  // The markup call needs a parent element as parsing context before it inserts anything, so here
  // the missing parent is an error, unlike in the call above.
  detached->InsertAdjacentHtml(Str("beforebegin"), Str("z"), &errors_);
  EXPECT_EQ(errors_.code(), kNoModificationAllowedErrorCode);
}

TEST_F(ElementMarkupInsertionTest, JoinedTextSkipsElementsAndComments) {
  EXPECT_TRUE(body_->JoinTextChildren().EqualsCString(""));
  body_->AppendChild(NewText("one"), &errors_);
  // With a single text child its own data is returned, without going through the accumulator.
  EXPECT_TRUE(body_->JoinTextChildren().EqualsCString("one"));
  Element* child = NewElement("span");
  child->AppendChild(NewText("inner"), &errors_);
  body_->AppendChild(child, &errors_);
  body_->AppendChild(NewComment("note"), &errors_);
  body_->AppendChild(NewText(" two"), &errors_);
  // Direct text children alone are joined: 'inner' belongs to the span and stays out, while 'one'
  // and ' two' meet across the span and the comment.
  EXPECT_TRUE(body_->JoinTextChildren().EqualsCString("one two"));
}

TEST_F(ElementMarkupInsertionTest, InnerTextWithoutLayoutAndItsReplacement) {
  // No layout here: the text content, comments left out.
  Element* div = NewElement("div");
  body_->AppendChild(div, &errors_);
  div->AppendChild(NewText(" a "), &errors_);
  div->AppendChild(NewComment("c"), &errors_);
  Element* span = NewElement("span");
  span->AppendChild(NewText("b\n"), &errors_);
  div->AppendChild(span, &errors_);
  EXPECT_TRUE(div->InnerText().EqualsCString(" a b\n"));
  // Each kind of line break becomes one line-break element; every run before a break is a
  // text, an empty one too, but a final break has no text after it.
  auto* html_div = static_cast<HtmlElement*>(div);
  // The static_cast checks nothing at run time, so div has to be an HTML element for this call to
  // be valid.
  html_div->SetInnerText(Str("one\r\ntwo\rthree\n\nfour"), &errors_);
  // The carriage return and line feed after 'one' count as one break. Of the two line feeds after
  // 'three', the first ends that run and the second ends an empty one, hence the '' between two
  // BRs.
  EXPECT_EQ(Children(div), "'one' BR 'two' BR 'three' BR '' BR 'four'");
  // The span was a child before the call; the replacement detaches it.
  EXPECT_EQ(span->parentNode(), nullptr);
  html_div->SetInnerText(Str("\n"), &errors_);
  EXPECT_EQ(Children(div), "'' BR");
  html_div->SetInnerText(Str("a\n"), &errors_);
  EXPECT_EQ(Children(div), "'a' BR");
  html_div->SetInnerText(Str(""), &errors_);
  EXPECT_EQ(div->firstChild(), nullptr);
}

// Adds no setup of its own: attribute nodes can be tested on elements that were never put into the
// document.
class ElementAttrNodesTest : public DomTest {};

TEST_F(ElementAttrNodesTest, NodesStayAttachedUntilTheirAttributeGoes) {
  Element* element = NewElement("div");
  element->SetAttributeByName(Str("title"), Str("one"), &errors_);
  EXPECT_EQ(element->GetAttributeNodeByName(Str("missing")), nullptr);
  // The name is matched without regard to case on this HTML element. The lookups that follow must
  // give the same pointer, as an attribute keeps one node while it is attached.
  Attr* attr = element->GetAttributeNodeByName(Str("TITLE"));
  ASSERT_NE(attr, nullptr);
  EXPECT_EQ(element->GetAttributeNodeByName(Str("title")), attr);
  EXPECT_EQ(element->GetAttributeNodeNS(RefString(), Str("title")), attr);
  EXPECT_EQ(attr->owner_element(), element);
  // The node reads and writes the element's attribute while attached.
  element->SetAttributeByName(Str("title"), Str("two"), &errors_);
  EXPECT_TRUE(attr->Value().EqualsCString("two"));
  attr->SetNodeValue(Str("three"));
  EXPECT_TRUE(element->GetAttributeByName(Str("title")).EqualsCString("three"));

  // A removed attribute leaves the node with its last value and no owner.
  element->RemoveAttributeByName(Str("title"));
  EXPECT_EQ(attr->owner_element(), nullptr);
  EXPECT_TRUE(attr->Value().EqualsCString("three"));
  // With no owner the write stays in the node; it must not bring the attribute back on the
  // element.
  attr->SetNodeValue(Str("four"));
  EXPECT_FALSE(element->HasAttributeByName(Str("title")));
}

TEST_F(ElementAttrNodesTest, SettingAndRemovingNodes) {
  Element* element = NewElement("div");
  Element* other = NewElement("div");
  Attr* attr = document()->CreateAttribute(Str("lang"), &errors_);
  attr->SetNodeValue(Str("en"));
  // Null here means that no attribute was replaced, not that the call failed; the owner check
  // below tells the two apart.
  EXPECT_EQ(element->SetAttributeNode(attr, &errors_), nullptr);
  EXPECT_EQ(attr->owner_element(), element);
  EXPECT_TRUE(element->GetAttributeByName(Str("lang")).EqualsCString("en"));
  // Already this element's: returned as it is.
  EXPECT_EQ(element->SetAttributeNode(attr, &errors_), attr);
  // Owned elsewhere: code 8, nothing changes.
  EXPECT_EQ(other->SetAttributeNode(attr, &errors_), nullptr);
  EXPECT_EQ(errors_.code(), kInUseAttributeErrorCode);
  EXPECT_FALSE(other->HasAttributeByName(Str("lang")));
  errors_.Clear();

  // Replacing an attribute that had a node hands back that node, detached with the old value.
  Attr* replacement = document()->CreateAttribute(Str("lang"), &errors_);
  replacement->SetNodeValue(Str("fr"));
  EXPECT_EQ(element->SetAttributeNode(replacement, &errors_), attr);
  EXPECT_EQ(attr->owner_element(), nullptr);
  EXPECT_TRUE(attr->Value().EqualsCString("en"));
  EXPECT_TRUE(element->GetAttributeByName(Str("lang")).EqualsCString("fr"));

  // Replacing one that had none hands back a new node holding the old value.
  element->SetAttributeByName(Str("dir"), Str("rtl"), &errors_);
  Attr* dir = document()->CreateAttribute(Str("dir"), &errors_);
  Attr* old_dir = element->SetAttributeNode(dir, &errors_);
  // An assertion rather than an expectation, because the pointer is dereferenced below.
  ASSERT_NE(old_dir, nullptr);
  EXPECT_NE(old_dir, dir);
  EXPECT_TRUE(old_dir->Value().EqualsCString("rtl"));
  EXPECT_EQ(old_dir->owner_element(), nullptr);

  // The node belongs to element, so asking other to remove it gives null and a not-found error,
  // and the attribute stays where it is.
  EXPECT_EQ(other->RemoveAttributeNode(replacement, &errors_), nullptr);
  EXPECT_EQ(errors_.code(), kNotFoundErrorCode);
  errors_.Clear();
  EXPECT_EQ(element->RemoveAttributeNode(replacement, &errors_), replacement);
  EXPECT_FALSE(element->HasAttributeByName(Str("lang")));
  EXPECT_TRUE(replacement->Value().EqualsCString("fr"));
  // Removing lang must leave the node of the remaining attribute attached and unchanged.
  EXPECT_EQ(element->GetAttributeNodeByName(Str("dir")), dir);
}

TEST_F(ElementAttrNodesTest, CopyingAttributesOverDetachesTheNodes) {
  Element* element = NewElement("div");
  element->SetAttributeByName(Str("title"), Str("mine"), &errors_);
  Attr* attr = element->GetAttributeNodeByName(Str("title"));
  Element* source = NewElement("div");
  source->SetAttributeByName(Str("title"), Str("theirs"), &errors_);
  element->CopyAttributeStoreFrom(source);
  EXPECT_EQ(attr->owner_element(), nullptr);
  // The node is detached with the value from before the copy, not the 'theirs' that replaces it on
  // the element.
  EXPECT_TRUE(attr->Value().EqualsCString("mine"));
  EXPECT_NE(element->GetAttributeNodeByName(Str("title")), attr);
}

TEST_F(ElementAttrNodesTest, TakingAnAttributeHandsOutItsNode) {
  Element* element = NewElement("div");
  element->SetAttributeByName(Str("title"), Str("t"), &errors_);
  element->SetAttributeByName(Str("lang"), Str("en"), &errors_);
  // Asking for the node here gives lang one in advance, while title has none; the two calls below
  // cover both cases.
  Attr* lang = element->GetAttributeNodeByName(Str("lang"));
  // Without a node: a new detached one holding the value.
  Attr* title = element->TakeAttributeAt(0);
  EXPECT_TRUE(title->nodeName().EqualsCString("title"));
  EXPECT_TRUE(title->Value().EqualsCString("t"));
  EXPECT_EQ(title->owner_element(), nullptr);
  // With one: that node, detached.
  EXPECT_EQ(element->TakeAttributeAt(0), lang);
  EXPECT_EQ(lang->owner_element(), nullptr);
  EXPECT_TRUE(lang->Value().EqualsCString("en"));
  EXPECT_EQ(element->AttributeCount(), 0u);
}

TEST_F(ElementAttrNodesTest, ElementFlagsLiveInTheExtraDataFlagWord) {
  Element* element = NewElement("div");
  NodeExtraData* before = element->ExtraData();
  // Clearing a flag that is not set must not create or replace the extra data, so the pointer
  // stays the same.
  element->ChangeElementFlags(16, false);
  EXPECT_EQ(element->ExtraData(), before);
  EXPECT_FALSE(element->TestElementFlags(16));
  // Two bits are set in one call, 16 | 2 = 18. Clearing 16 below has to leave 2 in place, which
  // shows that a change touches just the bits in its mask.
  element->ChangeElementFlags(16 | 2, true);
  EXPECT_TRUE(element->TestElementFlags(16));
  EXPECT_TRUE(element->ExtraData()->HasFlag(kExtraInTopLayer));
  element->ChangeElementFlags(16, false);
  EXPECT_FALSE(element->TestElementFlags(16));
  EXPECT_TRUE(element->TestElementFlags(2));
}

}  // namespace
}  // namespace engine
