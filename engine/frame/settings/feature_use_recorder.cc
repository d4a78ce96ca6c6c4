/*
 * Records which features and style properties a page uses and reports them to histograms, trace
 * events and observers. Two kinds of bit set are kept: the first-use sets let a use be reported
 * once per load, and the every-use sets gather ids until the next commit flushes them.
 * DidCommitLoad marks the boundary: it flushes the old load's ids, decides whether the new load is
 * reported, then clears the first-use sets. Muting stops the counting itself, while suppression
 * still sets the bits and only silences the first-use reports.
 */
#include "engine/frame/settings/feature_use_recorder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/check/check.h"
#include "base/metrics/histogram.h"
#include "base/trace/trace_argument.h"
#include "base/trace/trace_category.h"
#include "base/trace/trace_recorder.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {
namespace {

constexpr char kFeatureEvent[] = "FeatureFirstUsed";
constexpr char kPropertyEvent[] = "PropertyFirstUsed";
constexpr char kAnimatedPropertyEvent[] = "AnimatedPropertyFirstUsed";
constexpr char kFeatureArgument[] = "feature";

base::Histogram* EnumerationHistogram(const char* name, int32_t buckets) {
  return base::LinearBucketHistogram::GetOrCreate(name, 1, buckets, buckets + 1,
                                                  base::kReportingFlag);
}

// Both histograms are created together on the first call and kept for the life of the process. A
// kind other than 1 falls to the first of the pair.
base::Histogram* FeatureHistogram(int32_t kind) {
  static base::Histogram* const pair[] = {
      EnumerationHistogram(kFeatureHistogram, kFeatureHistogramBuckets),
      EnumerationHistogram(kFeatureHistogramOfKind1, kFeatureHistogramBuckets)};
  return pair[kind == 1 ? 1 : 0];
}

base::Histogram* PropertyHistogram(int32_t kind) {
  static base::Histogram* const pair[] = {
      EnumerationHistogram(kPropertyHistogram, kPropertyHistogramBuckets),
      EnumerationHistogram(kPropertyHistogramOfKind1, kPropertyHistogramBuckets)};
  return pair[kind == 1 ? 1 : 0];
}

base::Histogram* AnimatedPropertyHistogram(int32_t kind) {
  static base::Histogram* const pair[] = {
      EnumerationHistogram(kAnimatedPropertyHistogram, kPropertyHistogramBuckets),
      EnumerationHistogram(kAnimatedPropertyHistogramOfKind1, kPropertyHistogramBuckets)};
  return pair[kind == 1 ? 1 : 0];
}

base::Histogram* EveryUseFeatureHistogram() {
  static base::Histogram* const histogram =
      EnumerationHistogram(kEveryUseFeatureHistogram, kFeatureHistogramBuckets);
  return histogram;
}

base::Histogram* EveryUsePropertyHistogram() {
  static base::Histogram* const histogram =
      EnumerationHistogram(kEveryUsePropertyHistogram, kPropertyHistogramBuckets);
  return histogram;
}

// A complete trace event with one integer argument, for the scope of a first-use report.
class FirstUseTraceScope {
 public:
  // The event is recorded at construction and gets its duration in the destructor, so the scope
  // has to enclose the work it measures. `event` is kept as a bare pointer and must outlive the
  // scope; the callers pass constants.
  FirstUseTraceScope(const char* event, uint8_t type, uint64_t value)
      : category_(base::GetCategoryEnabled(kFeatureUseTraceCategory)), event_(event) {
    if (!category_->IsEnabled()) return;
    const char* names[] = {kFeatureArgument};
    uint8_t types[] = {type};
    base::TraceArgumentValue values[] = {base::TraceArgumentValue::FromUint(value)};
    handle_ = base::GetTraceRecorder()->AddTraceEventNow('X', category_, event_, nullptr, 0, 1,
                                                         names, types, values, nullptr, 0);
    active_ = true;
  }
  ~FirstUseTraceScope() {
    // `active_` covers a category that was switched on after construction: there is no recorded
    // event then, and `handle_` refers to nothing.
    if (active_ && category_->IsEnabled()) {
      base::GetTraceRecorder()->SetTraceEventDuration(category_, event_, handle_);
    }
  }
  FirstUseTraceScope(const FirstUseTraceScope&) = delete;
  FirstUseTraceScope& operator=(const FirstUseTraceScope&) = delete;

 private:
  const base::TraceCategory* category_;
  const char* event_;
  base::RecordedEventHandle handle_{};
  bool active_ = false;
};

// The schemes whose loads are reported: pages of the web and the application's own files.
bool IsReportedScheme(const std::string& url) {
  runtime_base::ParsedUrl parsed(url);
  const std::string scheme = parsed.scheme();
  return scheme == "http" || scheme == "https" || scheme == "file";
}

}  // namespace

// --- TaggedBitSet ---

