// PagePopupController: the object that script of a page popup (a picker shown in its own small
// page) reaches as `window.pagePopupController`, and the installation of that accessor on the
// window objects of popup pages.
//
//   frame->set_page_popup_controller(engine::MakeGarbageCollected<engine::PagePopupController>());
//   engine::InstallPopupHostAccessor(context, window_object);   // a window proxy does this
//
// This is the least real controller: it has no members (the values, the localized strings and
// the close and value-setting calls of the page layer's popup controller replace it). Lives on the
// collected heap of its frame's thread; the frame holds it.

#ifndef ENGINE_FRAME_PAGE_POPUP_CONTROLLER_H_
#define ENGINE_FRAME_PAGE_POPUP_CONTROLLER_H_

#include <v8.h>

#include "engine/bindings/core/wrappable_object.h"

namespace engine {

class ScriptWorld;

inline constexpr char kPagePopupControllerName[] = "pagePopupController";

class PagePopupController final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer*) const override {}
};

// When the document of `context`'s frame belongs to a page popup, defines the controller's
// accessor on `window_object` (the context's global object); a refused definition ends the
// process. Nothing for any other context.
void InstallPopupHostAccessor(v8::Local<v8::Context> context, v8::Local<v8::Object> window_object);

}  // namespace engine

#endif  // ENGINE_FRAME_PAGE_POPUP_CONTROLLER_H_
