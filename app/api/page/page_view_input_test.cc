#include <gtest/gtest.h>

#include <string>

#include "app/api/page/page_view_object.h"
#include "app/messages/host_message_kinds.h"
#include "app/test/script_engine_fixture.h"
#include "runtime_base/page/recorded_page_input.h"

namespace app {
namespace {

using Route = runtime_base::RecordedPageInput::Route;

class PageViewInputTest : public ScriptEngineTest {
 protected:
  // Routes the description; the error message when it threw, "" when it did not.
  std::string Send(const std::string& source) {
    v8::TryCatch try_catch(isolate());
    v8::Local<v8::Value> value = Run("(" + source + ")");
    EXPECT_FALSE(value.IsEmpty()) << source;
    const bool routed = RouteScriptInputEvent(isolate(), &view_, value);
    if (!try_catch.HasCaught()) {
      EXPECT_TRUE(routed);
      return "";
    }
    EXPECT_FALSE(routed);
    return *v8::String::Utf8Value(isolate(), try_catch.Exception());
  }

  runtime_base::RecordedPageInput view_;
};

TEST_F(PageViewInputTest, DescriptionsReachThePageAsTheirRecordsInOrder) {
  struct Case {
    const char* description;
    bool routed;
    Route route;
    int32_t kind;
    int32_t modifiers;
    std::u16string text;  // key records only
  };
  const Case kCases[] = {
      {"{type: 'BUTTONDOWN', x: 1, y: 2}", true, Route::kMouse, 0, 0, u""},
      {"{type: 'menurequest', x: 1, y: 2, modifiers: ['alt', 'hyper']}", true, Route::kMouse, 5,
       0x4, u""},
      {"{type: 'touchBegin', x: 1, y: 2}", false, Route::kMouse, 0, 0, u""},
      {"{type: 'touchMove', x: 1, y: 2}", false, Route::kMouse, 0, 0, u""},
      {"{type: 'touchFinish', x: 1, y: 2}", false, Route::kMouse, 0, 0, u""},
      {"{type: 'touchAbort', x: 1, y: 2}", false, Route::kMouse, 0, 0, u""},
      {"{type: 'pointerMove', x: 1}", false, Route::kMouse, 0, 0, u""},
      {"{type: 'pointerMove', y: 1}", false, Route::kMouse, 0, 0, u""},
      {"{type: 'Wheel', x: 0, y: 0, modifiers: ['ctrl', 'shift'], scrollable: false}", true,
       Route::kWheel, 6, 0x1, u""},
      {"{type: 'wheel', x: 0, y: 0, modifiers: ['ctrl'], scrollable: true}", true, Route::kWheel, 6,
       0x2, u""},
      {"{type: 'keyPress', keyName: 'nosuchkey'}", true, Route::kKey, 7, 0, u"nosu"},
      {"{type: 'character', keyName: 'x'}", true, Route::kKey, 10, 0, u"x"},
      {"{type: 'keyRelease', keyName: 'Enter'}", true, Route::kKey, 9, 0, u""},
      {"{type: 'keyPress'}", false, Route::kMouse, 0, 0, u""},
      {"{type: 'hover', x: 1, y: 1}", false, Route::kMouse, 0, 0, u""},
      {"{x: 1, y: 1}", false, Route::kMouse, 0, 0, u""},
      {"'buttonDown'", false, Route::kMouse, 0, 0, u""},
      {"Object.assign(function () {}, {type: 'keyPress', keyName: 'a'})", false, Route::kMouse, 0,
       0, u""},
  };
  size_t routed = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.description);
    const std::string error = Send(c.description);
    if (!c.routed) {
      EXPECT_EQ(error, "Error: Invalid input event.");
      EXPECT_EQ(view_.events().size(), routed) << "nothing reaches the page";
      continue;
    }
    EXPECT_EQ(error, "");
    ASSERT_EQ(view_.events().size(), ++routed);
    const runtime_base::RecordedPageInput::Event& event = view_.events().back();
    ASSERT_EQ(event.route, c.route);
    switch (c.route) {
      case Route::kMouse:
        EXPECT_EQ(event.mouse.header.kind, c.kind);
        EXPECT_EQ(event.mouse.header.modifiers, c.modifiers);
        EXPECT_EQ(event.mouse.header.size, 92u);
        break;
      case Route::kWheel:
        EXPECT_EQ(event.wheel.mouse.header.kind, c.kind);
        EXPECT_EQ(event.wheel.mouse.header.modifiers, c.modifiers);
        EXPECT_EQ(event.wheel.mouse.header.size, 140u);
        break;
      case Route::kKey: {
        EXPECT_EQ(event.key.header.kind, c.kind);
        EXPECT_EQ(event.key.header.modifiers, c.modifiers);
        std::u16string text(event.key.text, 4);
        EXPECT_EQ(text.substr(0, text.find(u'\0')), c.text);
        break;
      }
      case Route::kTouch:
        ADD_FAILURE() << "a script's description makes no touch record";
        break;
    }
  }
}

