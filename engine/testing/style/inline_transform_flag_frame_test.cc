// A box's style notes whether the element's inline style declares the transform it carries: set
// only for a style with transform data and an inline style, cleared when the inline style gives
// up the declaration while a rule still transforms the box.

#include <gtest/gtest.h>

#include <string>

#include "engine/css/computed/style_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_view.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class InlineTransformFlagFrameTest : public RenderedFrameTest {
 protected:
  void Show(const std::string& body) {
    ShowPage("<!doctype html><style>.ruled { transform: rotate(10deg) }</style>" + body);
    Update();
  }
  void Update() {
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  }
  const ComputedStyle* StyleOf(const char* id) {
    Element* element = frame_->document()->GetElementById(InternedString(id));
    EXPECT_NE(element, nullptr) << id;
    return element != nullptr ? element->CurrentComputedStyle() : nullptr;
  }
  bool HasFlag(const char* id) {
    const ComputedStyle* style = StyleOf(id);
    EXPECT_NE(style, nullptr) << id;
    return style != nullptr && HasExtraFlag(*style, kHasInlineTransformFlag);
  }
};

TEST_F(InlineTransformFlagFrameTest, FlagFollowsTheInlineTransformDeclaration) {
  struct Case {
    const char* markup;
    bool transformed;  // the box carries transform data at all
    bool flag;
  } cases[] = {
      {"<div id=t style='transform: translateX(5px)'></div>", true, true},
      {"<div id=t style='transform: scale(2); width: 10px'></div>", true, true},
      // The transform comes from a rule, the inline style declares something else.
      {"<div id=t class=ruled style='width: 10px'></div>", true, false},
      // The inline style declares the transform, even as "none" over the rule's, while the box
      // is moved by its translation.
      {"<div id=t class=ruled style='transform: none; translate: 3px'></div>", true, true},
      {"<div id=t class=ruled style='transform: skewX(5deg)'></div>", true, true},
      // An individual transform is transform data, but not the transform itself.
      {"<div id=t style='rotate: 20deg'></div>", true, false},
      // No transform data: nothing is noted.
      {"<div id=t style='transform: none'></div>", false, false},
      {"<div id=t style='width: 10px'></div>", false, false},
      {"<div id=t class=ruled></div>", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    Show(c.markup);
    EXPECT_EQ(Run("getComputedStyle(t).transform != 'none' || getComputedStyle(t).rotate != "
                  "'none' || getComputedStyle(t).translate != 'none'"),
              c.transformed ? "true" : "false");
    EXPECT_EQ(HasFlag("t"), c.flag);
  }
}

TEST_F(InlineTransformFlagFrameTest, ChangingTheInlineStyleRenewsTheFlag) {
  Show("<div id=t class=ruled style='transform: translateY(4px)'></div>");
  EXPECT_TRUE(HasFlag("t"));
  // The inline transform goes, the rule's stays: the new style no longer names the inline one.
  Run("t.style.transform = ''; t.style.width = '20px'");
  Update();
  EXPECT_EQ(Run("getComputedStyle(t).transform == 'none'"), "false");
  EXPECT_FALSE(HasFlag("t"));
  Run("t.style.transform = 'scale(3)'");
  Update();
  EXPECT_TRUE(HasFlag("t"));
}

}  // namespace
}  // namespace engine
