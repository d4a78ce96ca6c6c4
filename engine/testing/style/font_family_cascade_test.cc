// The family names of font-family reach the computed font description, in order, and children
// share their parent's family chain when they inherit it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/test/default_style_for_testing.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

using Names = std::vector<std::string>;

// Builds an html > div > span tree and asks the elements directly for their computed styles, so
// the fixture itself runs no page lifecycle.
class FontFamilyCascadeTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    DefaultStyleSheetsForTesting();
    InstallStyleResolutionEngineHooks();
    // Must precede NewFrame, so that the document and its elements are created with the style
    // hooks already available.
    style_ = std::make_unique<ScopedDomServices>(DomServices{.style = GetStyleDomHooks()});
    frame_ = NewFrame("https", "a.example");
    document()->Initialize();
    BindingErrorState errors;
    html_ = Make("html");
    document()->AppendChild(html_, &errors);
    parent_ = Make("div");
    html_->AppendChild(parent_, &errors);
    child_ = Make("span");
    parent_->AppendChild(child_, &errors);
    ASSERT_FALSE(errors.HadError());
  }
  // The base class goes first, while the style services are still installed; the global engine
  // hooks are cleared last so that they do not outlast the test.
  void TearDown() override {
    FrameTest::TearDown();
    style_.reset();
    SetStyleResolutionEngineHooks(nullptr);
  }

  Document* document() const { return frame_->document(); }
  Element* Make(const char* tag) {
    return document()->CreateElement(QualifiedNameRef::Adopt(HtmlTagName(tag)).get());
  }
  // The reference points into the element's computed style and a null style is not handled, so
  // assert that ComputedStyleForQuery() is non-null before calling this.
  static const runtime_base::FontFamilyList& FamiliesOf(Element* element) {
    return element->ComputedStyleForQuery()->font().font.family_list;
  }

  std::unique_ptr<ScopedDomServices> style_;
  InProcessFrame* frame_ = nullptr;
  Element* html_ = nullptr;
  Element* parent_ = nullptr;
  Element* child_ = nullptr;
};

TEST_F(FontFamilyCascadeTest, FamiliesAreKeptInOrderAndInherited) {
  // The root's firstChild is parent_, and the closing 'set' gives the script a known result to
  // compare.
  EXPECT_EQ(RunInFrame(frame_,
                       "document.documentElement.firstChild.style.fontFamily ="
                       "  '\"Body Text\", Fallback, monospace'; 'set'"),
            "set");
  ASSERT_NE(parent_->ComputedStyleForQuery(), nullptr);
  EXPECT_EQ(FamiliesOf(parent_).Names(), (Names{"Body Text", "Fallback", "monospace"}));
  ASSERT_NE(child_->ComputedStyleForQuery(), nullptr);
  EXPECT_EQ(FamiliesOf(child_).Names(), FamiliesOf(parent_).Names());
  // Equal names could also come from a copied list; comparing next() checks that what follows the
  // first family is shared with the parent.
  EXPECT_EQ(FamiliesOf(child_).next(), FamiliesOf(parent_).next());
}

}  // namespace
}  // namespace engine
