#include "engine/css/resolver/pending_style_resources.h"

#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/image_style_values.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/heap_write_barrier.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/style/style_content_data.h"
#include "runtime_base/style/style_filter_data.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {
namespace {

using runtime_base::LayerRecord;

// The computed images a value made of itself (null for a value that makes none).
ComputedImageCache* CacheOf(const StyleValue& value) {
  if (value.IsA(StyleValueClass::kImage)) return &To<ImageStyleValue>(value).computed_images();
  if (value.IsA(StyleValueClass::kImageSet)) return &To<ImageSetValue>(value).computed_images();
  if (GeneratedImageValue::IsGeneratedImageClass(value.value_class())) {
    return &static_cast<const GeneratedImageValue&>(value).computed_images();
  }
  return nullptr;
}

// The value's one placeholder, made on first use.
const PendingComputedImage* PendingImageOf(const StyleValue& value) {
  ComputedImageCache* cache = CacheOf(value);
  KILN_CHECK(cache != nullptr, "only image values have placeholders");
  if (cache->pending == nullptr) {
    cache->pending = MakeGarbageCollected<PendingComputedImage>(&value);
    HeapWriteBarrier(&value, cache->pending);
  }
  return cache->pending;
}

// The generator value's one generated image, made on first use.
const GeneratedComputedImage* GeneratedImageOf(const StyleValue& value) {
  ComputedImageCache* cache = CacheOf(value);
  KILN_CHECK(cache != nullptr, "only generator values generate images");
  if (cache->generated == nullptr) {
    cache->generated = MakeGarbageCollected<GeneratedComputedImage>(&value);
    HeapWriteBarrier(&value, cache->generated);
  }
  return cache->generated;
}

bool IsPendingSlot(const runtime_base::StyleImage* slot) {
  return slot != nullptr && ComputedImageOfSlot(slot)->IsPending();
}

bool ChainHasPendingImage(const LayerRecord& first) {
  for (const LayerRecord* layer = &first; layer != nullptr; layer = layer->next()) {
    if (IsPendingSlot(layer->image)) return true;
  }
  return false;
}

bool HasUnresolvedReference(const runtime_base::FilterOperationList* list) {
  if (list == nullptr) return false;
  for (const runtime_base::FilterOperation& operation : list->operations) {
    if (operation.kind == runtime_base::FilterOperation::kReference &&
        !operation.reference.resolved) {
      return true;
    }
  }
  return false;
}

// The element a reference names in `document`: the text after '#' of a reference written as a
// fragment alone (always into the document itself), else the fragment of the completed URL, in
// the document itself when the URLs agree without their fragments ("page.html#f" used in
// "page.html#top" names f of the same document).
void ResolveFilterReference(const Document& document,
                            runtime_base::ReferenceFilterOperation* reference) {
  if (!reference->url.empty() && reference->url[0] == '#') {
    reference->element_id = reference->url.substr(1);
    reference->local = true;
  } else {
    runtime_base::ParsedUrl url(reference->absolute_url);
    runtime_base::ParsedUrl own(document.url());
    reference->element_id = url.is_valid() ? url.fragment() : std::string();
    reference->local =
        url.is_valid() && own.is_valid() && url.SpecWithoutFragment() == own.SpecWithoutFragment();
  }
  reference->resolved = true;
}

void ResolveFilterReferences(const Document& document,
                             runtime_base::StyleGroupRef<runtime_base::FilterOperationList>* list) {
  if (!HasUnresolvedReference(list->get())) return;
  auto* writable = runtime_base::FilterOperationList::MutableAccess(list);
  for (runtime_base::FilterOperation& operation : writable->operations) {
    if (operation.kind != runtime_base::FilterOperation::kReference) continue;
    if (!operation.reference.resolved) ResolveFilterReference(document, &operation.reference);
  }
}

void MarkSlotImage(GcTracer* tracer, const runtime_base::StyleImage* slot) {
  tracer->TraceMember(ComputedImageOfSlot(slot));
}

// Styles of the main thread only: a style made on another thread could outlive its heap.
runtime_base::GcRootNodePool* CurrentRootNodePool() {
  return runtime_base::IsMainThread() ? &CurrentGcThreadData()->root_node_pool : nullptr;
}

}  // namespace

void InstallStyleImageRooting() {
  if (runtime_base::HasStyleImageRooting()) return;
  runtime_base::SetStyleImageRooting({&MarkSlotImage, &CurrentRootNodePool});
}

PendingStyleResources::PendingStyleResources(Document* document, float device_scale_factor)
    : document_(document), device_scale_factor_(device_scale_factor) {
  InstallStyleImageRooting();
}

