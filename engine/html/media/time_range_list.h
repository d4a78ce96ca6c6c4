// TimeRangeList: a normalised list of media time ranges (seconds), as script sees a media
// element's buffered, seekable and played ranges: sorted, disjoint, with touching ranges merged.
//
//   auto* ranges = engine::MakeGarbageCollected<engine::TimeRangeList>();
//   ranges->Add(0, 2);
//   ranges->Add(2, 5);                 // one range [0, 5]
//   ranges->Nearest(7, 1);             // 5
//
// Collected and wrapped for script (TimeRanges); each object is a snapshot: the element makes a
// new list whenever script asks. Main thread only.

#ifndef ENGINE_HTML_MEDIA_TIME_RANGE_LIST_H_
#define ENGINE_HTML_MEDIA_TIME_RANGE_LIST_H_

#include <stdint.h>

#include <vector>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/html/html_media_support.h"

namespace engine {

class BindingErrorState;

class TimeRangeList final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  TimeRangeList() = default;
  explicit TimeRangeList(const std::vector<MediaTimeRange>& ranges);
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer*) const override {}

  uint32_t length() const { return static_cast<uint32_t>(ranges_.size()); }
  // The start and end of range `index`; an index out of range is error 1.
  double Start(uint32_t index, BindingErrorState* errors) const;
  double End(uint32_t index, BindingErrorState* errors) const;
  // Adds [start, end], merging it with the ranges it overlaps or touches. An empty or reversed
  // range, or one with a NaN end, adds nothing.
  void Add(double start, double end);
  bool Contain(double time) const;
  // The time in the ranges nearest to `time`; between two ranges at equal distance, the one
  // nearer to `current`. 0 for an empty list.
  double Nearest(double time, double current) const;
  const std::vector<MediaTimeRange>& ranges() const { return ranges_; }

 private:
  std::vector<MediaTimeRange> ranges_;
};

}  // namespace engine

#endif  // ENGINE_HTML_MEDIA_TIME_RANGE_LIST_H_
