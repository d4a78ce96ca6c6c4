// The computed-value snapshot classes (numbers, lengths, colours, keywords and their groupings)
// and SnapshotFromStyle, which captures one property of a ComputedStyle as an immutable counted
// snapshot that outlives the style, compares with another snapshot of the same property and
// mixes towards it.
//
//   base::RefPtr<ComputedValueSnapshot> from = SnapshotFromStyle(key, *old_style);
//   base::RefPtr<ComputedValueSnapshot> to = SnapshotFromStyle(key, *new_style);
//   bool changed = from->Kind() != to->Kind() || !from->Equals(*to);
//   auto halfway = InterpolateSnapshots(from, to, 0.5);
//
// Snapshots of different kinds, and pairs whose UsesStepWith holds, switch at one half. Keyword
// values are held as pooled identifier values through a root handle of the engine thread's heap;
// calculated lengths are split into pixels and percent when captured. Main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_COMPUTED_VALUE_SNAPSHOTS_H_
#define ENGINE_ANIMATION_INTERPOLATION_COMPUTED_VALUE_SNAPSHOTS_H_

#include <stdint.h>

#include <vector>

#include "base/memory/ref_counted_object.h"
#include "engine/animation/interpolation/animated_property_key.h"
#include "engine/animation/interpolation/mix_value.h"
#include "engine/css/values/style_value.h"
#include "engine/heap/gc_root_handle.h"
#include "runtime_base/style/computed_style.h"
#include "runtime_base/style/style_clip_path.h"
#include "runtime_base/style/style_filter_data.h"
#include "runtime_base/style/style_length.h"
#include "runtime_base/style/style_shadow_data.h"
#include "runtime_base/style/style_transform_data.h"

namespace engine {

using SnapshotRef = base::RefPtr<ComputedValueSnapshot>;

// The kinds of the snapshot classes (distinct numbers; the filter list keeps 19).
enum SnapshotKind : uint32_t {
  kSnapshotNumber = 1,
  kSnapshotNumberAndFlag = 2,
  kSnapshotPairA = 3,
  kSnapshotPairB = 4,
  kSnapshotTriple = 5,
  kSnapshotQuad = 6,
  kSnapshotList = 7,
  kSnapshotStyleValue = 8,
  kSnapshotImage = 9,
  kSnapshotDashList = 10,
  kSnapshotEnum = 11,
  kSnapshotColorPair = 12,
  kSnapshotLength = 13,
  kSnapshotQuadAndFlag = 14,
  kSnapshotPaint = 15,
  kSnapshotShadowList = 16,
  kSnapshotShapeRef = 17,
  kSnapshotShape = 18,
  kSnapshotFilterList = 19,
  kSnapshotOperations = 20,
};

// Mixes two snapshots: at a fraction other than 0 and 1, two of one kind mix by the start's
// InterpolateTo; otherwise the start below one half and the end from one half on.
SnapshotRef InterpolateSnapshots(const SnapshotRef& start, const SnapshotRef& end, double fraction);
// The start below one half, the end from one half on (one more reference to the one chosen).
SnapshotRef StepSnapshot(const SnapshotRef& start, const SnapshotRef& end, double fraction);
// Whether a component pair switches: different kinds, or the start's UsesStepWith.
bool ComponentUsesStep(const ComputedValueSnapshot& a, const ComputedValueSnapshot& b);

// The font weight of a weight index: 100 to 900 for 0 to 8, else 400.
double FontWeightOfIndex(uint32_t index);

class SnapshotNumber final : public ComputedValueSnapshot {
 public:
  explicit SnapshotNumber(double value) : value_(value) {}
  double value() const { return value_; }
  uint32_t Kind() const override { return kSnapshotNumber; }
  SnapshotRef InterpolateTo(const ComputedValueSnapshot& to, double fraction) const override;
  bool Equals(const ComputedValueSnapshot& other) const override;

 private:
  double value_;
};

class SnapshotNumberAndFlag final : public ComputedValueSnapshot {
 public:
  SnapshotNumberAndFlag(double value, int32_t flag) : value_(value), flag_(flag) {}
  uint32_t Kind() const override { return kSnapshotNumberAndFlag; }
  bool UsesStepWith(const ComputedValueSnapshot& other) const override;
  SnapshotRef InterpolateTo(const ComputedValueSnapshot& to, double fraction) const override;
  bool Equals(const ComputedValueSnapshot& other) const override;

