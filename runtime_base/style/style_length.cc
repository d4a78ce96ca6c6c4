/*
 * Implements lengths whose calculations live in a per-thread table and are reference counted.
 * Calculated fills a slot with a count of 1, copies add to the count through RetainCalculation,
 * and moves hand the handle over without touching it. ReleaseCalculation frees the calculation and
 * its slot when the last length lets go. Whatever reads a calculation goes through Lookup, which
 * checks that the handle names a filled slot of the calling thread.
 */
#include "runtime_base/style/style_length.h"

#include <new>
#include <utility>
#include <vector>

#include "base/check/check.h"

namespace runtime_base {
namespace {

// The calling thread's calculations: handle h names slot h - 1 (so 0 is never a handle). Freed
// slots are reused, newest first.
struct CalculationTable {
  // A null entry marks a freed slot.
  std::vector<StyleCalculation*> slots;
  // Holds slot indexes, not handles, so each entry is one less than the handle it had.
  std::vector<uint32_t> free_slots;
  uint32_t live = 0;

  // Frees what is still held when the thread ends, whatever its count; freed slots are null and
  // deleting them does nothing.
  ~CalculationTable() {
    for (StyleCalculation* calculation : slots) delete calculation;
  }
};

CalculationTable& Table() {
  thread_local CalculationTable table;
  return table;
}

StyleCalculation* Lookup(uint32_t handle) {
  CalculationTable& table = Table();
  // The zero test comes first because handle - 1 would wrap around for 0.
  KILN_CHECK(handle != 0 && handle <= table.slots.size() && table.slots[handle - 1] != nullptr,
             "a calculated length names a live calculation of its thread");
  return table.slots[handle - 1];
}

}  // namespace

float StyleCalculation::Evaluate(float percent_base) const {
  float value = pixels + percent * percent_base / 100;
  // The clamp applies to the sum, not to each term: -30 pixels plus 10% of 100 is -20, which
  // becomes 0.
  if (non_negative && value < 0) return 0;
  return value;
}

Length Length::Calculated(float pixels, float percent, bool non_negative) {
  CalculationTable& table = Table();
  auto* calculation = new StyleCalculation{1, pixels, percent, non_negative};
  uint32_t slot;
  if (!table.free_slots.empty()) {
    slot = table.free_slots.back();
    table.free_slots.pop_back();
    table.slots[slot] = calculation;
  } else {
    slot = static_cast<uint32_t>(table.slots.size());
    table.slots.push_back(calculation);
  }
  ++table.live;
  Length length(LengthType::kCalculated);
  length.value_.handle = slot + 1;
  length.is_float_ = 0;
  // The count stays 1 whether the result is built in place or moved out, since a move does not
  // retain.
  return length;
}

Length::Length(const Length& other)
    : value_(other.value_),
      flags_(other.flags_),
      type_(other.type_),
      is_float_(other.is_float_),
      padding_(0) {
  if (IsCalculated()) RetainCalculation();
}

Length& Length::operator=(const Length& other) {
  // Retain before releasing, so that assigning a length to itself (or to a copy of itself)
  // never frees the calculation.
  if (other.IsCalculated()) other.RetainCalculation();
  // Must run before value_ is overwritten, because the release finds the calculation through the
  // old handle.
  if (IsCalculated()) ReleaseCalculation();
  value_ = other.value_;
  flags_ = other.flags_;
  type_ = other.type_;
  is_float_ = other.is_float_;
  return *this;
}

// The source is left as an auto length holding 0, so its destructor releases nothing; its flag
// byte stays.
Length::Length(Length&& other) noexcept
    : value_(other.value_),
      flags_(other.flags_),
      type_(other.type_),
      is_float_(other.is_float_),
      padding_(0) {
  // The reference moves with the handle.
  other.type_ = static_cast<uint8_t>(LengthType::kAuto);
  other.value_.float_value = 0;
  other.is_float_ = 1;
}

Length& Length::operator=(Length&& other) noexcept {
  // Without this test, moving a length onto itself would release its calculation and leave it
  // auto.
  if (this == &other) return *this;
  if (IsCalculated()) ReleaseCalculation();
  value_ = other.value_;
  flags_ = other.flags_;
  type_ = other.type_;
  is_float_ = other.is_float_;
  other.type_ = static_cast<uint8_t>(LengthType::kAuto);
  other.value_.float_value = 0;
  other.is_float_ = 1;
  return *this;
}

const StyleCalculation& Length::Calculation() const {
  KILN_CHECK(IsCalculated(), "only a calculated length has a calculation");
  return *Lookup(value_.handle);
}

bool Length::operator==(const Length& other) const {
  if (type_ != other.type_ || flags_ != other.flags_) return false;
  if (IsNone()) return true;
  if (IsCalculated()) {
    // Two handles may name separate calculations with the same terms; those compare equal, and
    // their counts play no part.
    return value_.handle == other.value_.handle || Calculation() == other.Calculation();
  }
  // Types without a number read as 0 on both sides, so two auto lengths are equal whatever their
  // value field holds.
  return Value() == other.Value();
}

// Const because only the shared count in the table changes, not the length itself.
void Length::RetainCalculation() const { ++Lookup(value_.handle)->count; }

// Leaves the old handle in value_, so the caller must overwrite the length or be destroying it.
void Length::ReleaseCalculation() {
  StyleCalculation* calculation = Lookup(value_.handle);
  if (--calculation->count > 0) return;
  CalculationTable& table = Table();
  table.slots[value_.handle - 1] = nullptr;
  table.free_slots.push_back(value_.handle - 1);
  --table.live;
  delete calculation;
}

float ResolveLengthFloat(const Length& length, float percent_base) {
  switch (length.type()) {
    case LengthType::kFixed:
      return length.Value();
    case LengthType::kPercent:
      return length.Value() * percent_base / 100;
    case LengthType::kCalculated:
      return length.Calculation().Evaluate(percent_base);
    case LengthType::kAuto:
    case LengthType::kMinContent:
    case LengthType::kMaxContent:
    case LengthType::kFillAvailable:
    case LengthType::kFitContent:
    case LengthType::kExtendToZoom:
    case LengthType::kDeviceWidth:
    case LengthType::kDeviceHeight:
    case LengthType::kNone:
      return 0;
  }
  return 0;
}

// For 10px + 30% the result is -10px + 70%: on a base of 200 the input is 70 and the result 130.
// It stays unclamped because a position may be negative, as 150% turns into -50%. Each call makes
// a new calculation, even for a fixed length.
Length LengthFromFarEdge(const Length& length) {
  float pixels = 0;
  float percent = 0;
  if (length.IsCalculated()) {
    pixels = length.Calculation().pixels;
    percent = length.Calculation().percent;
  } else if (length.IsPercent()) {
    percent = length.Value();
  } else {
    pixels = length.Value();
  }
  return Length::Calculated(-pixels, 100 - percent, false);
}

uint32_t LiveStyleCalculationCount() { return Table().live; }

void CopyLengthRange(const Length* first, const Length* last, Length* destination) {
  // Constructs in place instead of assigning, since assignment would first read the type of
  // whatever the raw storage holds and might release it.
  for (; first != last; ++first, ++destination) new (destination) Length(*first);
}

// The run at other must be at least as long as the first range; an empty range is equal to
// anything.
bool LengthRangesEqual(const Length* first, const Length* last, const Length* other) {
  for (; first != last; ++first, ++other) {
    if (!(*first == *other)) return false;
  }
  return true;
}

}  // namespace runtime_base
