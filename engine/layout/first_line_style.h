// The record a layout node keeps of its first-line style (LayoutNode::FirstLineStyle): the style
// it made, with the node's own style and its parent's first-line style it was made from. It
// holds one reference on each, so a style it compares against is never a freed one whose
// address came back. Main thread.

#ifndef ENGINE_LAYOUT_FIRST_LINE_STYLE_H_
#define ENGINE_LAYOUT_FIRST_LINE_STYLE_H_

#include "runtime_base/style/computed_style.h"

namespace engine {

struct FirstLineStyleRecord {
  // Null when nothing was made (the node's own style stands).
  runtime_base::ComputedStyle* style = nullptr;
  runtime_base::ComputedStyle* own = nullptr;
  runtime_base::ComputedStyle* parent_line = nullptr;
  bool own_rules = false;

  FirstLineStyleRecord() = default;
  FirstLineStyleRecord(const FirstLineStyleRecord&) = delete;
  FirstLineStyleRecord& operator=(const FirstLineStyleRecord&) = delete;
  ~FirstLineStyleRecord() { Clear(); }
  void Clear() {
    runtime_base::ComputedStyle::Release(style);
    runtime_base::ComputedStyle::Release(own);
    runtime_base::ComputedStyle::Release(parent_line);
    style = own = parent_line = nullptr;
  }
};

}  // namespace engine

#endif  // ENGINE_LAYOUT_FIRST_LINE_STYLE_H_
