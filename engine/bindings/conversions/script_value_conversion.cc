/*
 * Converts script values to native booleans, numbers and strings, and builds script values from
 * native results. Each integer conversion first gets a double through IntegerInput, then applies
 * one of three modes: range error, clamp or modulo. String conversions call the engine's ToString
 * when needed, then check or repair the native text. Failures go into the caller's
 * BindingErrorState and a neutral value is returned, so callers test the error state before using
 * a result. The array builders share MakeScriptArray and differ only in how they turn one element
 * into a script value.
 */
#include "engine/bindings/conversions/script_value_conversion.h"

#include <math.h>
#include <stdio.h>

#include <limits>

#include "base/check/check.h"
#include "engine/bindings/contexts/script_call.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/string_accumulator.h"
#include "engine/heap/string_concatenation.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

// All four values are exact as doubles, so comparisons against them do not round. 2^64 - 1 has no
// exact double, which is why the 64-bit clamp compares with 2^64 itself.
constexpr double kTwo31 = 2147483648.0;
constexpr double kTwo32 = 4294967296.0;
constexpr double kTwo53Minus1 = 9007199254740991.0;
constexpr double kTwo64 = 18446744073709551616.0;

// The number of `value`; a script exception is rethrown through `errors` and NaN returned with
// *ok false.
double ToNumberOrRethrow(v8::Isolate* isolate, v8::Local<v8::Value> value,
                         BindingErrorState& errors, bool* ok) {
  *ok = true;
  if (value->IsNumber()) return value.As<v8::Number>()->Value();
  // ToNumber can run script (valueOf, toString) and throws for symbols and BigInts. The try-catch
  // holds that exception so it can be handed to the error state; numbers return earlier and skip
  // this cost.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Number> number;
  if (!value->ToNumber(isolate->GetCurrentContext()).ToLocal(&number)) {
    errors.RethrowValue(try_catch.Exception());
    *ok = false;
    return 0;
  }
  return number->Value();
}

// The number for an integer conversion; false when it failed (errors records why).
bool IntegerInput(v8::Isolate* isolate, v8::Local<v8::Value> value, BindingErrorState& errors,
                  double* x) {
  // A separate flag is needed because the returned number cannot show failure: 0 is also a valid
  // input.
  bool ok;
  *x = ToNumberOrRethrow(isolate, value, errors, &ok);
  return ok;
}

double Truncate(double x) { return trunc(x); }

// sign(x) * floor(|x|) modulo `modulus`, as a non-negative value; NaN, zeros and infinities 0.
double WrapModulo(double x, double modulus) {
  // These inputs must leave before the cast in the callers: fmod of an infinity is NaN, and
  // casting NaN to an integer type is undefined.
  if (isnan(x) || isinf(x) || x == 0) return 0;
  double r = fmod(Truncate(x), modulus);
  // fmod keeps the sign of its first argument, so negatives are shifted up into range. With
  // modulus 256, -1.5 truncates to -1 and becomes 255; 300.7 truncates to 300 and becomes 44.
  if (r < 0) r += modulus;
  return r;
}

// The type name is the Web IDL one given by the caller, so an octet gives "Value is outside the
// 'octet' value range."
void ThrowOutOfRange(const char* type_name, BindingErrorState& errors) {
  RefString message;
  MakeConcatenatedString(CStringPart{"Value is outside the '"} + type_name + "' value range.",
                         &message);
  errors.ThrowTypeError(message);
}

// The engine string of `value` under a try-catch scope; empty after a rethrow.
v8::Local<v8::String> ToEngineString(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                     BindingErrorState& errors) {
  if (value->IsString()) return value.As<v8::String>();
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::String> string;
  // ToString can run script and throws for symbols. The empty handle returned after the rethrow is
  // how callers learn of the failure, since an empty string is a valid result.
  if (!value->ToString(isolate->GetCurrentContext()).ToLocal(&string)) {
    errors.RethrowValue(try_catch.Exception());
    return {};
  }
  return string;
}

}  // namespace

bool ConvertToBoolean(v8::Isolate* isolate, v8::Local<v8::Value> value, BindingErrorState&) {
  // Truthiness runs no script and cannot throw, so there is no try-catch and the error state goes
  // unused.
  return value->BooleanValue(isolate);
}

