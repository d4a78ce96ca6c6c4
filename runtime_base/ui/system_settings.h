// The widget layer's view of the desktop's settings: system colours as 0xAARRGGBB, the
// high-contrast state, and registrations told when the desktop reports that a system setting
// changed (WM_SETTINGCHANGE).
//
//   class Watcher : public runtime_base::SystemSettingObserver {
//     void OnSystemSettingChanged() override { ...read GetSystemSettingFlag() again... }
//   };
//   auto registration = std::make_unique<runtime_base::SystemSettingRegistration>(&watcher);
//   uint32_t bar = runtime_base::GetSystemColorArgb(30);    // 0xFFF0F0F0
//
// The first registration makes a hidden top-level window on its thread that hears the desktop's
// notices; the last one to go destroys it. Registrations and their notices belong to one thread
// (the main thread); the colour and flag queries may be called from any thread.

#ifndef RUNTIME_BASE_UI_SYSTEM_SETTINGS_H_
#define RUNTIME_BASE_UI_SYSTEM_SETTINGS_H_

#include <stdint.h>

namespace runtime_base {

// The system colour of `index` as an opaque 0xFFRRGGBB (opaque black for an unknown index).
uint32_t GetSystemColorArgb(int index);

// True while the desktop's high-contrast setting is on.
bool GetSystemSettingFlag();

class SystemSettingObserver {
 public:
  virtual void OnSystemSettingChanged() = 0;

 protected:
  virtual ~SystemSettingObserver() = default;
};

// Tells `observer` of every setting notice while it lives; the observer outlives it.
class SystemSettingRegistration {
 public:
  explicit SystemSettingRegistration(SystemSettingObserver* observer);
  SystemSettingRegistration(const SystemSettingRegistration&) = delete;
  SystemSettingRegistration& operator=(const SystemSettingRegistration&) = delete;
  ~SystemSettingRegistration();

  // What the hidden window does on a notice; tests may call it directly.
  static void NotifyAll();

 private:
  SystemSettingObserver* const observer_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_SYSTEM_SETTINGS_H_
