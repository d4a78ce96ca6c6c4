// Length: the 8-byte length of computed styles and layout (a value, a flag byte, a type byte and
// a float flag), and StyleCalculation, the shared calculation behind a calculated length.
//
//   Length width = Length::Fixed(120);                  // 120px
//   Length half = Length::Percent(50);
//   Length mixed = Length::Calculated(10, 50, false);   // calc(10px + 50%), a new calculation
//   float used = ResolveLengthFloat(mixed, 200);        // 110
//   Length copy = mixed;                                // the calculation gains a reference
//
// A calculated length (type 7) holds a 32-bit handle to its calculation instead of a number: the
// handle names a slot of the calling thread's calculation table, and the calculation is counted.
// Copying such a length retains the calculation, destroying or overwriting one releases it, and
// the release that takes the count to 0 frees the calculation and its slot. Every other type
// releases nothing. Lengths and their calculations belong to the thread that made them (the
// engine's main thread); the counts are plain integers.

#ifndef RUNTIME_BASE_STYLE_STYLE_LENGTH_H_
#define RUNTIME_BASE_STYLE_STYLE_LENGTH_H_

#include <stdint.h>

namespace runtime_base {

// The type byte. Types 3 to 6 and 8 are the intrinsic kinds; 9 and 10 carry no value either.
enum class LengthType : uint8_t {
  kAuto = 0,  // unset, reported as auto
  kPercent = 1,
  kFixed = 2,  // pixels
  kMinContent = 3,
  kMaxContent = 4,
  kFillAvailable = 5,
  kFitContent = 6,
  kCalculated = 7,
  kExtendToZoom = 8,
  kDeviceWidth = 9,   // the viewport's width (viewport descriptions)
  kDeviceHeight = 10,  // the viewport's height (viewport descriptions)
  kNone = 11,  // absent, reported as none where a property allows it
};

// A calculation of the form pixels + percent% (of the percentage base), optionally clamped at 0.
struct StyleCalculation {
  int32_t count;
  float pixels;
  float percent;
  bool non_negative;

  float Evaluate(float percent_base) const;
  // The calculation comparison: the same terms and clamp.
  bool operator==(const StyleCalculation& other) const {
    return pixels == other.pixels && percent == other.percent && non_negative == other.non_negative;
  }
};

class Length {
 public:
  Length() = default;
  explicit Length(LengthType type) : type_(static_cast<uint8_t>(type)) {}
  // A length of `type` holding `value` as a float, or as an integer.
  Length(float value, LengthType type) : type_(static_cast<uint8_t>(type)) {
    value_.float_value = value;
  }
  Length(int32_t value, LengthType type) : type_(static_cast<uint8_t>(type)), is_float_(0) {
    value_.int_value = value;
  }
  static Length Fixed(float pixels) { return Length(pixels, LengthType::kFixed); }
  static Length Percent(float percent) { return Length(percent, LengthType::kPercent); }
  static Length Auto() { return Length(LengthType::kAuto); }
  static Length None() { return Length(LengthType::kNone); }
  // A calculated length over a new calculation (count 1, held by the result).
  static Length Calculated(float pixels, float percent, bool non_negative);

  Length(const Length& other);
  Length& operator=(const Length& other);
  Length(Length&& other) noexcept;
  Length& operator=(Length&& other) noexcept;
  ~Length() {
    if (IsCalculated()) ReleaseCalculation();
  }

  LengthType type() const { return static_cast<LengthType>(type_); }
  uint8_t flags() const { return flags_; }
  void set_flags(uint8_t flags) { flags_ = flags; }
  bool is_float() const { return is_float_ != 0; }
  bool IsAuto() const { return type() == LengthType::kAuto; }
  bool IsFixed() const { return type() == LengthType::kFixed; }
  bool IsPercent() const { return type() == LengthType::kPercent; }
  bool IsCalculated() const { return type() == LengthType::kCalculated; }
  bool IsNone() const { return type() == LengthType::kNone; }
  // Whether the type carries a number (percentages, pixels) in the value field.
  bool HasValue() const { return IsFixed() || IsPercent(); }

