// The update service module: the update backend's reports as events of one script object, and
// closing every window so that a ready update can be applied. Loaded by name,
// `process._linkedBinding('update_service')`:
//
//   const { updateService, UpdateService } = process._linkedBinding('update_service');
//   UpdateService.prototype._emitNativeEvent = function (name, ...args) { ... };
//   // checkStarted, updateFound, noUpdateFound: (event)
//   // updateReady: (event, notes, name, releaseDate, address, apply): apply() closes the windows;
//   releaseDate is a Date, or the number Infinity for the largest time
//   // error: (error, message), without an event object; a coded error has code and codeDomain
//   updateService.closeWindowsToApply();   // asks every open window to close
//
// The backend's entry points are empty on this platform: checkNow() does nothing,
// getSourceAddress() is always '', setSourceAddress(address, headers) checks its address (a text,
// else the argument error) and keeps nothing. The object observes the window list from its first
// effective closeWindowsToApply until it is destroyed. Main thread only.

#ifndef APP_API_MODULES_UPDATE_SERVICE_MODULE_H_
#define APP_API_MODULES_UPDATE_SERVICE_MODULE_H_

#include <stdint.h>

#include <string>

#include <v8-context.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/script_exposed_object.h"
#include "app/host/window_list.h"
#include "base/memory/weak_link.h"
#include "base/time/time_values.h"

namespace app {

inline constexpr char kUpdateServiceModuleName[] = "update_service";

// How the update backend reports its progress; main thread.
class UpdateServiceDelegate {
 public:
  virtual void OnError(const std::string& message) = 0;
  virtual void OnErrorWithCode(const std::string& message, int32_t code,
                               const std::string& domain) = 0;
  virtual void OnCheckingForUpdate() = 0;
  virtual void OnUpdateAvailable() = 0;
  virtual void OnUpdateNotAvailable() = 0;
  virtual void OnUpdateDownloaded(const std::string& notes, const std::string& name,
                                  base::WallTime released, const std::string& address) = 0;

 protected:
  virtual ~UpdateServiceDelegate() = default;
};

class UpdateService final : public ScriptExposedObject,
                            public UpdateServiceDelegate,
                            public WindowListObserver {
 public:
  static const ScriptClassTag kScriptClass;

  UpdateService();
  // Stops observing the window list, so it never calls a destroyed object.
  ~UpdateService() override;

  void OnError(const std::string& message) override;
  void OnErrorWithCode(const std::string& message, int32_t code,
                       const std::string& domain) override;
  void OnCheckingForUpdate() override;
  void OnUpdateAvailable() override;
  void OnUpdateNotAvailable() override;
  void OnUpdateDownloaded(const std::string& notes, const std::string& name,
                          base::WallTime released, const std::string& address) override;

  void OnAllWindowsClosed() override;

  void SetSourceAddress(const std::string& address, ArgumentCursor* cursor);
  // With windows open: observes the window list (once) and asks every window to close.
  void CloseWindowsToApply();

 private:
  void EmitError(v8::Local<v8::Object> error, const std::string& message);
  // The apply function handed with updateReady: a run after the object is gone does nothing.
  void ApplyFromScript(ArgumentCursor* cursor);

  base::WeakLinkIssuerFor<UpdateService> weak_links_{this};
};

// The script date of a release time: 0 for the null time, positive infinity for the largest.
double ReleaseTimeToScriptTime(base::WallTime released);

void RegisterUpdateServiceModule();

void InstallUpdateServiceModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                v8::Local<v8::Context> context);

}  // namespace app

#endif  // APP_API_MODULES_UPDATE_SERVICE_MODULE_H_
