/*
 * Answers script's questions about the screen and its orientation by asking the window anew on
 * each call, with no value cached here. The size, place and depth readers go through one gate that
 * fails without a framed window, while the orientation asks the window directly. The second half
 * binds these readers to script: getter callbacks unwrap the holder, tables list them by name,
 * install functions fill the interface templates, and the type records tie each class to its
 * template. The orientation object is made lazily and also serves as the target of the "change"
 * event.
 */
#include "engine/html/screen.h"
#include "engine/dom/script_interfaces/event_handler_property.h"

#include <iterator>

#include "engine/bindings/callbacks/script_event_listener.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/dom/events/event.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/html/window_object.h"
#include "runtime_base/page/screen_info.h"

namespace engine {

const char* ScreenOrientationChangeEventType() { return "change"; }

// Screen. ----------------------------------------------------------------------------------------

void Screen::Trace(GcTracer* tracer) const {
  // Both members are plain pointers, so the collector learns of them only here; a collected member
  // added to the class must be traced too.
  tracer->TraceMember(window_);
  tracer->TraceMember(orientation_);
}

bool Screen::Read(runtime_base::ScreenInfo* screen) const {
  // False means there is no framed window, and the callers turn that into 0. A host without a
  // screen still gives true, so ColorDepth then reads 24 while Width reads 0.
  if (window_ == nullptr || window_->frame() == nullptr) return false;
  // A host that describes no screen leaves the record's defaults (a depth of 24).
  (void)window_->ReportedScreen(screen);
  return true;
}

int32_t Screen::Width() const {
  runtime_base::ScreenInfo screen;
  return Read(&screen) ? screen.width : 0;
}

int32_t Screen::Height() const {
  runtime_base::ScreenInfo screen;
  return Read(&screen) ? screen.height : 0;
}

int32_t Screen::AvailWidth() const {
  runtime_base::ScreenInfo screen;
  return Read(&screen) ? screen.available_width : 0;
}

int32_t Screen::AvailHeight() const {
  runtime_base::ScreenInfo screen;
  return Read(&screen) ? screen.available_height : 0;
}

int32_t Screen::AvailLeft() const {
  runtime_base::ScreenInfo screen;
  return Read(&screen) ? screen.available_x : 0;
}

int32_t Screen::AvailTop() const {
  runtime_base::ScreenInfo screen;
  return Read(&screen) ? screen.available_y : 0;
}

int32_t Screen::ColorDepth() const {
  runtime_base::ScreenInfo screen;
  return Read(&screen) ? screen.depth : 0;
}

ScreenOrientation* Screen::orientation() {
  if (orientation_ == nullptr) {
    orientation_ = MakeGarbageCollected<ScreenOrientation>(window_);
    // The pointer is stored into an object that may already have been marked, so the collector is
    // told of it; otherwise a marking in progress could miss the new orientation.
    HeapWriteBarrier(this, orientation_);
  }
  return orientation_;
}

// ScreenOrientation. -----------------------------------------------------------------------------

ExecutionContext* ScreenOrientation::GetExecutionContext() const {
  return window_ != nullptr ? window_->GetExecutionContext() : nullptr;
}

void ScreenOrientation::Trace(GcTracer* tracer) const {
  tracer->TraceMember(window_);
  // The base class holds state of its own, so its Trace must run as well as the tracing of the
  // window.
  EventTargetWithStore::Trace(tracer);
}

int32_t ScreenOrientation::Angle() const {
  runtime_base::ScreenInfo screen;
  // Unlike the size readers, this one answers 0 whenever the window yields no screen, whatever the
  // reason.
  if (window_ == nullptr || !window_->Screen(&screen)) return 0;
  return screen.orientation_angle;
}

RefString ScreenOrientation::Type() const {
  runtime_base::ScreenInfo screen;
  // The result is ignored on purpose: without a screen the record keeps its defaults, and sizes of
  // 0 by 0 count as landscape.
  if (window_ != nullptr) (void)window_->Screen(&screen);
  // A 1080 by 1920 screen at angle 0 is "portrait-primary"; 1920 by 1080 at 180 is
  // "landscape-secondary". An angle of 90 is still primary, 270 is secondary. The shape comes from
  // the sides alone, never from the angle.
  const bool landscape = screen.width >= screen.height;
  const bool secondary = screen.orientation_angle >= 180;
  const char* type = landscape ? (secondary ? "landscape-secondary" : "landscape-primary")
                               : (secondary ? "portrait-secondary" : "portrait-primary");
  return InternedString(type).string();
}

void ScreenOrientation::DispatchChange() {
  // The frame is checked before the event is made, so a detached window costs no allocation and
  // runs no listeners.
  if (window_ == nullptr || window_->frame() == nullptr) return;
  Event* event = Event::CreateWithCurrentTime(
      InternedString(ScreenOrientationChangeEventType()).string(), false, false);
  (void)DispatchTrustedEvent(event);
}

// The script interfaces. -------------------------------------------------------------------------

namespace {

// Puts a member on the prototype and exposes it in the main world and the other script worlds
// alike.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

Screen* ScreenHolder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The cast does not check the type. It relies on the signature given to DefineAccessors, which
  // limits the receivers to objects made from this interface's template.
  return static_cast<Screen*>(NativeOfWrapper(info.Holder()));
}

ScreenOrientation* OrientationHolder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<ScreenOrientation*>(NativeOfWrapper(info.Holder()));
}

