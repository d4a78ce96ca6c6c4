// TimeRangeList: a normalised list of media time ranges (seconds), as script sees a media
// element's buffered, seekable and played ranges: sorted by start, disjoint, with touching ranges
// merged (no range ends where the next starts). Ranges are closed: both ends belong to them, and a
// range may be a single point [t, t].
//
//   engine::TimeRangeList* ranges = engine::TimeRangeList::Create();
//   ranges->Add(0, 2);
//   ranges->Add(2, 5);                 // one range [0, 5]
//   ranges->Nearest(7, 1);             // 5
//   ranges->IntersectWith(*engine::TimeRangeList::CreateWithRange(4, 9));   // [4, 5]
//
// Collected and wrapped for script (TimeRanges); each object is a snapshot: the element makes a
// new list whenever script asks. Main thread only.

#ifndef ENGINE_HTML_MEDIA_TIME_RANGE_LIST_H_
#define ENGINE_HTML_MEDIA_TIME_RANGE_LIST_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/html/html_media_support.h"

namespace engine {

class BindingErrorState;

// The message of an index at or beyond the `bound` of a list, naming the index argument `name`:
// whether the index equals the bound or exceeds it is said in words. Numbers that print as whole
// numbers are written so; others in a fixed exponent-free or scientific form.
std::string IndexExceedsBoundMessage(const char* name, double index, double bound);

class TimeRangeList final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  // An empty list.
  static TimeRangeList* Create();
  // A list holding [start, end] (added as Add adds it).
  static TimeRangeList* CreateWithRange(double start, double end);
  // A list of the given (start, end) pairs, added in order (a player's buffered ranges).
  static TimeRangeList* CreateFromPairs(const std::vector<MediaTimeRange>& pairs);

  TimeRangeList() = default;
  // The pairs added in order; for lists kept on the stack where nothing may be allocated on the
  // collected heap (inside a collection).
  explicit TimeRangeList(const std::vector<MediaTimeRange>& pairs);
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer*) const override {}

  // A new list with the same ranges.
  TimeRangeList* Copy() const;

  uint32_t length() const { return static_cast<uint32_t>(ranges_.size()); }
  // The start and end of range `index`; an index out of range is error 1 and answers 0.
  double Start(uint32_t index, BindingErrorState* errors) const;
  double End(uint32_t index, BindingErrorState* errors) const;
  // Adds [start, end], merging it with every range it overlaps or touches. A reversed range or
  // one with a NaN end adds nothing (the list's order would break).
  void Add(double start, double end);
  // Replaces the list by the gaps between its ranges over the whole time line (from negative to
  // positive infinity). Note: the gaps are taken as they stand, so the two gaps around a point
  // range [t, t] both stay (meeting at t) and inverting again gives the point back.
  void Invert();
  // This list becomes its union with `other`.
  void UnionWith(const TimeRangeList& other);
  // This list becomes its intersection with `other`: the times both lists hold, ends included,
  // so [0, 10] and [5, 5] give [5, 5] and [0, 5] and [5, 9] give [5, 5].
  void IntersectWith(const TimeRangeList& other);
  // Whether some range holds `time`, ends included; NaN is never held.
  bool Contains(double time) const;
  // `time` when a range holds it; else the nearest range end, and between two at equal distance
  // the one nearer to `current` (the earlier range on a full tie). 0 for an empty list.
  double Nearest(double time, double current) const;
  const std::vector<MediaTimeRange>& ranges() const { return ranges_; }

 private:
  std::vector<MediaTimeRange> ranges_;
};

}  // namespace engine

#endif  // ENGINE_HTML_MEDIA_TIME_RANGE_LIST_H_
