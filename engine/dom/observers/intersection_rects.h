// IntersectionRects: the rectangles one intersection measurement of a target element against a
// root reports: the target's rectangle, the part of it that shows through the root, and the
// root's rectangle grown by the observer's root margin. The root is an element, or the implicit
// root: the viewport of the outermost frame of this process above the target's frame.
//
//   engine::IntersectionRects rects(root, target, margins, /*report_root_bounds=*/true);
//   if (rects.can_compute()) {
//     rects.ClipByRoot();
//     rects.TargetRectToFrameSpace();
//     if (rects.does_intersect()) rects.IntersectionRectToFrameSpace();
//     else rects.ZeroIntersectionRect();
//     rects.RootRectToFrameSpace();   // when the root's rectangle is reported
//   }
//
// (Run() does exactly that.) The rectangles are in layout units and all arithmetic saturates.
// After construction they are in document coordinates: the target's rectangle in its document's,
// the root's in the root's document (the target's own for an element root, the top frame's for
// the implicit root). The frame-space steps put them in the client coordinates of the documents
// their observers see them in: the target and intersection rectangles in the target document's,
// the root's in its own document's. Rectangles whose edges only touch intersect, with no area.
// A stack record; it holds its elements for its lifetime only. Main thread only.

#ifndef ENGINE_DOM_OBSERVERS_INTERSECTION_RECTS_H_
#define ENGINE_DOM_OBSERVERS_INTERSECTION_RECTS_H_

#include <stdint.h>

#include <vector>

#include "runtime_base/layout/subpixel_geometry.h"
#include "runtime_base/style/style_length.h"

namespace engine {

class Document;
class Element;
class LayoutNode;

class IntersectionRects {
 public:
  static constexpr uint32_t kDoesIntersect = 1u << 0;
  static constexpr uint32_t kReportRootBounds = 1u << 1;
  static constexpr uint32_t kRootIsImplicit = 1u << 2;
  static constexpr uint32_t kCanCompute = 1u << 3;

  // Sets up the target's and the root's rectangles (the root's with `root_margin` applied: top,
  // right, bottom, left, or empty for none) when the pair can be measured; `root` null for the
  // implicit root.
  IntersectionRects(Element* root, Element* target,
                    const std::vector<runtime_base::Length>& root_margin, bool report_root_bounds);

  // Whether `target` can be measured against `root` (null: the implicit root): both connected
  // and laid out (the root as a box, the target as a box, an inline box or text), and an element
  // root in the target's containing-block chain in the same frame.
  static bool CheckComputable(Element* root, Element* target);

  // The root's rectangle with `margin` (top, right, bottom, left) applied: a percentage of the
  // root's height (top, bottom) or width (right, left), truncated to whole pixels; a fixed length
  // truncated to whole pixels; a calculated one nothing. Each side saturates at +-2^25 pixels.
  static runtime_base::SubpixelRect ApplyRootMargin(
      const runtime_base::SubpixelRect& root_rect, const std::vector<runtime_base::Length>& margin);

  // Clips the intersection rectangle by what clips it on the way up to the root (the boxes in
  // between, and for the implicit root each frame's viewport and what clips the frame's owner
  // element) and then by the root's rectangle; clears the does-intersect flag when nothing shows.
  void ClipByRoot();
  // The target's rectangle in its document's client coordinates.
  void TargetRectToFrameSpace();
  // The intersection rectangle in the target document's client coordinates.
  void IntersectionRectToFrameSpace();
  void ZeroIntersectionRect() { intersection_rect_ = {}; }
  // The root's rectangle in its document's client coordinates.
  void RootRectToFrameSpace();
  // The steps in their order, when the pair can be measured.
  void Run();

  uint32_t flags() const { return flags_; }
  bool can_compute() const { return (flags_ & kCanCompute) != 0; }
  bool does_intersect() const { return (flags_ & kDoesIntersect) != 0; }
  bool report_root_bounds() const { return (flags_ & kReportRootBounds) != 0; }
  bool root_is_implicit() const { return (flags_ & kRootIsImplicit) != 0; }
  const runtime_base::SubpixelRect& target_rect() const { return target_rect_; }
  const runtime_base::SubpixelRect& intersection_rect() const { return intersection_rect_; }
  const runtime_base::SubpixelRect& root_rect() const { return root_rect_; }

 private:
  void SetUpRootRect();
  bool ClipThroughFrames();

  Element* root_element_;
  Element* target_element_;
  // The document whose coordinates the root's rectangle is in.
  Document* root_document_ = nullptr;
  std::vector<runtime_base::Length> root_margin_;
  runtime_base::SubpixelRect target_rect_;
  runtime_base::SubpixelRect intersection_rect_;
  runtime_base::SubpixelRect root_rect_;
  uint32_t flags_ = 0;
};

// Whether `ancestor` is reached from `descendant` by climbing containing blocks (an out-of-flow
// box's is the box it is laid out against), in the same frame.
bool IsInContainingChainOf(Element* descendant, Element* ancestor);

// Maps `rect`, in the coordinates of `descendant`'s document, up into those of `document`, a
// document whose frame holds the descendant's through frame owners (the same document: no
// change). Each step adds the subframe's view origin in its parent's view and the parent's scroll
// offset, less the subframe's own scroll offset. A broken chain leaves the rectangle unchanged.
void RectUpToDocument(runtime_base::SubpixelRect* rect, Element* descendant, Document* document);
// The reverse: maps `rect` from the coordinates of the outermost document of this process above
// `document` down into `document`'s.
void RectDownToDocument(runtime_base::SubpixelRect* rect, Document* document);

}  // namespace engine

#endif  // ENGINE_DOM_OBSERVERS_INTERSECTION_RECTS_H_
