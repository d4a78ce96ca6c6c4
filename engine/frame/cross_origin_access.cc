/*
 * Decides whether script of one window may reach another, and turns a refusal into a security
 * error, a console error or a plain false. CanAccessWindow makes the decision for the AllowAccess
 * functions, which find the origin to compare and choose how a refusal is told. The hooks further
 * down start from V8 contexts and objects, find the windows behind them and then use the same
 * functions. Errors raised in the hooks wait in a local BindingErrorState until it is destroyed,
 * so its last use comes just before the function returns.
 */
#include "engine/frame/cross_origin_access.h"

#include <string>

#include "base/check/check.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/in_process_frame.h"
#include "engine/html/location.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

// The pointer leads into the frame's document and is not owned by the caller. Null stands for a
// missing frame or a missing document, and callers take either as a refusal.
const runtime_base::SecurityOrigin* OriginOfFrame(const InProcessFrame* frame) {
  return frame != nullptr && frame->document() != nullptr ? &frame->document()->origin() : nullptr;
}

WindowObject* AsWindow(WrappableObject* object) {
  return object != nullptr && IsWindowObject(object) ? static_cast<WindowObject*>(object) : nullptr;
}

// The window of a window's or a location's wrapper, or null.
WindowObject* WindowOfAccessedObject(v8::Isolate* isolate, v8::Local<v8::Object> object) {
  // Windows are tried first; only an object that yields none is looked at as a location.
  if (WindowObject* window = AsWindow(ToWindowObject(isolate, object))) return window;
  if (object->InternalFieldCount() < 2) return nullptr;
  WrappableObject* native = NativeOfWrapper(object);
  // The record's address proves the native object is a Location, which the static_cast below
  // relies on.
  if (native == nullptr || native->GetWrapperTypeRecord() != &Location::kWrapperTypeRecord) {
    return nullptr;
  }
  return static_cast<Location*>(native)->window();
}

// Throws nothing itself: it drops the recorded error while execution is terminating and otherwise
// leaves it to the destructor in the caller. It must therefore run after the last error is
// recorded.
void ThrowInto(v8::Isolate* isolate, BindingErrorState* errors) {
  // The error state throws when it dies; a terminating engine takes no new exception.
  if (isolate->IsExecutionTerminating()) errors->Clear();
}

}  // namespace

// Not a pure query: a granted access can change the target frame's loader, so call it only for a
// real access.
bool CanAccessWindow(const WindowObject* accessing,
                     const runtime_base::SecurityOrigin* target_origin,
                     const WindowObject* target) {
  // Runs before the null checks, so a broken back-link ends the process even when the access would
  // have been refused anyway.
  if (target != nullptr && target->frame() != nullptr) {
    KILN_CHECK(target->frame()->window() == target, "a window whose frame shows another window");
  }
  if (accessing == nullptr || target == nullptr || !target->IsLocalWindow()) return false;
  const Document* document = accessing->document();
  if (document == nullptr || target_origin == nullptr) return false;
  if (!document->origin().CanAccess(*target_origin)) return false;
  InProcessFrame* frame = target->frame();
  // Reached only once the origins have passed, so a refused attempt leaves the mark unset.
  if (frame != nullptr && frame->loader().showing_initial_empty_document) {
    frame->loader().initial_document_accessed = true;
  }
  return true;
}

bool AllowAccessOrThrow(const WindowObject* accessing,
                        const runtime_base::SecurityOrigin* target_origin,
                        const WindowObject* target, BindingErrorState* errors) {
  if (CanAccessWindow(accessing, target_origin, target)) return true;
  // A null target is refused with no error recorded, so callers must go by the return value and
  // not by whether `errors` is empty.
  if (target != nullptr) {
    errors->ThrowSecurityError(target->SanitizedCrossDomainAccessErrorMessage(accessing).c_str(),
                               target->CrossDomainAccessErrorMessage(accessing).c_str());
  }
  return false;
}

bool AllowAccessOrReport(WindowObject* accessing, const runtime_base::SecurityOrigin* target_origin,
                         const WindowObject* target, int32_t reporting) {
  if (CanAccessWindow(accessing, target_origin, target)) return true;
  // Both windows are needed: the target words the message and the accessing window's console
  // receives it.
  if (accessing != nullptr && target != nullptr && reporting == kReportSecurityError) {
    accessing->AddConsoleError(target->CrossDomainAccessErrorMessage(accessing));
  }
  return false;
}

bool AllowAccessToWindow(WindowObject* accessing, const WindowObject* target) {
  if (target == nullptr) return false;
  // Note: a window whose frame went (a removed frame's, still held by script) is reached by its
  // own document's origin, as wrappers made in its context are.
  const runtime_base::SecurityOrigin* origin = OriginOfFrame(target->frame());
  if (target->frame() == nullptr && target->document() != nullptr) {
    origin = &target->document()->origin();
  }
  // A window that has a frame without a document ends here too, since the fallback above serves
  // only detached windows.
  if (origin == nullptr) return false;
  return AllowAccessOrReport(accessing, origin, target, kDoNotReportSecurityError);
}

bool AllowAccessToWindowHolder(WindowObject* accessing, const Location* location) {
  if (location == nullptr || location->window() == nullptr) return false;
  const InProcessFrame* frame = location->window()->frame();
  const runtime_base::SecurityOrigin* origin = OriginOfFrame(frame);
  // This also covers a null frame, for which OriginOfFrame gives null, so the dereference below is
  // reached only with a frame. A detached window's location is thus refused, unlike the window
  // itself in AllowAccessToWindow.
  if (origin == nullptr) return false;
  return AllowAccessOrReport(accessing, origin, frame->window(), kDoNotReportSecurityError);
}