// Checks a number against inclusive bounds and returns it truncated toward zero. The result is
// still a double; callers can cast it because it lies within their type's range, or is 0 after an
// error.
double EnforceIntegerRange(double x, double minimum, double maximum, const char* type_name,
                           BindingErrorState& errors) {
  if (isnan(x) || isinf(x)) {
    errors.ThrowTypeError(BuildNonFiniteMessage(x, type_name));
    return 0;
  }
  // Truncation comes before the comparison, so fractions just outside a bound are accepted: for 0
  // to 255, both -0.9 and 255.9 pass, as 0 and 255, while 256 is an error.
  double truncated = Truncate(x);
  if (truncated >= minimum && truncated <= maximum) return truncated;
  ThrowOutOfRange(type_name, errors);
  return 0;
}

// Handles any value, though ToInt32Fast sends only those that are not already int32. The three
// modes differ for 2147483648: enforce records an error, clamp gives 2147483647 and wrap gives
// -2147483648.
int32_t ConvertToInt32(v8::Isolate* isolate, v8::Local<v8::Value> value, IntegerConversionMode mode,
                       BindingErrorState& errors) {
  double x;
  if (!IntegerInput(isolate, value, errors, &x)) return 0;
  switch (mode) {
    case kEnforceRange:
      return static_cast<int32_t>(EnforceIntegerRange(x, -kTwo31, kTwo31 - 1, "long", errors));
    case kClampConversion:
      // NaN fails every comparison, so without this test it would reach the cast below, which is
      // undefined for it. Infinities are caught by the two bound checks.
      if (isnan(x)) return 0;
      if (x >= kTwo31 - 1) return INT32_MAX;
      if (x <= -kTwo31) return INT32_MIN;
      return static_cast<int32_t>(Truncate(x));
    case kWrapConversion:
      // The modulo result lies in 0 to 2^32 - 1, so it is cast to unsigned first; going straight
      // to int32_t would be undefined for the upper half. For -1, WrapModulo gives 4294967295,
      // which becomes -1 again.
      return static_cast<int32_t>(static_cast<uint32_t>(WrapModulo(x, kTwo32)));
  }
  return 0;
}

uint32_t ConvertToUnsigned32(v8::Isolate* isolate, v8::Local<v8::Value> value,
                             IntegerConversionMode mode, BindingErrorState& errors) {
  // Int32 values are settled without floating point. The branches must give the same results as
  // the general path below, so a change to one mode belongs in both places.
  if (value->IsInt32()) {
    int32_t n = value.As<v8::Int32>()->Value();
    if (n >= 0) return static_cast<uint32_t>(n);
    if (mode == kEnforceRange) {
      ThrowOutOfRange("unsigned long", errors);
      return 0;
    }
    if (mode == kClampConversion) return 0;
    // The unsigned cast adds 2^32 to a negative number, which is the wrap result: -1 gives
    // 4294967295.
    return static_cast<uint32_t>(n);
  }
  double x;
  if (!IntegerInput(isolate, value, errors, &x)) return 0;
  switch (mode) {
    case kEnforceRange:
      return static_cast<uint32_t>(EnforceIntegerRange(x, 0, kTwo32 - 1, "unsigned long", errors));
    case kClampConversion:
      // This also sends negative infinity to 0; positive infinity meets the upper bound on the
      // next line.
      if (isnan(x) || x <= 0) return 0;
      if (x >= kTwo32 - 1) return UINT32_MAX;
      return static_cast<uint32_t>(Truncate(x));
    case kWrapConversion:
      return static_cast<uint32_t>(WrapModulo(x, kTwo32));
  }
  return 0;
}

// Truncates and reduces modulo 2^64, returning 0 for NaN and infinities. A negative remainder is
// negated and subtracted as an integer, because adding 2^64 in doubles would round: for -1 the sum
// would be 2^64 rather than 2^64 - 1.
uint64_t DoubleToUnsigned64Modulo(double x) {
  if (isnan(x) || isinf(x)) return 0;
  double r = fmod(Truncate(x), kTwo64);
  if (r >= 0) {
    // A remainder of 2^63 or more is converted in two parts, so the cast only sees values below
    // 2^63: 2^63 + 2048 becomes 2048 with bit 63 set afterwards.
    if (r >= 9223372036854775808.0) {
      return static_cast<uint64_t>(r - 9223372036854775808.0) | (uint64_t{1} << 63);
    }
    return static_cast<uint64_t>(r);
  }
  // 2^64 - |r|, in unsigned arithmetic.
  return uint64_t{0} - static_cast<uint64_t>(-r);
}

