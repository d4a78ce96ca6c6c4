#include "app/api/page/page_view_object.h"

#include <gtest/gtest.h>

#include <string>

#include "app/test/script_engine_fixture.h"

namespace app {
namespace {

class PageViewOptionsTest : public ScriptEngineTest {
 protected:
  int32_t ModeOf(const std::string& source) {
    v8::Local<v8::Value> value = Run("(" + source + ")");
    EXPECT_FALSE(value.IsEmpty()) << source;
    if (value.IsEmpty() || !value->IsObject()) return -1;
    return PageViewObject::ReadMode(ScriptDictionary(isolate(), value.As<v8::Object>()));
  }
};

TEST_F(PageViewOptionsTest, TheFirstTrueModeOptionInOrderWins) {
  struct Case {
    const char* options;
    int32_t mode;
  };
  const Case kCases[] = {
      {"{}", kPageViewWindow},
      {"{subview: true, isBackgroundPage: true, isServicePage: true, offscreen: true}",
       kPageViewSubview},
      {"{isBackgroundPage: true, isServicePage: true, offscreen: true}", kPageViewBackground},
      {"{isServicePage: true, offscreen: true}", kPageViewService},
      {"{offscreen: true}", kPageViewOffscreen},
      // False and wrongly typed options count as absent.
      {"{subview: false, offscreen: true}", kPageViewOffscreen},
      {"{subview: 1, isBackgroundPage: 'yes', isServicePage: true}", kPageViewService},
      {"{subview: {}, offscreen: null}", kPageViewWindow},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.options);
    EXPECT_EQ(ModeOf(c.options), c.mode);
  }
}

TEST(PageViewModeTest, ModeTextsHaveTheirLengthsAndOtherValuesNone) {
  const size_t kLengths[] = {14, 6, 11, 6, 7, 9};
  for (int32_t mode = 0; mode < 6; ++mode) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(PageViewModeToText(mode).size(), kLengths[mode]);
  }
  // The off-screen option's key is its mode's text.
  EXPECT_EQ(PageViewModeToText(kPageViewOffscreen), PageViewObject::kOffscreenOption);
  EXPECT_EQ(PageViewModeToText(-1), "");
  EXPECT_EQ(PageViewModeToText(6), "");
}

}  // namespace
}  // namespace app
