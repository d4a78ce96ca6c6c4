/*
 * Adds getSelection to the Window template: the callback goes from the window to its document,
 * from there to the document's scope, and wraps the selection that the scope returns.
 */
#include "engine/html/window/window_selection_bindings.h"

#include <iterator>

#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

constexpr uint32_t kWindowMethod = kMemberOnInstance | kMethodMainWorld | kMethodOtherWorlds;

void GetSelectionMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WrappableObject* object = ToWindowObject(info.GetIsolate(), info.This());
  // With no window behind the receiver, the calling context's window is used; if that gives no
  // window either, the call returns undefined.
  if (object == nullptr) object = WindowObjectOfContext(info.GetIsolate()->GetCurrentContext());
  if (object == nullptr || !IsWindowObject(object)) return;
  Document* document = static_cast<WindowObject*>(object)->document();
  WrappableObject* selection =
      document != nullptr && document->scope() != nullptr ? document->scope()->GetSelection()
                                                         : nullptr;
  // A missing document, scope or selection all end here as null, which sets them apart from the
  // undefined of a call without a window.
  if (selection == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> wrapper = WrapNative(selection, info.Holder(), info.GetIsolate());
  // An empty handle means the wrapping failed, so the return value is left unset.
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

const MethodEntry kSelectionMethods[] = {
    {"getSelection", &GetSelectionMethod, 0, kWindowMethod},
};

}  // namespace

void InstallWindowSelectionMembers(v8::Isolate* isolate, const ScriptWorld& world,
                                   v8::Local<v8::FunctionTemplate> window_template) {
  DefineMethods(isolate, world, window_template->InstanceTemplate(),
                window_template->PrototypeTemplate(), window_template, {}, kSelectionMethods,
                std::size(kSelectionMethods));
}

}  // namespace engine
