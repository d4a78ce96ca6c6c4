#include "engine/frame/settings/page_settings.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

class RecordingSettingsClient : public SettingsClient {
 public:
  void SettingChanged(SettingChangeKind kind) override { kinds.push_back(kind); }
  std::vector<SettingChangeKind> kinds;
};

RefString NullableText(const char* text) {
  RefString made;
  if (text != nullptr) MakeRefString(&made, text);
  return made;
}

TEST(PageSettingsTest, DefaultsAreTheFlagBytesAndTheTypedValues) {
  PageSettings settings;
  for (int32_t i = 0; i < kPageSettingsFlagByteCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(settings.FlagByte(i), kPageSettingsFlagDefaults[i]);
  }
  EXPECT_EQ(settings.FlagByte(0), 0xb2);
  EXPECT_EQ(settings.FlagByte(12), 0x18);
  EXPECT_EQ(settings.IntegerSetting1(), 0);
  EXPECT_EQ(settings.DoubleSetting2(), 1.0);
  EXPECT_EQ(settings.MediaValue1(), 1);
  EXPECT_EQ(settings.SelectionStrategy(), 1);
  EXPECT_EQ(settings.IntegerSetting15(), 65536);
  EXPECT_EQ(settings.IntegerSetting19(), 65792);
  EXPECT_EQ(settings.IntegerSetting39(), 50);
  EXPECT_EQ(settings.DoubleSetting33(), 0.0);
  EXPECT_TRUE(settings.StringSetting9().IsNull());
  EXPECT_EQ(settings.MediaTypeOverride(), NullableText(kMediaTypeOverrideDefault));
  EXPECT_TRUE(settings.FullScreenSupported());
  EXPECT_FALSE(settings.NodeObserverCacheEnabled());
  EXPECT_FALSE(settings.WidthChangesReachMainDocument());
  // Named flags read their bits: byte 0 bit 1 is set (0xb2), byte 9 bit 5 is clear (0x40).
  EXPECT_TRUE(settings.LayerRecordAllowed());
  EXPECT_FALSE(settings.SpatialNavigationEnabled());
}

TEST(PageSettingsTest, OnlyAChangeOfAStoredValueNotifiesAndOnlySettingsWithAKind) {
  PageSettings settings;
  RecordingSettingsClient client;
  settings.set_client(&client);

  settings.SetLayerRecordAllowed(true);  // already set
  settings.SetMediaValue1(1);            // already 1
  settings.SetMediaTypeOverride(NullableText(kMediaTypeOverrideDefault));
  EXPECT_TRUE(client.kinds.empty());

  settings.SetLayerRecordAllowed(false);            // byte 0 bit 1: kind 7
  settings.SetMediaValue1(2);                       // kind 8
  settings.SetSpatialNavigationEnabled(true);       // silent
  settings.SetIntegerSetting40(3);                  // kind 2
  settings.SetWidthChangesReachMainDocument(true);  // kind 5
  EXPECT_EQ(client.kinds, std::vector<SettingChangeKind>({7, 8, 2, 5}));
  EXPECT_EQ(settings.FlagByte(0), 0xb0);
  EXPECT_EQ(settings.FlagByte(9), 0x60);

  // NaN is never the stored value: every write notifies again.
  client.kinds.clear();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  settings.SetDoubleSetting2(nan);
  settings.SetDoubleSetting2(nan);
  EXPECT_TRUE(std::isnan(settings.DoubleSetting2()));
  EXPECT_EQ(client.kinds, std::vector<SettingChangeKind>({5, 5}));

  // Resetting keeps the client.
  settings.ResetToDefaults();
  EXPECT_EQ(settings.client(), &client);
  EXPECT_EQ(settings.FlagByte(0), 0xb2);
}

