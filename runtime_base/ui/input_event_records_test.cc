#include "runtime_base/ui/input_event_records.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime_base/ui/key_codes.h"

namespace runtime_base {
namespace {

// The units of a record's text up to its first NUL.
std::u16string TextOf(const char16_t (&units)[4]) {
  std::u16string text(units, 4);
  return text.substr(0, text.find(u'\0'));
}

TEST(InputEventRecordsTest, KindNamesMatchInAnyCaseAndUnknownNamesLeaveTheKind) {
  struct Case {
    const char* name;
    int32_t kind;  // -1: not recognised, the default stays
  };
  const Case kCases[] = {
      {"buttonDown", 0},   {"BUTTONUP", 1},     {"pointermove", 2}, {"PointerEnter", 3},
      {"pointerLeave", 4}, {"menuRequest", 5},  {"WHEEL", 6},       {"keyPress", 7},
      {"KeYpReSs", 7},     {"keyRelease", 9},   {"character", 10},  {"touchBegin", 28},
      {"touchMove", 29},   {"touchFinish", 30}, {"TouchAbort", 31}, {"", -1},
      {"keyPress ", -1},   {"rawKeyPress", -1}, {"buttonDow", -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    int32_t kind = -1;
    EXPECT_EQ(ParseInputEventKind(c.name, &kind), c.kind >= 0);
    EXPECT_EQ(kind, c.kind);
  }
  // Every named kind reads back from its own name; kind 8 has none.
  for (int32_t kind : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 28, 29, 30, 31}) {
    int32_t parsed = -1;
    EXPECT_TRUE(ParseInputEventKind(InputEventKindName(kind), &parsed));
    EXPECT_EQ(parsed, kind);
  }
  EXPECT_EQ(InputEventKindName(kInputKeyDownWithText), "");
}

TEST(InputEventRecordsTest, ModifierAndButtonNames) {
  struct Case {
    const char* name;
    int32_t bit;
  };
  const Case kModifiers[] = {
      {"shift", 0x1},
      {"SHIFT", 0x1},
      {"control", 0x2},
      {"ctrl", 0x2},
      {"alt", 0x4},
      {"meta", 0x8},
      {"command", 0x8},
      {"cmd", 0x8},
      {"keypad", 0x10},
      {"repeat", 0x20},
      {"leftbutton", 0x40},
      {"middleButton", 0x80},
      {"rightButton", 0x100},
      {"CAPSLOCK", 0x200},
      {"numLock", 0x400},
      {"left", 0x800},
      {"right", 0x1000},
      {"hyper", 0},
      {"", 0},
  };
  for (const Case& c : kModifiers) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseModifierName(c.name), c.bit);
  }
  const Case kButtons[] = {{"left", 0}, {"Middle", 1}, {"RIGHT", 2}, {"back", -1}, {"", -1}};
  for (const Case& c : kButtons) {
    SCOPED_TRACE(c.name);
    int32_t button = -1;
    EXPECT_EQ(ParseMouseButton(c.name, &button), c.bit >= 0);
    EXPECT_EQ(button, c.bit);
  }
}

TEST(InputEventRecordsTest, ModifiersMapToNativeFlagsBitByBit) {
  const int32_t kPairs[][2] = {{0x1, 0x2},     {0x2, 0x4},      {0x4, 0x8},       {0x8, 0x10},
                               {0x200, 0x100}, {0x400, 0x80},   {0x40000, 0x200}, {0x40, 0x400},
                               {0x80, 0x800},  {0x100, 0x1000}, {0x20, 0x10000},  {0x10, 0},
                               {0x800, 0},     {0x1000, 0}};
  for (const auto& pair : kPairs) {
    SCOPED_TRACE(pair[0]);
    EXPECT_EQ(ModifiersToNativeFlags(pair[0]), pair[1]);
  }
  EXPECT_EQ(ModifiersToNativeFlags(0x1 | 0x2 | 0x10), 0x2 | 0x4);
}

