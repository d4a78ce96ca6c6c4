/*
 * Answers a script's reads of a window's scroll offset, visible size and scale. An accessor finds
 * the native object behind the receiver and calls the reader named in its template argument; the
 * reader asks the window or the frame hooks afresh, so no value is kept between reads. Size and
 * scale come from the page when the hooks supply them, and otherwise from the window's own
 * viewport, with a scale of 1. The type record at the end leads the bindings to the template on
 * which the accessors are installed.
 */
#include "engine/html/visual_viewport.h"

#include <math.h>
#include <stdint.h>

#include <iterator>

#include "engine/bindings/core/interface_template.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/zoom_conversions.h"
#include "engine/dom/nodes/document.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

DomFrameHooks* Frames() { return DomServices::Current().frame; }

// Falls back to 1, which leaves sizes unscaled, when there are no hooks, when they have no factors
// for the frame, or when the zoom is unusable. The device scale is asked for only because the call
// fills both.
float ZoomOf(InProcessFrame* frame) {
  float device_scale = 1;
  float zoom = 1;
  // Written as a negated comparison so that NaN is turned down along with zero and negative zooms;
  // `zoom <= 0` would let NaN through.
  if (Frames() == nullptr || !Frames()->PageScaleFactors(frame, &device_scale, &zoom) ||
      !(zoom > 0)) {
    return 1;
  }
  return zoom;
}

// A float rounded to the nearest whole number within the int32 range (NaN gives 0).
int32_t RoundAndClamp(float value) {
  if (isnan(value)) return 0;
  // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The work is done in double because a
  // float cannot hold INT32_MAX exactly.
  double rounded = round(static_cast<double>(value));
  // Both bounds are tested before the cast, since converting a value outside the int32 range is
  // undefined.
  if (rounded >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  if (rounded <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  return static_cast<int32_t>(rounded);
}

}  // namespace

ExecutionContext* VisualViewport::GetExecutionContext() const {
  return window_ != nullptr ? window_->GetExecutionContext() : nullptr;
}

// The window is held by a plain pointer, so the collector learns of it only here.
void VisualViewport::Trace(GcTracer* tracer) const {
  tracer->TraceMember(window_);
  EventTargetWithStore::Trace(tracer);
}

float VisualViewport::ScrollX() const {
  return window_ != nullptr ? static_cast<float>(window_->ScrollX()) : 0.0f;
}

float VisualViewport::ScrollY() const {
  return window_ != nullptr ? static_cast<float>(window_->ScrollY()) : 0.0f;
}

// Backs both Width and Height. The page's figures are returned as they come; only the fallback is
// rounded and adjusted for zoom.
double VisualViewport::Size(bool width) const {
  if (window_ == nullptr || window_->frame() == nullptr) return 0;
  HtmlFrameHooks* hooks = GetHtmlFrameHooks();
  double page_width = 0;
  double page_height = 0;
  double scale = 1;
  // The main frame's is the page's own; a child frame's is its window's viewport.
  if (hooks != nullptr && hooks->PageVisualViewportOf(*window_, &page_width, &page_height, &scale)) {
    return width ? page_width : page_height;
  }
  float viewport_width = 0;
  float viewport_height = 0;
  window_->ViewportSize(true, &viewport_width, &viewport_height);
  // The zoom adjustment takes a whole number, so rounding comes first: a viewport 800.6 wide
  // enters it as 801.
  int32_t size = RoundAndClamp(width ? viewport_width : viewport_height);
  return AdjustIntForZoom(size, ZoomOf(window_->frame()));
}

double VisualViewport::Width() const { return Size(true); }

double VisualViewport::Height() const { return Size(false); }

// Gives 0 without a frame but 1 when the hooks do not answer for this window. The width and height
// are filled by the same call and dropped.
double VisualViewport::Scale() const {
  if (window_ == nullptr || window_->frame() == nullptr) return 0;
  HtmlFrameHooks* hooks = GetHtmlFrameHooks();
  double width = 0;
  double height = 0;
  double scale = 1;
  if (hooks != nullptr && hooks->PageVisualViewportOf(*window_, &width, &height, &scale)) {
    return scale;
  }
  return 1;
}

// The script interface. --------------------------------------------------------------------------

namespace {

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

// The unchecked cast relies on the signature set at installation: V8 throws for a receiver not
// made from this template before the getter runs.
VisualViewport* ViewportHolder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<VisualViewport*>(NativeOfWrapper(info.Holder()));
}

template <double (VisualViewport::*kRead)() const>
void DoubleGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set((ViewportHolder(info)->*kRead)());
}

template <float (VisualViewport::*kRead)() const>
void FloatGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Widening to a script number is exact, as a double holds every float value.
  info.GetReturnValue().Set(static_cast<double>((ViewportHolder(info)->*kRead)()));
}

const MemberEntry kAccessors[] = {
    {"scrollX", &FloatGetter<&VisualViewport::ScrollX>, nullptr, nullptr, nullptr, kReader},
    {"scrollY", &FloatGetter<&VisualViewport::ScrollY>, nullptr, nullptr, nullptr, kReader},
    {"width", &DoubleGetter<&VisualViewport::Width>, nullptr, nullptr, nullptr, kReader},
    {"height", &DoubleGetter<&VisualViewport::Height>, nullptr, nullptr, nullptr, kReader},
    {"scale", &DoubleGetter<&VisualViewport::Scale>, nullptr, nullptr, nullptr, kReader},
};

// The signature must be made from the same template the accessors go on, because ViewportHolder's
// cast depends on it.
void InstallVisualViewport(v8::Isolate* isolate, const ScriptWorld& world,
                           v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "VisualViewport", EventTargetTemplate(isolate, world), 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
}

v8::Local<v8::FunctionTemplate> VisualViewportTemplate(v8::Isolate* isolate,
                                                       const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &VisualViewport::kWrapperTypeRecord,
                                       &InstallVisualViewport);
}

}  // namespace

// The record and VisualViewportTemplate refer to each other by address; the declaration in the
// class lets the function be written first.
const WrapperTypeRecord VisualViewport::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &VisualViewportTemplate, nullptr, nullptr, nullptr,
    "VisualViewport",         kWrapperClassIdOther << 1};

}  // namespace engine