 private:
  double value_;
  int32_t flag_;
};

// A length as pixels (unzoomed) and percent, with whether each part is present.
class SnapshotLength final : public ComputedValueSnapshot {
 public:
  // A percent, fixed or calculated length at `zoom`.
  static base::RefPtr<SnapshotLength> Create(const runtime_base::Length& length, double zoom);
  SnapshotLength(double pixels, double percent, bool has_pixels, bool has_percent)
      : pixels_(pixels), percent_(percent), has_pixels_(has_pixels), has_percent_(has_percent) {}
  double pixels() const { return pixels_; }
  double percent() const { return percent_; }
  uint32_t Kind() const override { return kSnapshotLength; }
  SnapshotRef InterpolateTo(const ComputedValueSnapshot& to, double fraction) const override;
  bool Equals(const ComputedValueSnapshot& other) const override;

 private:
  double pixels_;
  double percent_;
  bool has_pixels_;
  bool has_percent_;
};

// A style value (a keyword, an image's value) kept alive by a root handle. Equal when the same
// value or equal by StyleValue::Equals (null on one side only is unequal); anything unequal
// switches at one half.
class SnapshotStyleValue : public ComputedValueSnapshot {
 public:
  explicit SnapshotStyleValue(const StyleValue* value);
  const StyleValue* value() const { return value_.Get(); }
  uint32_t Kind() const override { return kSnapshotStyleValue; }
  bool UsesStepWith(const ComputedValueSnapshot& other) const override { return !Equals(other); }
  SnapshotRef InterpolateTo(const ComputedValueSnapshot& to, double fraction) const override;
  bool Equals(const ComputedValueSnapshot& other) const override;

 private:
  GcRootHandle<StyleValue> value_;
};

// The style value of a layer's image.
class SnapshotImage final : public SnapshotStyleValue {
 public:
  using SnapshotStyleValue::SnapshotStyleValue;
  uint32_t Kind() const override { return kSnapshotImage; }
};

class SnapshotEnum final : public ComputedValueSnapshot {
 public:
  explicit SnapshotEnum(uint32_t value) : value_(value) {}
  uint32_t Kind() const override { return kSnapshotEnum; }
  bool UsesStepWith(const ComputedValueSnapshot& other) const override { return !Equals(other); }
  SnapshotRef InterpolateTo(const ComputedValueSnapshot& to, double fraction) const override;
  bool Equals(const ComputedValueSnapshot& other) const override;

 private:
  uint32_t value_;
};

// Two colours (unvisited, visited), each as alpha then red, green and blue premultiplied by
// alpha, all in 0..1.
class SnapshotColorPair final : public ComputedValueSnapshot {
 public:
  // The colours of `property` in `style`, the current colour resolved (null without a colour).
  static base::RefPtr<SnapshotColorPair> FromStyle(const runtime_base::ComputedStyle& style,
                                                   int32_t property);
  static void Premultiply(uint32_t argb, float out[4]);
  explicit SnapshotColorPair(const float values[8]);
  const float* values() const { return values_; }
  uint32_t Kind() const override { return kSnapshotColorPair; }
  SnapshotRef InterpolateTo(const ComputedValueSnapshot& to, double fraction) const override;
  bool Equals(const ComputedValueSnapshot& other) const override;

 private:
  float values_[8];
};

// A fixed number of component snapshots (pairs A and B, triples, quads) or a list of any length
// (lists, dash lists), mixed component by component.
class SnapshotGroup : public ComputedValueSnapshot {
 public:
  SnapshotGroup(uint32_t kind, std::vector<SnapshotRef> components)
      : kind_(kind), components_(std::move(components)) {}
  const std::vector<SnapshotRef>& components() const { return components_; }
  uint32_t Kind() const override { return kind_; }
  bool UsesStepWith(const ComputedValueSnapshot& other) const override;
  SnapshotRef InterpolateTo(const ComputedValueSnapshot& to, double fraction) const override;
  bool Equals(const ComputedValueSnapshot& other) const override;

