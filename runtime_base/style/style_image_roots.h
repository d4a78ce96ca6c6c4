// Rooting the images a computed style names. A style's image slots (background and mask layers,
// content items, cursor images, the list marker image, the float-area shape) hold collected
// images of the engine's, whose values live as long as the declarations they came from. A style
// outlives its declarations (a declaration may be replaced while the style still paints or
// answers a query), so every style made while rooting is installed holds one root node, whose
// callback marks the images of all its slots at each collection.
//
//   runtime_base::SetStyleImageRooting({&MarkImage, &CurrentRootPool});   // the engine, once
//   ComputedStyle* style = ComputedStyle::Create();   // rooted: its slots survive collections
//
// The engine installs the marking of one image and the root node pool of the calling thread
// (null on a thread whose styles are not rooted; styles are made and released on one thread,
// the one whose heap holds their images). Styles made before the installation are not rooted.
// Edge images root themselves (EdgeImageData).

#ifndef RUNTIME_BASE_STYLE_STYLE_IMAGE_ROOTS_H_
#define RUNTIME_BASE_STYLE_STYLE_IMAGE_ROOTS_H_

#include "runtime_base/heap/gc_root_nodes.h"
#include "runtime_base/heap/gc_tracer.h"

namespace runtime_base {

class ComputedStyle;
class StyleImage;

struct StyleImageRooting {
  // Marks one image of a slot (never called with null).
  void (*mark)(GcTracer* tracer, const StyleImage* image) = nullptr;
  // The root node pool of the calling thread.
  GcRootNodePool* (*pool)() = nullptr;
};

void SetStyleImageRooting(const StyleImageRooting& rooting);
bool HasStyleImageRooting();

// Calls `mark` for the image of every slot of `style` that holds one.
void MarkStyleImageSlots(const ComputedStyle& style, GcTracer* tracer,
                         void (*mark)(GcTracer* tracer, const StyleImage* image));

// The root node of a new style (null while no rooting is installed), and its release.
GcRootNode* RootStyleImages(ComputedStyle* style, GcRootNodePool** pool);
void UnrootStyleImages(GcRootNode* node, GcRootNodePool* pool);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_STYLE_STYLE_IMAGE_ROOTS_H_
