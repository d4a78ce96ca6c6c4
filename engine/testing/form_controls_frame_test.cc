// Form controls in a shown page: what their behaviours report reaches the frame's console.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/names/console_message.h"
#include "engine/dom/nodes/document.h"
#include "engine/html/forms/input_behavior.h"
#include "engine/html/forms/input_element.h"
#include "engine/html/window_object.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

// Calls an input's behaviour directly on a shown page and checks the one message each call adds to
// the frame's console, above all how the inserted value is escaped.
class FormControlsFrameTest : public RenderedFrameTest {
 protected:
  // Null both when no element has the id and when the element found is not an InputElement, so
  // callers need a single check.
  InputElement* Input(const char* id) {
    return dynamic_cast<InputElement*>(frame_->document()->GetElementById(InternedString(id)));
  }
};

TEST_F(FormControlsFrameTest, AWarningOfATypeReachesTheFrameConsoleEscaped) {
  ShowPage("<!doctype html><input id=a>");
  InputElement* input = Input("a");
  ASSERT_NE(input, nullptr);
  struct Case {
    const char* value;
    const char* text;
  } cases[] = {
      {"plain", "The value \"plain\" is not allowed here."},
      {"say \"hi\"", "The value \"say \\\"hi\\\"\" is not allowed here."},
      {"a\\b", "The value \"a\\\\b\" is not allowed here."},
      {"tab\there", "The value \"tab\\x09here\" is not allowed here."},
  };
  // Held by reference, so the list is seen growing as the loop adds warnings.
  const auto& console = frame_->window()->console_messages();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The page is shown once for all cases and earlier messages stay, so each case counts from
    // here.
    size_t before = console.size();
    RefString value;
    MakeRefString(&value, c.value);
    // The quotes around %s belong to the format and stay bare; only those inside the value gain a
    // backslash.
    input->behavior()->AddWarningToConsole("The value \"%s\" is not allowed here.", value);
    // Stops the test before back() could read an empty list or an earlier case's message.
    ASSERT_EQ(console.size(), before + 1);
    const ConsoleMessage& message = console.back();
    EXPECT_EQ(message.source, kConsoleSourceRendering);
    EXPECT_EQ(message.level, kConsoleLevelWarning);
    EXPECT_EQ(message.text, c.text);
    // Outside script and parsing the message is placed at the document, on no line.
    EXPECT_EQ(message.url, "https://a.example/");
  }
}

}  // namespace
}  // namespace engine
