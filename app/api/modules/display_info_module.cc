/*
 * Gives scripts a live object that answers questions about the desktop's displays and emits an
 * event when one is added, removed or changed. Installing builds one native object, puts it behind
 * a wrapper made from a per-isolate template, and exports that template's constructor beside it.
 * Queries go from the checked method to the display provider, and the answer comes back as a plain
 * script object built through DisplayRecord. Notices take the opposite way: the provider calls the
 * observer methods, which build the script values inside the wrapper's scope and emit them. The
 * native object must stay registered with the provider for exactly as long as it exists.
 */
#include "app/api/modules/display_info_module.h"

#include <v8-container.h>
#include <v8-function.h>
#include <v8-template.h>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/builtin_modules.h"
#include "app/api/binding/per_isolate_templates.h"
#include "app/api/binding/script_events.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/host/application_object.h"

namespace app {

const ScriptClassTag DisplayInfoObject::kScriptClass = {"DisplayInfo", nullptr};

namespace {

// The template cache is keyed by this variable's address, so the value 0 means nothing; another
// class needs a variable of its own, or both would share one template.
const char kDisplayInfoClassKey = 0;
const BuiltinModuleRecord kDisplayInfoModule = {kDisplayInfoModuleName, &InstallDisplayInfoModule};

// One row ties a provider bit to the module's own flag and to the property name scripts see. Both
// translation functions walk this table, so a new metric needs one new row, and the row order is
// the order of the names in the event.
constexpr struct {
  uint32_t provider_metric;
  uint32_t flag;
  const char* name;
} kMetricNames[] = {
    {runtime_base::kDisplayMetricBounds, kDisplayChangedArea, "area"},
    {runtime_base::kDisplayMetricWorkArea, kDisplayChangedUsableArea, "usableArea"},
    {runtime_base::kDisplayMetricScaleFactor, kDisplayChangedScale, "pixelScale"},
    {runtime_base::kDisplayMetricRotation, kDisplayChangedRotation, "angle"},
};

GeometryRect FromUiRect(const runtime_base::UiRect& rect) {
  return {rect.x, rect.y, rect.width, rect.height};
}

// Built once per isolate and then served from the cache. The instances and the exported
// constructor must come from this same template: that is what makes a function set on
// DisplayInfo.prototype reachable from displayInfo.
v8::Local<v8::FunctionTemplate> GetDisplayInfoTemplate(v8::Isolate* isolate) {
  return GetCachedTemplate<v8::FunctionTemplate>(isolate, &kDisplayInfoClassKey, [isolate] {
    v8::Local<v8::FunctionTemplate> tmpl = v8::FunctionTemplate::New(isolate, &MarkWithoutNative);
    tmpl->SetClassName(MakeScriptString(isolate, "DisplayInfo"));
    // The one internal field must be reserved before any instance is made, since V8 fixes the
    // number of fields at creation.
    tmpl->InstanceTemplate()->SetInternalFieldCount(1);
    v8::Local<v8::ObjectTemplate> prototype = tmpl->PrototypeTemplate();
    InstallCheckedMethod(isolate, prototype, "getPointerLocation",
                         &DisplayInfoObject::GetPointerLocation);
    InstallCheckedMethod(isolate, prototype, "getMainDisplay", &DisplayInfoObject::GetMainDisplay);
    InstallCheckedMethod(isolate, prototype, "getDisplays", &DisplayInfoObject::GetDisplays);
    InstallCheckedMethod(isolate, prototype, "getDisplayNearPoint",
                         &DisplayInfoObject::GetDisplayNearPoint);
    InstallCheckedMethod(isolate, prototype, "getDisplayForRect",
                         &DisplayInfoObject::GetDisplayForRect);
    return tmpl;
  });
}

v8::Local<v8::Value> DisplayToScript(v8::Isolate* isolate, const runtime_base::Display& display) {
  return DisplayRecordToScriptObject(isolate, DisplayRecordFromDisplay(display));
}

// Returns the wrapper, or null with an exception pending. Readiness is tested before the provider
// is fetched, so a load that comes too early creates no native object and registers no observer.
v8::Local<v8::Value> CreateDisplayInfoObject(v8::Isolate* isolate) {
  ApplicationObject* application = ApplicationObject::Current();
  if (application == nullptr || !application->launched()) {
    ThrowErrorKindB(isolate, kDisplayInfoNotReadyMessage);
    return v8::Null(isolate);
  }
  auto* object = new DisplayInfoObject(runtime_base::DisplayProvider::Get());
  v8::Local<v8::Object> wrapper;
  if (!GetDisplayInfoTemplate(isolate)
           ->InstanceTemplate()
           ->NewInstance(isolate->GetCurrentContext())
           .ToLocal(&wrapper)) {
    // No wrapper owns the object yet, so it is deleted by hand; its destructor also takes it off
    // the provider's observer list.
    delete object;
    return v8::Null(isolate);
  }
  // From here the object's life follows the wrapper's, and nothing in this function may delete it.
  object->AttachWrapper(isolate, wrapper);
  return wrapper;
}

}  // namespace

// The provider's bits cannot be passed on as they are, because the two sets of values differ.
// Bounds plus rotation gives 1 | 8 = 9, while a bit without a row in the table is dropped.
uint32_t DisplayChangeFlagsFromMetrics(uint32_t provider_metrics) {
  uint32_t flags = 0;
  for (const auto& metric : kMetricNames) {
    if ((provider_metrics & metric.provider_metric) != 0) flags |= metric.flag;
  }
  return flags;
}

// Takes the module's flags, not the provider's bits: 9 gives area and angle, in that order, and 0
// gives an empty list.
std::vector<std::string> ChangedMetricNames(uint32_t flags) {
  std::vector<std::string> names;
  for (const auto& metric : kMetricNames) {
    if ((flags & metric.flag) != 0) names.push_back(metric.name);
  }
  return names;
}

// The sizes repeat the width and height of their rectangles without the origin: bounds {10, 20,
// 300, 200} give an area_size of 300 by 200. Touch becomes one of two states, so a display is
// never reported as unknown.
DisplayRecord DisplayRecordFromDisplay(const runtime_base::Display& display) {
  DisplayRecord record;
  record.id = display.id;
  record.area = FromUiRect(display.bounds);
  record.area_size = {display.bounds.width, display.bounds.height};
  record.usable_area = FromUiRect(display.work_area);
  record.usable_size = {display.work_area.width, display.work_area.height};
  record.scale = display.scale_factor;
  record.touch_support = display.touch ? kTouchSupported : kTouchUnsupported;
  record.rotation_degrees = display.rotation;
  return record;
}

// An empty handle is refused before the converter can touch it. A false result means the provider
// is not asked.
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, GeometryPoint* out) {
  return !value.IsEmpty() && ScriptObjectToPoint(isolate, value, out);
}

bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, GeometryRect* out) {
  return !value.IsEmpty() && ScriptObjectToRect(isolate, value, out);
}

DisplayInfoObject::DisplayInfoObject(runtime_base::DisplayProvider* provider)
    : ScriptExposedObject(&kScriptClass), provider_(provider) {
  // The provider keeps a raw pointer to this object, so the destructor has to remove it; a later
  // notice would otherwise reach freed memory.
  provider_->AddObserver(this);
}

DisplayInfoObject::~DisplayInfoObject() { provider_->RemoveObserver(this); }

v8::Local<v8::Value> DisplayInfoObject::GetPointerLocation(v8::Isolate* isolate) {
  const runtime_base::UiPoint point = provider_->GetCursorScreenPoint();
  return PointToScriptObject(isolate, {point.x, point.y});
}

v8::Local<v8::Value> DisplayInfoObject::GetMainDisplay(v8::Isolate* isolate) {
  return DisplayToScript(isolate, provider_->GetPrimaryDisplay());
}

v8::Local<v8::Value> DisplayInfoObject::GetDisplays(v8::Isolate* isolate) {
  const std::vector<runtime_base::Display> displays = provider_->GetAllDisplays();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // The array is created at its final length and filled by index, which keeps the provider's
  // order.
  v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(displays.size()));
  for (size_t i = 0; i < displays.size(); ++i) {
    if (array->Set(context, static_cast<uint32_t>(i), DisplayToScript(isolate, displays[i]))
            .IsNothing()) {
      // A failed Set leaves an exception pending in V8, so an empty handle is returned instead of
      // a half-filled array.
      return {};
    }
  }
  return array;
}

v8::Local<v8::Value> DisplayInfoObject::GetDisplayNearPoint(v8::Isolate* isolate,
                                                            const GeometryPoint& point) {
  return DisplayToScript(isolate, provider_->GetDisplayNearestPoint({point.x, point.y}));
}

v8::Local<v8::Value> DisplayInfoObject::GetDisplayForRect(v8::Isolate* isolate,
                                                          const GeometryRect& rect) {
  return DisplayToScript(isolate,
                         provider_->GetDisplayMatching({rect.x, rect.y, rect.width, rect.height}));
}

void DisplayInfoObject::EmitDisplayEvent(const char* name, const runtime_base::Display& display) {
  // The display's script object is made inside the callback because its handle needs the scope and
  // context that are entered there.
  WithWrapperScope(this, [&](v8::Isolate* isolate) {
    return EmitEvent(this, name, DisplayToScript(isolate, display));
  });
}

void DisplayInfoObject::OnDisplayAdded(const runtime_base::Display& display) {
  EmitDisplayEvent("displayConnected", display);
}

void DisplayInfoObject::OnDisplayRemoved(const runtime_base::Display& display) {
  EmitDisplayEvent("displayDisconnected", display);
}

// The event is sent even when no flag is left: a change of the primary bit alone emits
// displayChanged with an empty list of names.
void DisplayInfoObject::OnDisplayMetricsChanged(const runtime_base::Display& display,
                                                uint32_t metrics) {
  const uint32_t flags = DisplayChangeFlagsFromMetrics(metrics);
  WithWrapperScope(this, [&](v8::Isolate* isolate) {
    v8::Local<v8::Value> names = StringVectorToScriptArray(isolate, ChangedMetricNames(flags));
    return EmitEvent(this, "displayChanged", DisplayToScript(isolate, display), names);
  });
}

void RegisterDisplayInfoModule() { RegisterBuiltinModule(&kDisplayInfoModule); }

void InstallDisplayInfoModule(v8::Local<v8::Object> exports, v8::Local<v8::Value>,
                              v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  if (exports
          ->Set(context, MakeScriptString(isolate, "displayInfo"), CreateDisplayInfoObject(isolate))
          .IsNothing()) {
    return;
  }
  v8::Local<v8::Function> constructor;
  if (GetDisplayInfoTemplate(isolate)->GetFunction(context).ToLocal(&constructor)) {
    // Check ends the process if the property cannot be set, unlike the Set above, whose failure
    // just ends the installation.
    exports->Set(context, MakeScriptString(isolate, "DisplayInfo"), constructor).Check();
  }
}

}  // namespace app
