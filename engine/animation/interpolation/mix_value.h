// MixValue: the mixable part of a converted property value, a tree of numbers (MixNumber),
// lists of mix values (MixList) and held computed-value snapshots (MixSnapshot). Mixing, adding
// onto another value and zeroing are defined once here for the whole tree, so a converted length,
// colour or shadow list mixes without knowing what it stands for. FixedPart: the part of a
// converted value that does not mix (which units occur, a keyword, the shape of a list), shared
// by count; FixedPartList holds one part per list entry.
//
//   auto a = std::make_unique<MixNumber>(10);
//   MixNumber b(20), result(0);
//   a->Interpolate(b, 0.25, result);        // result.value() == 12.5
//   std::unique_ptr<MixValue> zero = a->CloneAndZero();
//
// Lists combine strictly by index: the other arguments of an operation on a list must have at
// least as many items, and an index past one of them stops the program (the conversions that
// build lists guarantee equal shapes). Each MixValue has one owner; FixedParts are never changed
// once built. Main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_MIX_VALUE_H_
#define ENGINE_ANIMATION_INTERPOLATION_MIX_VALUE_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <vector>

#include "base/memory/ref_counted_object.h"

namespace engine {

// An immutable copy of one property's computed value, shared by count. Snapshots of the same
// kind interpolate between themselves; the snapshot families implement the kinds.
class ComputedValueSnapshot : public base::RefCountedObject {
 public:
  virtual uint32_t Kind() const = 0;
  // Whether mixing towards `other` (of the same kind) switches at one half instead.
  virtual bool UsesStepWith(const ComputedValueSnapshot&) const { return false; }
  // The snapshot `fraction` of the way towards `to`, a snapshot of the same kind.
  virtual base::RefPtr<ComputedValueSnapshot> InterpolateTo(const ComputedValueSnapshot& to,
                                                            double fraction) const = 0;
  // Whether `other`, a snapshot of the same kind, holds the same value (by default: the same
  // snapshot).
  virtual bool Equals(const ComputedValueSnapshot& other) const { return this == &other; }
};

class MixNumber;
class MixList;
class MixSnapshot;

class MixValue {
 public:
  virtual ~MixValue() = default;

  virtual bool IsNumber() const { return false; }
  virtual bool IsList() const { return false; }
  virtual bool IsSnapshot() const { return false; }
  // Whether the tree holds numbers only (no snapshot at any depth).
  virtual bool IsNumeric() const = 0;

  virtual bool Equals(const MixValue& other) const = 0;
  virtual std::unique_ptr<MixValue> Clone() const = 0;
  // A value of the same shape with every number 0.
  virtual std::unique_ptr<MixValue> CloneAndZero() const = 0;
  virtual void Scale(double factor) = 0;
  // value := factor * value + other (item by item).
  virtual void ScaleAndAdd(double factor, const MixValue& other) = 0;
  // Writes the value `fraction` of the way from this one towards `to` into `result`, which has
  // the shape of both; neither this value nor `to` changes.
  virtual void Interpolate(const MixValue& to, double fraction, MixValue& result) const = 0;

  // Whether two trees have the same shape: numbers against numbers, snapshots against
  // snapshots, and lists of the same size whose items have the same shapes.
  static bool HaveSameShape(const MixValue& a, const MixValue& b);

  const MixNumber& AsNumber() const;
  MixNumber& AsNumber();
  const MixList& AsList() const;
  MixList& AsList();
};

class MixNumber final : public MixValue {
 public:
  explicit MixNumber(double value) : value_(value) {}
  double value() const { return value_; }
  void set_value(double value) { value_ = value; }

  bool IsNumber() const override { return true; }
  bool IsNumeric() const override { return true; }
  bool Equals(const MixValue& other) const override;
  std::unique_ptr<MixValue> Clone() const override;
  std::unique_ptr<MixValue> CloneAndZero() const override;
  void Scale(double factor) override { value_ *= factor; }
  void ScaleAndAdd(double factor, const MixValue& other) override;
  void Interpolate(const MixValue& to, double fraction, MixValue& result) const override;

 private:
  double value_;
};

class MixList final : public MixValue {
 public:
  MixList() = default;
  // A list of `size` empty slots, to be filled with Set.
  explicit MixList(size_t size) : items_(size) {}
  explicit MixList(std::vector<std::unique_ptr<MixValue>> items) : items_(std::move(items)) {}

  size_t size() const { return items_.size(); }
  // Item `index`; an index past the end stops the program.
  const MixValue& Get(size_t index) const;
  MixValue& Get(size_t index);
  void Set(size_t index, std::unique_ptr<MixValue> item);
  // Takes item `index` out, leaving its slot empty.
  std::unique_ptr<MixValue> Take(size_t index);
  void Append(std::unique_ptr<MixValue> item) { items_.push_back(std::move(item)); }

  bool IsList() const override { return true; }
  bool IsNumeric() const override;
  bool Equals(const MixValue& other) const override;
  std::unique_ptr<MixValue> Clone() const override;
  std::unique_ptr<MixValue> CloneAndZero() const override;
  void Scale(double factor) override;
  void ScaleAndAdd(double factor, const MixValue& other) override;
  void Interpolate(const MixValue& to, double fraction, MixValue& result) const override;

 private:
  std::vector<std::unique_ptr<MixValue>> items_;
};

// Holds one reference to a computed-value snapshot. Mixes whole snapshots: by the snapshot's
// own interpolation when both are of one kind, else by switching at one half. Snapshots are not
// numbers: zeroing, scaling and adding leave the held snapshot as it is.
class MixSnapshot final : public MixValue {
 public:
  explicit MixSnapshot(base::RefPtr<ComputedValueSnapshot> snapshot)
      : snapshot_(std::move(snapshot)) {}
  const ComputedValueSnapshot* snapshot() const { return snapshot_.get(); }
  // The previous snapshot loses one reference.
  void set_snapshot(base::RefPtr<ComputedValueSnapshot> snapshot) {
    snapshot_ = std::move(snapshot);
  }

  bool IsSnapshot() const override { return true; }
  bool IsNumeric() const override { return false; }
  bool Equals(const MixValue& other) const override;
  std::unique_ptr<MixValue> Clone() const override;
  std::unique_ptr<MixValue> CloneAndZero() const override { return Clone(); }
  void Scale(double) override {}
  void ScaleAndAdd(double, const MixValue&) override {}
  void Interpolate(const MixValue& to, double fraction, MixValue& result) const override;

 private:
  base::RefPtr<ComputedValueSnapshot> snapshot_;
};

// The fixed part of a converted value. Two parts are of one kind exactly when their KindTag is
// the same address (one static marker per concrete kind).
class FixedPart : public base::RefCountedObject {
 public:
  virtual const void* KindTag() const = 0;
};

class FixedPartList final : public FixedPart {
 public:
  // Copies the vector; each entry (null allowed) gains one reference.
  explicit FixedPartList(std::vector<base::RefPtr<FixedPart>> parts) : parts_(std::move(parts)) {}
  static base::RefPtr<FixedPartList> Create(std::vector<base::RefPtr<FixedPart>> parts) {
    return base::MakeRefCounted<FixedPartList>(std::move(parts));
  }

  size_t size() const { return parts_.size(); }
  // Part `index` (may be null); an index past the end stops the program.
  FixedPart* Get(size_t index) const;
  const std::vector<base::RefPtr<FixedPart>>& parts() const { return parts_; }

  static const void* Tag();
  const void* KindTag() const override { return Tag(); }

 private:
  std::vector<base::RefPtr<FixedPart>> parts_;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_MIX_VALUE_H_
