/*
 * Drives colour wells through a fake chooser client that notes the colour of each request and
 * keeps the latest reply, so a test can play the user's picks whenever it likes. The fixture puts
 * the fake behind the global provider for the length of a test and restores the previous provider
 * afterwards. Input and change events are logged as text, and TakeEvents() drains that log, so
 * each expectation covers just the events since the previous drain.
 */
#include "engine/html/forms/color_input_behavior.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/dom/events/event.h"
#include "engine/dom/events/user_gesture_token.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/html/forms/input_element.h"
#include "engine/html/forms/test/form_test_support.h"

namespace engine {
namespace {

// Records the requests the wells make of their page's chooser, keeping the last reply.
class RecordingColorClient final : public ColorChooserClient {
 public:
  void OpenColorChooser(Document&, uint32_t initial_argb,
                        std::unique_ptr<ColorChooserReply> reply) override {
    opened.push_back(initial_argb);
    // Storing a new reply destroys the one before it, so a raw pointer taken from last_reply is
    // good only until the next request.
    last_reply = std::move(reply);
  }
  std::vector<uint32_t> opened;
  std::unique_ptr<ColorChooserReply> last_reply;
};

// The provider is a plain function pointer and its lambda can capture nothing, so the fixture's
// client is reached through this global.
RecordingColorClient* g_client = nullptr;

class ColorInputBehaviorTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    g_client = &client_;
    previous_ =
        SetColorChooserClientProvider([](Document&) -> ColorChooserClient* { return g_client; });
  }
  void TearDown() override {
    // The provider goes back before the global is cleared, so the lambda is no longer installed
    // when g_client becomes null.
    SetColorChooserClientProvider(previous_);
    g_client = nullptr;
    FormTest::TearDown();
  }
  // A connected colour well recording its input and change events.
  InputElement* NewWell(FormAttributes attributes = {}) {
    // The type is set first, then the test's attributes, and recording starts last, so events from
    // the set-up do not show in the log.
    InputElement* input = Append(Root(), NewInput({{"type", "color"}}));
    for (const auto& [name, value] : attributes) SetAttr(input, name, value);
    RecordEvents(input, &events_, {"input", "change"});
    return input;
  }
  // Activates the well, with or without a user gesture; whether the event was handled.
  bool Activate(InputElement* input, bool gesture) {
    Event* event = Event::CreateWithCurrentTime(Str("DOMActivate"), true, false);
    if (gesture) {
      // The scope ends with this block, so the gesture covers the OnActivate call and nothing
      // after it.
      GestureTokenScope scope(UserGestureToken::Create());
      input->behavior()->OnActivate(event);
    } else {
      input->behavior()->OnActivate(event);
    }
    return event->HasFlag(kEventDefaultHandled);
  }
  // The types of the events recorded since the last call ("event TYPE at ...").
  std::vector<std::string> TakeEvents() {
    std::vector<std::string> names;
    for (const std::string& entry : events_) {
      // For "event input at ..." the first cut leaves "input at ..." and the second leaves
      // "input".
      std::string rest = entry.substr(entry.find(' ') + 1);
      names.push_back(rest.substr(0, rest.find(' ')));
    }
    events_.clear();
    return names;
  }

  // GoogleTest builds a new fixture object for each test, so the list of requests starts empty
  // every time.
  RecordingColorClient client_;
  ColorChooserClientProvider previous_ = nullptr;
};