int64_t ConvertToInt64(v8::Isolate* isolate, v8::Local<v8::Value> value, IntegerConversionMode mode,
                       BindingErrorState& errors) {
  double x;
  if (!IntegerInput(isolate, value, errors, &x)) return 0;
  // The enforced bounds are plus and minus 2^53 - 1, not the int64_t limits, since beyond them a
  // double no longer identifies a single integer. In the wrap path 2^63 comes out as the smallest
  // int64_t.
  if (mode == kEnforceRange) {
    return static_cast<int64_t>(
        EnforceIntegerRange(x, -kTwo53Minus1, kTwo53Minus1, "long long", errors));
  }
  // No clamp form: clamp behaves as wrap.
  return static_cast<int64_t>(DoubleToUnsigned64Modulo(x));
}

uint64_t ConvertToUnsigned64(v8::Isolate* isolate, v8::Local<v8::Value> value,
                             IntegerConversionMode mode, BindingErrorState& errors) {
  if (value->IsInt32()) {
    int32_t n = value.As<v8::Int32>()->Value();
    if (n >= 0) return static_cast<uint64_t>(n);
    if (mode == kEnforceRange) {
      ThrowOutOfRange("unsigned long long", errors);
      return 0;
    }
    if (mode == kClampConversion) return 0;
    // Widening to signed 64 bits first extends the sign, so -1 becomes 2^64 - 1.
    return static_cast<uint64_t>(static_cast<int64_t>(n));
  }
  double x;
  if (!IntegerInput(isolate, value, errors, &x)) return 0;
  switch (mode) {
    case kEnforceRange:
      return static_cast<uint64_t>(
          EnforceIntegerRange(x, 0, kTwo53Minus1, "unsigned long long", errors));
    case kClampConversion:
      if (isnan(x) || x <= 0) return 0;
      // Below 2^64 the truncated double always fits uint64_t, so the cast that follows is defined;
      // anything from 2^64 up, infinity included, gets the maximum.
      if (x >= kTwo64) return UINT64_MAX;
      return static_cast<uint64_t>(Truncate(x));
    case kWrapConversion:
      return DoubleToUnsigned64Modulo(x);
  }
  return 0;
}

namespace {

// Shared body for the 8-bit and 16-bit unsigned types. T supplies the upper bound and the modulus,
// and type_name appears only in range errors.
template <typename T>
T ConvertToSmallUnsigned(v8::Isolate* isolate, v8::Local<v8::Value> value,
                         IntegerConversionMode mode, BindingErrorState& errors,
                         const char* type_name) {
  // The largest T as a double, exact for these widths. kMax + 1 is then the modulus: 256 for
  // uint8_t, 65536 for uint16_t.
  constexpr double kMax = static_cast<double>(std::numeric_limits<T>::max());
  if (value->IsInt32()) {
    int32_t n = value.As<v8::Int32>()->Value();
    if (n >= 0 && n <= kMax) return static_cast<T>(n);
    if (mode == kEnforceRange) {
      ThrowOutOfRange(type_name, errors);
      return 0;
    }
    if (mode == kClampConversion) return n < 0 ? 0 : static_cast<T>(kMax);
    // Narrowing keeps the low bits, which equals the modulo used for doubles: for uint8_t, 300
    // gives 44 and -1 gives 255.
    return static_cast<T>(n);
  }
  double x;
  if (!IntegerInput(isolate, value, errors, &x)) return 0;
  switch (mode) {
    case kEnforceRange:
      return static_cast<T>(EnforceIntegerRange(x, 0, kMax, type_name, errors));
    case kClampConversion:
      if (isnan(x) || x <= 0) return 0;
      if (x >= kMax) return static_cast<T>(kMax);
      return static_cast<T>(Truncate(x));
    case kWrapConversion:
      return static_cast<T>(WrapModulo(x, kMax + 1));
  }
  return 0;
}

}  // namespace

uint8_t ConvertToUnsigned8(v8::Isolate* isolate, v8::Local<v8::Value> value,
                           IntegerConversionMode mode, BindingErrorState& errors) {
  return ConvertToSmallUnsigned<uint8_t>(isolate, value, mode, errors, "octet");
}

