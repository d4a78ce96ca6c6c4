/*
 * Checks how an element's text direction is worked out from its dir attribute and its content. The
 * fixture installs the HTML element factory hooks and attaches a div to the document, and the
 * tests build small trees under that div and query them. No computed styles exist here, which the
 * last test relies on.
 */
#include "engine/html/directionality.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/html_names.h"

namespace engine {
namespace {

class DirectionalityTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    // The hooks must be in place before the div below is created, and TearDown drops them before
    // the base fixture goes.
    scope_ = std::make_unique<ScopedDomServices>(DomServices{.html = GetHtmlElementFactoryHooks()});
    root_ = NewElement("div");
    document()->AppendChild(root_, &errors_);
  }
  void TearDown() override {
    scope_.reset();
    DomTest::TearDown();
  }

  Element* Child(Element* parent, const char* tag, const char* text = nullptr) {
    Element* element = NewElement(tag);
    parent->AppendChild(element, &errors_);
    if (text != nullptr) element->AppendChild(NewText(text), &errors_);
    return element;
  }

  // The letter is U+05D0, a strong right-to-left character that fits in one UTF-16 unit, hence the
  // length of 1.
  Text* Hebrew() { return document()->CreateTextNode(MakeRefString16(u"\u05D0", 1)); }

  std::unique_ptr<ScopedDomServices> scope_;
  Element* root_ = nullptr;
};

// A bdi counts as auto until it has a dir of its own, whereas a span has to ask for it. The
// keyword is matched without regard to case and returned in lower case, and an unknown value gives
// an empty keyword.
TEST_F(DirectionalityTest, BdiWithoutDirIsAuto) {
  const HtmlNames& names = GetHtmlNames();
  Element* bdi = Child(root_, "bdi");
  EXPECT_TRUE(HasDirAuto(*bdi));
  bdi->SetAttribute(names.dir_attr, Str("ltr"));
  EXPECT_FALSE(HasDirAuto(*bdi));
  Element* span = Child(root_, "span");
  EXPECT_FALSE(HasDirAuto(*span));
  span->SetAttribute(names.dir_attr, Str("AUTO"));
  EXPECT_TRUE(HasDirAuto(*span));
  EXPECT_EQ(Utf8Text(DirKeyword(*span)), "auto");
  span->SetAttribute(names.dir_attr, Str("sideways"));
  EXPECT_EQ(Utf8Text(DirKeyword(*span)), "");
}

TEST_F(DirectionalityTest, ContentDirectionIsTheFirstStrongCharacterOutsideSkippedElements) {
  const HtmlNames& names = GetHtmlNames();
  // No strong character: left to right.
  Element* digits = Child(root_, "div", "123 !");
  EXPECT_EQ(TextDirectionFromContent(*digits), kDirectionLeftToRight);
  // Hebrew after skipped script, bdi and a valid dir; an invalid dir is not skipped.
  Element* mixed = Child(root_, "div");
  Child(mixed, "script", "latin");
  Child(mixed, "bdi", "latin");
  Child(mixed, "span", "latin")->SetAttribute(names.dir_attr, Str("ltr"));
  Element* invalid = Child(mixed, "span");
  invalid->AppendChild(Hebrew(), &errors_);
  invalid->SetAttribute(names.dir_attr, Str("bogus"));
  // Had the script, the bdi or the span with dir "ltr" been searched, the "l" of "latin" would
  // have decided for left to right. The "bogus" span is entered, and its Hebrew letter decides.
  EXPECT_EQ(TextDirectionFromContent(*mixed), kDirectionRightToLeft);
}

TEST_F(DirectionalityTest, WithoutStyleNoElementIsInsideAnAutoOne) {
  // The self-or-ancestor test reads the computed style, which these elements do not have.
  Element* outer = Child(root_, "div");
  outer->SetAttribute(GetHtmlNames().dir_attr, Str("auto"));
  Element* inner = Child(outer, "span", "abc");
  EXPECT_FALSE(SelfOrAncestorHasDirAuto(*outer));
  EXPECT_FALSE(SelfOrAncestorHasDirAuto(*inner));
  // The restyle count is compared with its value just before the append, so restyles counted
  // earlier do not matter.
  uint64_t before = DirectionRestyleCount();
  outer->AppendChild(Hebrew(), &errors_);
  EXPECT_EQ(DirectionRestyleCount(), before);
}

}  // namespace
}  // namespace engine