const ComputedImage* PendingStyleResources::GetStyleImage(int32_t property_id,
                                                          const StyleValue& value) {
  switch (value.value_class()) {
    case StyleValueClass::kImage: {
      // An image fetched before is used as it is; the document hears of the cached load.
      const auto& image = To<ImageStyleValue>(value);
      if (image.cached_image() == nullptr) break;
      if (document_ != nullptr) image.RestoreCachedResourceIfNeeded(*document_);
      return image.cached_image();
    }
    case StyleValueClass::kCrossFade:
      if (To<CrossFadeImageValue>(value).IsPending()) break;
      return GeneratedImageOf(value);
    case StyleValueClass::kPaintImage:
      // A paint image always registers with the style that paints it.
      break;
    case StyleValueClass::kLinearGradient:
    case StyleValueClass::kRadialGradient:
    case StyleValueClass::kConicGradient:
      return GeneratedImageOf(value);
    case StyleValueClass::kImageSet: {
      // The held image serves only the scale it was chosen for.
      const auto& set = To<ImageSetValue>(value);
      if (set.cached_image() != nullptr && set.cached_scale() == device_scale_factor_) {
        return set.cached_image();
      }
      break;
    }
    default:
      return nullptr;
  }
  pending_.Add(property_id);
  return PendingImageOf(value);
}

const ComputedImage* PendingStyleResources::LoadPendingImage(ComputedStyle& style,
                                                             const PendingComputedImage& pending,
                                                             int32_t cross_origin) {
  const StyleValue& value = *pending.value();
  if (document_ == nullptr) return nullptr;
  switch (value.value_class()) {
    case StyleValueClass::kImage:
      return To<ImageStyleValue>(value).CacheImage(*document_, cross_origin);
    case StyleValueClass::kCrossFade:
      const_cast<CrossFadeImageValue&>(To<CrossFadeImageValue>(value)).LoadSubimages(*document_);
      return GeneratedImageOf(value);
    case StyleValueClass::kPaintImage:
      // Note: the painter is found per client when the image is drawn; the style keeps nothing
      // more of it.
      return GeneratedImageOf(value);
    case StyleValueClass::kLinearGradient:
    case StyleValueClass::kRadialGradient:
    case StyleValueClass::kConicGradient:
      return GeneratedImageOf(value);
    case StyleValueClass::kImageSet:
      return To<ImageSetValue>(value).CachedImage(*document_, device_scale_factor_, cross_origin);
    default:
      return nullptr;
  }
}

runtime_base::StyleImage* PendingStyleResources::LoadSlot(ComputedStyle& style,
                                                          runtime_base::StyleImage* slot,
                                                          int32_t cross_origin) {
  if (!IsPendingSlot(slot)) return slot;
  const auto& pending = static_cast<const PendingComputedImage&>(*ComputedImageOfSlot(slot));
  // Without a document nothing loads: the placeholder stays, still naming its value.
  const ComputedImage* loaded = LoadPendingImage(style, pending, cross_origin);
  return loaded != nullptr ? ToImageSlot(loaded) : slot;
}