TEST(PageSettingsTest, SettingsByName) {
  struct Case {
    const char* key;
    const char* value;  // null: no value text
    bool spatial_navigation;
  } flag_cases[] = {
      {"spatialNavigationEnabled", "", true},
      {"spatialNavigationEnabled", nullptr, true},
      {"spatialNavigationEnabled", kSettingAffirmativeWord, true},
      {"spatialNavigationEnabled", "yes", false},
      {"spatialNavigationEnabled", "TRUE", false},
      // A key that differs in case is no key.
      {"SpatialNavigationEnabled", "", false},
      {"spatialnavigationenabled", "", false},
  };
  for (const Case& c : flag_cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + (c.value ? c.value : "(none)"));
    PageSettings settings;
    settings.SetSettingByName(NullableText(c.key), NullableText(c.value));
    EXPECT_EQ(settings.SpatialNavigationEnabled(), c.spatial_navigation);
  }

  PageSettings settings;
  RecordingSettingsClient client;
  settings.set_client(&client);
  settings.SetSettingByName(NullableText("defaultFontSize"), NullableText("-12"));
  settings.SetSettingByName(NullableText("doubleSetting11"), NullableText("2.5"));
  settings.SetSettingByName(NullableText("stringSetting9"), NullableText("text"));
  EXPECT_EQ(settings.DefaultFontSize(), -12);
  EXPECT_EQ(settings.DoubleSetting11(), 2.5);
  EXPECT_EQ(settings.StringSetting9(), NullableText("text"));
  EXPECT_EQ(client.kinds, std::vector<SettingChangeKind>({0, 5}));

  // A text that is no number keeps the number as it was, tells nobody (and is logged).
  client.kinds.clear();
  for (const char* bad : {"", "12px", "x", " 3", "1e999"}) {
    SCOPED_TRACE(bad);
    settings.SetSettingByName(NullableText("defaultFontSize"), NullableText(bad));
    settings.SetSettingByName(NullableText("doubleSetting11"), NullableText(bad));
    EXPECT_EQ(settings.DefaultFontSize(), -12);
    EXPECT_EQ(settings.DoubleSetting11(), 2.5);
  }
  settings.SetSettingByName(NullableText("defaultFontSize"), NullableText("99999999999"));
  EXPECT_EQ(settings.DefaultFontSize(), -12);
  settings.SetSettingByName(NullableText("doubleSetting11"), NullableText(nullptr));
  EXPECT_EQ(settings.DoubleSetting11(), 2.5);
  EXPECT_TRUE(client.kinds.empty());
}

// Bit 7 of byte 12 belongs to no setting: turning every flag of that byte on by key leaves it.
TEST(PageSettingsTest, FlagByteTwelveHasSevenSettings) {
  PageSettings settings;
  for (int32_t bit = 0; bit < 8; ++bit) {
    std::string key = "flag12Bit" + std::to_string(bit);
    settings.SetSettingByName(NullableText(key.c_str()), NullableText(""));
  }
  EXPECT_EQ(settings.FlagByte(12), 0x7f);
  settings.ResetToDefaults();
  EXPECT_EQ(settings.FlagByte(12), 0x18);
}

// The downloadable-font switch is byte 13's first bit: on after construction, turned off by its
// key with any word but "true", and on again after a reset. Its changes tell the client nothing
// (font faces read it when they load).
TEST(PageSettingsTest, TheDownloadableFontSwitchIsOnByDefault) {
  PageSettings settings;
  RecordingSettingsClient client;
  settings.set_client(&client);
  EXPECT_TRUE(settings.DownloadableFontsEnabled());
  EXPECT_EQ(settings.FlagByte(13), 0x01);
  settings.SetSettingByName(NullableText("downloadableFontsEnabled"), NullableText("false"));
  EXPECT_FALSE(settings.DownloadableFontsEnabled());
  EXPECT_EQ(settings.FlagByte(13), 0x00);
  EXPECT_EQ(settings.FlagByte(12), 0x18);
  settings.ResetToDefaults();
  EXPECT_TRUE(settings.DownloadableFontsEnabled());
  EXPECT_TRUE(client.kinds.empty());
}

// The forced-contexts bit is flag byte 12's eighth: only its changes notify, with kind 11,
// and resetting to defaults keeps it.
TEST(PageSettingsTest, TheForcedContextsBitNotifiesItsChangesAndSurvivesAReset) {
  PageSettings settings;
  RecordingSettingsClient client;
  settings.set_client(&client);
  settings.SetForcesMainWorldContexts(true);
  settings.SetForcesMainWorldContexts(true);
  EXPECT_EQ(settings.FlagByte(12), 0x98);
  settings.ResetToDefaults();
  EXPECT_TRUE(settings.ForcesMainWorldContexts());
  settings.SetForcesMainWorldContexts(false);
  EXPECT_EQ(settings.FlagByte(12), 0x18);
  EXPECT_EQ(client.kinds, (std::vector<SettingChangeKind>{11, 11}));
}

}  // namespace
}  // namespace engine
