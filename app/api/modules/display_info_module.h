// The display information module: scripts learn about the desktop's displays and hear them come,
// change and go. Loaded by name, once the application is ready,
// `process._linkedBinding('display_info')`:
//
//   const { displayInfo, DisplayInfo } = process._linkedBinding('display_info');
//   displayInfo.getDisplays();                       // display objects, the primary first
//   displayInfo.getMainDisplay(); displayInfo.getPointerLocation();   // {x, y}
//   displayInfo.getDisplayNearPoint({x: 10, y: 10});
//   displayInfo.getDisplayForRect({x: 0, y: 0, width: 100, height: 100});
//   DisplayInfo.prototype._emitNativeEvent = function (name, event, display, changed) { ... };
//   // displayConnected, displayDisconnected: (event, display)
//   // displayChanged: (event, display, ['area', 'usableArea', 'pixelScale', 'angle'] in part)
//
// A display object has id, area, usableArea, size, usableSize, pixelScale, angle and touchInput
// (app/api/binding/geometry_conversion.h), in DIP. Loading the module before the application is
// ready throws an error of kind B and leaves `displayInfo` null. A receiver that is no live
// DisplayInfo (one made with `new` from script) throws the receiver error; a point or rectangle
// that does not convert throws the argument error and asks the provider nothing.
//
// The object observes the process's runtime_base::DisplayProvider from its creation until it
// dies with its wrapper. Main thread only; the provider's notices come there.

#ifndef APP_API_MODULES_DISPLAY_INFO_MODULE_H_
#define APP_API_MODULES_DISPLAY_INFO_MODULE_H_

#include <stdint.h>

#include <string>
#include <vector>

#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

#include "app/api/binding/geometry_conversion.h"
#include "app/api/binding/script_exposed_object.h"
#include "runtime_base/ui/views/display_provider.h"

namespace app {

inline constexpr char kDisplayInfoModuleName[] = "display_info";
inline constexpr char kDisplayInfoNotReadyMessage[] =
    "The display module cannot be used before the application is ready";

// DisplayChangeFlags: the metrics a displayChanged event names.
inline constexpr uint32_t kDisplayChangedArea = 1;
inline constexpr uint32_t kDisplayChangedUsableArea = 2;
inline constexpr uint32_t kDisplayChangedScale = 4;
inline constexpr uint32_t kDisplayChangedRotation = 8;

// The provider's metric bits as DisplayChangeFlags (the primary display's bit has no flag).
uint32_t DisplayChangeFlagsFromMetrics(uint32_t provider_metrics);
// The changed metrics' property names, in bit order.
std::vector<std::string> ChangedMetricNames(uint32_t flags);
// A provider display as the record scripts see.
DisplayRecord DisplayRecordFromDisplay(const runtime_base::Display& display);

bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, GeometryPoint* out);
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, GeometryRect* out);

class DisplayInfoObject final : public ScriptExposedObject, public runtime_base::DisplayObserver {
 public:
  static const ScriptClassTag kScriptClass;

  // Observes `provider`, which lives for the process.
  explicit DisplayInfoObject(runtime_base::DisplayProvider* provider);
  ~DisplayInfoObject() override;

  v8::Local<v8::Value> GetPointerLocation(v8::Isolate* isolate);
  v8::Local<v8::Value> GetMainDisplay(v8::Isolate* isolate);
  v8::Local<v8::Value> GetDisplays(v8::Isolate* isolate);
  v8::Local<v8::Value> GetDisplayNearPoint(v8::Isolate* isolate, const GeometryPoint& point);
  v8::Local<v8::Value> GetDisplayForRect(v8::Isolate* isolate, const GeometryRect& rect);

  void OnDisplayAdded(const runtime_base::Display& display) override;
  void OnDisplayRemoved(const runtime_base::Display& display) override;
  void OnDisplayMetricsChanged(const runtime_base::Display& display, uint32_t metrics) override;

 private:
  // Emits `name` with the display (made in the wrapper's scope); nothing once the wrapper is gone.
  void EmitDisplayEvent(const char* name, const runtime_base::Display& display);

  runtime_base::DisplayProvider* const provider_;
};

void RegisterDisplayInfoModule();

void InstallDisplayInfoModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                              v8::Local<v8::Context> context);

}  // namespace app

#endif  // APP_API_MODULES_DISPLAY_INFO_MODULE_H_