// The reader is a template argument, so each attribute gets its own plain callback and needs no
// data to tell it which value to read.
template <int32_t (Screen::*kRead)() const>
void ScreenIntGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set((ScreenHolder(info)->*kRead)());
}

// The orientation is made with the screen, in the screen's context.
void OrientationGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Value> wrapper =
      WrapNative(ScreenHolder(info)->orientation(), info.Holder(), info.GetIsolate());
  // If wrapping fails, the return value is left unset instead of being given an empty handle.
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

void AngleGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(OrientationHolder(info)->Angle());
}

void TypeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnString(info.GetReturnValue(), OrientationHolder(info)->Type());
}

void OnChangeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  GetEventHandlerProperty(info, OrientationHolder(info), ScreenOrientationChangeEventType());
}

void OnChangeSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetEventHandlerProperty(info, OrientationHolder(info), ScreenOrientationChangeEventType());
}

// The third column is the setter, null here because these attributes are read-only. The names
// colorDepth and pixelDepth share one reader, so they cannot differ.
const MemberEntry kScreenAccessors[] = {
    {"width", &ScreenIntGetter<&Screen::Width>, nullptr, nullptr, nullptr, kReader},
    {"height", &ScreenIntGetter<&Screen::Height>, nullptr, nullptr, nullptr, kReader},
    {"availWidth", &ScreenIntGetter<&Screen::AvailWidth>, nullptr, nullptr, nullptr, kReader},
    {"availHeight", &ScreenIntGetter<&Screen::AvailHeight>, nullptr, nullptr, nullptr, kReader},
    {"availLeft", &ScreenIntGetter<&Screen::AvailLeft>, nullptr, nullptr, nullptr, kReader},
    {"availTop", &ScreenIntGetter<&Screen::AvailTop>, nullptr, nullptr, nullptr, kReader},
    {"colorDepth", &ScreenIntGetter<&Screen::ColorDepth>, nullptr, nullptr, nullptr, kReader},
    {"pixelDepth", &ScreenIntGetter<&Screen::ColorDepth>, nullptr, nullptr, nullptr, kReader},
    {"orientation", &OrientationGetter, nullptr, nullptr, nullptr, kReader},
};

const MemberEntry kOrientationAccessors[] = {
    {"angle", &AngleGetter, nullptr, nullptr, nullptr, kReader},
    {"type", &TypeGetter, nullptr, nullptr, nullptr, kReader},
    {"onchange", &OnChangeGetter, &OnChangeSetter, nullptr, nullptr, kReader},
};

void InstallScreen(v8::Isolate* isolate, const ScriptWorld& world,
                   v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "Screen", {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kScreenAccessors, std::size(kScreenAccessors));
}

void InstallScreenOrientation(v8::Isolate* isolate, const ScriptWorld& world,
                              v8::Local<v8::FunctionTemplate> t) {
  // Taking the EventTarget template as parent gives the orientation the listener methods through
  // its prototype chain; Screen passes an empty parent and has none.
  SetUpInterfaceTemplate(isolate, t, "ScreenOrientation", EventTargetTemplate(isolate, world), 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kOrientationAccessors, std::size(kOrientationAccessors));
}

v8::Local<v8::FunctionTemplate> ScreenTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &Screen::kWrapperTypeRecord, &InstallScreen);
}

v8::Local<v8::FunctionTemplate> ScreenOrientationTemplate(v8::Isolate* isolate,
                                                          const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &ScreenOrientation::kWrapperTypeRecord,
                                       &InstallScreenOrientation);
}

}  // namespace

// Each record names its template function, and that function passes the same record to the
// template lookup, so the two must be kept paired when a type is added.
const WrapperTypeRecord Screen::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &ScreenTemplate, nullptr, nullptr, nullptr, "Screen",
    kWrapperClassIdOther << 1};

const WrapperTypeRecord ScreenOrientation::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &ScreenOrientationTemplate, nullptr, nullptr, nullptr,
    "ScreenOrientation",    kWrapperClassIdOther << 1};

}  // namespace engine
