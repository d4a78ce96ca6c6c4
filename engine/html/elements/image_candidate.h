// Image source sets: the srcset attribute parsed into candidates (each a URL with a width, a
// density or a height descriptor), and the choice among them, and the src attribute, for a device
// pixel ratio and a source size.
//
//   std::vector<engine::SrcsetCandidate> candidates;
//   engine::ParseSrcsetAttribute(srcset, &candidates, document);   // refused ones are reported
//   engine::SrcsetCandidate best = engine::PickImageCandidate(2.0f, 800, candidates, document);
//   engine::ImageCandidate c = engine::BestFitSourceForImageAttributes(src, srcset, 2.0f, 800,
//                                                                      document);
//
// Parsing follows the markup standard's srcset syntax: a candidate with a malformed descriptor is
// dropped and reported on the console of the document's frame (when there is one); parsing never
// fails as a whole. The choice prefers, above the chosen density, a candidate whose image is
// already in the memory cache (or needs no fetch: a data URL). Pure functions but for the console
// and the cache, which need the document's thread.

#ifndef ENGINE_HTML_ELEMENTS_IMAGE_CANDIDATE_H_
#define ENGINE_HTML_ELEMENTS_IMAGE_CANDIDATE_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "engine/heap/buffer_vector.h"
#include "engine/heap/ref_string.h"

namespace engine {

class Document;

// Feature counted for every candidate refused.
inline constexpr uint16_t kSrcsetDroppedCandidateFeature = 573;
// Ratios up to this take the higher of two densities as soon as they exceed the lower one;
// above it the higher density needs at least the geometric mean of the two.
inline constexpr float kSrcsetHigherDensityThreshold = 1.0f;

// One candidate: a slice of the attribute string (kept alive by the candidate) holding its URL,
// its density (-1: not known yet), its width descriptor (-1: none) and where it came from.
struct SrcsetCandidate {
  static constexpr int32_t kFromSrcset = 0;
  static constexpr int32_t kFromSrcAttribute = 1;

  RefString string;
  uint32_t url_start = 0;
  int32_t url_length = 0;
  float density = 1;
  int32_t width = -1;
  int32_t origin = kFromSrcset;

  bool HasUrl() const { return url_length > 0; }
  // A new string of the URL; the null string when the candidate has none.
  RefString Url() const;
};

// A candidate's descriptors while they are read (-1: absent).
struct DescriptorValues {
  float density = -1;
  int32_t width = -1;
  int32_t height = -1;
};

// A descriptor token: a range of the attribute's characters.
struct DescriptorToken {
  uint32_t start = 0;
  uint32_t length = 0;
};
using DescriptorTokens = BufferVector<DescriptorToken>;

// Appends the valid candidates of `attribute` in order; `document` (may be null) hears of the
// refused ones.
void ParseSrcsetAttribute(const RefString& attribute, std::vector<SrcsetCandidate>* out,
                          Document* document);
// The descriptor tokenizer from `*position` (just after a URL) up to the comma that ends the
// candidate, or `end`; `*position` is left after what it read.
void SplitDescriptors(const char* chars, uint32_t* position, uint32_t end,
                      DescriptorTokens* tokens);
void SplitDescriptors(const char16_t* chars, uint32_t* position, uint32_t end,
                      DescriptorTokens* tokens);
// The descriptors of the tokens; false (and the error reported) at the first malformed one.
[[nodiscard]] bool ReadDescriptors(const char* chars, const DescriptorTokens& tokens,
                                   DescriptorValues* out, Document* document);
[[nodiscard]] bool ReadDescriptors(const char16_t* chars, const DescriptorTokens& tokens,
                                   DescriptorValues* out, Document* document);
// Adds the message to the console of the document's frame; nothing without a document or frame.
void ReportSrcsetError(Document* document, const std::string& message);

// The candidate that best fits the ratio and the source size (the empty candidate when there
// are none). Fills in each candidate's density (width over the source size, or 1 when unknown).
SrcsetCandidate PickImageCandidate(float device_pixel_ratio, float source_size,
                                   std::vector<SrcsetCandidate>& candidates, Document* document);
SrcsetCandidate BestFitImageFromSrcset(float device_pixel_ratio, float source_size,
                                       const RefString& srcset, Document* document);
// The image element's choice: the src attribute alone when there is no srcset attribute, else
// the best of srcset's candidates and a non-empty src.
SrcsetCandidate BestFitImageFromAttributes(float device_pixel_ratio, float source_size,
                                           const RefString& src, const RefString& srcset,
                                           Document* document);
// The URL of the better of `candidate` and a non-empty src (no cache preference); src when the
// candidate has no URL.
RefString BestFitImageUrl(float device_pixel_ratio, float source_size, const RefString& src,
                          const SrcsetCandidate& candidate);

// Whether the image of a resolved URL is in `document`'s memory cache. The frame layer, which
// keeps that cache, installs the query at start-up; without one nothing counts as cached.
using ImageMemoryCacheQuery = bool (*)(Document& document, const std::string& url);
void SetImageMemoryCacheQuery(ImageMemoryCacheQuery query);

// The choice as the image element keeps it: the URL, its density (-1: the src attribute without
// srcset, which keeps the device pixel ratio), its width descriptor (-1: none), and whether it
// came from the src attribute.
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
                                      float source_size, Document* document = nullptr);
// The candidate of the src and srcset attributes (BestFitImageFromAttributes).
ImageCandidate BestFitSourceForImageAttributes(const RefString& src, const RefString& srcset,
                                               float device_pixel_ratio, float source_size,
                                               Document* document = nullptr);

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_IMAGE_CANDIDATE_H_
