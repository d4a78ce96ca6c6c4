// FeatureUseRecorder: what a page remembers of the features and style properties its documents
// used. The first use of each in a page load becomes a trace event, a histogram sample and a call
// to the observers; every use is also kept for the unconditional record flushed at the next load
// commit. TaggedBitSet is the bit set it keeps them in.
//
//   engine::FeatureUseRecorder& recorder = page.feature_use_recorder();
//   recorder.TestAndSetFeatureBit(1426);          // reported once per load
//   recorder.CountPropertyUse(parser_mode, property_id);
//   recorder.DidCommitLoad("https://a.example/");   // a new load: first uses are new again
//
// While muted (a count, for nested scopes) nothing is recorded at all; while suppressed (a load
// whose scheme is not reported), first uses are remembered without being reported. An id beyond
// a set's size is a broken caller and traps. The page owns its recorder; main thread only.

#ifndef ENGINE_FRAME_SETTINGS_FEATURE_USE_RECORDER_H_
#define ENGINE_FRAME_SETTINGS_FEATURE_USE_RECORDER_H_

#include <stdint.h>

#include <string>
#include <vector>

namespace engine {

// A counted feature: 0 to kFeatureIdCount - 1.
using FeatureId = uint32_t;
inline constexpr uint32_t kFeatureIdCount = 1967;
// Style property ids counted: 0 to kCountedPropertyIdCount - 1.
inline constexpr uint32_t kCountedPropertyIdCount = 929;
// The sample that marks a page load in the feature histograms, and in the property ones.
inline constexpr int32_t kPageLoadFeatureSample = 52;
inline constexpr int32_t kPageLoadPropertySample = 1;
// The bucket counts of the feature and the property histograms.
inline constexpr int32_t kFeatureHistogramBuckets = 1967;
inline constexpr int32_t kPropertyHistogramBuckets = 560;
// A parser mode whose declarations are never counted (the engine's own sheets).
inline constexpr int32_t kUncountedParserMode = 5;

inline constexpr char kFeatureUseTraceCategory[] = "kiln.feature_use";
// The histograms: first uses (the second of each pair for context kind 1) and every use.
inline constexpr char kFeatureHistogram[] = "Kiln.Page.FeatureFirstUse";
inline constexpr char kFeatureHistogramOfKind1[] = "Kiln.Page.FeatureFirstUse.Kind1";
inline constexpr char kPropertyHistogram[] = "Kiln.Page.PropertyFirstUse";
inline constexpr char kPropertyHistogramOfKind1[] = "Kiln.Page.PropertyFirstUse.Kind1";
inline constexpr char kAnimatedPropertyHistogram[] = "Kiln.Page.AnimatedPropertyFirstUse";
// Every property a keyframes rule animates, each time a model is built from the rule.
inline constexpr char kKeyframesRulePropertyHistogram[] = "Kiln.Animation.KeyframesRuleProperty";
inline constexpr char kAnimatedPropertyHistogramOfKind1[] =
    "Kiln.Page.AnimatedPropertyFirstUse.Kind1";
inline constexpr char kEveryUseFeatureHistogram[] = "Kiln.Page.FeatureEveryUse";
inline constexpr char kEveryUsePropertyHistogram[] = "Kiln.Page.PropertyEveryUse";

// A fixed-size bit set in one word: up to 63 bits inline (the word's top bit marks the form),
// more in a record of its own. Every access checks the index against the size and traps past it.
class TaggedBitSet {
 public:
  explicit TaggedBitSet(uint32_t bit_count);
  ~TaggedBitSet();
  TaggedBitSet(const TaggedBitSet&) = delete;
  TaggedBitSet& operator=(const TaggedBitSet&) = delete;

  uint32_t size() const;
  bool Test(uint32_t index) const;
  void Set(uint32_t index);
  void ClearAll();

 private:
  static constexpr uint64_t kInlineMark = uint64_t{1} << 63;
  bool IsInline() const { return (word_ & kInlineMark) != 0; }
  // The record of the out-of-line form: its bit count, then the words.
  uint64_t* Record() const { return reinterpret_cast<uint64_t*>(word_); }

  uint64_t word_ = kInlineMark;
};

class FeatureUseObserver {
 public:
  // A first use of `feature`; true when the observer wants no more calls.
  virtual bool OnFirstFeatureUse(FeatureId feature) = 0;

 protected:
  virtual ~FeatureUseObserver() = default;
};

class FeatureUseRecorder {
 public:
  // `context_kind` 1 reports first uses into the second histogram of each pair.
  explicit FeatureUseRecorder(int32_t context_kind = 0);

  void TestAndSetFeatureBit(FeatureId feature);
  // False while muted; else whether `feature` was used in this load.
  bool IsCounted(FeatureId feature) const;
  // The same for a declared property and for an animated one (an id past the sets traps).
  bool IsPropertyCounted(uint32_t property) const;
  bool IsAnimatedPropertyCounted(uint32_t property) const;
  // A declaration of `property` parsed in `parser_mode`.
  void CountPropertyUse(int32_t parser_mode, uint32_t property);
  void CountAnimatedPropertyUse(uint32_t property);
  // A page load committed: the every-use record of the last load is flushed, the first uses
  // start afresh, and a load whose scheme is not reported is suppressed.
  void DidCommitLoad(const std::string& url);

  void Mute() { ++mute_count_; }
  void Unmute() { --mute_count_; }
  bool muted() const { return mute_count_ != 0; }
  bool suppressed() const { return suppressed_; }
  // Observers are not owned; one that answers true is removed after the walk that asked it.
  void AddObserver(FeatureUseObserver* observer);
  size_t observer_count() const { return observers_.size(); }

 private:
  void NotifyObservers(FeatureId feature);
  // Takes the observers that asked to leave out of the set, after a walk.
  void RemoveObservers(const std::vector<FeatureUseObserver*>& leaving);
  void FlushEveryUseSets();

  uint32_t mute_count_ = 0;
  bool suppressed_ = false;
  int32_t context_kind_;
  TaggedBitSet feature_first_uses_{kFeatureIdCount};
  TaggedBitSet property_first_uses_{kCountedPropertyIdCount};
  TaggedBitSet animated_property_first_uses_{kCountedPropertyIdCount};
  std::vector<FeatureUseObserver*> observers_;
  TaggedBitSet feature_every_uses_{kFeatureIdCount};
  TaggedBitSet property_every_uses_{kCountedPropertyIdCount};
};

// The stable sample of a style property in the property histograms: 2 to 560 for the properties
// of the table, 0 for every other id (and ids past 928).
int32_t MapToFeatureId(uint32_t property);

// Adds the sample of `property` to the process-wide histogram of properties keyframes rules
// animate (made on first use; any thread).
void AddKeyframesRulePropertySample(uint32_t property);

}  // namespace engine

#endif  // ENGINE_FRAME_SETTINGS_FEATURE_USE_RECORDER_H_