TaggedBitSet::TaggedBitSet(uint32_t bit_count) {
  // Up to 63 bits live in the word itself (its size is then 63).
  if (bit_count <= 63) return;
  // Rounded up to whole words: 64 bits give 127 / 64 = 1 word, 65 give 2. One more word in front
  // holds the bit count, and calloc leaves all bits clear.
  uint32_t words = (bit_count + 63) / 64;
  auto* record = static_cast<uint64_t*>(std::calloc(words + 1, sizeof(uint64_t)));
  KILN_CHECK(record != nullptr, "bit set storage");
  record[0] = bit_count;
  // The word holds the record's address as it is (a user-space address leaves the top bit
  // clear), so that the memory checkers still see the record as reachable.
  word_ = reinterpret_cast<uint64_t>(record);
  KILN_CHECK((word_ & kInlineMark) == 0, "a bit set record's address leaves the mark clear");
}

TaggedBitSet::~TaggedBitSet() {
  if (!IsInline()) std::free(Record());
}

// An inline set reports 63 however few bits were asked for, so the index checks of Test and Set
// allow up to 62 even in a set made for 10.
uint32_t TaggedBitSet::size() const { return IsInline() ? 63 : static_cast<uint32_t>(Record()[0]); }

bool TaggedBitSet::Test(uint32_t index) const {
  KILN_CHECK(index < size(), "bit index within its set");
  if (IsInline()) return (word_ >> index) & 1;
  // The 1 skips the size word. Index 130 is bit 2 of Record()[3], as 130 / 64 = 2 and 130 % 64 =
  // 2.
  return (Record()[1 + index / 64] >> (index % 64)) & 1;
}

void TaggedBitSet::Set(uint32_t index) {
  KILN_CHECK(index < size(), "bit index within its set");
  if (IsInline()) {
    word_ |= uint64_t{1} << index;
    return;
  }
  Record()[1 + index / 64] |= uint64_t{1} << (index % 64);
}

void TaggedBitSet::ClearAll() {
  if (IsInline()) {
    // The mark has to survive the clearing: a plain zero would be read as a record's address by
    // the next call.
    word_ = kInlineMark;
    return;
  }
  // Starts past the size word, which size() needs both here and later.
  std::memset(Record() + 1, 0, (size() + 63) / 64 * sizeof(uint64_t));
}

// --- FeatureUseRecorder ---

FeatureUseRecorder::FeatureUseRecorder(int32_t context_kind) : context_kind_(context_kind) {}

void FeatureUseRecorder::TestAndSetFeatureBit(FeatureId feature) {
  if (mute_count_ != 0) return;
  KILN_CHECK(feature < feature_first_uses_.size(), "a counted feature id");
  if (!feature_first_uses_.Test(feature)) {
    if (!suppressed_) {
      // Lives to the end of this block, so the event's duration takes in the histogram and the
      // observers.
      FirstUseTraceScope trace(kFeatureEvent, base::kTraceArgUint, feature);
      FeatureHistogram(context_kind_)->Add(static_cast<int32_t>(feature));
      NotifyObservers(feature);
    }
    // Set even when suppressed, so IsCounted answers for loads that are not reported. It comes
    // after the observers ran: inside OnFirstFeatureUse, IsCounted still gives false for this
    // feature.
    feature_first_uses_.Set(feature);
  }
  feature_every_uses_.Set(feature);
}

bool FeatureUseRecorder::IsCounted(FeatureId feature) const {
  // While muted the answer is false even for a feature counted earlier; its bit is kept and shows
  // again after unmuting.
  if (mute_count_ != 0) return false;
  return feature_first_uses_.Test(feature);
}

bool FeatureUseRecorder::IsPropertyCounted(uint32_t property) const {
  if (mute_count_ != 0) return false;
  return property_first_uses_.Test(property);
}

bool FeatureUseRecorder::IsAnimatedPropertyCounted(uint32_t property) const {
  if (mute_count_ != 0) return false;
  return animated_property_first_uses_.Test(property);
}

void FeatureUseRecorder::CountPropertyUse(int32_t parser_mode, uint32_t property) {
  if (parser_mode == kUncountedParserMode || mute_count_ != 0) return;
  KILN_CHECK(property < property_first_uses_.size(), "a counted property id");
  if (!property_first_uses_.Test(property)) {
    int32_t sample = MapToFeatureId(property);
    if (!suppressed_) {
      FirstUseTraceScope trace(kPropertyEvent, base::kTraceArgInt, static_cast<uint64_t>(sample));
      PropertyHistogram(context_kind_)->Add(sample);
    }
    property_first_uses_.Set(property);
  }
  // Holds the raw property id; the mapping to a sample is done again at the flush.
  property_every_uses_.Set(property);
}

void FeatureUseRecorder::CountAnimatedPropertyUse(uint32_t property) {
  if (mute_count_ != 0) return;
  KILN_CHECK(property < animated_property_first_uses_.size(), "a counted property id");
  // Animated properties have no every-use set, so a repeated use has nothing left to do.
  if (animated_property_first_uses_.Test(property)) return;
  int32_t sample = MapToFeatureId(property);
  if (!suppressed_) {
    FirstUseTraceScope trace(kAnimatedPropertyEvent, base::kTraceArgInt,
                             static_cast<uint64_t>(sample));
    AnimatedPropertyHistogram(context_kind_)->Add(sample);
  }
  animated_property_first_uses_.Set(property);
}

