// FrameTreeClient: the FrameClient of a frame of this process that keeps the frame's place in the
// tree: its parent, its children in the order they joined, its siblings and its opener.
//
//   auto client = std::make_unique<engine::FrameTreeClient>(frame, parent_frame);
//   client->Link();             // once frame->frame_client() is this client
//   client->Parent();           // parent_frame
//   client->Detached(kRemoval); // the frame leaves its parent's children
//
// A child joins its parent's list only when the parent's client is a FrameTreeClient too (a
// remote parent's placeholder is made with one). The frames it points at are collected objects:
// the frame that owns the client traces them, and every store is followed by the write barrier
// with that frame as holder. Main thread only.

#ifndef ENGINE_FRAME_FRAME_TREE_CLIENT_H_
#define ENGINE_FRAME_FRAME_TREE_CLIENT_H_

#include "engine/frame/frame.h"

namespace engine {

class FrameTreeClient : public FrameClient {
 public:
  // The client of `self` under `parent` (may be null); Link makes `self` the parent's last child
  // once `self` answers with this client.
  FrameTreeClient(Frame* self, Frame* parent);
  void Link();
  // A client made before its frame (given to the frame's constructor): Bind names the frame and
  // links it.
  explicit FrameTreeClient(Frame* parent) : FrameTreeClient(nullptr, parent) {}
  void Bind(Frame* self) {
    self_ = self;
    Link();
  }

  Frame* Opener() const override { return opener_; }
  void SetOpener(Frame* opener) override;
  Frame* Parent() const override { return parent_; }
  Frame* Top() const override;
  Frame* NextSibling() const override { return next_sibling_; }
  Frame* FirstChild() const override { return first_child_; }
  // The frame leaves its parent's children; its own children keep their links to it.
  void Detached(FrameDetachType type) override;
  void Trace(GcTracer* tracer) const override;

  // The tree client of `frame`, or null when its client is of another kind or gone.
  static FrameTreeClient* Of(const Frame* frame);

 private:
  void SetAndBarrier(Frame** slot, Frame* value);
  void AppendChild(Frame* child);
  void RemoveChild(Frame* child);

  Frame* self_;
  Frame* parent_;
  Frame* first_child_ = nullptr;
  Frame* last_child_ = nullptr;
  Frame* next_sibling_ = nullptr;
  Frame* previous_sibling_ = nullptr;
  Frame* opener_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_FRAME_FRAME_TREE_CLIENT_H_
