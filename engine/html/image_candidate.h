// ImageCandidate: one source choice of an image element, and the choice among the src and
// srcset attributes that the element makes for a device pixel ratio.
//
//   engine::ImageCandidate c = engine::BestFitSourceForImageAttributes(src, srcset, 2.0f, 800);
//   if (c.HasUrl()) ...                          // c.url, c.density, c.resource_width
//
// FIXME: source sets are not parsed yet: until they are, the choice is this stand-in, which
// takes the src attribute when srcset is empty and otherwise the first URL that srcset names, at
// its density descriptor when it has one ("2x"), its width descriptor ("300w") otherwise.
// Pure functions; any thread.

#ifndef ENGINE_HTML_IMAGE_CANDIDATE_H_
#define ENGINE_HTML_IMAGE_CANDIDATE_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"

namespace engine {

// A candidate's URL, its density (-1: the src attribute without srcset, which keeps the device
// pixel ratio), its width descriptor (-1: none) and whether it came from the src attribute.
struct ImageCandidate {
  static constexpr uint32_t kFromSrcAttribute = 1;
  InternedString url;
  float density = 1;
  int32_t resource_width = -1;
  uint32_t source_type = 0;
  bool HasUrl() const { return !url.IsNull() && !url.string().IsEmpty(); }
};

// The candidate of `srcset` for the ratio and the source size; no URL when it names none.
ImageCandidate BestFitSourceForSrcset(const RefString& srcset, float device_pixel_ratio,
                                      float source_size);
// The candidate of the src and srcset attributes: srcset's when it names one, else src's.
ImageCandidate BestFitSourceForImageAttributes(const RefString& src, const RefString& srcset,
                                               float device_pixel_ratio, float source_size);

}  // namespace engine

#endif  // ENGINE_HTML_IMAGE_CANDIDATE_H_
