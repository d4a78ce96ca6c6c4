// IsolatedWorldFrameObserver: passes a frame's script-context events to the application's frame
// delegate, and gives an isolated page's main frame a world of its own (world 999) in which the
// application's page scripts run apart from the page's.
//
//   app::IsolatedWorldFrameObserver observer(frame->calls(), &delegate);
//   observer.OnContextCreated(context, 0);   // main frame, isolation on: world 999 is set up
//                                            // (name, origin, start script) and the delegate
//                                            // hears DidSetUpIsolatedWorld
//   observer.OnContextCreated(world_context, 999);   // the delegate hears DidCreateScriptContext
//
// Which world the delegate hears of follows IsEligibleScriptWorld: with isolation on, a main
// frame's world 999 only; otherwise world 0 only. One observer per frame, living as long as it;
// neither the frame nor the delegate is owned. The page process's main thread only.

#ifndef APP_API_PAGE_ISOLATED_WORLD_FRAME_OBSERVER_H_
#define APP_API_PAGE_ISOLATED_WORLD_FRAME_OBSERVER_H_

#include <stdint.h>

#include <v8-context.h>
#include <v8-local-handle.h>

#include "runtime_base/page/frame_call_recorder.h"

namespace app {

// The world's name (25 characters) and the script it starts with (6 characters).
inline constexpr char16_t kIsolatedWorldName[] = u"Kiln isolated world (999)";
inline constexpr char16_t kIsolatedWorldStartScript[] = u"void 0";

// What the application's frame delegate hears.
class FrameScriptDelegate {
 public:
  // True when the application's page scripts run in world 999 of main frames.
  virtual bool UsesIsolatedWorld() const = 0;
  virtual void DidCreateScriptContext(runtime_base::FrameCallRecorder* frame,
                                      v8::Local<v8::Context> context) = 0;
  // Answers whether the delegate handled the release.
  virtual bool WillReleaseScriptContext(runtime_base::FrameCallRecorder* frame,
                                        v8::Local<v8::Context> context) = 0;
  // World 999 of the main frame whose main-world context is `context` was set up.
  virtual void DidSetUpIsolatedWorld(v8::Local<v8::Context> context) = 0;

 protected:
  virtual ~FrameScriptDelegate() = default;
};

class IsolatedWorldFrameObserver {
 public:
  IsolatedWorldFrameObserver(runtime_base::FrameCallRecorder* frame, FrameScriptDelegate* delegate);
  IsolatedWorldFrameObserver(const IsolatedWorldFrameObserver&) = delete;
  IsolatedWorldFrameObserver& operator=(const IsolatedWorldFrameObserver&) = delete;

  void OnContextCreated(v8::Local<v8::Context> context, int32_t world_id);
  // The delegate's answer for an eligible world; false otherwise.
  bool OnContextReleased(v8::Local<v8::Context> context, int32_t world_id);
  // Names world 999, gives it the frame's origin and runs its start script there.
  void SetUpIsolatedWorld();

  runtime_base::FrameCallRecorder* frame() const { return frame_; }
  FrameScriptDelegate* delegate() const { return delegate_; }

 private:
  // Calls the delegate's `operation` with this observer's frame and `context`; its answer.
  template <typename Result>
  Result ForwardToDelegate(Result (FrameScriptDelegate::*operation)(
                               runtime_base::FrameCallRecorder*, v8::Local<v8::Context>),
                           v8::Local<v8::Context> context) {
    return (delegate_->*operation)(frame_, context);
  }

  runtime_base::FrameCallRecorder* const frame_;
  FrameScriptDelegate* const delegate_;
};

// Whether `observer` passes contexts of `world_id` on: with its delegate's isolation on and a main
// frame, world 999 only; otherwise world 0 only.
bool IsEligibleScriptWorld(const IsolatedWorldFrameObserver& observer, int32_t world_id);

}  // namespace app

#endif  // APP_API_PAGE_ISOLATED_WORLD_FRAME_OBSERVER_H_
