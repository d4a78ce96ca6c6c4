// The sizes attribute of images and picture sources: a comma-separated list of source sizes,
// each an optional media condition and a length; the first whose condition matches (or that has
// none) gives the width the image will be shown at, in CSS pixels.
//
//   float width = 0;
//   if (engine::ParseSourceSizeList(document, sizes, &width)) ...   // else the viewport width
//
// Entries that do not parse are skipped; a negative length is refused. Lengths are taken in the
// units media queries know (absolute, font- and viewport-relative), and so are the lengths of a
// calc() entry, whose negative result counts as 0.
// Main thread (the document's media values).

#ifndef ENGINE_HTML_ELEMENTS_SOURCE_SIZE_LIST_H_
#define ENGINE_HTML_ELEMENTS_SOURCE_SIZE_LIST_H_

#include "engine/heap/ref_string.h"

namespace engine {

class Document;

// True with `*size` set when an entry of `sizes` matches; false when none does (or it is empty).
[[nodiscard]] bool ParseSourceSizeList(Document& document, const RefString& sizes, float* size);

// The width a source without a usable sizes attribute is shown at: the viewport's width in CSS
// pixels, clamped to [1, 10^7]; `fallback` when the document has no viewport.
float DefaultSourceSize(Document& document, float fallback);

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_SOURCE_SIZE_LIST_H_
