// Cross-origin access checks between windows: whether script of one window may reach another
// window or frame, reporting a refusal as a security error (DOM exception code 15) or as a
// console error, and the checks the binding layer asks before it makes a wrapper in another
// window's context or when the script engine's own access check fails.
//
//   engine::BindingErrorState errors(isolate, engine::kGetterContext, "Window", "document");
//   if (!engine::AllowAccessOrThrow(accessing, &target_origin, target, &errors)) return;
//   engine::InstallCrossOriginAccessHooks();   // once, at engine start-up
//
// Origins are compared by the same origin-domain test: two documents whose scripts set the same
// domain reach each other, one that set none reaches only its own origin. Locations are reachable
// across origins like windows: wrappers of them are made anywhere, and each access asks the check
// of their window. Broken window and frame back-links and mismatched worlds end the process.
// Main thread only.

#ifndef ENGINE_FRAME_CROSS_ORIGIN_ACCESS_H_
#define ENGINE_FRAME_CROSS_ORIGIN_ACCESS_H_

#include <stdint.h>
#include <v8.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/support/wrapper_type_record.h"
#include "runtime_base/url/security_origin.h"

namespace engine {

class WindowObject;
class InProcessFrame;
class Location;

inline constexpr int32_t kDoNotReportSecurityError = 0;
inline constexpr int32_t kReportSecurityError = 1;

// True when `accessing` may access `target` of `target_origin`; marks a target frame's initial
// empty document as accessed. A target whose frame names another window ends the process.
bool CanAccessWindow(const WindowObject* accessing,
                     const runtime_base::SecurityOrigin* target_origin, const WindowObject* target);
// CanAccessWindow; a refusal of an existing target records a security error in `errors`.
bool AllowAccessOrThrow(const WindowObject* accessing,
                        const runtime_base::SecurityOrigin* target_origin,
                        const WindowObject* target, BindingErrorState* errors);
// CanAccessWindow; with kReportSecurityError a refusal between two windows becomes a console
// error of the accessing window.
bool AllowAccessOrReport(WindowObject* accessing, const runtime_base::SecurityOrigin* target_origin,
                         const WindowObject* target, int32_t reporting);
// Access to a window through its frame's origin (a detached window's: its own document's),
// without reporting; false without either.
bool AllowAccessToWindow(WindowObject* accessing, const WindowObject* target);
// Access to the window that `location` belongs to, through that window's frame; false without
// a frame.
bool AllowAccessToWindowHolder(WindowObject* accessing, const Location* location);
// Access to a frame's window; false without a frame or document.
bool AllowAccessToFrame(WindowObject* accessing, const InProcessFrame* target, int32_t reporting);

// Whether a wrapper of `record` may be made in `target` from the current context (always for a
// location, which checks each access itself); a refusal is thrown into the script engine.
bool AllowWrapperCreationHook(v8::Isolate* isolate, v8::Local<v8::Context> current,
                              v8::Local<v8::Context> target, const WrapperTypeRecord* record);
// Throws the exception raised while a wrapper of `record` was made in `target`.
void RethrowWrapperCreationErrorHook(v8::Isolate* isolate, v8::Local<v8::Context> target,
                                     const WrapperTypeRecord* record,
                                     v8::Local<v8::Value> exception);
// Throws the security error of a refused access to `target`; nothing without a frame.
void ThrowFailedAccessCheck(v8::Isolate* isolate, const InProcessFrame* target);
// Throws the security error of a refused access to the window `target` (not null), framed or
// detached.
void ThrowRefusedWindowAccess(v8::Isolate* isolate, const WindowObject* target);
// The script engine's failed-access-check callback: the accessed window is found and
// ThrowFailedAccessCheck raises the error through its frame (ThrowRefusedWindowAccess for a
// detached window).
void OnFailedAccessCheck(v8::Local<v8::Object> target, v8::AccessType type,
                         v8::Local<v8::Value> data);

// Installs the wrapper-creation hooks, the windows' and locations' access checks and the
// failed-access-check callback of `isolate`.
void InstallCrossOriginAccessHooks(v8::Isolate* isolate);
// Takes them all out again (a process that installed them keeps them; tests that install them
// for their own frames take them out when they end).
void UninstallCrossOriginAccessHooks(v8::Isolate* isolate);

}  // namespace engine

#endif  // ENGINE_FRAME_CROSS_ORIGIN_ACCESS_H_
