/*
 * Finds the border image or mask box image record of a computed style, for reading or for writing.
 * Reading falls back to a shared initial record when the style holds none, while writing goes
 * through StyleDataRef, first to the group and then to the record in it. SetEdgeImage then fills a
 * record obtained for writing.
 */
#include "engine/animation/interpolation/edge_image_data_access.h"

#include "engine/css/values/computed_image.h"
#include "engine/heap/gc_root_handle.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/style/style_group_access.h"

namespace engine {

using runtime_base::EdgeImageData;
using runtime_base::StyleDataRef;
using EdgeImageRef = runtime_base::StyleGroupRef<EdgeImageData>;

namespace {

// The initial records, made once and never freed (process-wide, like the initial style).
const EdgeImageData& InitialEdgeImageData(bool mask) {
  // Index 0 is the border image's record and index 1 the mask's; the first call makes both,
  // whichever is asked for.
  static const EdgeImageRef* const kInitial[2] = {
      [] {
        auto* record = new EdgeImageRef(EdgeImageRef::Create());
        runtime_base::ResetEdgeImageToInitial(EdgeImageData::MutableAccess(record), false);
        return record;
      }(),
      [] {
        auto* record = new EdgeImageRef(EdgeImageRef::Create());
        runtime_base::ResetEdgeImageToInitial(EdgeImageData::MutableAccess(record), true);
        return record;
      }(),
  };
  return **kInitial[mask ? 1 : 0];
}

}  // namespace

const EdgeImageData& ReadEdgeImageData(const runtime_base::ComputedStyle& style, bool mask) {
  const EdgeImageRef& record = mask ? style.extra().mask_image : style.box().edges.image;
  return record ? *record : InitialEdgeImageData(mask);
}

EdgeImageData* WritableEdgeImageData(runtime_base::ComputedStyle* style, bool mask) {
  if (mask) return StyleDataRef::Access248(&StyleDataRef::Access(style)->mask_image, true);
  return StyleDataRef::Access248(&StyleDataRef::Access208(style)->edges.image, false);
}

void SetEdgeImage(EdgeImageData* record, runtime_base::StyleImage* image) {
  if (image == nullptr) {
    record->SetImage(nullptr, nullptr, nullptr);
    return;
  }
  // The trace callback and the calling thread's root node pool go in with the image, so that the
  // garbage collector can reach it through the record.
  record->SetImage(image, &TraceStrongRoot<ComputedImage>, &CurrentGcThreadData()->root_node_pool);
}

}  // namespace engine
