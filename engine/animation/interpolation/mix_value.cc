/*
 * Compares, copies, scales and mixes trees of mix values. Lists recurse into their items by index
 * until they reach a number, where the arithmetic happens, or a snapshot, which is passed along
 * whole or mixed by its own rule. The receiver's size drives each recursion, and the checked
 * accessors stop the program when the other tree lacks an item or holds a list or number of
 * another type. Interpolation writes into a result tree that must already have the right shape.
 */
#include "engine/animation/interpolation/mix_value.h"

#include <utility>

#include "base/check/check.h"

namespace engine {

// Each test settles one type: once it is found on either side, the answer depends on both having
// it. Two empty lists have the same shape.
bool MixValue::HaveSameShape(const MixValue& a, const MixValue& b) {
  if (a.IsNumber() || b.IsNumber()) return a.IsNumber() && b.IsNumber();
  if (a.IsSnapshot() || b.IsSnapshot()) return a.IsSnapshot() && b.IsSnapshot();
  if (!a.IsList() || !b.IsList()) return false;
  const MixList& x = a.AsList();
  const MixList& y = b.AsList();
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i) {
    if (!HaveSameShape(x.Get(i), y.Get(i))) return false;
  }
  return true;
}

const MixNumber& MixValue::AsNumber() const {
  // The check is what makes the unchecked downcast below valid.
  KILN_CHECK(IsNumber(), "not a mix number");
  return static_cast<const MixNumber&>(*this);
}

MixNumber& MixValue::AsNumber() {
  KILN_CHECK(IsNumber(), "not a mix number");
  return static_cast<MixNumber&>(*this);
}

const MixList& MixValue::AsList() const {
  KILN_CHECK(IsList(), "not a mix list");
  return static_cast<const MixList&>(*this);
}

MixList& MixValue::AsList() {
  KILN_CHECK(IsList(), "not a mix list");
  return static_cast<MixList&>(*this);
}

// --- MixNumber ---

bool MixNumber::Equals(const MixValue& other) const {
  // IsNumber is asked first because AsNumber stops the program on any other type.
  return other.IsNumber() && value_ == other.AsNumber().value_;
}

std::unique_ptr<MixValue> MixNumber::Clone() const { return std::make_unique<MixNumber>(value_); }

std::unique_ptr<MixValue> MixNumber::CloneAndZero() const {
  return std::make_unique<MixNumber>(0);
}

void MixNumber::ScaleAndAdd(double factor, const MixValue& other) {
  value_ = factor * value_ + other.AsNumber().value_;
}

void MixNumber::Interpolate(const MixValue& to, double fraction, MixValue& result) const {
  double a = value_;
  double b = to.AsNumber().value_;
  double mixed;
  // The ends are exact: no rounding of (1 - x) * a + x * b at 0 or 1.
  if (fraction == 0 || a == b) {
    // Equal infinite ends also stay infinite here, where the formula at a fraction above 1 would
    // subtract infinities and give NaN.
    mixed = a;
  } else if (fraction == 1) {
    // With an infinite start the formula would compute 0 * infinity at this end and give NaN.
    mixed = b;
  } else {
    // Fractions outside 0 to 1 extrapolate: 10 to 20 at 1.5 gives -5 + 30 = 25.
    mixed = (1 - fraction) * a + fraction * b;
  }
  result.AsNumber().value_ = mixed;
}

// --- MixList ---

const MixValue& MixList::Get(size_t index) const {
  // A slot in range can still be empty, after MixList(size) or Take, and stops the program just as
  // a bad index does.
  KILN_CHECK(index < items_.size() && items_[index] != nullptr, "mix list index out of range");
  return *items_[index];
}

MixValue& MixList::Get(size_t index) {
  KILN_CHECK(index < items_.size() && items_[index] != nullptr, "mix list index out of range");
  return *items_[index];
}

void MixList::Set(size_t index, std::unique_ptr<MixValue> item) {
  KILN_CHECK(index < items_.size(), "mix list index out of range");
  items_[index] = std::move(item);
}