bool AllowAccessToFrame(WindowObject* accessing, const InProcessFrame* target, int32_t reporting) {
  const runtime_base::SecurityOrigin* origin = OriginOfFrame(target);
  // Stands in for a null check of `target` as well, before it is dereferenced.
  if (origin == nullptr) return false;
  return AllowAccessOrReport(accessing, origin, target->window(), reporting);
}

bool AllowWrapperCreationHook(v8::Isolate* isolate, v8::Local<v8::Context> current,
                              v8::Local<v8::Context> target, const WrapperTypeRecord* record) {
  // A location may be held from anywhere: each of its members asks the access check.
  if (record == &Location::kWrapperTypeRecord) return true;
  BindingErrorState errors(isolate, kNoContext, record->interface_name, nullptr);
  bool allowed = false;
  auto* frame = static_cast<const InProcessFrame*>(FrameOfContext(target));
  WindowObject* accessing = AsWindow(CurrentWindowObject(isolate));
  if (frame == nullptr) {
    // A detached window: its own document's origin decides.
    WindowObject* target_window = AsWindow(WindowObjectOfContext(target));
    KILN_CHECK(target_window != nullptr && target_window->frame() == nullptr,
               "a window context without a frame whose window still has one");
    if (target_window->IsLocalWindow() && target_window->document() != nullptr) {
      allowed = AllowAccessOrThrow(accessing, &target_window->document()->origin(), target_window,
                                   &errors);
    }
  } else {
    const ScriptWorld& current_world = ScriptContextState::FromContext(current)->world();
    const ScriptWorld& target_world = ScriptContextState::FromContext(target)->world();
    KILN_CHECK(current_world.id() == target_world.id(), "a wrapper made across worlds");
    // Both contexts share one world by now, so testing the current one is enough. Worlds other
    // than the main one skip the origin comparison.
    if (!current_world.IsMainWorld()) {
      allowed = true;
    } else if (const runtime_base::SecurityOrigin* origin = OriginOfFrame(frame)) {
      allowed = AllowAccessOrThrow(accessing, origin, frame->window(), &errors);
    }
  }
  ThrowInto(isolate, &errors);
  return allowed;
}

void RethrowWrapperCreationErrorHook(v8::Isolate* isolate, v8::Local<v8::Context> target,
                                     const WrapperTypeRecord* record,
                                     v8::Local<v8::Value> exception) {
  BindingErrorState errors(isolate, kNoContext, record->interface_name, nullptr);
  WindowObject* target_window = AsWindow(WindowObjectOfContext(target));
  // AllowWrapperCreationHook lets locations through unchecked, so their exception may come from a
  // window the current script may not reach; `exception` is dropped then. Other types had to pass
  // the access check first, and theirs is rethrown as it is.
  if (record == &Location::kWrapperTypeRecord && target_window != nullptr) {
    // What failed in another window's context is not shown to script: a plain security error.
    WindowObject* accessing = AsWindow(CurrentWindowObject(isolate));
    errors.ThrowSecurityError(target_window->SanitizedCrossDomainAccessErrorMessage(accessing).c_str(),
                              target_window->CrossDomainAccessErrorMessage(accessing).c_str());
  } else {
    errors.RethrowValue(exception);
  }
  ThrowInto(isolate, &errors);
}

void ThrowFailedAccessCheck(v8::Isolate* isolate, const InProcessFrame* target) {
  if (target == nullptr || target->window() == nullptr) return;
  ThrowRefusedWindowAccess(isolate, target->window());
}

void ThrowRefusedWindowAccess(v8::Isolate* isolate, const WindowObject* target) {
  BindingErrorState errors(isolate, kNoContext, nullptr, nullptr);
  WindowObject* accessing = AsWindow(CurrentWindowObject(isolate));
  errors.ThrowSecurityError(target->SanitizedCrossDomainAccessErrorMessage(accessing).c_str(),
                            target->CrossDomainAccessErrorMessage(accessing).c_str());
  ThrowInto(isolate, &errors);
}

// AllowAccessToWindow and AllowAccessToWindowHolder refuse without reporting; the error script
// sees for a failed engine check is raised here.
void OnFailedAccessCheck(v8::Local<v8::Object> target, v8::AccessType, v8::Local<v8::Value>) {
  v8::Isolate* isolate = target->GetIsolate();
  WindowObject* window = WindowOfAccessedObject(isolate, target);
  // An object that is neither a window nor a location gets no exception from here.
  if (window == nullptr) return;
  // A detached window refuses by itself: it has no frame to speak for it.
  if (window->frame() == nullptr) return ThrowRefusedWindowAccess(isolate, window);
  ThrowFailedAccessCheck(isolate, window->frame());
}

void InstallCrossOriginAccessHooks(v8::Isolate* isolate) {
  // Static, so that the address handed over stays valid after this function returns.
  static const WrapperCreationHooks hooks = {&AllowWrapperCreationHook,
                                             &RethrowWrapperCreationErrorHook};
  SetWrapperCreationHooks(&hooks);
  isolate->SetFailedAccessCheckCallbackFunction(&OnFailedAccessCheck);
  SetWindowAccessCheck(&AllowAccessToWindow);
  SetLocationAccessCheck(&AllowAccessToWindowHolder);
}

// Passes null to the same four setters. What they held before the install was not kept, so it is
// not restored.
void UninstallCrossOriginAccessHooks(v8::Isolate* isolate) {
  SetWrapperCreationHooks(nullptr);
  isolate->SetFailedAccessCheckCallbackFunction(nullptr);
  SetWindowAccessCheck(nullptr);
  SetLocationAccessCheck(nullptr);
}

}  // namespace engine
