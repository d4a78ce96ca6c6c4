// Style sharing in a frame: siblings with the same tag and attributes hand their styles to each
// other, except where an element is styled by being one particular element of its document: the
// document's target (:target) and the element shown full-screen (:fullscreen).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/dom/documents/document_full_screen.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/page/frame_html_hooks.h"
#include "engine/frame/page_client.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/frame/user_activation_scope.h"

namespace engine {
namespace {

// Reads the colours of three identical paragraphs through getComputedStyle after each change of
// state, so a style handed to the wrong sibling shows as a wrong colour at a known place. The
// page's script leaves ps and colors() as globals, which later scripts in the frame use. Full
// screen takes two steps: a script makes the request, then the test itself reports the entry,
// because the page client here does nothing with it.
class QuietPageClient final : public PageClient {
 public:
  void EnterFullScreenForFrame(InProcessFrame*) override {}
  void ExitFullScreenForFrame(InProcessFrame*) override {}
};

class StyleSharingFrameTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    InstallFrameHtmlHooks();
    InstallStyleDomHooks();
    handle_.Install(runner_);
    frame_ = NewFrame("https", "a.example");
    // Three siblings alike in tag and attributes, so each may take another's style.
    frame_->LoadHtml("https://a.example/",
                     runtime_base::SecurityOrigin::Create("https", "a.example", 0),
                     "<!doctype html><style>p { color: rgb(0, 0, 9) }"
                     " :target { color: rgb(1, 0, 0) } :fullscreen { color: rgb(2, 0, 0) }"
                     "</style><body><div><p class=x></p><p class=x></p><p class=x></p></div>"
                     "<script>var ps = document.querySelectorAll('p');"
                     "function colors() {"
                     "  return Array.from(ps, p => getComputedStyle(p).color).join(' | ') }"
                     "</script>");
    // Tasks on the manual runner wait until they are run; the view below is then built over the
    // document the frame holds after them.
    runner_->RunUntilIdle();
    view_ = std::make_unique<FrameView>(frame_, frame_->document());
    view_->set_page_client(&client_);
    frame_->document()->Initialize();
  }
  // The view goes first, as it was built over the frame and its document and was given the address
  // of client_. The hooks come off in the reverse of the order they went on.
  void TearDown() override {
    view_.reset();
    if (frame_ != nullptr) frame_->document()->TearDown();
    FrameTest::TearDown();
    UninstallStyleDomHooks();
    UninstallFrameHtmlHooks();
    handle_.Remove();
  }
  std::string Run(const std::string& script) { return RunInFrame(frame_, script); }
  // Walks the children of the body's first child, so the div must directly follow the body tag: a
  // text node there has no children, and the result would be null. Only elements count towards the
  // index, and one past the last gives null too.
  Element* Paragraph(int index) {
    Element* found = nullptr;
    int seen = 0;
    for (Node* node = frame_->document()->Body()->firstChild()->firstChild(); node != nullptr;
         node = node->nextSibling()) {
      if (node->IsElementNode() && seen++ == index) found = static_cast<Element*>(node);
    }
    return found;
  }

  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
  InProcessFrame* frame_ = nullptr;
  std::unique_ptr<FrameView> view_;
  QuietPageClient client_;
};

TEST_F(StyleSharingFrameTest, TheTargetAndTheFullScreenElementKeepTheirOwnStyles) {
  const std::string kPlain = "rgb(0, 0, 9)";
  EXPECT_EQ(Run("colors()"), kPlain + " | " + kPlain + " | " + kPlain);
  EXPECT_TRUE(Paragraph(0)->QualifiesForStyleSharing());

  struct Case {
    int index;  // the paragraph that becomes the target
    const char* colors;
  } cases[] = {
      {0, "rgb(1, 0, 0) | rgb(0, 0, 9) | rgb(0, 0, 9)"},
      {1, "rgb(0, 0, 9) | rgb(1, 0, 0) | rgb(0, 0, 9)"},
      {2, "rgb(0, 0, 9) | rgb(0, 0, 9) | rgb(1, 0, 0)"},
  };
  // The target moves on without being cleared in between, so the case for index 1 also checks that
  // paragraph 0 goes back to rgb(0, 0, 9).
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    frame_->document()->SetTargetElement(Paragraph(c.index));
    EXPECT_EQ(Run("colors()"), c.colors);
    EXPECT_FALSE(Paragraph(c.index)->QualifiesForStyleSharing());
    // The next paragraph, wrapping from 2 to 0, stays eligible: only the target itself is left out
    // of sharing.
    EXPECT_TRUE(Paragraph((c.index + 1) % 3)->QualifiesForStyleSharing());
  }
  frame_->document()->SetTargetElement(nullptr);
  EXPECT_EQ(Run("colors()"), kPlain + " | " + kPlain + " | " + kPlain);

  {
    // A full-screen request needs a user gesture; the scope provides one for this call alone.
    UserActivationScope gesture(frame_);
    Run("ps[1].requestFullscreen()");
  }
  DocumentFullScreenRecord::FromIfExists(*frame_->document())->OnEnteredFullScreen();
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("document.fullscreenElement === ps[1]"), "true");
  EXPECT_EQ(Run("colors()"), kPlain + " | rgb(2, 0, 0) | " + kPlain);
  EXPECT_FALSE(Paragraph(1)->QualifiesForStyleSharing());
  EXPECT_TRUE(Paragraph(0)->QualifiesForStyleSharing());
}

}  // namespace
}  // namespace engine
