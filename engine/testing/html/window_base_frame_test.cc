// The window's frame-tree side as scripts reach it: the recipient origins postMessage accepts,
// when close() keeps a window open, the insecure-access check and the sandbox reasons of the
// access message.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/frame/page.h"
#include "engine/html/window_object.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

using WindowBaseFrameTest = RenderedFrameTest;

TEST_F(WindowBaseFrameTest, PostMessageTakesOnlyRecipientOriginsAWindowCanHave) {
  struct Case {
    const char* target_origin;
    const char* outcome;  // what the page logs: the message's origin, or the error's name and code
  } cases[] = {
      // "/" is the poster's own origin, and the message reaches this same-origin window.
      {"'/'", "https://a.example"},
      {"'*'", "https://a.example"},
      {"'https://a.example/some/path'", "https://a.example"},
      // An opaque origin is no origin a recipient could have: a syntax error, nothing posted.
      {"'data:text/html,x'", "SyntaxError 12"},
      {"'not a url'", "SyntaxError 12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target_origin);
    ShowPage(
        "<script>var log = []; addEventListener('message', e => log.push(e.origin));</script>");
    Run(std::string("try { postMessage('m', ") + c.target_origin +
        ") } catch (e) { log.push(e.name + ' ' + e.code) }");
    runner_->RunUntilIdle();
    EXPECT_EQ(Run("log.join()"), c.outcome);
  }
}

TEST_F(WindowBaseFrameTest, CloseKeepsAUserOpenedWindowWithHistoryOpen) {
  struct Case {
    int32_t history_entries;
    bool opened_by_script;
    bool closes;
  } cases[] = {
      {1, false, true},
      {2, false, false},
      {2, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.history_entries << " " << c.opened_by_script);
    InProcessFrame* frame = NewFrame("https", "a.example");
    frame->client().back_forward_length = c.history_entries;
    frame->page()->set_opened_by_script(c.opened_by_script);
    RunInFrame(frame, "close()");
    EXPECT_EQ(RunInFrame(frame, "closed"), c.closes ? "true" : "false");
    EXPECT_EQ(frame->page()->closing(), c.closes);
    std::vector<std::string> warnings;
    for (const ConsoleMessage& message : frame->window()->console_messages()) {
      if (message.level == kConsoleLevelWarning) warnings.push_back(message.text);
    }
    // Only the refusal warns, on the console of the calling script's window.
    ASSERT_EQ(warnings.size(), c.closes ? 0u : 1u);
    if (!c.closes) {
      EXPECT_EQ(warnings[0], "A script may close only a window that a script opened.");
    }
  }
}

TEST_F(WindowBaseFrameTest, AccessIsSecureOnlyForTheWindowItselfOrAnOriginThatMayReachIt) {
  InProcessFrame* a = NewFrame("https", "a.example");
  InProcessFrame* same = NewFrame("https", "a.example");
  InProcessFrame* other = NewFrame("https", "b.example");
  WindowObject* window = a->window();
  EXPECT_TRUE(window->IsCurrentlyDisplayedInFrame());
  EXPECT_FALSE(window->IsInsecureScriptAccess(*window));
  EXPECT_FALSE(window->IsInsecureScriptAccess(*same->window()));
  EXPECT_TRUE(window->IsInsecureScriptAccess(*other->window()));
  // The refused caller hears why on its console.
  ASSERT_EQ(other->window()->console_errors().size(), 1u);
  EXPECT_EQ(other->window()->console_errors()[0].find("A script of the origin https://b.example"),
            0u);
  // Once the frame left its page, even the window itself is refused.
  a->set_has_page(false);
  EXPECT_FALSE(window->IsCurrentlyDisplayedInFrame());
  EXPECT_TRUE(window->IsInsecureScriptAccess(*window));
}

TEST_F(WindowBaseFrameTest, TheAccessMessageNamesOriginSandboxingFirst) {
  struct Case {
    bool from_sandboxed;
    bool to_sandboxed;
    const char* reason;
  } cases[] = {
      {true, true, " Both frames are sandboxed and lack the 'allow-same-origin' flag."},
      {false, true, " The other frame is sandboxed and lacks the 'allow-same-origin' flag."},
      {true, false, " The script's frame is sandboxed and lacks the 'allow-same-origin' flag."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // Note: both are of one scheme, so without sandboxing the schemes would not be the reason.
    InProcessFrame* from = NewFrame("https", "a.example");
    InProcessFrame* to = NewFrame("https", "b.example");
    if (c.from_sandboxed) from->document()->EnforceSandboxFlags(kSandboxOrigin);
    if (c.to_sandboxed) to->document()->EnforceSandboxFlags(kSandboxOrigin);
    std::string message = to->window()->CrossDomainAccessErrorMessage(from->window());
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace engine