// Adding an observer twice has no effect, so it is told once per feature. The list holds bare
// pointers and never deletes them; an observer has to stay alive while it is listed.
void FeatureUseRecorder::AddObserver(FeatureUseObserver* observer) {
  if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
    observers_.push_back(observer);
  }
}

void FeatureUseRecorder::NotifyObservers(FeatureId feature) {
  // Observers leave after the walk, never during it.
  std::vector<FeatureUseObserver*> done;
  // Walks a copy, so an observer may add another from its callback without upsetting the loop; the
  // newcomer first hears of the next feature. Returning true asks to be removed.
  for (FeatureUseObserver* observer : std::vector<FeatureUseObserver*>(observers_)) {
    if (observer->OnFirstFeatureUse(feature)) done.push_back(observer);
  }
  RemoveObservers(done);
}

void FeatureUseRecorder::RemoveObservers(const std::vector<FeatureUseObserver*>& leaving) {
  for (FeatureUseObserver* observer : leaving) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
  }
}

// Reports an id at most once per flush, however often it was used. The load itself is always
// sampled for features, but for properties only when at least one was reported. Neither muting nor
// suppression is consulted here.
void FeatureUseRecorder::FlushEveryUseSets() {
  EveryUseFeatureHistogram()->Add(kPageLoadFeatureSample);
  for (uint32_t id = 0; id < kFeatureIdCount; ++id) {
    if (feature_every_uses_.Test(id)) EveryUseFeatureHistogram()->Add(static_cast<int32_t>(id));
  }
  feature_every_uses_.ClearAll();
  bool any_property = false;
  // Ids below 3 are not reported, though ClearAll below drops their bits too.
  for (uint32_t id = 3; id < kCountedPropertyIdCount; ++id) {
    if (!property_every_uses_.Test(id)) continue;
    EveryUsePropertyHistogram()->Add(MapToFeatureId(id));
    any_property = true;
  }
  if (any_property) EveryUsePropertyHistogram()->Add(kPageLoadPropertySample);
  property_every_uses_.ClearAll();
}

void FeatureUseRecorder::DidCommitLoad(const std::string& url) {
  // Has to come before the new load counts anything, since the gathered ids belong to the load
  // being left.
  FlushEveryUseSets();
  suppressed_ = false;
  // The scheme matters only for kind 0; other kinds are always reported. An about:blank load of
  // kind 0 is suppressed, so its first uses set bits but add no samples.
  if (context_kind_ == 0) suppressed_ = !IsReportedScheme(url);
  feature_first_uses_.ClearAll();
  property_first_uses_.ClearAll();
  animated_property_first_uses_.ClearAll();
  // The samples below count the loads that the first-use samples can be set against, so a load
  // that reports no uses is left out.
  if (suppressed_ || mute_count_ != 0) return;
  FeatureHistogram(context_kind_)->Add(kPageLoadFeatureSample);
  PropertyHistogram(context_kind_)->Add(kPageLoadPropertySample);
  AnimatedPropertyHistogram(context_kind_)->Add(kPageLoadPropertySample);
}

// --- MapToFeatureId ---

namespace {

// A stretch of consecutive property ids, both ends included, whose samples are consecutive too;
// `sample` belongs to `first`.
struct PropertySampleRun {
  uint16_t first;
  uint16_t last;
  uint16_t sample;
};

constexpr PropertySampleRun kPropertySampleRuns[] = {
#define KILN_PROPERTY_SAMPLE_RUN(first, last, sample) {first, last, sample},
#include "engine/frame/settings/property_sample_runs.inc"
#undef KILN_PROPERTY_SAMPLE_RUN
};

}  // namespace

int32_t MapToFeatureId(uint32_t property) {
  // The runs are in ascending order of their first id.
  const PropertySampleRun* end = std::end(kPropertySampleRuns);
  // Finds the first run that starts after `property`; the one before it is the only run that can
  // contain the id. With runs {10, 14, 50} and {20, 22, 60}, id 12 steps back to the first and
  // gives 50 + 2 = 52, while 15 lies past 14 and gives 0. An id below the first run gives 0 as
  // well.
  const PropertySampleRun* run =
      std::upper_bound(std::begin(kPropertySampleRuns), end, property,
                       [](uint32_t id, const PropertySampleRun& r) { return id < r.first; });
  if (run == std::begin(kPropertySampleRuns)) return 0;
  --run;
  if (property > run->last) return 0;
  return static_cast<int32_t>(run->sample + (property - run->first));
}

// Adds a sample on each call, with no first-use set, muting or suppression in between. A property
// outside the runs is added as sample 0.
void AddKeyframesRulePropertySample(uint32_t property) {
  static base::Histogram* const histogram =
      EnumerationHistogram(kKeyframesRulePropertyHistogram, kPropertyHistogramBuckets);
  histogram->Add(MapToFeatureId(property));
}

}  // namespace engine
