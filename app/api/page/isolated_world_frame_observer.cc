#include "app/api/page/isolated_world_frame_observer.h"

#include <string>
#include <vector>

#include "app/host/page_side/page_frame_observer.h"

namespace app {

IsolatedWorldFrameObserver::IsolatedWorldFrameObserver(runtime_base::FrameCallRecorder* frame,
                                                       FrameScriptDelegate* delegate)
    : frame_(frame), delegate_(delegate) {}

bool IsEligibleScriptWorld(const IsolatedWorldFrameObserver& observer, int32_t world_id) {
  return ShouldHandleWorld(observer.delegate()->UsesIsolatedWorld(),
                           observer.frame()->is_main_frame(), world_id);
}

void IsolatedWorldFrameObserver::OnContextCreated(v8::Local<v8::Context> context,
                                                  int32_t world_id) {
  if (IsEligibleScriptWorld(*this, world_id)) {
    ForwardToDelegate(&FrameScriptDelegate::DidCreateScriptContext, context);
  }
  if (!delegate_->UsesIsolatedWorld() || world_id != kMainScriptWorldId) return;
  if (!frame_->is_main_frame()) return;
  SetUpIsolatedWorld();
  delegate_->DidSetUpIsolatedWorld(context);
}

bool IsolatedWorldFrameObserver::OnContextReleased(v8::Local<v8::Context> context,
                                                   int32_t world_id) {
  if (!IsEligibleScriptWorld(*this, world_id)) return false;
  return ForwardToDelegate(&FrameScriptDelegate::WillReleaseScriptContext, context);
}

void IsolatedWorldFrameObserver::SetUpIsolatedWorld() {
  frame_->SetIsolatedWorldName(kIsolatedScriptWorldId, kIsolatedWorldName);
  frame_->SetIsolatedWorldSecurityOrigin(kIsolatedScriptWorldId, frame_->security_origin());
  frame_->ExecuteScriptInIsolatedWorld(kIsolatedScriptWorldId, {kIsolatedWorldStartScript});
}

}  // namespace app
