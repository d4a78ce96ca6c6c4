/*
 * Sets up what a page needs to be styled and laid out, loads HTML into a frame and attaches a view
 * to the result. SetUp has to run before ShowPage, which may be called repeatedly, and TearDown
 * undoes both. ShowPage records each frame it loads, so that TearDown reaches every document even
 * when the test has since pointed frame_ at another frame.
 */
#include "engine/testing/rendered_frame_fixture.h"

#include <algorithm>

#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/test/default_style_for_testing.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/frame/page/frame_html_hooks.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/media/cues/media_resource_text_track.h"
#include "runtime_base/url/security_origin.h"

namespace engine {

void RenderedFrameTest::SetUp() {
  FrameTest::SetUp();
  InstallFrameHtmlHooks();
  InstallMediaCueSupport();
  SetSheetOwnerQuery(&StyleSheetOfOwnerElement);
  InstallStyleResolutionEngineHooks();
  DefaultStyleSheetsForTesting();
  ASSERT_TRUE(fonts_.Install());
  handle_.Install(runner_);
}

void RenderedFrameTest::TearDown() {
  view_.reset();
  // A frame the test made but never passed through ShowPage is not in the list yet; adding it gets
  // its document torn down too.
  if (frame_ != nullptr &&
      std::find(shown_frames_.begin(), shown_frames_.end(), frame_) == shown_frames_.end()) {
    shown_frames_.push_back(frame_);
  }
  for (InProcessFrame* frame : shown_frames_) {
    Document* document = frame->document();
    if (document == nullptr) continue;
    document->TearDown();
    for (Node* node = document; node != nullptr; node = TreeTraversal::Next(node)) {
      if (!node->IsElementNode()) continue;
      if (ElementExtraData* extra = static_cast<Element*>(node)->ElementExtra()) {
        extra->SetNonAttachedStyle(nullptr);
      }
    }
  }
  // The list holds raw pointers, so it is emptied before the base fixture collects the frames.
  shown_frames_.clear();
  FrameTest::TearDown();
  SetStyleResolutionEngineHooks(nullptr);
  UninstallFrameHtmlHooks();
  fonts_.Restore();
  handle_.Remove();
}

void RenderedFrameTest::ShowPage(const std::string& html) {
  if (frame_ == nullptr) frame_ = NewFrame("https", "a.example");
  if (std::find(shown_frames_.begin(), shown_frames_.end(), frame_) == shown_frames_.end()) {
    shown_frames_.push_back(frame_);
  }
  // The view of the page shown before goes first, as a page lets go of it when it commits.
  view_.reset();
  frame_->LoadHtml("https://a.example/",
                   runtime_base::SecurityOrigin::Create("https", "a.example", 0), html);
  // The view is built on the document the frame has at that moment, so the load's tasks must run
  // first.
  runner_->RunUntilIdle();
  view_ = std::make_unique<FrameView>(frame_, frame_->document());
  view_->Resize({800, 600});
  frame_->document()->Initialize();
}

}  // namespace engine
