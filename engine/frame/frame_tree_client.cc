/*
 * Keeps the children of a frame as a doubly linked list whose links live in each child's own
 * client. Link and Detached find the parent's client through Of and let it add or remove the
 * frame. Frames stored in the list go through SetAndBarrier, so the collector learns of the new
 * edge. Under a parent with another kind of client the frame keeps its parent link but joins no
 * list.
 */
#include "engine/frame/frame_tree_client.h"

#include "engine/heap/heap_write_barrier.h"

namespace engine {

FrameTreeClient::FrameTreeClient(Frame* self, Frame* parent) : self_(self), parent_(parent) {
  // A client made ahead of its frame has no holder to name to the barrier yet.
  if (self_ != nullptr) HeapWriteBarrier(self_, parent_);
}

void FrameTreeClient::Link() {
  if (FrameTreeClient* parent_client = parent_ != nullptr ? Of(parent_) : nullptr) {
    parent_client->AppendChild(self_);
  }
}

FrameTreeClient* FrameTreeClient::Of(const Frame* frame) {
  return dynamic_cast<FrameTreeClient*>(frame->frame_client());
}

void FrameTreeClient::SetAndBarrier(Frame** slot, Frame* value) {
  *slot = value;
  HeapWriteBarrier(self_, value);
}

void FrameTreeClient::SetOpener(Frame* opener) { SetAndBarrier(&opener_, opener); }

Frame* FrameTreeClient::Top() const {
  Frame* top = self_;
  while (Frame* up = top->Parent()) top = up;
  return top;
}

void FrameTreeClient::AppendChild(Frame* child) {
  FrameTreeClient* child_client = Of(child);
  if (last_child_ != nullptr) {
    // The old last child holds its own next link, so its client does the store and names that
    // frame to the barrier.
    Of(last_child_)->SetAndBarrier(&Of(last_child_)->next_sibling_, child);
    child_client->SetAndBarrier(&child_client->previous_sibling_, last_child_);
  } else {
    SetAndBarrier(&first_child_, child);
  }
  SetAndBarrier(&last_child_, child);
}

// The child must be in this list: one with no siblings is taken for the only child, and both ends
// become null.
void FrameTreeClient::RemoveChild(Frame* child) {
  FrameTreeClient* child_client = Of(child);
  Frame* previous = child_client->previous_sibling_;
  Frame* next = child_client->next_sibling_;
  if (previous != nullptr) {
    Of(previous)->SetAndBarrier(&Of(previous)->next_sibling_, next);
  } else {
    SetAndBarrier(&first_child_, next);
  }
  if (next != nullptr) {
    Of(next)->SetAndBarrier(&Of(next)->previous_sibling_, previous);
  } else {
    SetAndBarrier(&last_child_, previous);
  }
  // Storing null adds no edge, so no barrier is needed.
  child_client->previous_sibling_ = nullptr;
  child_client->next_sibling_ = nullptr;
}

void FrameTreeClient::Detached(FrameDetachType) {
  if (parent_ == nullptr) return;
  if (FrameTreeClient* parent_client = Of(parent_)) parent_client->RemoveChild(self_);
}

void FrameTreeClient::Trace(GcTracer* tracer) const {
  tracer->TraceMember(parent_);
  tracer->TraceMember(first_child_);
  tracer->TraceMember(last_child_);
  tracer->TraceMember(next_sibling_);
  tracer->TraceMember(previous_sibling_);
  tracer->TraceMember(opener_);
}

}  // namespace engine
