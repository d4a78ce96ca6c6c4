// UploadControlBox: the box of a file upload control, a block flow that keeps whether the
// control takes dropped files, so that drag handling can ask the box under the pointer.
//
//   auto* box = new engine::UploadControlBox(input, input->can_receive_dropped_files());
//
// Made by the layout layer for a file input that lays out as a block (layout_dom_hooks.cc); the
// element tells the box of a change of the bit through the control-state hook. Owned by the layout
// tree; main thread only.

#ifndef ENGINE_LAYOUT_UPLOAD_CONTROL_BOX_H_
#define ENGINE_LAYOUT_UPLOAD_CONTROL_BOX_H_

#include <stdint.h>

#include "engine/html/forms/input_element.h"
#include "engine/layout/layout_block_flow.h"

namespace engine {

class UploadControlBox final : public BlockFlowBox {
 public:
  UploadControlBox(Node* node, bool can_receive_dropped_files)
      : BlockFlowBox(node), can_receive_dropped_files_(can_receive_dropped_files ? 1 : 0) {}
  const char* Name() const override { return "UploadControlBox"; }

  bool can_receive_dropped_files() const { return can_receive_dropped_files_ != 0; }
  // Takes the bit again from the element (told through the control-state hook).
  void UpdateFromElement() {
    if (auto* input = dynamic_cast<InputElement*>(GetNode())) {
      can_receive_dropped_files_ = input->can_receive_dropped_files() ? 1 : 0;
    }
  }

 private:
  uint8_t can_receive_dropped_files_;
};

}  // namespace engine

#endif  // ENGINE_LAYOUT_UPLOAD_CONTROL_BOX_H_
