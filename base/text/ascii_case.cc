/*
 * Lowers, compares and tests text one unit at a time, keeping no state. Where both sides have the
 * same unit type, the narrow and wide overloads forward to a shared template, so both widths
 * follow the same rules. Comparing wide text with narrow text goes through UnitEqualsByte instead,
 * because the two unit types widen differently. Lengths are compared before units are read by
 * index, so the loops carry no bounds tests of their own.
 */
#include "base/text/ascii_case.h"

namespace base {

namespace {

template <typename Unit>
std::basic_string<Unit> Lowered(BasicStringSpan<Unit> text) {
  std::basic_string<Unit> out(text.size(), Unit{0});
  for (uint64_t i = 0; i < text.size(); ++i) out[i] = LowerAsciiUnit(text[i]);
  return out;
}

template <typename Unit>
bool EqualLowered(BasicStringSpan<Unit> a, BasicStringSpan<Unit> b) {
  // Lowering never changes a length, so unequal sizes settle the answer, and the loop may index b
  // by the size of a.
  if (a.size() != b.size()) return false;
  for (uint64_t i = 0; i < a.size(); ++i) {
    if (LowerAsciiUnit(a[i]) != LowerAsciiUnit(b[i])) return false;
  }
  return true;
}

// Compares units [offset, offset + other.size()) of text with other.
template <typename Unit>
bool MatchesAt(BasicStringSpan<Unit> text, uint64_t offset, BasicStringSpan<Unit> other,
               CaseMatching matching) {
  // The callers have already checked that offset + other.size() does not pass the end of text.
  const BasicStringSpan<Unit> part = text.Substring(offset, other.size());
  switch (matching) {
    case CaseMatching::kSensitive:
      return BasicStringSpan<Unit>::SameText(part, other);
    case CaseMatching::kIgnoreAsciiCase:
      return EqualLowered(part, other);
  }
  // Reached only by a value outside the enumeration, such as 2; it fails even when other is empty.
  return false;
}

template <typename Unit>
bool Consists(BasicStringSpan<Unit> text, BasicStringSpan<Unit> set) {
  if (text.empty()) return true;
  return text.FindFirstNotOf(set) == BasicStringSpan<Unit>::kNone && !set.empty();
}

// The wide comparisons take the ASCII byte as a signed value, so no byte of 0x80 or above can
// equal a unit.
bool UnitEqualsByte(char16_t unit, char byte) {
  // The byte 0xE9 becomes -23 while the unit 0x00E9 becomes 233, so they differ; 'a' is 97 on both
  // sides.
  return static_cast<int32_t>(unit) == static_cast<int32_t>(static_cast<signed char>(byte));
}

}  // namespace

std::string LowerAsciiLetters(StringSpan text) { return Lowered(text); }
std::u16string LowerAsciiLetters(WideStringSpan text) { return Lowered(text); }

std::string UpperAsciiLetters(StringSpan text) {
  std::string out(text.size(), '\0');
  for (uint64_t i = 0; i < text.size(); ++i) out[i] = UpperAsciiUnit(text[i]);
  return out;
}

int CompareIgnoringAsciiCase(StringSpan a, StringSpan b) {
  const uint64_t common = a.size() < b.size() ? a.size() : b.size();
  for (uint64_t i = 0; i < common; ++i) {
    // The signed cast fixes the order whether or not the platform's char is signed: 0x80 becomes
    // -128 and sorts before 'a' at 97.
    const signed char x = static_cast<signed char>(LowerAsciiUnit(a[i]));
    const signed char y = static_cast<signed char>(LowerAsciiUnit(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool EqualIgnoringAsciiCase(StringSpan a, StringSpan b) { return EqualLowered(a, b); }
bool EqualIgnoringAsciiCase(WideStringSpan a, WideStringSpan b) { return EqualLowered(a, b); }

bool LoweredEqualsAsciiText(StringSpan text, StringSpan lower_ascii) {
  if (text.size() != lower_ascii.size()) return false;
  for (uint64_t i = 0; i < text.size(); ++i) {
    // Only the left side is lowered, so a capital in lower_ascii can never match.
    if (LowerAsciiUnit(text[i]) != lower_ascii[i]) return false;
  }
  return true;
}

bool LoweredEqualsAsciiText(WideStringSpan text, StringSpan lower_ascii) {
  if (text.size() != lower_ascii.size()) return false;
  for (uint64_t i = 0; i < text.size(); ++i) {
    if (!UnitEqualsByte(LowerAsciiUnit(text[i]), lower_ascii[i])) return false;
  }
  return true;
}

bool WideEqualsAsciiText(WideStringSpan text, StringSpan ascii) {
  if (text.size() != ascii.size()) return false;
  for (uint64_t i = 0; i < text.size(); ++i) {
    if (!UnitEqualsByte(text[i], ascii[i])) return false;
  }
  return true;
}

bool HasTextPrefix(StringSpan text, StringSpan prefix, CaseMatching matching) {
  return text.size() >= prefix.size() && MatchesAt(text, 0, prefix, matching);
}

bool HasTextPrefix(WideStringSpan text, WideStringSpan prefix, CaseMatching matching) {
  return text.size() >= prefix.size() && MatchesAt(text, 0, prefix, matching);
}

bool HasTextSuffix(StringSpan text, StringSpan suffix, CaseMatching matching) {
  // The size test has to come first: for "t" and ".txt" the unsigned 1 - 4 would wrap to a huge
  // offset.
  return text.size() >= suffix.size() &&
         MatchesAt(text, text.size() - suffix.size(), suffix, matching);
}

bool HasTextSuffix(WideStringSpan text, WideStringSpan suffix, CaseMatching matching) {
  return text.size() >= suffix.size() &&
         MatchesAt(text, text.size() - suffix.size(), suffix, matching);
}

bool ConsistsOfSetUnits(StringSpan text, StringSpan set) { return Consists(text, set); }
bool ConsistsOfSetUnits(WideStringSpan text, WideStringSpan set) { return Consists(text, set); }

int HexDigitValue(char16_t unit) {
  if (unit >= '0' && unit <= '9') return unit - '0';
  if (unit >= 'A' && unit <= 'F') return unit - 'A' + 10;
  if (unit >= 'a' && unit <= 'f') return unit - 'a' + 10;
  // This is also the value of '0', so a caller that must tell a bad digit from a zero has to test
  // the unit itself.
  return 0;
}

}  // namespace base