void PendingStyleResources::LoadStyleImages(ComputedStyle& style) {
  for (uint32_t i = 0; i < pending_.table_size(); ++i) {
    int32_t id = pending_.buckets()[i].key;
    if (id == PendingPropertyKeyTraits::kEmpty || id == PendingPropertyKeyTraits::kDeleted) {
      continue;
    }
    switch (id) {
      case kPropertyBackgroundImage: {
        // A later declaration without images may have replaced the placeholders: the group is
        // copied only when one is left.
        if (!ChainHasPendingImage(style.layers().first)) break;
        for (LayerRecord* layer = &style.MutableLayers()->first; layer != nullptr;
             layer = layer->next()) {
          layer->image = LoadSlot(style, layer->image, kNoCrossOrigin);
        }
        break;
      }
      case kPropertyWebkitMaskImage: {
        if (!ChainHasPendingImage(style.extra().mask_layers)) break;
        for (LayerRecord* layer = &style.MutableExtra()->mask_layers; layer != nullptr;
             layer = layer->next()) {
          layer->image = LoadSlot(style, layer->image, kNoCrossOrigin);
        }
        break;
      }
      case kPropertyContent: {
        const runtime_base::ContentList* content = style.extra().content.get();
        if (content == nullptr) break;
        bool any = false;
        for (const runtime_base::ContentItem& item : content->items) {
          any |= item.kind == runtime_base::ContentItem::kImage &&
                 IsPendingSlot(static_cast<const runtime_base::StyleImage*>(item.image));
        }
        if (!any) break;
        auto* items =
            &runtime_base::ContentList::MutableAccess(&style.MutableExtra()->content)->items;
        for (runtime_base::ContentItem& item : *items) {
          if (item.kind != runtime_base::ContentItem::kImage) continue;
          item.image =
              LoadSlot(style, static_cast<runtime_base::StyleImage*>(const_cast<void*>(item.image)),
                       kNoCrossOrigin);
        }
        break;
      }
      case kPropertyListStyleImage: {
        runtime_base::StyleImage* image = style.inherited_extra().list_style_image;
        if (!IsPendingSlot(image)) break;
        style.MutableInheritedExtra()->list_style_image = LoadSlot(style, image, kNoCrossOrigin);
        break;
      }
      case kPropertyBorderImageSource:
      case kPropertyWebkitMaskBoxImageSource: {
        // The record is shared with the styles it was copied from: the loaded image goes into
        // a copy of it.
        const bool mask = id == kPropertyWebkitMaskBoxImageSource;
        const auto& record = mask ? style.extra().mask_image : style.box().edges.image;
        if (!record || !IsPendingSlot(record->image())) break;
        runtime_base::StyleImage* loaded = LoadSlot(style, record->image(), kNoCrossOrigin);
        auto copy = runtime_base::StyleGroupRef<runtime_base::EdgeImageData>::Create(*record);
        runtime_base::EdgeImageData::MutableAccess(&copy)->SetImage(
            loaded, &TraceStrongRoot<ComputedImage>, &CurrentGcThreadData()->root_node_pool);
        if (mask) {
          style.MutableExtra()->mask_image = std::move(copy);
        } else {
          style.MutableBox()->edges.image = std::move(copy);
        }
        break;
      }
      case kPropertyShapeOutside: {
        // The float area's image is fetched in anonymous mode, as its pixels are read.
        const auto& spec = style.extra().shape_outside;
        if (!spec || !IsPendingSlot(spec->image)) break;
        runtime_base::StyleImage* loaded = LoadSlot(style, spec->image, kCrossOriginAnonymous);
        runtime_base::ShapeSpec::MutableAccess(&style.MutableExtra()->shape_outside)->image =
            loaded;
        break;
      }
      case kPropertyWebkitBoxReflect: {
        // The mask record is shared with the styles it was copied from: the loaded image goes
        // into a copy of it, stored back into a copy of the reflection.
        const auto& reflect = style.extra().box_reflect;
        if (!reflect || !reflect->mask || !IsPendingSlot(reflect->mask->image())) break;
        runtime_base::StyleImage* loaded = LoadSlot(style, reflect->mask->image(), kNoCrossOrigin);
        auto mask =
            runtime_base::StyleGroupRef<runtime_base::EdgeImageData>::Create(*reflect->mask);
        runtime_base::EdgeImageData::MutableAccess(&mask)->SetImage(
            loaded, &TraceStrongRoot<ComputedImage>, &CurrentGcThreadData()->root_node_pool);
        runtime_base::ReflectionSpec::MutableAccess(&style.MutableExtra()->box_reflect)->mask =
            std::move(mask);
        break;
      }
      case kPropertyCursor: {
        const auto& images = style.inherited_extra().cursor_images;
        if (!images) break;
        bool any = false;
        for (const runtime_base::CursorImageEntry& entry : images->entries) {
          any |= IsPendingSlot(entry.image);
        }
        if (!any) break;
        auto* entries = &runtime_base::CursorImages::MutableAccess(
                             &style.MutableInheritedExtra()->cursor_images)
                             ->entries;
        for (runtime_base::CursorImageEntry& entry : *entries) {
          entry.image = LoadSlot(style, entry.image, kNoCrossOrigin);
        }
        break;
      }
      default:
        break;
    }
  }
}

void PendingStyleResources::LoadPendingReferences(ComputedStyle& style) {
  if (document_ == nullptr) return;
  // Only the extra group is copied, and only when a list holds an unresolved reference.
  const bool filter = HasUnresolvedReference(style.extra().filter.get());
  const bool backdrop = HasUnresolvedReference(style.extra().backdrop_filter.get());
  if (!filter && !backdrop) return;
  if (filter) ResolveFilterReferences(*document_, &style.MutableExtra()->filter);
  if (backdrop) ResolveFilterReferences(*document_, &style.MutableExtra()->backdrop_filter);
}

void LoadPendingResources(StyleResolutionState& state) {
  ComputedStyle* style = state.style();
  if (style == nullptr) return;
  PendingStyleResources& resources = state.pending_resources();
  if (resources.pending_property_count() != 0) resources.LoadStyleImages(*style);
  resources.LoadPendingReferences(*style);
}

}  // namespace engine
