// PageSettings: the page's settings store, and SettingsClient, which hears of the changes the page
// reacts to. Engine code reads a setting by its getter; the embedder writes through one setter per
// setting or by key text (SetSettingByName).
//
//   engine::PageSettings& settings = page.settings();
//   settings.SetSpatialNavigationEnabled(true);        // the client hears the setting's kind
//   settings.SetSettingByName(Key("defaultFontSize"), Text("12"));
//   if (settings.SpatialNavigationEnabled()) ...
//
// The settings come from one list (page_settings_list.inc): 49 values (integers, doubles and
// texts) and 104 flags packed into fourteen flag bytes, each with a key text and, for some, the
// kind of change their client is told. A write of the stored value does nothing; any other write
// stores and then tells the client the setting's kind (when it has one and a client is
// installed). A text that is no number leaves a number setting as it was and is logged. The page
// owns its settings and is their client (Page::SettingChanged says what each kind makes the page
// do); main thread only.

#ifndef ENGINE_FRAME_SETTINGS_PAGE_SETTINGS_H_
#define ENGINE_FRAME_SETTINGS_PAGE_SETTINGS_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"

namespace engine {

// What kind of change a client is told of: 0 to 12, each the business of the client.
using SettingChangeKind = int32_t;

class SettingsClient {
 public:
  // Called after the new value was stored.
  virtual void SettingChanged(SettingChangeKind kind) = 0;

 protected:
  virtual ~SettingsClient() = default;
};

// The flag bytes' values after construction (byte 12: bits 0 to 6 only; byte 13, which holds
// the switches added since, bit 0 only).
inline constexpr uint8_t kPageSettingsFlagDefaults[14] = {0xb2, 0x5e, 0x00, 0x2a, 0x04, 0x21, 0x28,
                                                          0x07, 0xb1, 0x40, 0xd8, 0x20, 0x18, 0x01};
inline constexpr int32_t kPageSettingsFlagByteCount = 14;
// The default of the media type override: an empty text, which overrides nothing.
inline constexpr char kMediaTypeOverrideDefault[] = "";
// The value text that turns a flag on besides an empty or absent one.
inline constexpr char kSettingAffirmativeWord[] = "true";

class PageSettings {
 public:
  PageSettings();
  PageSettings(const PageSettings&) = delete;
  PageSettings& operator=(const PageSettings&) = delete;

  SettingsClient* client() const { return client_; }
  void set_client(SettingsClient* client) { client_ = client; }

  // Every setting back to its default; the client, and bit 7 of flag byte 12, stay as they are.
  void ResetToDefaults();

  // The key names a setting exactly (case and all): the value text (null allowed) is converted by
  // the setting's type and written through its setter. Any other key changes nothing.
  void SetSettingByName(const RefString& key, const RefString& value);

  // Flag byte `index` (0 to 13) as stored.
  uint8_t FlagByte(int32_t index) const;

  // The flag without a key: a width change of the scaled viewport reaches the main document's
  // width-dependent record. Its changes are of kind 5.
  bool WidthChangesReachMainDocument() const { return (extra_flags_ & 1) != 0; }
  void SetWidthChangesReachMainDocument(bool value);

  // Bit 7 of flag byte 12: every frame of the page keeps a main-world script context, made at
  // once where none exists yet (an inspection tool lists every context). Its changes are of kind
  // 11; resetting to defaults leaves it.
  bool ForcesMainWorldContexts() const { return (flags_[12] & 0x80) != 0; }
  void SetForcesMainWorldContexts(bool value);

#define KILN_PAGE_VALUE_SETTING(Name, key, type, default_value, kind, doc) \
  const type##SettingValue& Name() const { return Name##_; }               \
  void Set##Name(const type##SettingValue& value);
#define KILN_PAGE_FLAG_SETTING(Name, key, byte, bit, kind, doc)   \
  bool Name() const { return (flags_[byte] & (1u << bit)) != 0; } \
  void Set##Name(bool value);
  using IntegerSettingValue = int32_t;
  using DoubleSettingValue = double;
  using StringSettingValue = RefString;
#include "engine/frame/settings/page_settings_list.inc"
#undef KILN_PAGE_VALUE_SETTING
#undef KILN_PAGE_FLAG_SETTING

 private:
  void Notify(SettingChangeKind kind);

  SettingsClient* client_ = nullptr;
  uint8_t extra_flags_ = 0;
#define KILN_PAGE_VALUE_SETTING(Name, key, type, default_value, kind, doc) \
  type##SettingValue Name##_{};
#define KILN_PAGE_FLAG_SETTING(Name, key, byte, bit, kind, doc)
#include "engine/frame/settings/page_settings_list.inc"
#undef KILN_PAGE_VALUE_SETTING
#undef KILN_PAGE_FLAG_SETTING
  uint8_t flags_[kPageSettingsFlagByteCount] = {};
};

}  // namespace engine

#endif  // ENGINE_FRAME_SETTINGS_PAGE_SETTINGS_H_
