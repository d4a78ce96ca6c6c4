#include "win/desktop/system_metrics.h"

#include <gtest/gtest.h>

#include <string>

namespace win {
namespace {

// The environment's blink time is read as whole milliseconds or "off"; anything else, zero and
// values past a minute keep the default.
TEST(CaretBlinkTimeTest, EnvironmentTextAndSetting) {
  struct Case {
    const char* text;
    std::uint32_t milliseconds;
  } cases[] = {{nullptr, 530}, {"off", kCaretBlinkOff}, {"250", 250}, {"60000", 60000},
               {"60001", 530}, {"0", 530},   {"", 530},   {"12a", 530},  {"-5", 530},
               {"999999", 530}, {"OFF", 530}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text == nullptr ? std::string("null") : std::string(c.text));
    EXPECT_EQ(CaretBlinkTimeFromText(c.text), c.milliseconds);
  }
  EXPECT_FALSE(SetCaretBlinkTime(0));
  EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
  ASSERT_TRUE(SetCaretBlinkTime(200));
  EXPECT_EQ(GetCaretBlinkTime(), 200u);
  ASSERT_TRUE(SetCaretBlinkTime(kCaretBlinkOff));
  EXPECT_EQ(GetCaretBlinkTime(), kCaretBlinkOff);
}

}  // namespace
}  // namespace win
