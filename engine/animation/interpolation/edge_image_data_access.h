// Edge image data access: the two edge image records of a computed style (the border image's,
// held by the box group, and the mask box image's, held by the extra group) read and taken for
// writing, for the interpolators of their images, slices, widths and outsets.
//
//   const runtime_base::EdgeImageData& border = ReadEdgeImageData(style, false);
//   runtime_base::EdgeImageData* mask = WritableEdgeImageData(style, true);
//   mask->slices = ...;                    // the style's own record now; others keep theirs
//
// A style without a record of its own reads as the initial record of that image. Taking a record
// for writing first takes the group holding it (copy-on-write, StyleDataRef), then the record
// itself (StyleDataRef::Access248). Main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_EDGE_IMAGE_DATA_ACCESS_H_
#define ENGINE_ANIMATION_INTERPOLATION_EDGE_IMAGE_DATA_ACCESS_H_

#include "runtime_base/style/computed_style.h"
#include "runtime_base/style/style_edges.h"

namespace engine {

// The border image's record (`mask` false) or the mask box image's (`mask` true) of `style`; the
// initial record of that image when the style holds none.
const runtime_base::EdgeImageData& ReadEdgeImageData(const runtime_base::ComputedStyle& style,
                                                     bool mask);

// The same record ready for writing in `style` (which the caller may modify).
runtime_base::EdgeImageData* WritableEdgeImageData(runtime_base::ComputedStyle* style, bool mask);

// Holds `image` (null clears it) in a writable record, rooted in the calling thread's heap while
// the record holds it.
void SetEdgeImage(runtime_base::EdgeImageData* record, runtime_base::StyleImage* image);

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_EDGE_IMAGE_DATA_ACCESS_H_