std::unique_ptr<MixValue> MixList::Take(size_t index) {
  KILN_CHECK(index < items_.size(), "mix list index out of range");
  // The list keeps its size, so the other indices stay put; taking from an empty slot yields null.
  return std::move(items_[index]);
}

bool MixList::IsNumeric() const {
  for (const auto& item : items_) {
    // Empty slots are skipped instead of read through Get, so a list still being filled can be
    // asked.
    if (item != nullptr && !item->IsNumeric()) return false;
  }
  return true;
}

bool MixList::Equals(const MixValue& other) const {
  if (!other.IsList()) return false;
  const MixList& list = other.AsList();
  if (list.size() != size()) return false;
  for (size_t i = 0; i < size(); ++i) {
    if (!Get(i).Equals(list.Get(i))) return false;
  }
  return true;
}

std::unique_ptr<MixValue> MixList::Clone() const {
  auto copy = std::make_unique<MixList>(size());
  for (size_t i = 0; i < size(); ++i) copy->items_[i] = Get(i).Clone();
  return copy;
}

std::unique_ptr<MixValue> MixList::CloneAndZero() const {
  auto copy = std::make_unique<MixList>(size());
  for (size_t i = 0; i < size(); ++i) copy->items_[i] = Get(i).CloneAndZero();
  return copy;
}

void MixList::Scale(double factor) {
  for (size_t i = 0; i < size(); ++i) Get(i).Scale(factor);
}

void MixList::ScaleAndAdd(double factor, const MixValue& other) {
  const MixList& list = other.AsList();
  // Surplus items in `other` are ignored; a missing one stops the program in list.Get.
  for (size_t i = 0; i < size(); ++i) Get(i).ScaleAndAdd(factor, list.Get(i));
}

void MixList::Interpolate(const MixValue& to, double fraction, MixValue& result) const {
  const MixList& end = to.AsList();
  MixList& out = result.AsList();
  // Each result slot must already hold an item of the matching type, since the items write into it
  // and do not create it.
  for (size_t i = 0; i < size(); ++i) Get(i).Interpolate(end.Get(i), fraction, out.Get(i));
}

// --- MixSnapshot ---

bool MixSnapshot::Equals(const MixValue& other) const {
  // Compares identity: two snapshots holding equal values in separate objects differ here, and two
  // null ones are equal.
  return other.IsSnapshot() &&
         static_cast<const MixSnapshot&>(other).snapshot_.get() == snapshot_.get();
}

std::unique_ptr<MixValue> MixSnapshot::Clone() const {
  return std::make_unique<MixSnapshot>(snapshot_);
}

void MixSnapshot::Interpolate(const MixValue& to, double fraction, MixValue& result) const {
  KILN_CHECK(to.IsSnapshot() && result.IsSnapshot(), "snapshots mix only with snapshots");
  const auto& end = static_cast<const MixSnapshot&>(to);
  auto& out = static_cast<MixSnapshot&>(result);
  if (fraction == 0) {
    // Both ends hand on the held snapshot itself, so no new one is built and a null one passes
    // through.
    out.set_snapshot(snapshot_);
  } else if (fraction == 1) {
    out.set_snapshot(end.snapshot_);
  } else if (snapshot_ != nullptr && end.snapshot_ != nullptr &&
             snapshot_->Kind() == end.snapshot_->Kind()) {
    out.set_snapshot(snapshot_->InterpolateTo(*end.snapshot_, fraction));
  } else {
    // Reached when the kinds differ or either snapshot is null: 0.49 keeps the start, 0.5 already
    // takes the end.
    out.set_snapshot(fraction < 0.5 ? snapshot_ : end.snapshot_);
  }
}

// --- FixedPartList ---

FixedPart* FixedPartList::Get(size_t index) const {
  // Unlike in MixList::Get, a null entry is allowed. The returned pointer is borrowed; the list
  // keeps its reference.
  KILN_CHECK(index < parts_.size(), "fixed part index out of range");
  return parts_[index].get();
}

const void* FixedPartList::Tag() {
  // The marker's address identifies the kind; its value carries no meaning.
  static const char kMarker = 0;
  return &kMarker;
}

}  // namespace engine
