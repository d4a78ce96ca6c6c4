/*
 * Gives the window of a page popup a read-only accessor through which script reaches its frame's
 * controller. InstallPopupHostAccessor defines it only when the context's frame has a document and
 * a controller at that moment. ControllerGetter asks the frame again on each read, so script sees
 * what the frame holds then, not what it held at installation.
 */
#include "engine/frame/page_popup_controller.h"

#include "base/check/check.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/in_process_frame.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

void InstallPagePopupController(v8::Isolate* isolate, const ScriptWorld&,
                                v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "PagePopupController", {}, 2);
}

v8::Local<v8::FunctionTemplate> PagePopupControllerTemplate(v8::Isolate* isolate,
                                                            const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &PagePopupController::kWrapperTypeRecord,
                                       &InstallPagePopupController);
}

// The controller of the window's frame, or null when the frame's page is no popup any more.
void ControllerGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Object> holder = info.Holder();
  if (holder->InternalFieldCount() < 2) return;
  auto* window = static_cast<WindowObject*>(NativeOfWrapper(holder));
  // A window that has lost its frame sets no return value, so script reads undefined; a frame
  // without controller reads null.
  if (window == nullptr || window->frame() == nullptr) return;
  PagePopupController* controller = window->frame()->page_popup_controller();
  if (controller == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> wrapper = WrapNative(controller, holder, info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

}  // namespace

// The last entry packs two things: the class id shifted up by one bit, with the flag in the bits
// below.
const WrapperTypeRecord PagePopupController::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,
    &PagePopupControllerTemplate,
    nullptr,
    nullptr,
    nullptr,
    "PagePopupController",
    (kWrapperClassIdOther << 1) | kWrapperNotExposedOnWindow};

void InstallPopupHostAccessor(v8::Local<v8::Context> context, v8::Local<v8::Object> window_object) {
  auto* frame =
      static_cast<const InProcessFrame*>(ScriptContextState::FromContext(context)->owner());
  if (frame == nullptr || frame->document() == nullptr ||
      frame->page_popup_controller() == nullptr) {
    return;
  }
  v8::Isolate* isolate = context->GetIsolate();
  // There is no setter and the property is read-only, so an assignment cannot replace the
  // controller. FromMaybe(false) makes a definition that threw count as refused too.
  KILN_CHECK(window_object
                 ->SetAccessor(context, MemberName(isolate, kPagePopupControllerName),
                               &ControllerGetter, nullptr, {}, v8::DEFAULT, v8::ReadOnly)
                 .FromMaybe(false),
             "the popup controller could not be defined on the window");
}

}  // namespace engine
