/*
 * Answers whether a kind of browser bar is shown and exposes that answer to script as the
 * read-only attribute visible. A script read reaches VisibleGetter, which unwraps the BarProp and
 * calls Visible, and that asks the installed frame hooks about the window.
 */
#include "engine/html/bar_prop.h"

#include <iterator>

#include "engine/bindings/core/interface_template.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/window_object.h"

namespace engine {

// The window is held by a plain pointer, so reporting it here is what keeps it alive for the
// collector.
void BarProp::Trace(GcTracer* tracer) const { tracer->TraceMember(window_); }

bool BarProp::Visible() const {
  HtmlFrameHooks* hooks = GetHtmlFrameHooks();
  if (window_ == nullptr || window_->frame() == nullptr || hooks == nullptr) return false;
  switch (type_) {
    case kMenuBarProp:
      return hooks->BarVisibleOf(*window_, kBrowserBarMenu);
    case kScrollBarsProp:
      return hooks->BarVisibleOf(*window_, kBrowserBarScroll);
    case kStatusBarProp:
      return hooks->BarVisibleOf(*window_, kBrowserBarStatus);
    // One query answers for these three types, so they cannot differ from each other.
    case kLocationBarProp:
    case kPersonalBarProp:
    case kToolBarProp:
      return hooks->BarVisibleOf(*window_, kBrowserBarTool);
    default:
      return false;
  }
}

namespace {

void VisibleGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(static_cast<BarProp*>(NativeOfWrapper(info.Holder()))->Visible());
}

const MemberEntry kAccessors[] = {
    {"visible", &VisibleGetter, nullptr, nullptr, nullptr,
     kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds},
};

void InstallBarProp(v8::Isolate* isolate, const ScriptWorld& world,
                    v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "BarProp", {}, 2);
  // The signature restricts the getter to receivers made from this template, which the unchecked
  // cast in VisibleGetter relies on.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
}

v8::Local<v8::FunctionTemplate> BarPropTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &BarProp::kWrapperTypeRecord,
                                       &InstallBarProp);
}

}  // namespace

const WrapperTypeRecord BarProp::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &BarPropTemplate, nullptr, nullptr, nullptr, "BarProp",
    kWrapperClassIdOther << 1};

}  // namespace engine
