#include "runtime_base/ui/key_codes.h"

#include <gtest/gtest.h>

#include <string>

namespace runtime_base {
namespace {

struct KeyCase {
  const char* text;
  uint16_t key_code;
  bool shifted;
};

TEST(KeyCodesTest, CharactersGiveTheirKeysAndSayWhenTheyNeedShift) {
  const KeyCase kCases[] = {
      {"a", 65, false},  {"A", 65, false},    {"z", 90, false},   {"0", 48, false},
      {"9", 57, false},  {")", 48, true},     {"!", 49, true},    {"@", 50, true},
      {"(", 57, true},   {";", 186, false},   {":", 186, true},   {"+", 187, true},
      {"'", 222, false}, {"\"", 222, true},   {"~", 192, true},   {" ", 32, false},
      {"\t", 9, false},  {"\x7f", 46, false}, {"\x01", 0, false}, {"\xc3", 0, false},
  };
  for (const KeyCase& c : kCases) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.text[0])));
    bool shifted = !c.shifted;
    EXPECT_EQ(KeyCodeFromCharacter(c.text[0], &shifted), c.key_code);
    EXPECT_EQ(shifted, c.shifted);
  }
}

TEST(KeyCodesTest, KeyNamesMatchInAnyCaseAndFunctionKeysRunFromOneToTwentyFour) {
  const KeyCase kCases[] = {
      {"Ctrl", 17, false},   {"CONTROL", 17, false}, {"command", 91, false},  {"Alt", 18, false},
      {"Shift", 16, false},  {"plus", 187, true},    {"PageDown", 34, false}, {"esc", 27, false},
      {"Return", 13, false}, {"F1", 112, false},     {"f12", 123, false},     {"F24", 135, false},
      {"F0", 0, false},      {"F25", 0, false},      {"F", 0, false},         {"F1x", 0, false},
      {"nosuch", 0, false},  {"", 0, false},
  };
  for (const KeyCase& c : kCases) {
    SCOPED_TRACE(c.text);
    bool shifted = !c.shifted;
    EXPECT_EQ(KeyCodeFromName(c.text, &shifted), c.key_code);
    EXPECT_EQ(shifted, c.shifted);
  }
}

TEST(KeyCodesTest, PhysicalKeysAndTheirValuesFollowShiftAndCapsLock) {
  struct Case {
    uint16_t key_code;
    int32_t flags;
    const char* code;
    const char* value;
  };
  const Case kCases[] = {
      {65, 0, "KeyA", "a"},
      {65, kNativeShiftFlag, "KeyA", "A"},
      {65, kNativeCapsLockFlag, "KeyA", "A"},
      // Caps lock and shift cancel for letters; caps lock leaves digits alone.
      {65, kNativeCapsLockFlag | kNativeShiftFlag, "KeyA", "a"},
      {48, kNativeCapsLockFlag, "Digit0", "0"},
      {48, kNativeShiftFlag, "Digit0", ")"},
      {192, kNativeShiftFlag, "Backquote", "~"},
      {32, 0, "Space", " "},
      {13, kNativeShiftFlag, "Enter", "Enter"},
      {17, 0, "ControlLeft", "Control"},
      {225, 0, "AltRight", "AltGraph"},
      {135, 0, "F24", "F24"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.key_code) + " flags " + std::to_string(c.flags));
    const uint32_t physical = PhysicalKeyFromKeyCode(c.key_code);
    EXPECT_EQ(PhysicalKeyName(physical), c.code);
    int32_t value = -7;
    ASSERT_TRUE(KeyValueFromPhysicalKey(physical, c.flags, &value));
    EXPECT_EQ(KeyValueText(value), c.value);
  }
  // Keys outside the layout: no physical key, and no value (the output stays).
  EXPECT_EQ(PhysicalKeyFromKeyCode(0), 0u);
  EXPECT_EQ(PhysicalKeyFromKeyCode(255), 0u);
  EXPECT_EQ(PhysicalKeyName(0), "");
  int32_t value = -7;
  EXPECT_FALSE(KeyValueFromPhysicalKey(0, 0, &value));
  EXPECT_EQ(value, -7);
  EXPECT_EQ(KeyValueText(0), "");
}

}  // namespace
}  // namespace runtime_base
