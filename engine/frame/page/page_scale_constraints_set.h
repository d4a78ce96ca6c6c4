// PageScaleConstraintsSet: a page's scale constraints as its main document defines them: the
// viewport description resolved against the initial viewport size, kept until the description or
// the size changes, with a flag that says the constraints changed since the page last read them.
//
//   engine::PageScaleConstraintsSet set;
//   set.DidChangeInitialViewportSize(400, 300);
//   set.UpdatePageDefinedConstraints(description, runtime_base::Length::Fixed(980));
//   if (set.constraints_dirty()) { apply(set.page_defined_constraints()); set.ClearDirty(); }
//
// A value owned by the page; main thread only.

#ifndef ENGINE_FRAME_PAGE_PAGE_SCALE_CONSTRAINTS_SET_H_
#define ENGINE_FRAME_PAGE_PAGE_SCALE_CONSTRAINTS_SET_H_

#include <stdint.h>

#include "engine/dom/names/viewport_description.h"
#include "runtime_base/style/style_length.h"

namespace engine {

class PageScaleConstraintsSet {
 public:
  // The size the descriptions are resolved against, in pixels. Constraints resolved before keep
  // their values until the next update.
  void DidChangeInitialViewportSize(int32_t width, int32_t height);
  int32_t initial_viewport_width() const { return initial_width_; }
  int32_t initial_viewport_height() const { return initial_height_; }

  // Resolves `description` against the initial viewport size (a legacy description without
  // widths or zoom lays out at `fallback_width`), stores the result and marks the constraints
  // changed.
  void UpdatePageDefinedConstraints(const ViewportDescription& description,
                                    const runtime_base::Length& fallback_width);
  const PageScaleConstraints& page_defined_constraints() const { return page_defined_; }

  // Whether the constraints changed since the last ClearDirty.
  bool constraints_dirty() const { return dirty_; }
  void ClearDirty() { dirty_ = false; }

 private:
  int32_t initial_width_ = 0;
  int32_t initial_height_ = 0;
  PageScaleConstraints page_defined_;
  bool dirty_ = false;
};

}  // namespace engine

#endif  // ENGINE_FRAME_PAGE_PAGE_SCALE_CONSTRAINTS_SET_H_
