#include "runtime_base/ui/keyboard_accelerator.h"

#include <gtest/gtest.h>

#include "base/test/log_capture.h"

namespace runtime_base {
namespace {

constexpr int32_t kShift = kAcceleratorShift;
constexpr int32_t kControl = kAcceleratorControl;
constexpr int32_t kAlt = kAcceleratorAlt;
constexpr int32_t kCommand = kAcceleratorCommand;

TEST(KeyboardAcceleratorTest, TextsBecomeKeysWithModifiers) {
  struct Case {
    const char* text;
    uint16_t key;
    int32_t modifiers;
  };
  const Case cases[] = {
      {"Ctrl+!", 49, kShift | kControl},  // a shifted character adds shift
      {"AccelMods+O", 79, kControl},
      {"PlatformModifier+Shift+S", 83, kControl | kShift},
      {"Alt+Option+F4", 115, kAlt},
      {"Super+Meta+Cmd+Command+Tab", 9, kCommand},
      {"AltGr+e", 69, kAcceleratorAltGraph},
      {"a", 65, 0},
      {"A", 65, 0},  // capitals are the same key, not shifted
      {"Control+Plus", 187, kControl | kShift},
      {"Ctrl++", 0, 0},                  // "+" is a separator: the pieces are empty, so no key
      {" Ctrl +  ++ Z ", 90, kControl},  // blanks trimmed, empty pieces dropped
      {"Shift+Q+W", 87, kShift},         // the last key wins
      {"F12", 123, 0},
      {"f1", 112, 0},
      {"F24", 135, 0},
      {"PageDown", 34, 0},
      {"Esc", 27, 0},
      {"Return", 13, 0},
      {"MediaPlayPause", 179, 0},
      {"PrintScreen", 44, 0},
      {"VolumeDown", 174, 0},
      {"Ctrl+`", 192, kControl},
      {"Ctrl+~", 192, kControl | kShift},
      {"Ctrl+\"", 222, kControl | kShift},
      {"Ctrl+\x7f", 46, kControl},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    KeyboardAccelerator accelerator{1, 1, 1};
    const bool parsed = ParseAccelerator(c.text, &accelerator);
    if (c.key == 0) {
      EXPECT_FALSE(parsed);
      EXPECT_EQ(accelerator, (KeyboardAccelerator{1, 1, 1})) << "left untouched";
      continue;
    }
    ASSERT_TRUE(parsed);
    EXPECT_EQ(accelerator, (KeyboardAccelerator{c.key, c.modifiers, 0}));
  }
}

TEST(KeyboardAcceleratorTest, TextsWithoutAKeyFailWithALogLine) {
  struct Case {
    const char* text;
    int32_t severity;
    const char* logged;
  };
  const Case cases[] = {
      {"Ctrl+Shift", base::kLogWarning, "Ctrl+Shift names no key"},
      {"", base::kLogWarning, "names no key"},
      {"F0", base::kLogWarning, "no function key is named F0"},
      {"F25", base::kLogWarning, "no function key is named F25"},
      {"Fx", base::kLogWarning, "no function key is named Fx"},
      {"Ctrl+Banana", base::kLogWarning, "no key is named Banana"},
      {"Ctrl+\xc3\xa9", base::kLogError, "must be ASCII"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    base::test::LogCapture capture;
    KeyboardAccelerator accelerator;
    EXPECT_FALSE(ParseAccelerator(c.text, &accelerator));
    EXPECT_TRUE(capture.Contains(c.severity, c.logged));
  }
  // "f" alone is no function key: two characters at least, and a one-letter name is quiet.
  base::test::LogCapture capture;
  bool shifted = true;
  EXPECT_EQ(KeyCodeFromName("f", &shifted), 0);
  EXPECT_FALSE(shifted);
  EXPECT_EQ(KeyCodeFromName("zz", &shifted), 0);
  EXPECT_TRUE(capture.messages().empty());
}

TEST(KeyboardAcceleratorTest, CharactersMapToKeysAndShift) {
  struct Case {
    char character;
    uint16_t key;
    bool shifted;
  };
  const Case cases[] = {
      {'\b', 8, false},  {'\t', 9, false}, {'\r', 13, false},  {27, 27, false},
      {' ', 32, false},  {'z', 90, false}, {'Z', 90, false},   {'0', 48, false},
      {'9', 57, false},  {')', 48, true},  {'@', 50, true},    {'(', 57, true},
      {';', 186, false}, {':', 186, true}, {'=', 187, false},  {'+', 187, true},
      {',', 188, false}, {'<', 188, true}, {'-', 189, false},  {'_', 189, true},
      {'.', 190, false}, {'>', 190, true}, {'/', 191, false},  {'?', 191, true},
      {'[', 219, false}, {'{', 219, true}, {'\\', 220, false}, {'|', 220, true},
      {']', 221, false}, {'}', 221, true}, {'\'', 222, false}, {'"', 222, true},
      {127, 46, false},  {'\n', 0, false}, {0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.character));
    bool shifted = !c.shifted;
    EXPECT_EQ(KeyCodeFromCharacter(c.character, &shifted), c.key);
    EXPECT_EQ(shifted, c.shifted);
  }
}

TEST(KeyboardAcceleratorTest, AcceleratorsReadBackAsText) {
  EXPECT_EQ(AcceleratorToText({79, kControl | kShift, 0}), "Ctrl+Shift+O");
  EXPECT_EQ(AcceleratorToText({123, kAlt, 0}), "Alt+F12");
  EXPECT_EQ(AcceleratorToText({34, 0, 0}), "pagedown");
  EXPECT_EQ(AcceleratorToText({250, 0, 0}), "#250");
}

}  // namespace
}  // namespace runtime_base
