/*
 * Tests which nodes count as editing hosts and which as editable, for contenteditable values,
 * nested hosts and design mode. Each test builds a small tree under an html root that the fixture
 * has put into the document, then asks IsEditingHost and IsEditable about its nodes.
 */
#include "engine/html/html_editability.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/html/elements/html_element_classes.h"

namespace engine {
namespace {

class HtmlEditabilityTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    scope_ = std::make_unique<ScopedDomServices>(DomServices{.html = GetHtmlElementFactoryHooks()});
    root_ = NewElement("html");
    document()->AppendChild(root_, &errors_);
  }
  void TearDown() override {
    scope_.reset();
    DomTest::TearDown();
  }
  // A null value leaves the attribute absent, while an empty string sets it to the empty text,
  // which makes a host. The attribute is set before the element enters the tree.
  Element* Child(Node* parent, const char* tag, const char* editable = nullptr) {
    Element* element = NewElement(tag);
    if (editable != nullptr)
      element->SetAttributeByName(Str("contenteditable"), Str(editable), &errors_);
    parent->AppendChild(element, &errors_);
    return element;
  }

  std::unique_ptr<ScopedDomServices> scope_;
  Element* root_ = nullptr;
};

TEST_F(HtmlEditabilityTest, HostsAreTrueOrPlaintextOnlyAndTheirContentIsEditable) {
  // "TRUE" shows that case does not matter; an unknown value such as "maybe" gives no host, like
  // an absent attribute.
  struct Case {
    const char* value;
    bool host;
  } cases[] = {{"", true},       {"TRUE", true},   {"plaintext-only", true},
               {"false", false}, {"maybe", false}, {nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value != nullptr ? c.value : "(absent)");
    Element* host = Child(root_, "div", c.value);
    Element* inner = Child(host, "span");
    Text* text = NewText("x");
    inner->AppendChild(text, &errors_);
    EXPECT_EQ(IsEditingHost(*host), c.host);
    // A host is not editable itself; what is inside it is.
    EXPECT_FALSE(IsEditable(*host));
    EXPECT_EQ(IsEditable(*inner), c.host);
    EXPECT_EQ(IsEditable(*text), c.host);
  }
}

TEST_F(HtmlEditabilityTest, FalseInsideAHostStopsEditabilityAndTrueStartsAnotherHost) {
  Element* host = Child(root_, "div", "");
  Element* off = Child(host, "p", "false");
  Element* below = Child(off, "b");
  // Its parent is not editable, so its own "true" has to start a new host; its sibling without the
  // attribute stays uneditable.
  Element* again = Child(off, "i", "true");
  Element* inside = Child(again, "u");
  EXPECT_FALSE(IsEditable(*off));
  EXPECT_FALSE(IsEditable(*below));
  EXPECT_TRUE(IsEditingHost(*again));
  EXPECT_TRUE(IsEditable(*inside));
  // A detached node has no parent: never editable.
  EXPECT_FALSE(IsEditable(*NewElement("span")));
}

TEST_F(HtmlEditabilityTest, DesignModeMakesTheRootTheHost) {
  Element* body = Child(root_, "body");
  EXPECT_FALSE(IsEditable(*body));
  document()->SetDesignMode(Str("on"));
  EXPECT_TRUE(IsEditingHost(*root_));
  EXPECT_TRUE(IsEditable(*body));
  // The body is editable through the root, without becoming a host itself.
  EXPECT_FALSE(IsEditingHost(*body));
}

}  // namespace
}  // namespace engine