uint16_t ConvertToUnsigned16(v8::Isolate* isolate, v8::Local<v8::Value> value,
                             IntegerConversionMode mode, BindingErrorState& errors) {
  return ConvertToSmallUnsigned<uint16_t>(isolate, value, mode, errors, "unsigned short");
}

int16_t ConvertToInt16(v8::Isolate* isolate, v8::Local<v8::Value> value, IntegerConversionMode,
                       BindingErrorState& errors) {
  // Narrowing keeps the low 16 bits, the same result that the modulo and shift below give for
  // other numbers.
  if (value->IsInt32()) return static_cast<int16_t>(value.As<v8::Int32>()->Value());
  double x;
  if (!IntegerInput(isolate, value, errors, &x)) return 0;
  double r = WrapModulo(x, 65536);
  // Moves the upper half of 0 to 65535 into the negative range: 40000 becomes -25536 and 32768
  // becomes -32768.
  if (r > 32767) r -= 65536;
  return static_cast<int16_t>(r);
}

// The path ToNumberFast takes for values that are not numbers. The success flag is dropped, so
// callers must look at the error state to tell a failed conversion from a real result.
double ConvertToNumberSlow(v8::Isolate* isolate, v8::Local<v8::Value> value,
                           BindingErrorState& errors) {
  bool ok;
  return ToNumberOrRethrow(isolate, value, errors, &ok);
}

float ConvertToRestrictedFloat(v8::Isolate* isolate, v8::Local<v8::Value> value,
                               BindingErrorState& errors) {
  double x = ToNumberFast(isolate, value, errors);
  if (errors.HadError()) return 0;
  // The finiteness test runs on the narrowed value, because a finite double can overflow a float:
  // 1e39 becomes infinity here and is refused, though ConvertToRestrictedDouble accepts it.
  float narrowed = static_cast<float>(x);
  if (isinf(narrowed) || isnan(narrowed)) {
    errors.ThrowTypeError(NonFiniteMessage(isinf(narrowed)).c_str());
    return 0;
  }
  return narrowed;
}

double ConvertToRestrictedDouble(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                 BindingErrorState& errors) {
  double x = ToNumberFast(isolate, value, errors);
  // ToNumberFast has no failure flag, so the error state is the only sign that the conversion
  // threw.
  if (errors.HadError()) return 0;
  if (isinf(x) || isnan(x)) {
    errors.ThrowTypeError(NonFiniteMessage(isinf(x)).c_str());
    return 0;
  }
  return x;
}

// Tells whether every code unit is at most U+00FF. The 8-bit test must come first, since the
// 16-bit characters are read right after it.
bool IsLatin1String(const RefString& string) {
  if (string.Is8Bit()) return true;
  const char16_t* units = string.record()->Characters16();
  uint32_t length = string.Length();
  uint32_t i = 0;
  // 16 units per step: OR the high bytes together.
  for (; i + 16 <= length; i += 16) {
    // A unit above 0xFF sets a bit in the high byte, and OR never clears one, so a single test
    // covers the block: one 0x0100 among 16 units leaves 0x0100 after masking. The loop below
    // takes the remaining units, fewer than 16.
    char16_t high = 0;
    for (uint32_t k = 0; k < 16; ++k) high |= units[i + k];
    if ((high & 0xFF00) != 0) return false;
  }
  for (; i < length; ++i) {
    if (units[i] > 0xFF) return false;
  }
  return true;
}

