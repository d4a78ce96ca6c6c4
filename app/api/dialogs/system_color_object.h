// SystemColorObject: the native object behind the script's `systemColors`: the desktop's accent
// (colorization) colour and its system colours as text, and the events raised when they change.
//
//   auto* colors = new app::SystemColorObject;    // owned by its wrapper once attached
//   colors->AttachWrapper(isolate, wrapper);
//   colors->Initialize();                         // the hidden window and the setting listener
//   app::GetAccentColorText(colors);              // "0078d7ff": red, green, blue, alpha
//   app::GetSystemColorText(isolate, "menubar");  // "#F0F0F0"
//
// Events on the wrapper: "colorizationchange" (the new accent text) when the hidden window hears
// the desktop's colorization message with a colour other than the last one; on every system
// setting notice "schemeflagchange" (the new high-contrast state) when that state changed, then
// "systemcolorchange". The setting listener exists from Initialize when the application has
// launched, else from its launch on.
//
// The hidden window belongs to the object: the destructor clears the window's link to the object
// and destroys it, so a message that arrives later reaches nothing. Its class is registered once
// per process and shared by every object. Main thread only.

#ifndef APP_API_DIALOGS_SYSTEM_COLOR_OBJECT_H_
#define APP_API_DIALOGS_SYSTEM_COLOR_OBJECT_H_

#include <stdint.h>

#include <memory>
#include <string>

#include <v8-isolate.h>

#include "app/api/binding/script_exposed_object.h"
#include "app/host/application_object.h"
#include "runtime_base/ui/system_settings.h"
#include "win/com/com.h"
#include "win/desktop/window.h"

namespace app {

inline constexpr char kUnknownSystemColorPrefix[] = "Unknown system color: ";
inline constexpr char kColorizationChangeEvent[] = "colorizationchange";
inline constexpr char kSchemeFlagChangeEvent[] = "schemeflagchange";
inline constexpr char kSystemColorChangeEvent[] = "systemcolorchange";

class SystemColorObject final : public ScriptExposedObject,
                                public ApplicationObserver,
                                public runtime_base::SystemSettingObserver {
 public:
  static const ScriptClassTag kScriptClass;
  // The shape of the desktop composer's colorization query.
  using ColorizationQuery = win::HRESULT (*)(win::DWORD* color, win::BOOL* opaque);

  SystemColorObject();
  ~SystemColorObject() override;

  // Caches the setting flag, makes the setting listener (or waits for the launch) and creates the
  // hidden window. Once.
  void Initialize();

  static win::LRESULT WindowProc(win::HWND window, win::UINT message, win::WPARAM wparam,
                                 win::LPARAM lparam);
  win::LRESULT OnWindowMessage(win::HWND window, win::UINT message, win::WPARAM wparam,
                               win::LPARAM lparam);
  // SystemSettingObserver.
  void OnSystemSettingChanged() override;
  // ApplicationObserver: the launch is the application becoming ready.
  void OnLaunched(const base::ValueDictionary* launch_info) override;

  ColorizationQuery colorization_query() const { return colorization_query_; }
  win::HWND window() const { return window_; }
  bool has_setting_registration() const { return registration_ != nullptr; }

  // Script members.
  std::string GetColorizationColor(v8::Isolate* isolate);
  bool GetPlatformFlag(v8::Isolate* isolate);
  std::string GetSystemColor(v8::Isolate* isolate, const std::string& name);
  bool GetSchemeFlag(v8::Isolate* isolate);
  bool IsAlternateAppearance(v8::Isolate* isolate);

 private:
  ColorizationQuery colorization_query_ = nullptr;
  win::ATOM window_class_ = 0;
  win::HINSTANCE instance_ = nullptr;
  win::HWND window_ = nullptr;
  std::string last_accent_text_;
  bool last_setting_flag_ = false;
  std::unique_ptr<runtime_base::SystemSettingRegistration> registration_;
  ApplicationObject* observed_application_ = nullptr;
};

// Eight lower-case hexadecimal digits of 0xAARRGGBB with the alpha pair moved to the end.
std::string FormatArgbHex(uint32_t argb);
// The accent colour as FormatArgbHex text; empty when the query is missing or fails.
std::string GetAccentColorText(const SystemColorObject* object);
// The system colour of `name` as "#RRGGBB"; an unknown name (names compare exactly) throws an
// error of kind B naming it and gives the empty text.
std::string GetSystemColorText(v8::Isolate* isolate, const std::string& name);
// The table's index for `name`, or -1.
int SystemColorIndexForName(const std::string& name);

}  // namespace app

#endif  // APP_API_DIALOGS_SYSTEM_COLOR_OBJECT_H_
