/*
 * Converts between parsed style values and the typed keywords, numbers, unit values and lengths
 * that scripts handle, and does arithmetic on lengths. Factories that take names from scripts
 * check them and answer bad input with a type error and null, while the plain Create functions
 * take their arguments as given. ToStyleValue leads back to a parsed value, through the style
 * value pool except for custom identifiers. Sums of lengths stay simple when both sides have the
 * same unit name and otherwise go through TypedCalcLength.
 */
#include "engine/css/cssom/typed_style_value.h"

#include <math.h>
#include <string.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/cssom/typed_calc_length.h"
#include "engine/css/style_ids.h"
#include "engine/css/style_tables.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value.h"
#include "engine/css/values/style_value_constructors.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/string_accumulator.h"

namespace engine {

namespace {

constexpr char kNumberName[] = "number";
constexpr char kPercentName[] = "percent";
constexpr char kPercentSign[] = "%";

RefString Text(const char* text) {
  RefString out;
  MakeRefString(&out, text);
  return out;
}

// `prefix` followed by `name`.
RefString MessageWithName(const char* prefix, const RefString& name) {
  StringAccumulator text;
  text.AppendSpan(SpanFromCString(prefix));
  text.AppendSpan(RefStringSpan::FromRefString(name));
  RefString out;
  text.ToString(&out);
  return out;
}

// Gives 0 for a null string as well as for the quirky em. A string stores its characters in either
// 8 or 16 bits, so the lookup has to pick the matching form before reading them.
int32_t UnitSuffixCode(const RefString& name) {
  RefStringRecord* record = name.record();
  if (record == nullptr) return 0;
  const int32_t unit =
      record->Is8Bit()
          ? UnitCodeFromName(reinterpret_cast<const char*>(record->Characters8()), record->length)
          : UnitCodeFromName(record->Characters16(), record->length);
  // The quirky em's text belongs to the default style sheet: scripts cannot name it.
  return unit == kQuirkyEmsUnitCode ? 0 : unit;
}

// Percent has two spellings: the word in any letter case, and the exact sign "%". Everything else
// is looked up as a unit suffix, such as "px".
int32_t PercentOrSuffixCode(const RefString& name) {
  if (EqualsIgnoringAsciiCase(name, kPercentName) || name.EqualsCString(kPercentSign)) {
    return kUnitPercentage;
  }
  return UnitSuffixCode(name);
}

}  // namespace

// --- Keywords ---

TypedKeywordValue* TypedKeywordValue::Create(const RefString& keyword) {
  return MakeGarbageCollected<TypedKeywordValue>(keyword);
}

TypedKeywordValue* TypedKeywordValue::CreateChecked(const RefString& keyword,
                                                    BindingErrorState* errors) {
  // Only emptiness is refused. A text that is no known keyword is accepted and becomes a custom
  // identifier in ToStyleValue.
  if (keyword.IsEmpty()) {
    errors->ThrowTypeError("The keyword of a CSSKeywordValue must not be empty.");
    return nullptr;
  }
  return Create(keyword);
}

RefString TypedStyleValue::ToText() const {
  const StyleValue* value = ToStyleValue();
  RefString text = value != nullptr ? value->ToText() : RefString();
  // Covers both a missing style value and one whose text is null, so callers get an empty string
  // and never a null one.
  if (text.IsNull()) MakeRefString(&text, "");
  return text;
}

// Null means that the value is not a keyword, so a caller can go on to try another typed form.
TypedKeywordValue* TypedKeywordValue::FromStyleValue(const StyleValue& value) {
  switch (value.value_class()) {
    case StyleValueClass::kInherit:
      return Create(Text("inherit"));
    case StyleValueClass::kInitial:
      return Create(Text("initial"));
    case StyleValueClass::kUnset:
      return Create(Text("unset"));
    case StyleValueClass::kIdentifier:
      return Create(KeywordNameString(To<IdentifierStyleValue>(value).keyword()));
    case StyleValueClass::kCustomIdent: {
      const auto& ident = To<CustomIdentStyleValue>(value);
      // Only an identifier with property id 0 becomes a keyword; one that carries a property is
      // treated like the classes that have no keyword form.
      if (ident.property() != 0) return nullptr;
      return Create(ident.text().string());
    }
    default:
      return nullptr;
  }
}

const StyleValue* TypedKeywordValue::ToStyleValue() const {
  // Stays 0 when the text is null, outside the length limits or not in the keyword table; all of
  // these lead to a custom identifier below.
  int32_t keyword = 0;
  RefStringRecord* record = keyword_.record();
  // Keyword names are 1..42 code units; a longer text is always a custom identifier.
  if (record != nullptr && record->length >= 1 && record->length <= 42) {
    keyword = record->Is8Bit()
                  ? StyleKeywordIdFromName(reinterpret_cast<const char*>(record->Characters8()),
                                           record->length)
                  : StyleKeywordIdFromName(record->Characters16(), record->length);
  }
  StyleValuePool& pool = StyleValuePool::Instance();
  if (keyword == 0) return CreateCustomIdentValue(keyword_);
  // These three have style value classes of their own, as the switch in FromStyleValue shows, so
  // they must not be made as plain identifiers. "inherit" takes this branch, while "auto" goes on
  // to the identifier below.
  if (keyword == kKeywordInherit || keyword == kKeywordInitial || keyword == kKeywordUnset) {
    return pool.CssWideValue(keyword);
  }
  return pool.GetIdentifierStyleValue(keyword);
}

// --- Numbers and unit values ---

TypedNumericValue* TypedNumericValue::FromStyleValue(const NumericStyleValue& value) {
  return TypedSimpleLength::Create(value.DoubleValue(), value.UnitType());
}

TypedUnitValue* TypedUnitValue::Create(double value, int32_t unit) {
  return MakeGarbageCollected<TypedUnitValue>(value, unit);
}

TypedUnitValue* TypedUnitValue::FromNumericStyleValue(const NumericStyleValue& value) {
  // A calculated value cannot be given as one number with one unit, so it has no unit value form.
  if (value.IsCalculated()) return nullptr;
  return Create(value.DoubleValue(), value.UnitType());
}

TypedUnitValue* TypedUnitValue::CreateFromUnitName(double value, const RefString& unit_name,
                                                   BindingErrorState* errors) {
  int32_t unit = TypedUnitFromName(unit_name);
  // Acceptance goes by ranges of unit codes and so depends on the order in which the units are
  // numbered: a unit added inside a range becomes available to scripts without any change here.
  bool accepted = (unit >= kUnitNumber && unit <= kUnitChs) ||
                  (unit >= kUnitDegrees && unit <= kUnitFraction) || unit == kUnitQuirkyEms;
  if (!accepted) {
    errors->ThrowTypeError(MessageWithName("A CSSUnitValue cannot have the unit ", unit_name));
    return nullptr;
  }
  return Create(value, unit);
}

// Converts by the size of a full circle: 100 gradians give 100 * 360 / 400 = 90, and 0.25 turns
// give 90 as well. A unit that is not an angle gives 0, the same as a true zero angle, so the
// caller has to know the unit's type first.
double TypedUnitValue::ToDegrees() const {
  switch (unit_) {
    case kUnitDegrees:
      return value_;
    case kUnitRadians:
      return value_ * 180.0 / M_PI;
    case kUnitGradians:
      return value_ * 360.0 / 400.0;
    case kUnitTurns:
      return value_ * 360.0;
    default:
      return 0;
  }
}

// Percent is reported as a type of its own and not as a length. The range tests rely on the
// numbering of the units, with each family in one unbroken run; the quirky em is tested
// separately.
const char* TypedUnitValue::TypeName() const {
  if (unit_ == kUnitNumber) return kNumberName;
  if (unit_ == kUnitPercentage) return kPercentName;
  if ((unit_ >= kUnitEms && unit_ <= kUnitUserUnits) || unit_ == kUnitQuirkyEms) return "length";
  if (unit_ >= kUnitDegrees && unit_ <= kUnitTurns) return "angle";
  if (unit_ == kUnitMilliseconds || unit_ == kUnitSeconds) return "time";
  if (unit_ == kUnitHertz || unit_ == kUnitKilohertz) return "frequency";
  if (unit_ >= kUnitDotsPerPixel && unit_ <= kUnitDotsPerCentimeter) return "resolution";
  if (unit_ == kUnitFraction) return "flex";
  return "unknown";
}

bool TypedUnitValue::ContainsPercent() const { return unit_ == kUnitPercentage; }

const StyleValue* TypedUnitValue::ToStyleValue() const {
  return StyleValuePool::Instance().CreateNumeric(value_, unit_);
}

TypedNumberValue* TypedNumberValue::Create(double value) {
  return MakeGarbageCollected<TypedNumberValue>(value);
}

const StyleValue* TypedNumberValue::ToStyleValue() const {
  return StyleValuePool::Instance().CreateNumeric(value_, kUnitNumber);
}

// --- Lengths ---

TypedSimpleLength* TypedLengthValue::AsSimpleLength() {
  // The kind test is what makes the downcast valid, so each subclass must report its own kind.
  return Kind() == TypedValueKind::kSimpleLength ? static_cast<TypedSimpleLength*>(this) : nullptr;
}

TypedCalcLength* TypedLengthValue::AsCalcLength() {
  return Kind() == TypedValueKind::kCalcLength ? static_cast<TypedCalcLength*>(this) : nullptr;
}

namespace {

// Whether `b` is a simple length written with the same unit name as the simple length `a`.
bool SameUnitName(TypedSimpleLength* a, TypedLengthValue* b) {
  // Compares names and not codes. The sum made afterwards takes the unit code of `a`.
  TypedSimpleLength* other = b->AsSimpleLength();
  return other != nullptr && TypedUnitName(a->unit()) == TypedUnitName(other->unit());
}

// Subtracting 4px from 10px gives the simple length 6px. Adding 5% to 10px has no common unit, so
// `a` is first turned into a calc length and `b` is then added to it.
TypedLengthValue* CombineLengths(TypedLengthValue* a, TypedLengthValue* b, bool subtract) {
  TypedSimpleLength* simple = a->AsSimpleLength();
  // Two simple lengths of one unit stay simple; everything else is summed term by term.
  if (simple != nullptr && SameUnitName(simple, b)) {
    const TypedSimpleLength& other = *b->AsSimpleLength();
    return subtract ? simple->Subtract(other) : simple->Add(other);
  }
  TypedCalcLength* calc = TypedCalcLength::FromLength(a);
  // A length that has no calc form makes the whole sum null, so callers of Add and Subtract must
  // expect null.
  if (calc == nullptr) return nullptr;
  return subtract ? calc->Subtract(b) : calc->Add(b);
}

}  // namespace

TypedLengthValue* TypedLengthValue::Add(TypedLengthValue* a, TypedLengthValue* b) {
  return CombineLengths(a, b, false);
}

TypedLengthValue* TypedLengthValue::Subtract(TypedLengthValue* a, TypedLengthValue* b) {
  return CombineLengths(a, b, true);
}

TypedSimpleLength* TypedSimpleLength::Create(double value, int32_t unit) {
  return MakeGarbageCollected<TypedSimpleLength>(value, unit);
}

TypedSimpleLength* TypedSimpleLength::CreateFromUnitName(double value, const RefString& unit_name,
                                                         BindingErrorState* errors) {
  int32_t unit = TypedLengthUnitFromName(unit_name);
  // Accepts the units that have a slot in a calc length, which keeps both length types to the same
  // set of units for names given by scripts.
  if (!TypedCalcLengthSlots::IsSlotUnit(unit)) {
    errors->ThrowTypeError(MessageWithName("A CSSSimpleLength cannot have the unit ", unit_name));
    return nullptr;
  }
  return Create(value, unit);
}

// Adds the bare numbers and keeps this length's unit without converting the other: 10px and 1in
// would give 11px. The units must therefore match, which CombineLengths checks before calling; the
// same holds for Subtract.
TypedSimpleLength* TypedSimpleLength::Add(const TypedSimpleLength& other) const {
  return Create(value_ + other.value_, unit_);
}

TypedSimpleLength* TypedSimpleLength::Subtract(const TypedSimpleLength& other) const {
  return Create(value_ - other.value_, unit_);
}

TypedSimpleLength* TypedSimpleLength::Multiply(double factor) const {
  return Create(value_ * factor, unit_);
}

TypedSimpleLength* TypedSimpleLength::Divide(double divisor) const {
  return Create(value_ / divisor, unit_);
}

bool TypedSimpleLength::ContainsPercent() const { return unit_ == kUnitPercentage; }

const StyleValue* TypedSimpleLength::ToStyleValue() const {
  return StyleValuePool::Instance().CreateNumeric(value_, unit_);
}

// --- Unit names ---

int32_t TypedUnitFromName(const RefString& name) {
  // "number" names the absence of a unit and is no suffix, so it is matched before the suffix
  // lookup.
  if (EqualsIgnoringAsciiCase(name, kNumberName)) return kUnitNumber;
  return PercentOrSuffixCode(name);
}

// Unlike TypedUnitFromName, this gives "number" no special meaning, since a plain number is not a
// length.
int32_t TypedLengthUnitFromName(const RefString& name) { return PercentOrSuffixCode(name); }

RefString TypedUnitName(int32_t unit) {
  // Percent is written as the word even when it was read from the sign: "%" becomes
  // kUnitPercentage and comes back as "percent".
  return Text(unit == kUnitPercentage ? kPercentName : UnitSuffixText(unit));
}

}  // namespace engine