TEST_F(PageViewInputTest, TheSkipOptionOfKeyDescriptionsReachesTheRecord) {
  EXPECT_EQ(Send("{type: 'keyPress', keyName: 'a', skipTheWindow: true}"), "");
  EXPECT_EQ(Send("{type: 'keyPress', keyName: 'a', skipTheWindow: 'yes'}"), "");
  EXPECT_EQ(Send("{type: 'keyPress', keyName: 'a'}"), "");
  ASSERT_EQ(view_.events().size(), 3u);
  EXPECT_TRUE(view_.events()[0].key.skip_in_window);
  EXPECT_FALSE(view_.events()[1].key.skip_in_window);
  EXPECT_FALSE(view_.events()[2].key.skip_in_window);
}

}  // namespace
}  // namespace app

namespace app {
namespace {

// The inspection window's input messages carry the description's kind, modifiers, position and
// key code; a description pushInputEvent refuses is refused here too and makes no message.
TEST_F(ScriptEngineTest, InspectorInputMessagesCarryTheDescriptionsRecord) {
  struct Case {
    const char* description;
    bool made;
    InspectorInputMessage::Params fields;
  };
  const Case kCases[] = {
      {"{type: 'buttonDown', x: 10.7, y: -0.5, modifiers: ['SHIFT', 'ctrl', 'cmd']}",
       true,
       {0, 0xB, 0, 10.0f, -1.0f, 0}},
      {"{type: 'wheel', x: 3, y: 4, modifiers: ['control'], scrollable: false}",
       true,
       {6, 0, 0, 3.0f, 4.0f, 0}},
      {"{type: 'keyPress', keyName: 'Enter', modifiers: ['alt']}", true, {7, 0x4, 0, 0, 0, 0x0D}},
      {"{type: 'touchBegin', x: 1, y: 2}", false, {}},
      {"{type: 'pointerMove', x: 1}", false, {}},
      {"{type: 'keyPress'}", false, {}},
      {"5", false, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.description);
    v8::TryCatch try_catch(isolate());
    v8::Local<v8::Value> value = Run(std::string("(") + c.description + ")");
    ASSERT_FALSE(value.IsEmpty());
    std::unique_ptr<runtime_base::HostMessage> message =
        MakeInspectorInputMessage(isolate(), 7, value);
    ASSERT_EQ(message != nullptr, c.made);
    if (!c.made) {
      ASSERT_TRUE(try_catch.HasCaught());
      EXPECT_EQ(*v8::String::Utf8Value(isolate(), try_catch.Exception()),
                std::string("Error: ") + PageViewObject::kInvalidInputEventMessage);
      continue;
    }
    EXPECT_FALSE(try_catch.HasCaught());
    EXPECT_EQ(message->routing_id(), 7);
    InspectorInputMessage::Params fields;
    ASSERT_TRUE(InspectorInputMessage::Read(*message, &fields));
    // A description without a time stamp is stamped when read; the rest is compared as given.
    EXPECT_GT(std::get<2>(fields), 0);
    std::get<2>(fields) = 0;
    EXPECT_EQ(fields, c.fields);
  }
}

}  // namespace
}  // namespace app