 private:
  uint32_t kind_;
  std::vector<SnapshotRef> components_;
};

class SnapshotPairA final : public SnapshotGroup {
 public:
  SnapshotPairA(SnapshotRef a, SnapshotRef b)
      : SnapshotGroup(kSnapshotPairA, {std::move(a), std::move(b)}) {}
};
class SnapshotPairB final : public SnapshotGroup {
 public:
  SnapshotPairB(SnapshotRef a, SnapshotRef b)
      : SnapshotGroup(kSnapshotPairB, {std::move(a), std::move(b)}) {}
};
class SnapshotTriple final : public SnapshotGroup {
 public:
  SnapshotTriple(SnapshotRef a, SnapshotRef b, SnapshotRef c)
      : SnapshotGroup(kSnapshotTriple, {std::move(a), std::move(b), std::move(c)}) {}
};
class SnapshotQuad final : public SnapshotGroup {
 public:
  explicit SnapshotQuad(std::vector<SnapshotRef> sides)
      : SnapshotGroup(kSnapshotQuad, std::move(sides)) {}
};
class SnapshotList final : public SnapshotGroup {
 public:
  explicit SnapshotList(std::vector<SnapshotRef> items)
      : SnapshotGroup(kSnapshotList, std::move(items)) {}
};
class SnapshotDashList final : public SnapshotGroup {
 public:
  explicit SnapshotDashList(std::vector<SnapshotRef> dashes)
      : SnapshotGroup(kSnapshotDashList, std::move(dashes)) {}
};

// A quad of four lengths and a flag (an edge image's slices and its fill flag).
class SnapshotQuadAndFlag final : public ComputedValueSnapshot {
 public:
  SnapshotQuadAndFlag(SnapshotRef quad, int32_t flag) : quad_(std::move(quad)), flag_(flag) {}
  uint32_t Kind() const override { return kSnapshotQuadAndFlag; }
  bool UsesStepWith(const ComputedValueSnapshot& other) const override;
  SnapshotRef InterpolateTo(const ComputedValueSnapshot& to, double fraction) const override;
  bool Equals(const ComputedValueSnapshot& other) const override;

 private:
  SnapshotRef quad_;
  int32_t flag_;
};

// A paint (fill, stroke) and its visited twin: the two kinds and the colour pair. The paints
// keep no server reference here, so there are no URLs to compare.
class SnapshotPaint final : public ComputedValueSnapshot {
 public:
  // Kind 2 is stored as 0.
  static base::RefPtr<SnapshotPaint> Create(uint32_t kind, uint32_t visited_kind,
                                            base::RefPtr<SnapshotColorPair> colors);
  SnapshotPaint(uint32_t kind, uint32_t visited_kind, base::RefPtr<SnapshotColorPair> colors)
      : kind_(kind), visited_kind_(visited_kind), colors_(std::move(colors)) {}
  uint32_t Kind() const override { return kSnapshotPaint; }
  bool UsesStepWith(const ComputedValueSnapshot& other) const override;
  SnapshotRef InterpolateTo(const ComputedValueSnapshot& to, double fraction) const override;
  bool Equals(const ComputedValueSnapshot& other) const override;

 private:
  uint32_t kind_;
  uint32_t visited_kind_;
  base::RefPtr<SnapshotColorPair> colors_;
};

// Whether the first `count` shadows of two lists are equal.
bool ShadowRangesEqual(const runtime_base::ShadowRecord* a, const runtime_base::ShadowRecord* b,
                       size_t count);

// A style's shadow list (none while null), shared with the styles that hold it; unequal lists
// switch at one half.
class SnapshotShadowList final : public ComputedValueSnapshot {
 public:
  using ListRef = runtime_base::StyleGroupRef<runtime_base::ShadowRecordList>;
  explicit SnapshotShadowList(ListRef list) : list_(std::move(list)) {}
  uint32_t Kind() const override { return kSnapshotShadowList; }
  bool UsesStepWith(const ComputedValueSnapshot& other) const override { return !Equals(other); }
  SnapshotRef InterpolateTo(const ComputedValueSnapshot& to, double fraction) const override;
  bool Equals(const ComputedValueSnapshot& other) const override;

 private:
  ListRef list_;
};

// The clip path's record (105), shared with the styles that hold it.
class SnapshotShapeRef final : public ComputedValueSnapshot {
 public:
  using ShapeRef = runtime_base::StyleGroupRef<runtime_base::ClipPathData>;
  explicit SnapshotShapeRef(ShapeRef shape) : shape_(std::move(shape)) {}
  uint32_t Kind() const override { return kSnapshotShapeRef; }
  bool UsesStepWith(const ComputedValueSnapshot& other) const override { return !Equals(other); }
  SnapshotRef InterpolateTo(const ComputedValueSnapshot& to, double fraction) const override;
  bool Equals(const ComputedValueSnapshot& other) const override;

