#include "app/api/page/input_event_conversion.h"

#include <gtest/gtest.h>

#include <string>

#include <v8-json.h>

#include "app/test/script_engine_fixture.h"
#include "runtime_base/ui/key_codes.h"

namespace app {
namespace {

using runtime_base::KeyEventRecord;
using runtime_base::MouseEventRecord;
using runtime_base::WheelEventRecord;

class InputEventConversionTest : public ScriptEngineTest {
 protected:
  v8::Local<v8::Value> Object(const std::string& source) {
    v8::Local<v8::Value> value = Run("(" + source + ")");
    EXPECT_FALSE(value.IsEmpty()) << source;
    return value;
  }
  std::string Json(v8::Local<v8::Value> value) {
    v8::Local<v8::String> text;
    if (!v8::JSON::Stringify(context(), value).ToLocal(&text)) return "";
    return *v8::String::Utf8Value(isolate(), text);
  }
};

TEST_F(InputEventConversionTest, KindsComeFromTheTypeOfAPlainObject) {
  struct Case {
    const char* source;
    int32_t kind;
  };
  const Case kCases[] = {
      {"{type: 'keyPress'}", 7},
      {"{type: 'KEYpress'}", 7},
      {"{type: 'touchAbort'}", 31},
      {"{type: 'nothing'}", -1},
      {"{}", -1},
      {"{type: 7}", -1},
      {"'keyPress'", -1},
      {"null", -1},
      {"[]", -1},
      {"Object.assign(function () {}, {type: 'wheel'})", -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(ReadInputEventKind(isolate(), Object(c.source)), c.kind);
  }
}

TEST_F(InputEventConversionTest, ModifierListsOrTheirBitsAndOtherValuesLeaveThem) {
  struct Case {
    const char* source;
    int32_t before;
    int32_t after;
  };
  const Case kCases[] = {
      {"{type: 'keyPress', modifiers: ['SHIFT', 'ctrl', 'cmd']}", 0, 0xB},
      {"{type: 'keyPress', modifiers: ['hyper']}", 0x4, 0},
      {"{type: 'keyPress', modifiers: ['alt', 'hyper', 3]}", 0, 0x4},
      {"{type: 'keyPress', modifiers: 'shift'}", 0, 0},
      {"{type: 'keyPress', modifiers: 'shift'}", 0x4, 0x4},
      {"{type: 'keyPress', modifiers: []}", 0x4, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.source);
    runtime_base::InputEventHeader header;
    header.modifiers = c.before;
    ASSERT_TRUE(ReadInputEventHeader(isolate(), Object(c.source), &header));
    EXPECT_EQ(header.modifiers, c.after);
    const double time_stamp = header.time_stamp;  // packed: no reference to the field
    EXPECT_GT(time_stamp, 0);
  }
  runtime_base::InputEventHeader header;
  EXPECT_FALSE(ReadInputEventHeader(isolate(), Object("{type: 'hover'}"), &header));
  EXPECT_EQ(header.kind, -1);
}

TEST_F(InputEventConversionTest, MousePositionsRoundDownAndButtonsDefaultToLeft) {
  struct Case {
    const char* source;
    bool converts;
    float x, y, screen_x, screen_y;
    int32_t button;
  };
  const Case kCases[] = {
      {"{type: 'buttonDown', x: 10.7, y: -0.5}", true, 10, -1, 0, 0, 0},
      {"{type: 'buttonDown', x: 1, y: 2, button: 'middle', screenX: 3.9, screenY: -3.1}", true, 1,
       2, 3, -4, 1},
      {"{type: 'buttonDown', x: 1, y: 2, button: 'thumb'}", true, 1, 2, 0, 0, 0},
      {"{type: 'buttonDown', x: 1, y: 2, button: 2}", true, 1, 2, 0, 0, 0},
      {"{type: 'buttonDown', x: 1, y: 2, screenX: 'far'}", true, 1, 2, 0, 0, 0},
      {"{type: 'buttonDown', x: 1}", false, 0, 0, 0, 0, -1},
      {"{type: 'buttonDown', x: 1, y: '2'}", false, 0, 0, 0, 0, -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.source);
    MouseEventRecord record = runtime_base::MakeMouseEventRecord();
    ASSERT_EQ(ScriptObjectToMouseRecord(isolate(), Object(c.source), &record), c.converts);
    if (!c.converts) {
      EXPECT_EQ(record.header.kind, 0) << "the header was read before the failure";
      continue;
    }
    EXPECT_EQ(record.x, c.x);
    EXPECT_EQ(record.y, c.y);
    EXPECT_EQ(record.screen_x, c.screen_x);
    EXPECT_EQ(record.screen_y, c.screen_y);
    EXPECT_EQ(record.button, c.button);
  }
  MouseEventRecord record = runtime_base::MakeMouseEventRecord();
  record.click_count = 5;
  ASSERT_TRUE(ScriptObjectToMouseRecord(
      isolate(), Object("{type: 'pointerMove', x: 0, y: 0, movementX: -3, clickCount: 1.5}"),
      &record));
  EXPECT_EQ(record.movement_x, -3);
  EXPECT_EQ(record.movement_y, 0);
  EXPECT_EQ(record.click_count, 5) << "a fractional count is no integer";
}

TEST_F(InputEventConversionTest, WheelsTakeTheirDeltasAndAFalseScrollableDropsControl) {
  WheelEventRecord record = runtime_base::MakeWheelEventRecord();
  ASSERT_TRUE(ScriptObjectToWheelRecord(
      isolate(),
      Object("{type: 'wheel', x: 5, y: 6, deltaX: 1.5, deltaY: -120, ticksX: 1, ticksY: -1,"
             " accelerationX: 2, accelerationY: 3, preciseDeltas: true, modifiers: ['shift']}"),
      &record));
  EXPECT_EQ(record.mouse.x, 5);
  EXPECT_EQ(record.delta_x, 1.5f);
  EXPECT_EQ(record.delta_y, -120.0f);
  EXPECT_EQ(record.ticks_x, 1.0f);
  EXPECT_EQ(record.ticks_y, -1.0f);
  EXPECT_EQ(record.acceleration_x, 2.0f);
  EXPECT_EQ(record.acceleration_y, 3.0f);
  EXPECT_TRUE(record.precise_deltas);
  EXPECT_EQ(record.mouse.header.modifiers, 0x1);

  struct Case {
    const char* source;
    int32_t modifiers;
    bool precise;
  };
  const Case kCases[] = {
      {"{type: 'wheel', x: 0, y: 0, scrollable: false, modifiers: ['control'], "
       "preciseDeltas: true}",
       0, false},
      {"{type: 'wheel', x: 0, y: 0, scrollable: false, modifiers: ['control', 'alt']}", 0x4, false},
      {"{type: 'wheel', x: 0, y: 0, scrollable: true, modifiers: ['control'], "
       "preciseDeltas: true}",
       0x2, true},
      // A scrollable that is no boolean changes nothing.
      {"{type: 'wheel', x: 0, y: 0, scrollable: 'no', modifiers: ['control'], "
       "preciseDeltas: true}",
       0x2, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.source);
    WheelEventRecord wheel = runtime_base::MakeWheelEventRecord();
    ASSERT_TRUE(ScriptObjectToWheelRecord(isolate(), Object(c.source), &wheel));
    EXPECT_EQ(wheel.mouse.header.modifiers, c.modifiers);
    EXPECT_EQ(wheel.precise_deltas, c.precise);
  }
  WheelEventRecord wheel = runtime_base::MakeWheelEventRecord();
  EXPECT_FALSE(ScriptObjectToWheelRecord(isolate(), Object("{type: 'wheel', y: 0}"), &wheel));
}

TEST_F(InputEventConversionTest, KeyObjectsNeedAKeyNameAndConvertBackWithoutTypeForCharacters) {
  KeyEventRecord record = runtime_base::MakeKeyEventRecord();
  EXPECT_FALSE(ScriptObjectToKeyRecord(isolate(), Object("{type: 'keyPress'}"), &record));
  EXPECT_FALSE(
      ScriptObjectToKeyRecord(isolate(), Object("{type: 'keyPress', keyName: 65}"), &record));

  struct Case {
    const char* source;
    const char* back;
  };
  const Case kCases[] = {
      {"{type: 'keyPress', keyName: 'a', modifiers: ['shift']}",
       R"({"type":"keyPress","key":"A","code":"KeyA","isRepeat":false,"shift":true,)"
       R"("control":false,"alt":false,"meta":false})"},
      {"{type: 'KEYRELEASE', keyName: 'Enter', modifiers: ['repeat', 'ctrl', 'alt', 'cmd']}",
       R"({"type":"keyRelease","key":"Enter","code":"Enter","isRepeat":true,"shift":false,)"
       R"("control":true,"alt":true,"meta":true})"},
      {"{type: 'character', keyName: '?'}",
       R"({"key":"?","code":"Slash","isRepeat":false,"shift":true,"control":false,)"
       R"("alt":false,"meta":false})"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.source);
    KeyEventRecord key = runtime_base::MakeKeyEventRecord();
    ASSERT_TRUE(ScriptObjectToKeyRecord(isolate(), Object(c.source), &key));
    EXPECT_EQ(Json(KeyRecordToScriptObject(isolate(), key)), c.back);
  }

  KeyEventRecord character = runtime_base::MakeKeyEventRecord();
  ASSERT_TRUE(
      ScriptObjectToKeyRecord(isolate(), Object("{type: 'character', keyName: 'a'}"), &character));
  EXPECT_EQ(character.text[0], u'a');
  EXPECT_EQ(character.unmodified_text[0], u'a');
  EXPECT_EQ(character.text[1], 0);
}

}  // namespace
}  // namespace app