  // The number (an integer value converted); 0 for types that carry none. Inline: layout reads
  // the lengths of every box's paddings, margins and sizes many times over.
  float Value() const {
    if (!HasValue()) return 0;
    return is_float() ? value_.float_value : static_cast<float>(value_.int_value);
  }
  // The calculation of a calculated length (traps for other types).
  const StyleCalculation& Calculation() const;

  // Equal type and flag byte; absent lengths are always equal; otherwise equal numbers or, for
  // calculated lengths, equal calculations.
  bool operator==(const Length& other) const;
  // Copies `source` into `target`: the source's calculation is retained before the target's is
  // released, so assigning a length to itself keeps its calculation.
  static void Assign(Length* target, const Length& source) { *target = source; }

 private:
  void RetainCalculation() const;
  void ReleaseCalculation();

  union {
    float float_value = 0;
    int32_t int_value;
    uint32_t handle;  // type 7: the calculation's slot
  } value_;
  uint8_t flags_ = 0;
  uint8_t type_ = 0;
  uint8_t is_float_ = 1;
  uint8_t padding_ = 0;
};
static_assert(sizeof(Length) == 8, "a length is 8 bytes");

// Two lengths stored one after the other (corner radii, positions, sizes).
struct LengthPair {
  Length first;
  Length second;
  bool operator==(const LengthPair& other) const = default;

  // Both members equal by the length rules, first then second.
  static bool Equals(const LengthPair& a, const LengthPair& b) { return a == b; }
  // Copies both members into `target`, each source calculation retained before the target's is
  // released (so assigning a pair onto itself keeps its calculations alive).
  static void Assign(LengthPair* target, const LengthPair& source) {
    target->first = source.first;
    target->second = source.second;
  }
};

// Copies the lengths of [first, last) into the uninitialised storage at `destination`, each
// calculation retained.
void CopyLengthRange(const Length* first, const Length* last, Length* destination);
// Whether [first, last) and the run starting at `other` hold equal lengths entry by entry: equal
// type and flag bytes and, except for absent lengths, equal numbers (an integer read as a float)
// or equal calculations.
bool LengthRangesEqual(const Length* first, const Length* last, const Length* other);

// Four lengths, one per side of a box, stored left, right, top, bottom (index them with the side
// positions of style_groups.h): a clip rectangle, the slices of an edge image.
struct LengthEdges {
  Length sides[4];

  // Takes the sides in the order style text gives them and stores them left, right, top, bottom;
  // calculations are retained.
  static LengthEdges Create(const Length& top, const Length& right, const Length& bottom,
                            const Length& left) {
    return LengthEdges{{left, right, top, bottom}};
  }
  // The four sides in order equal by the length rules.
  static bool Equals(const LengthEdges& a, const LengthEdges& b) {
    return LengthRangesEqual(a.begin(), a.end(), b.begin());
  }
  // Copies the four sides into `target`, each source calculation retained before the target's is
  // released (so assigning a box onto itself keeps its calculations alive).
  static void Assign(LengthEdges* target, const LengthEdges& source) {
    for (int side = 0; side < 4; ++side) target->sides[side] = source.sides[side];
  }

  Length& operator[](int side) { return sides[side]; }
  const Length& operator[](int side) const { return sides[side]; }
  const Length* begin() const { return sides; }
  const Length* end() const { return sides + 4; }
  bool operator==(const LengthEdges& other) const = default;
};

// The used value of `length` in pixels: fixed lengths as they are, percentages and calculations
// against `percent_base`, every other type 0.
float ResolveLengthFloat(const Length& length, float percent_base);

// The length that measures from the near edge the position `length` measures from the far edge:
// the calculation 100% minus `length` (a length without a number counts as 0).
Length LengthFromFarEdge(const Length& length);

// The number of live calculations of the calling thread (for tests and leak checks).
uint32_t LiveStyleCalculationCount();

}  // namespace runtime_base

#endif  // RUNTIME_BASE_STYLE_STYLE_LENGTH_H_
