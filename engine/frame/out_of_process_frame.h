// OutOfProcessFrame: the placeholder of a frame whose document lives in another process. It
// keeps the frame's place in the tree and the security context replicated from that process;
// navigating it is that process's business.
//
//   auto* remote = engine::MakeGarbageCollected<engine::OutOfProcessFrame>(parent, page, owner);
//   remote->ReplicateSecurityContext(origin, sandbox_flags);
//   engine::Frame::LocalRoot(child_of_remote);   // the child itself
//
// Collected; main thread only.

#ifndef ENGINE_FRAME_OUT_OF_PROCESS_FRAME_H_
#define ENGINE_FRAME_OUT_OF_PROCESS_FRAME_H_

#include <string>
#include <vector>

#include "engine/dom/nodes/security_state.h"
#include "engine/frame/frame.h"

namespace engine {

class OutOfProcessFrame final : public Frame {
 public:
  // Joins the tree as the last child of `parent` (may be null) on `page` (may be null).
  OutOfProcessFrame(Frame* parent, Page* page, FrameOwner* owner);
  ~OutOfProcessFrame() override;

  bool IsInProcess() const override { return false; }
  // Recorded for the process that hosts the frame.
  void NavigateTo(Document* initiator, const std::string& url, bool replace) override;
  void Detach(FrameDetachType type) override;
  void Trace(GcTracer* tracer) const override;
  const SecurityState* GetSecurityContext() const override;

  // The origin and sandbox flags the hosting process reports for the frame's document; flags only
  // grow, and those that sandbox the origin make an origin given opaque.
  void ReplicateSecurityContext(base::RefPtr<runtime_base::SecurityOrigin> origin,
                                uint32_t sandbox_flags);
  // The navigations asked of the hosting process, in order.
  const std::vector<std::string>& requested_navigations() const { return requested_navigations_; }

 private:
  FrameSecurityState* security_state_;
  std::vector<std::string> requested_navigations_;
};

}  // namespace engine

#endif  // ENGINE_FRAME_OUT_OF_PROCESS_FRAME_H_
