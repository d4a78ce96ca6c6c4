// What a document answers its scripts' context for: the window's timers, the window, the frame's
// view, and the console report of an error event no handler took.

#include <string.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/dom/events/event_stand_ins.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/page/frame_dom_hooks.h"
#include "engine/frame/page/frame_html_hooks.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

// Asks documents for their window, timers and view, and feeds them error events to see what lands
// in the window's console. The fixture brings up the frame fixture first, then the HTML hooks and
// the DOM services, so all three are in place before a test creates a frame or document. The first
// test compares a framed document's answers with the objects its frame holds; the second sends two
// events through one frame and reads back the newest console message.
class DocumentContextOperationsTest : public FrameTest {
 protected:
  // The page's own node-tree services, as a page process installs them.
  void SetUp() override {
    FrameTest::SetUp();
    InstallFrameHtmlHooks();
    services_.emplace(
        DomServices{.frame = GetFrameDomHooks(), .html = GetHtmlElementFactoryHooks()});
  }
  void TearDown() override {
    // The base goes down first, while the DOM services and HTML hooks are still installed, so its
    // teardown can still reach them.
    FrameTest::TearDown();
    services_.reset();
    // The process-wide hooks go too, so that later tests start without them.
    UninstallFrameHtmlHooks();
  }

  std::optional<ScopedDomServices> services_;
};

TEST_F(DocumentContextOperationsTest, AFramedDocumentAnswersWithItsWindowAndViewAFramelessOneNot) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  Document* document = frame->document();
  WindowObject* window = frame->window();
  ASSERT_NE(window, nullptr);
  ExecutionContext* context = document;
  // Addresses are compared, so the context must hand out the window's own timers, not an equal
  // copy.
  EXPECT_EQ(context->Timers(), &window->timers());
  EXPECT_EQ(context->ExecutingWindow(), window);
  EXPECT_EQ(document->View(), frame->view());

  // No frame holds this document, so the root handle keeps it alive while the raw context pointer
  // is used.
  GcRootHandle<Document> frameless(
      Document::Create(DocumentInit::Create("https://b.example/", nullptr)));
  context = frameless.Get();
  EXPECT_EQ(context->Timers(), nullptr);
  EXPECT_EQ(context->ExecutingWindow(), nullptr);
  EXPECT_EQ(frameless->View(), nullptr);
}

TEST_F(DocumentContextOperationsTest, AnUnhandledErrorEventIsAScriptErrorOnTheConsole) {
  struct Case {
    const char* label;
    const char* message;
    const char* file;
    uint32_t line;
    uint32_t column;
    const char* text;
    int32_t console_line;
    int32_t console_column;
  };
  const Case cases[] = {
      {"its own message and place", "ReferenceError: x is not defined", "https://a.example/s.js", 3,
       5, "ReferenceError: x is not defined", 2, 4},
      {"no message, no place", "", "", 0, 0, "Uncaught exception", -1, -1},
  };
  InProcessFrame* frame = NewFrame("https", "a.example");
  Document* document = frame->document();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Both cases share one window, whose console keeps earlier messages, so only the growth is
    // checked.
    size_t before = frame->window()->console_messages().size();
    auto* event = MakeGarbageCollected<ErrorEvent>(PlainRefPointer<ScriptWorld>());
    event->set_message(FromUtf8(c.message));
    // The accessor returns a const reference; the cast lets the test fill in the event's position
    // in place.
    auto& position = const_cast<ErrorEvent::SourcePosition&>(event->position());
    position.file_name = FromUtf8(c.file);
    position.line = c.line;
    position.column = c.column;
    // No error-event target takes it, so the report goes to the document.
    document->ReportErrorEvent(event, 0);
    const auto& console = frame->window()->console_messages();
    // Stops the test here if nothing was reported, since back() on an empty list is undefined.
    ASSERT_EQ(console.size(), before + 1);
    const ConsoleMessage& message = console.back();
    EXPECT_EQ(message.source, kConsoleSourceScript);
    EXPECT_EQ(message.level, kConsoleLevelError);
    EXPECT_EQ(message.text, c.text);
    EXPECT_EQ(message.url, c.file);
    EXPECT_EQ(message.line, c.console_line);
    EXPECT_EQ(message.column, c.console_column);
  }
}

}  // namespace
}  // namespace engine
