// The feature a shown page counts when its own rules make a summary element a plain block (which
// takes its disclosure marker away): any author declaration counts, whichever wins; the default
// sheet's rules and other elements do not.

#include <gtest/gtest.h>

#include <string>

#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/dom/nodes/document.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class SummaryDisplayCountFrameTest : public RenderedFrameTest {};

TEST_F(SummaryDisplayCountFrameTest, AuthorBlockDisplayOnASummaryIsCounted) {
  struct Case {
    const char* markup;
    bool counted;
  } cases[] = {
      {"<details><summary style='display:block'>a</summary></details>", true},
      {"<style>summary { display: block }</style><details><summary>a</summary></details>", true},
      // Overridden by the inline style, the rule's declaration still counts.
      {"<style>summary { display: block }</style>"
       "<details><summary style='display:flex'>a</summary></details>",
       true},
      // A summary outside a details element is a summary all the same.
      {"<summary style='display:block'>a</summary>", true},
      // The default sheet's display for a summary, another display, another element.
      {"<details><summary>a</summary></details>", false},
      {"<details><summary style='display:inline-block'>a</summary></details>", false},
      {"<div style='display:block'>a</div><p style='display:block'>b</p>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    ShowPage(std::string("<!doctype html>") + c.markup);
    view_->RunFullLifecycle();
    EXPECT_EQ(frame_->document()->FeatureUseCount(kFeatureAuthorBlockSummary) > 0, c.counted);
  }
}

}  // namespace
}  // namespace engine