 private:
  ShapeRef shape_;
};

// Whether two float area shapes (264) are equal: the same kind and, by kind, the same or equal
// basic shapes and boxes (0), the same box (1) or equal images (2).
struct ShapeValueRecord {
  static bool Equals(const runtime_base::ShapeSpec& a, const runtime_base::ShapeSpec& b);
};
// Whether two image slots of a style hold the same image: the same slot, or both present with
// the same cached image or the same image value.
bool StyleImagesEqual(const runtime_base::StyleImage* a, const runtime_base::StyleImage* b,
                      const runtime_base::ComputedStyle* style);

// The float area shape's record (264), shared with the styles that hold it.
class SnapshotShape final : public ComputedValueSnapshot {
 public:
  using ShapeRef = runtime_base::StyleGroupRef<runtime_base::ShapeSpec>;
  explicit SnapshotShape(ShapeRef shape) : shape_(std::move(shape)) {}
  uint32_t Kind() const override { return kSnapshotShape; }
  bool UsesStepWith(const ComputedValueSnapshot& other) const override { return !Equals(other); }
  SnapshotRef InterpolateTo(const ComputedValueSnapshot& to, double fraction) const override;
  bool Equals(const ComputedValueSnapshot& other) const override;

 private:
  ShapeRef shape_;
};

// A transform operation list at a zoom. Two lists blend when they have the same length and their
// operations pair up by kind (rotations about the same axis; matrices never blend): numbers and
// lengths then mix operation by operation (lengths as pixels and percent), and the zoom mixes too.
// Any other pair switches at one half.
class SnapshotOperations final : public ComputedValueSnapshot {
 public:
  // A copy of `operations` at `zoom`.
  static base::RefPtr<SnapshotOperations> Create(
      const runtime_base::TransformOperationList& operations, double zoom);
  SnapshotOperations(runtime_base::TransformOperationList operations, double zoom)
      : operations_(std::move(operations)), zoom_(zoom) {}
  const runtime_base::TransformOperationList& operations() const { return operations_; }
  double zoom() const { return zoom_; }
  static bool CanBlend(const SnapshotOperations& a, const SnapshotOperations& b);
  uint32_t Kind() const override { return kSnapshotOperations; }
  bool UsesStepWith(const ComputedValueSnapshot& other) const override;
  SnapshotRef InterpolateTo(const ComputedValueSnapshot& to, double fraction) const override;
  bool Equals(const ComputedValueSnapshot& other) const override;

 private:
  runtime_base::TransformOperationList operations_;
  double zoom_;
};

// A filter list (none while empty), shared with the styles that hold it. Two lists blend when,
// over the indexes both have, the operations are of one kind and neither is a url() reference
// or a drop shadow; the longer list's extra operations blend with no operation (the identity:
// amount 1 for saturate, opacity, brightness and contrast, 0 for the others).
class SnapshotFilterList final : public ComputedValueSnapshot {
 public:
  using ListRef = runtime_base::StyleGroupRef<runtime_base::FilterOperationList>;
  explicit SnapshotFilterList(ListRef list) : list_(std::move(list)) {}
  const std::vector<runtime_base::FilterOperation>& operations() const;
  // Whether the two lists blend (see above).
  static bool CanBlend(const SnapshotFilterList& a, const SnapshotFilterList& b);
  uint32_t Kind() const override { return kSnapshotFilterList; }
  bool UsesStepWith(const ComputedValueSnapshot& other) const override;
  SnapshotRef InterpolateTo(const ComputedValueSnapshot& to, double fraction) const override;
  bool Equals(const ComputedValueSnapshot& other) const override;

 private:
  ListRef list_;
};

// The keyword value of a length without a number: auto, min-content, max-content,
// -webkit-fill-available, fit-content; null for other types.
const StyleValue* LengthKeywordValue(const runtime_base::Length& length);

// The snapshot of a keyword (its pooled identifier value).
SnapshotRef SnapshotOfKeyword(int32_t keyword);
// Lengths without a number (auto and the intrinsic sizes) give their keyword, percent, fixed and
// calculated lengths a SnapshotLength at `zoom`, an absent length the keyword none; others null.
SnapshotRef SnapshotOfLength(const runtime_base::Length& length, double zoom);
// GetLengthProperty of `property`, then SnapshotOfLength at the style's effective zoom (null when
// the property has no length).
SnapshotRef SnapshotOfPropertyLength(int32_t property, const runtime_base::ComputedStyle& style);

// The snapshot of `key`'s computed value in `style`; null for properties without one.
SnapshotRef SnapshotFromStyle(const AnimatedPropertyKey& key,
                              const runtime_base::ComputedStyle& style);

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_COMPUTED_VALUE_SNAPSHOTS_H_
