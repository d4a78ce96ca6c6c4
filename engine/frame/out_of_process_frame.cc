/*
 * Gives a frame whose document lives in another process its replicated security state and a
 * one-way detach; a navigation request only has its URL recorded here.
 */
#include "engine/frame/out_of_process_frame.h"

#include "engine/frame/frame_id_registry.h"

namespace engine {

OutOfProcessFrame::OutOfProcessFrame(Frame* parent, Page* page, FrameOwner* owner)
    : Frame(TreeParent{parent}, page, owner), security_state_(FrameSecurityState::Create()) {}

void OutOfProcessFrame::Trace(GcTracer* tracer) const {
  Frame::Trace(tracer);
  tracer->TraceMember(security_state_);
}

const SecurityState* OutOfProcessFrame::GetSecurityContext() const { return security_state_; }

void OutOfProcessFrame::ReplicateSecurityContext(base::RefPtr<runtime_base::SecurityOrigin> origin,
                                                 uint32_t sandbox_flags) {
  security_state_->SetOriginAndPolicySelf(
      OriginRef::Adopt(OriginRecord::ForOrigin(std::move(origin))));
  security_state_->AddSandboxFlags(sandbox_flags);
}

OutOfProcessFrame::~OutOfProcessFrame() = default;

void OutOfProcessFrame::NavigateTo(Document*, const std::string& url, bool) {
  requested_navigations_.push_back(url);
}

void OutOfProcessFrame::Detach(FrameDetachType type) {
  // A second call, or one made from within DetachBase, returns here, because the state leaves
  // kAttached before any teardown starts.
  if (detach_state() != FrameDetachState::kAttached) return;
  set_detach_state(FrameDetachState::kDetaching);
  DetachBase(type);
  // Done while the state is still kDetaching, so a frame that reads kDetached has already left the
  // registry.
  FrameIdRegistry::Instance().RemoveFrame(this);
  set_detach_state(FrameDetachState::kDetached);
}

}  // namespace engine
