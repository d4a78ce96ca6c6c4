// ChildContextAgent: the agent of the child execution contexts attached to an inspected page.
// For now it only keeps the identifier of the running trace capture, which the trace capture agent
// hands it so that the children join the same capture; listing the children, attaching to them and
// relaying their messages (the ChildContext domain's backend) comes with the engine's child
// contexts, which replace this class.
//
//   ChildContextAgent children;
//   children.SetCaptureId(id);     // a null text: no capture runs
//
// Main thread only.

#ifndef ENGINE_INSPECTOR_CHILD_CONTEXT_AGENT_H_
#define ENGINE_INSPECTOR_CHILD_CONTEXT_AGENT_H_

#include <vector>

#include "engine/heap/ref_string.h"

namespace engine {

class ChildContextAgent {
 public:
  ChildContextAgent() = default;
  ChildContextAgent(const ChildContextAgent&) = delete;
  ChildContextAgent& operator=(const ChildContextAgent&) = delete;
  virtual ~ChildContextAgent() = default;

  // The identifier new and existing children record their traces under (null: none).
  virtual void SetCaptureId(const RefString& id) { capture_id_ = id; }
  const RefString& capture_id() const { return capture_id_; }

 private:
  RefString capture_id_;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_CHILD_CONTEXT_AGENT_H_
