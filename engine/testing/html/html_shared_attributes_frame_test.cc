// The attributes every HTML element shares, as a page's scripts see them: the listeners handler
// attributes install, the focus the hidden attribute takes away, the script-visible tab index and
// the uses the presentation attributes count.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class HtmlSharedAttributesTest : public RenderedFrameTest {
 protected:
  void Load(const std::string& markup) {
    frame_ = NewFrame("https", "a.example");
    ShowPage("<!doctype html>" + markup);
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  }
  Document& document() { return *frame_->document(); }
};

TEST_F(HtmlSharedAttributesTest, HandlerAttributesInstallReplaceAndRemoveTheirListener) {
  Load("<div id=a></div>");
  EXPECT_EQ(Run("var log = [];"
                "function fire(type) { a.dispatchEvent(new Event(type)); }"
                "a.setAttribute('onclick', 'log.push(1)'); fire('click');"
                "a.setAttribute('onclick', 'log.push(2)'); fire('click');"
                "a.removeAttribute('onclick'); fire('click');"
                // In a namespace the name is no handler attribute.
                "a.setAttributeNS('urn:x', 'x:onclick', 'log.push(3)'); fire('click');"
                // The alias pair share one event type: each replaces the other's listener.
                "a.setAttribute('ontransitionend', 'log.push(4)');"
                "a.setAttribute('onwebkittransitionend', 'log.push(5)'); fire('transitionend');"
                "a.setAttribute('ontransitionend', 'log.push(6)'); fire('transitionend');"
                "log.join()"),
            "1,2,5,6");
}

TEST_F(HtmlSharedAttributesTest, HidingTheFocusedElementBlursIt) {
  Load("<div id=a tabindex=0>a</div><div id=b tabindex=0>b</div>");
  Element* a = document().GetElementById(InternedString("a"));
  a->Focus();
  ASSERT_EQ(document().focused_element(), a);
  // Another element hidden, or the hidden attribute removed, leaves the focus.
  Run("b.hidden = true; b.setAttribute('hidden', ''); a.removeAttribute('hidden')");
  EXPECT_EQ(document().focused_element(), a);
  Run("a.setAttribute('hidden', '')");
  EXPECT_EQ(document().focused_element(), nullptr);
}

TEST_F(HtmlSharedAttributesTest, TheTabIndexIsMinusOneWhereFocusIsImpossible) {
  Load("<div id=plain></div><div id=listed tabindex=3></div><div id=bad tabindex=x></div>");
  EXPECT_EQ(Run("[plain.tabIndex, listed.tabIndex, bad.tabIndex].join()"), "-1,3,-1");
  EXPECT_EQ(Run("plain.tabIndex = 2; [plain.tabIndex, plain.getAttribute('tabindex')].join()"),
            "2,2");
}

TEST_F(HtmlSharedAttributesTest, PresentationAttributesCountTheirUses) {
  Load(
      "<html lang=xx-YY><body><div contenteditable></div><span draggable=maybe>d</span>"
      "<p contenteditable=plaintext-only></p></body></html>");
  EXPECT_EQ(Run("getComputedStyle(document.querySelector('span')).userSelect"), "auto");
  for (uint16_t feature : {kLanguageAttributeFeature, kLanguageAttributeOnRootFeature,
                           kLanguageDiffersFromLocaleFeature, kContentEditableFeature,
                           kContentEditablePlaintextOnlyFeature, kDraggableAttributeFeature}) {
    EXPECT_GT(document().FeatureUseCount(feature), 0) << feature;
  }
  EXPECT_EQ(document().FeatureUseCount(kContentEditableOnRootFeature), 0);
  EXPECT_EQ(document().FeatureUseCount(kLanguageAttributeOnBodyFeature), 0);
}

// Elements of a second page share the first page's cached presentation styles, and still count
// the uses for their own page.
TEST_F(HtmlSharedAttributesTest, PagesSharingCachedPresentationStylesEachCountTheirUses) {
  const char* markup = "<div contenteditable=plaintext-only></div><span draggable=true>d</span>";
  Load(markup);
  Document* first = &document();
  EXPECT_GT(first->FeatureUseCount(kContentEditablePlaintextOnlyFeature), 0);
  // The next page of the same frame; the first one's boxes go with it.
  view_.reset();
  first->TearDown();
  ShowPage(std::string("<!doctype html>") + markup);
  document().SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  ASSERT_NE(&document(), first);
  EXPECT_GT(document().FeatureUseCount(kContentEditablePlaintextOnlyFeature), 0);
  EXPECT_GT(document().FeatureUseCount(kDraggableAttributeFeature), 0);
  EXPECT_EQ(document().FeatureUseCount(kContentEditableFeature), 0);
}

}  // namespace
}  // namespace engine