namespace {
bool IsLead(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsTrail(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
}  // namespace

bool HasUnpairedSurrogate(const RefString& string) {
  if (string.Is8Bit()) return false;
  const char16_t* units = string.record()->Characters16();
  uint32_t length = string.Length();
  for (uint32_t i = 0; i < length; ++i) {
    // Valid pairs are skipped whole, so a trail unit seen here has no lead before it. D83D DE00
    // passes, while DE00 D83D fails at its first unit.
    if (IsTrail(units[i])) return true;
    if (!IsLead(units[i])) continue;
    // The length test must come first, as it stops a lead in last position from reading past the
    // end.
    if (i + 1 == length || !IsTrail(units[i + 1])) return true;
    ++i;  // a valid pair
  }
  return false;
}

// Returns the string itself when nothing needs replacing. Otherwise it builds a copy in which each
// lone surrogate becomes one U+FFFD, so the number of units stays the same: D83D 0041 becomes FFFD
// 0041.
RefString ReplaceUnpairedSurrogates(const RefString& string) {
  if (!HasUnpairedSurrogate(string)) return string;
  // Reading 16-bit units is valid here because HasUnpairedSurrogate returns false for every 8-bit
  // string.
  const char16_t* units = string.record()->Characters16();
  uint32_t length = string.Length();
  StringAccumulator text;
  for (uint32_t i = 0; i < length; ++i) {
    char16_t unit = units[i];
    if (IsLead(unit) && i + 1 < length && IsTrail(units[i + 1])) {
      text.AppendUnit16(unit);
      // The increment consumes the trail, so the next turn does not see it as a lone surrogate.
      text.AppendUnit16(units[++i]);
    } else if (IsLead(unit) || IsTrail(unit)) {
      text.AppendUnit16(0xFFFD);
    } else if (unit <= 0xFF) {
      text.AppendByte(static_cast<uint8_t>(unit));
    } else {
      text.AppendUnit16(unit);
    }
  }
  RefString result;
  text.ToString(&result);
  return result;
}

RefString ConvertToByteString(v8::Isolate* isolate, v8::Local<v8::Value> value,
                              BindingErrorState& errors) {
  // An empty handle must not be dereferenced. It yields a default string without an error, so a
  // caller cannot take that result alone as failure.
  if (value.IsEmpty()) return RefString();
  v8::Local<v8::String> string = ToEngineString(isolate, value, errors);
  if (string.IsEmpty()) return RefString();
  RefString result = ScriptStringToNativeString(isolate, string, kExternalizeString);
  // The check runs on the native text after conversion, so it also covers text that a script's
  // toString produced.
  if (!IsLatin1String(result)) {
    errors.ThrowTypeError("The text holds a character above U+00FF, so it is not a byte string.");
    return RefString();
  }
  return result;
}

RefString ConvertToUsvString(v8::Isolate* isolate, v8::Local<v8::Value> value,
                             BindingErrorState& errors) {
  if (value.IsEmpty()) return RefString();
  v8::Local<v8::String> string = ToEngineString(isolate, value, errors);
  if (string.IsEmpty()) return RefString();
  // Lone surrogates are repaired rather than reported, so unlike ConvertToByteString the content
  // of the text never causes an error here.
  return ReplaceUnpairedSurrogates(ScriptStringToNativeString(isolate, string, kExternalizeString));
}

// Returns true when no script conversion is needed. Then either `value` is a string still to be
// turned into native text, or `value` is empty and `result` is final. On false, ConvertFully must
// run before `value` is used as a string.
bool ScriptStringConverter::Prepare() {
  if (value.IsEmpty() || value->IsString()) return true;
  if (value->IsInt32()) {
    result = IntegerToRefString(value.As<v8::Int32>()->Value());
    // Clearing the handle marks `result` as the answer; 42, for example, is now the text "42" and
    // ConvertToRefString returns it directly.
    value = v8::Local<v8::Value>();
    return true;
  }
  // Strings produced by ConvertFully are read with kCopyString, while strings passed in by script
  // keep the default kExternalizeString.
  mode = kCopyString;
  return false;
}

// Call only after Prepare returned false: `value` is dereferenced without an empty check. On
// success it is replaced by the converted string; on failure it stays unchanged and the exception
// is in `errors`.
bool ScriptStringConverter::ConvertFully(v8::Isolate* isolate, BindingErrorState& errors) {
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::String> string;
  if (!value->ToString(isolate->GetCurrentContext()).ToLocal(&string)) {
    errors.RethrowValue(try_catch.Exception());
    return false;
  }
  value = string;
  return true;
}

RefString ConvertToRefString(v8::Isolate* isolate, v8::Local<v8::Value> value,
                             BindingErrorState& errors) {
  ScriptStringConverter converter;
  converter.value = value;
  // The short circuit keeps ConvertFully from running on a value that Prepare has already settled.
  if (!converter.Prepare() && !converter.ConvertFully(isolate, errors)) return RefString();
  if (converter.value.IsEmpty()) return converter.result;
  return ScriptStringToNativeString(isolate, converter.value.As<v8::String>(), converter.mode);
}

// False has two meanings: the value is not array-like, with no error recorded, or reading `length`
// threw, with the exception recorded. Callers must check the error state to tell them apart;
// `*length` is written only on success.
bool GetArrayLikeLength(v8::Isolate* isolate, v8::Local<v8::Value> value, uint32_t* length,
                        BindingErrorState& errors) {
  if (!value->IsObject() || value->IsFunction() || value->IsDate()) return false;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> property;
  if (!value.As<v8::Object>()
           ->Get(context, EngineStringFromText(isolate, "length"))
           .ToLocal(&property)) {
    errors.RethrowValue(try_catch.Exception());
    return false;
  }
  if (property->IsNullOrUndefined()) return false;
  v8::Local<v8::Uint32> count;
  // ToUint32 wraps instead of refusing: a `length` of -1 gives 4294967295 and "abc" gives 0. It
  // can also run script and throw.
  if (!property->ToUint32(context).ToLocal(&count)) {
    errors.RethrowValue(try_catch.Exception());
    return false;
  }
  *length = count->Value();
  return true;
}

// Compares the value with the `count` allowed texts in order and records a type error naming the
// value and the enumeration when none matches. With a `count` of 0 every value is refused.
bool IsValidEnumValue(const RefString& value, const char* const* allowed, size_t count,
                      const char* enumeration_name, BindingErrorState& errors) {
  for (size_t i = 0; i < count; ++i) {
    if (value.EqualsCString(allowed[i])) return true;
  }
  RefString message;
  MakeConcatenatedString(
      CStringPart{kEnumValueLead} + value + kEnumValueMiddle + enumeration_name + ".", &message);
  errors.ThrowTypeError(message);
  return false;
}

bool AreValidEnumValues(const std::vector<RefString>& values, const char* const* allowed,
                        size_t count, const char* enumeration_name, BindingErrorState& errors) {
  // An empty vector is valid, and at most one error is recorded because the first failure ends the
  // loop.
  for (const RefString& value : values) {
    if (!IsValidEnumValue(value, allowed, count, enumeration_name, errors)) return false;
  }
  return true;
}

v8::Local<v8::Object> GetIteratorFromMethod(v8::Isolate* isolate, v8::Local<v8::Object> object,
                                            BindingErrorState& errors) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> method;
  if (!object->Get(context, v8::Symbol::GetIterator(isolate)).ToLocal(&method)) {
    errors.RethrowValue(try_catch.Exception());
    return {};
  }
  // A missing iterator method reads as undefined and ends here too, so objects that are not
  // iterable get this type error.
  if (!method->IsFunction()) {
    errors.ThrowTypeError("The object's iterator method is not callable.");
    return {};
  }
  v8::Local<v8::Value> iterator;
  if (!CallScriptFunctionGuarded(&iterator, method.As<v8::Function>(), nullptr, object, 0, nullptr,
                                 isolate)) {
    errors.RethrowValue(try_catch.Exception());
    return {};
  }
  if (!iterator->IsObject()) {
    errors.ThrowTypeError("The iterator is not an object.");
    return {};
  }
  return iterator.As<v8::Object>();
}

// Steps through the iterator by hand. Items are appended without clearing the vector, and those
// read before a failure stay in it, so callers should ignore its content on false. No handle scope
// is opened here, so the handles belong to the caller's scope and outlive this call.
bool ConvertToScriptValueSequence(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                  std::vector<v8::Local<v8::Value>>* items,
                                  BindingErrorState& errors) {
  // Primitive strings are refused here, although script can iterate over them.
  if (!value->IsObject()) {
    errors.ThrowTypeError(SequenceMessage(0).c_str());
    return false;
  }
  v8::Local<v8::Object> iterator = GetIteratorFromMethod(isolate, value.As<v8::Object>(), errors);
  if (iterator.IsEmpty()) return false;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> next;
  // `next` is read once, before the loop, as the iterator protocol requires; a script that
  // replaces it during iteration has no effect.
  if (!iterator->Get(context, v8::String::NewFromUtf8Literal(isolate, "next")).ToLocal(&next)) {
    errors.RethrowValue(try_catch.Exception());
    return false;
  }
  if (!next->IsFunction()) {
    errors.ThrowTypeError("The iterator's next method is not callable.");
    return false;
  }
  while (true) {
    v8::Local<v8::Value> result;
    if (!CallScriptFunctionGuarded(&result, next.As<v8::Function>(), nullptr, iterator, 0, nullptr,
                                   isolate)) {
      errors.RethrowValue(try_catch.Exception());
      return false;
    }
    if (!result->IsObject()) {
      errors.ThrowTypeError("The iterator result is not an object.");
      return false;
    }
    v8::Local<v8::Value> done;
    v8::Local<v8::Value> item;
    if (!result.As<v8::Object>()
             ->Get(context, v8::String::NewFromUtf8Literal(isolate, "done"))
             .ToLocal(&done)) {
      errors.RethrowValue(try_catch.Exception());
      return false;
    }
    // `done` is tested before `value` is read, so the final result's value is neither read nor
    // added. An iterator that never reports done keeps this loop running.
    if (done->BooleanValue(isolate)) return true;
    if (!result.As<v8::Object>()
             ->Get(context, v8::String::NewFromUtf8Literal(isolate, "value"))
             .ToLocal(&item)) {
      errors.RethrowValue(try_catch.Exception());
      return false;
    }
    items->push_back(item);
  }
}

v8::Local<v8::Value> ParseJsonToScriptValue(v8::Isolate* isolate, const RefString& text,
                                            BindingErrorState& errors) {
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> result;
  if (!v8::JSON::Parse(isolate->GetCurrentContext(),
                       RefStringToEngineString(isolate, RefStringSpan::FromRefString(text)))
           .ToLocal(&result)) {
    // The parse can only be reported when an exception was caught, so callers should test the
    // returned handle as well as the error state.
    if (try_catch.HasCaught()) errors.RethrowValue(try_catch.Exception());
    return {};
  }
  return result;
}

v8::Local<v8::Object> FreezeScriptObject(v8::Isolate* isolate, v8::Local<v8::Object> object) {
  // Freezing is shallow: objects held in properties stay changeable. Check() ends the process if
  // the operation throws, so this suits only objects whose freezing cannot fail.
  object->SetIntegrityLevel(isolate->GetCurrentContext(), v8::IntegrityLevel::kFrozen).Check();
  return object;
}

void SetReturnDouble(v8::ReturnValue<v8::Value> result, double value) { result.Set(value); }

void SetReturnUnsigned32(v8::ReturnValue<v8::Value> result, uint32_t value) {
  // Values below 2^31 fit an int32_t. Larger ones go out as doubles, since the signed cast would
  // show 0x80000000 to script as -2147483648.
  if (value < 0x80000000u) {
    result.Set(static_cast<int32_t>(value));
    return;
  }
  result.Set(static_cast<double>(value));
}

void SetReturnString(v8::ReturnValue<v8::Value> result, const RefString& value) {
  v8::Isolate* isolate = result.GetIsolate();
  // A null native string becomes the empty script string; SetReturnNullableString is the variant
  // that keeps null visible to script.
  if (value.IsNull()) {
    result.SetEmptyString();
    return;
  }
  result.Set(RefStringToEngineString(isolate, RefStringSpan::FromRefString(value)));
}

void SetReturnNullableString(v8::ReturnValue<v8::Value> result, const RefString& value) {
  if (value.IsNull()) {
    result.SetNull();
    return;
  }
  SetReturnString(result, value);
}

namespace {

// A script array of `count` elements made in the creation context of `creation_context`, each
// element from `element(i)` (converted in the current context); empty when a store fails.
template <typename ElementFunction>
v8::Local<v8::Value> MakeScriptArray(v8::Isolate* isolate, size_t count,
                                     v8::Local<v8::Object> creation_context,
                                     ElementFunction element) {
  v8::Local<v8::Context> current = isolate->GetCurrentContext();
  v8::Local<v8::Context> context = current;
  if (!creation_context.IsEmpty()) {
    v8::Local<v8::Context> own;
    // If the object no longer has a creation context, the array falls back to the current one.
    if (creation_context->GetCreationContext().ToLocal(&own)) context = own;
  }
  v8::Local<v8::Array> array;
  {
    // The entered context decides which realm's Array.prototype the array gets. The scope closes
    // before the loop so that the elements are converted in the caller's context.
    v8::Context::Scope enter(context);
    array = v8::Array::New(isolate, static_cast<int>(count));
  }
  for (uint32_t i = 0; i < count; ++i) {
    v8::Local<v8::Value> value = element(i);
    // CreateDataProperty defines an own property, so setters that script placed on Array.prototype
    // do not run. A throw and a refusal both count as failure, and the partly filled array is
    // dropped.
    if (!array->CreateDataProperty(current, i, value).FromMaybe(false)) return {};
  }
  return array;
}

v8::Local<v8::Value> WrapperOrUndefined(v8::Isolate* isolate, WrappableObject* object,
                                        v8::Local<v8::Object> creation_context) {
  v8::Local<v8::Value> wrapper = WrapNative(object, creation_context, isolate);
  // An empty handle cannot be stored in an array, so a failed wrap becomes undefined and the other
  // elements are kept.
  return wrapper.IsEmpty() ? v8::Undefined(isolate).As<v8::Value>() : wrapper;
}

v8::Local<v8::Value> ScriptString(v8::Isolate* isolate, const RefString& string) {
  return RefStringToEngineString(isolate, RefStringSpan::FromRefString(string));
}

}  // namespace

// The header's template for derived object types also ends here: it copies its pointers into this
// vector type, and overload resolution prefers this plain function to the template.
v8::Local<v8::Value> NativeSequenceToScriptArray(v8::Isolate* isolate,
                                                 const std::vector<WrappableObject*>& objects,
                                                 v8::Local<v8::Object> creation_context) {
  return MakeScriptArray(isolate, objects.size(), creation_context, [&](uint32_t i) {
    return WrapperOrUndefined(isolate, objects[i], creation_context);
  });
}

v8::Local<v8::Value> NativeSequenceToScriptArray(v8::Isolate* isolate,
                                                 const std::vector<RefString>& strings,
                                                 v8::Local<v8::Object> creation_context) {
  return MakeScriptArray(isolate, strings.size(), creation_context,
                         [&](uint32_t i) { return ScriptString(isolate, strings[i]); });
}

v8::Local<v8::Value> NativeSequenceToScriptArray(v8::Isolate* isolate,
                                                 const std::vector<std::vector<RefString>>& lists,
                                                 v8::Local<v8::Object> creation_context) {
  return MakeScriptArray(isolate, lists.size(), creation_context, [&](uint32_t i) {
    // Resolves to the overload for a list of strings, so inner arrays are made in the same
    // creation context as the outer one.
    v8::Local<v8::Value> inner = NativeSequenceToScriptArray(isolate, lists[i], creation_context);
    return inner.IsEmpty() ? v8::Undefined(isolate).As<v8::Value>() : inner;
  });
}

v8::Local<v8::Value> NativeSequenceToScriptArray(v8::Isolate* isolate,
                                                 const std::vector<float>& numbers,
                                                 v8::Local<v8::Object> creation_context) {
  return MakeScriptArray(isolate, numbers.size(), creation_context, [&](uint32_t i) {
    // Widening to double is exact, so script sees the float's true value: 0.1f shows as
    // 0.10000000149011612.
    return v8::Number::New(isolate, numbers[i]).As<v8::Value>();
  });
}

v8::Local<v8::Value> NativeSequenceToScriptArray(v8::Isolate* isolate,
                                                 const std::vector<double>& numbers,
                                                 v8::Local<v8::Object> creation_context) {
  return MakeScriptArray(isolate, numbers.size(), creation_context, [&](uint32_t i) {
    return v8::Number::New(isolate, numbers[i]).As<v8::Value>();
  });
}

v8::Local<v8::Value> NativeSequenceToScriptArray(v8::Isolate* isolate,
                                                 const std::vector<ObjectOrString>& elements,
                                                 v8::Local<v8::Object> creation_context) {
  return MakeScriptArray(isolate, elements.size(), creation_context,
                         [&](uint32_t i) -> v8::Local<v8::Value> {
                           const ObjectOrString& element = elements[i];
                           switch (element.tag) {
                             case ObjectOrString::kNull:
                               return v8::Null(isolate);
                             case ObjectOrString::kObject:
                               return WrapperOrUndefined(isolate, element.object, creation_context);
                             case ObjectOrString::kString:
                               return ScriptString(isolate, element.string);
                           }
                           KILN_NOTREACHED("an element of an unknown tag");
                         });
}

v8::Local<v8::Value> NativeSequenceToScriptArray(v8::Isolate* isolate,
                                                 const std::vector<ContextualScriptValue>& values,
                                                 v8::Local<v8::Object> creation_context) {
  return MakeScriptArray(isolate, values.size(), creation_context,
                         [&](uint32_t i) -> v8::Local<v8::Value> {
                           v8::Local<v8::Value> value = values[i].ToLocal(isolate);
                           // An element without a value is stored as null, since an empty handle
                           // cannot be stored.
                           if (value.IsEmpty()) return v8::Null(isolate);
                           return value;
                         });
}

}  // namespace engine
