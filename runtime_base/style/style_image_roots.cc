/*
 * Ties a computed style to a root node whose callback walks the style's image slots and passes
 * each non-null image to the installed mark function. The slots are read during the trace, so an
 * image assigned after rooting is marked too. One global pair of functions serves both allocation
 * and tracing, so it must be installed before the first style that needs a root.
 */
#include "runtime_base/style/style_image_roots.h"

#include "runtime_base/style/computed_style.h"
#include "runtime_base/style/style_content_data.h"
#include "runtime_base/style/style_cursor_images.h"
#include "runtime_base/style/style_groups.h"

namespace runtime_base {
namespace {

constinit StyleImageRooting g_rooting;

using MarkFunction = void (*)(GcTracer* tracer, const StyleImage* image);

void MarkIfSet(GcTracer* tracer, const StyleImage* image, MarkFunction mark) {
  if (image != nullptr) mark(tracer, image);
}

// With three layers and images on the first and third, mark runs twice; a layer without an image
// doesn't end the walk.
void MarkLayerChain(const LayerRecord& first, GcTracer* tracer, MarkFunction mark) {
  for (const LayerRecord* layer = &first; layer != nullptr; layer = layer->next()) {
    MarkIfSet(tracer, layer->image, mark);
  }
}

// The mark function is looked up at trace time, so it must stay installed while nodes exist.
void TraceStyleRoot(GcTracer* tracer, void* owner) {
  MarkStyleImageSlots(*static_cast<const ComputedStyle*>(owner), tracer, g_rooting.mark);
}

}  // namespace

void SetStyleImageRooting(const StyleImageRooting& rooting) { g_rooting = rooting; }

bool HasStyleImageRooting() { return g_rooting.mark != nullptr && g_rooting.pool != nullptr; }

void MarkStyleImageSlots(const ComputedStyle& style, GcTracer* tracer, MarkFunction mark) {
  // Groups are present once a style is made; a style being released may have lost them.
  if (style.layers_ref().get() != nullptr) MarkLayerChain(style.layers().first, tracer, mark);
  if (style.extra_ref().get() != nullptr) {
    const ExtraData& extra = style.extra();
    MarkLayerChain(extra.mask_layers, tracer, mark);
    if (const ContentList* content = extra.content.get()) {
      for (const ContentItem& item : content->items) {
        if (item.kind == ContentItem::kImage) {
          MarkIfSet(tracer, static_cast<const StyleImage*>(item.image), mark);
        }
      }
    }
    if (const ShapeSpec* shape = extra.shape_outside.get()) MarkIfSet(tracer, shape->image, mark);
  }
  if (style.inherited_extra_ref().get() != nullptr) {
    const InheritedExtraData& inherited = style.inherited_extra();
    MarkIfSet(tracer, inherited.list_style_image, mark);
    if (const CursorImages* cursor = inherited.cursor_images.get()) {
      for (const CursorImageEntry& entry : cursor->entries) MarkIfSet(tracer, entry.image, mark);
    }
  }
}

GcRootNode* RootStyleImages(ComputedStyle* style, GcRootNodePool** pool) {
  *pool = nullptr;
  if (!HasStyleImageRooting()) return nullptr;
  *pool = g_rooting.pool();
  // A null pool leaves the style unrooted, just as missing rooting does.
  if (*pool == nullptr) return nullptr;
  return (*pool)->Allocate(style, &TraceStyleRoot);
}

void UnrootStyleImages(GcRootNode* node, GcRootNodePool* pool) {
  // An unrooted style has a null node and possibly a null pool, so the node is tested before the
  // pool is used.
  if (node != nullptr) pool->Free(node);
}

}  // namespace runtime_base