TEST(InputEventRecordsTest, NewRecordsCarryTheirSizesAndDefaults) {
  MouseEventRecord mouse = MakeMouseEventRecord();
  EXPECT_EQ(mouse.header.size, 92u);
  EXPECT_EQ(mouse.header.kind, -1);
  EXPECT_EQ(mouse.header.frame_scale, 1.0f);
  EXPECT_EQ(mouse.button, kMouseButtonNone);
  EXPECT_EQ(mouse.pressure, kDefaultPointerPressure);
  WheelEventRecord wheel = MakeWheelEventRecord();
  EXPECT_EQ(wheel.mouse.header.size, 140u);
  EXPECT_EQ(wheel.acceleration_y, 1.0f);
  EXPECT_EQ(wheel.scroll_phase, -1);
  EXPECT_FALSE(wheel.precise_deltas);
  const double before = CurrentInputTimeStamp();
  KeyEventRecord key = MakeKeyEventRecord();
  EXPECT_EQ(key.header.kind, kInputRawKeyDown);
  EXPECT_EQ(key.header.modifiers, 0);
  // A copy: the packed field is not aligned for a reference.
  const double time_stamp = key.header.time_stamp;
  EXPECT_GE(time_stamp, before);
  // Seconds, not milliseconds: somewhere after 2020 and before 2100.
  EXPECT_GT(time_stamp, 1.5e9);
  EXPECT_LT(time_stamp, 4.2e9);
}

TEST(InputEventRecordsTest, KeyNamesFillCodesValuesAndTexts) {
  struct Case {
    const char* name;
    int32_t kind;
    int32_t modifiers_before;
    int32_t key_code;
    int32_t modifiers_after;
    const char* code;
    const char* value;
    std::u16string text;
  };
  const Case kCases[] = {
      {"a", kInputCharacter, 0, 65, 0, "KeyA", "a", u"a"},
      {"A", kInputRawKeyDown, 0, 65, 0, "KeyA", "a", u"A"},
      {"a", kInputRawKeyDown, kModifierShift, 65, kModifierShift, "KeyA", "A", u"a"},
      // A shifted character adds shift, and its value is the shifted character.
      {"!", kInputRawKeyDown, 0, 49, kModifierShift, "Digit1", "!", u"!"},
      {"?", kInputKeyRelease, kModifierControl, 191, kModifierControl | kModifierShift, "Slash",
       "?", u""},
      // Only the first four units of a longer name are kept as text.
      {"escape", kInputCharacter, 0, 27, 0, "Escape", "Escape", u"esca"},
      {"Enter", kInputRawKeyDown, 0, 13, 0, "Enter", "Enter", u"Ente"},
      {"F12", kInputRawKeyDown, 0, 123, 0, "F12", "F12", u"F12"},
      {"Plus", kInputRawKeyDown, 0, 187, kModifierShift, "Equal", "+", u"Plus"},
      // Kind 9 carries no text.
      {"a", kInputKeyRelease, 0, 65, 0, "KeyA", "a", u""},
      // An unknown name keeps code 0 and no value, but still its text.
      {"nosuchkey", kInputRawKeyDown, 0, 0, 0, "", "", u"nosu"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + " kind " + std::to_string(c.kind));
    KeyEventRecord record = MakeKeyEventRecord();
    record.header.kind = c.kind;
    record.header.modifiers = c.modifiers_before;
    FillKeyFromName(c.name, &record);
    EXPECT_EQ(record.key_code, c.key_code);
    EXPECT_EQ(record.header.modifiers, c.modifiers_after);
    EXPECT_EQ(PhysicalKeyName(record.physical_key), c.code);
    EXPECT_EQ(KeyValueText(record.key_value), c.value);
    EXPECT_EQ(TextOf(record.text), c.text);
    EXPECT_EQ(TextOf(record.unmodified_text), c.text);
  }
}

}  // namespace
}  // namespace runtime_base