TEST_F(ColorInputBehaviorTest, ValuesAreSimpleColoursInLowerCase) {
  struct Case {
    const char* value;  // null: no value attribute
    const char* shown;
  };
  // The rejected values each fail at a different point: "#abcdeg" has the right length but a bad
  // last digit, "#abcdef " is eight characters long, and "abcdef1" has seven characters but no
  // "#".
  const Case cases[] = {
      {nullptr, "#000000"},    {"#E03030", "#e03030"}, {"#abcdef", "#abcdef"},
      {"red", "#000000"},      {"#abc", "#000000"},    {"#abcdeg", "#000000"},
      {"#abcdef ", "#000000"}, {"", "#000000"},        {"abcdef1", "#000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "none" : c.value);
    InputElement* input = NewWell();
    if (c.value != nullptr) SetAttr(input, "value", c.value);
    EXPECT_EQ(Utf8Of(input->Value()), c.shown);
    EXPECT_EQ(Utf8Of(input->behavior()->TypeName().string()), "color");
  }
  // A script's value is sanitised the same way.
  InputElement* input = NewWell();
  input->SetValueFromScript(Str("#0A0B0C"), &errors_);
  EXPECT_FALSE(errors_.HadError());
  EXPECT_EQ(Utf8Of(input->Value()), "#0a0b0c");
  input->SetValueFromScript(Str("blue"), &errors_);
  EXPECT_EQ(Utf8Of(input->Value()), "#000000");
}

TEST_F(ColorInputBehaviorTest, ParsingAndPrintingSimpleColours) {
  uint32_t argb = 0;
  // Mixed case is accepted, and the result gets full alpha although the text has none.
  ASSERT_TRUE(ParseSimpleColor(Str("#3366Cc"), &argb));
  EXPECT_EQ(argb, 0xFF3366CCu);
  EXPECT_FALSE(ParseSimpleColor(RefString(), &argb));
  EXPECT_FALSE(ParseSimpleColor(Str("336699"), &argb));
  // The alpha 0x80 does not appear in the text.
  EXPECT_EQ(Utf8Of(SimpleColorText(0x80ABCDEFu)), "#abcdef");
  EXPECT_EQ(Utf8Of(SimpleColorText(0)), "#000000");
}

TEST_F(ColorInputBehaviorTest, AUserActivationOpensTheChooserOnTheWellsColour) {
  InputElement* input = NewWell({{"value", "#102030"}});
  // Without a gesture nothing opens and the event is left alone.
  EXPECT_FALSE(Activate(input, false));
  EXPECT_TRUE(client_.opened.empty());
  EXPECT_TRUE(Activate(input, true));
  ASSERT_EQ(client_.opened.size(), 1u);
  EXPECT_EQ(client_.opened[0], 0xFF102030u);
  // A disabled well opens nothing.
  SetAttr(input, "disabled", "");
  EXPECT_FALSE(Activate(input, true));
  // The count is still the one from the enabled activation, so the disabled one made no request.
  EXPECT_EQ(client_.opened.size(), 1u);
}

TEST_F(ColorInputBehaviorTest, PicksFireInputAndTheEndChange) {
  InputElement* input = NewWell({{"value", "#102030"}});
  ASSERT_TRUE(Activate(input, true));
  // Borrowed from the client, which keeps ownership; it has to be fetched again after the second
  // activation below.
  ColorChooserReply* reply = client_.last_reply.get();
  ASSERT_NE(reply, nullptr);
  reply->ColorChosen(0xFF102030u);  // the colour shown already: no edit
  EXPECT_TRUE(TakeEvents().empty());
  // Two different colours in a row are two edits, each with its own input event; the single change
  // event waits for the end.
  reply->ColorChosen(0xFFAABBCCu);
  reply->ColorChosen(0xFF010203u);
  EXPECT_EQ(Utf8Of(input->Value()), "#010203");
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"input", "input"}));
  reply->ChooserEnded();
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"change"}));

  // Back to the colour it opened on: input, but no change at the end.
  ASSERT_TRUE(Activate(input, true));
  reply = client_.last_reply.get();
  // The value goes from "#010203" to "#999999" and back. Each pick differs from the value at that
  // moment, so both fire input, but the final value equals the one at opening and no change event
  // follows.
  reply->ColorChosen(0xFF999999u);
  reply->ColorChosen(0xFF010203u);
  reply->ChooserEnded();
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"input", "input"}));
  EXPECT_EQ(Utf8Of(input->Value()), "#010203");
}

TEST_F(ColorInputBehaviorTest, AReplyOutlivingTheWellsTypeDoesNothing) {
  InputElement* input = NewWell({{"value", "#102030"}});
  ASSERT_TRUE(Activate(input, true));
  SetAttr(input, "type", "text");
  // The client still owns the reply, so calling it is valid; the reply finds that the element now
  // uses another behaviour and drops both answers.
  client_.last_reply->ColorChosen(0xFFAABBCCu);
  client_.last_reply->ChooserEnded();
  EXPECT_EQ(Utf8Of(input->Value()), "#102030");
  EXPECT_TRUE(TakeEvents().empty());
}

}  // namespace
}  // namespace engine
