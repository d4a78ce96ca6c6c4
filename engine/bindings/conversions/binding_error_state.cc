/*
 * Records a failed operation as a code, a message and, when there is an isolate, an exception
 * value, and puts off the throw until the error state is destroyed. The throwing methods add the
 * context's lead-in, build the value and store everything through SetError, so a later error
 * replaces an earlier one. Without an isolate they stop at code and message, and the silent
 * variant does the same by overriding them. The free functions at the end build the standard
 * texts, and the last one guards the start of a script constructor.
 */
#include "engine/bindings/conversions/binding_error_state.h"

#include <math.h>
#include <stdio.h>

#include "base/check/check.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_error_value.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/heap/string_concatenation.h"

namespace engine {
namespace {

RefString FromText(const char* text) {
  RefString string;
  MakeRefString(&string, text);
  return string;
}

// The largest value, 18446744073709551615, has 20 digits, so 24 bytes also hold the terminator.
// The cast makes the argument match %llu wherever uint64_t is a different type.
RefString Decimal(uint64_t n) {
  char text[24];
  snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(n));
  return FromText(text);
}

// The longest text, -9223372036854775808, takes 20 characters with its sign.
RefString SignedDecimal(int64_t n) {
  char text[24];
  snprintf(text, sizeof text, "%lld", static_cast<long long>(n));
  return FromText(text);
}

// The lead-in, whether it names a member after the interface, and whether an empty message is
// accepted (giving "<lead><names> failed.").
struct ContextShape {
  const char* lead_in;
  bool names_member;
  bool accepts_empty;
};

// Rows are indexed by context kind, so their order has to follow the constants 0 to 9. Kind 6 has
// no lead-in and gives null, as does a kind outside the table, such as 10 for no context.
const ContextShape* ShapeOf(int32_t kind) {
  static const ContextShape kShapes[] = {
      {kConstructingLead, false, true}, {kCallingLead, true, true},
      {kUsingLead, true, false},        {kReadingLead, true, false},
      {kSettingLead, true, false},      {kListingPropertiesLead, false, true},
      {nullptr, false, false},          {kReadingItemLead, false, false},
      {kSettingItemLead, false, false}, {kUsingLead, false, false},
  };
  if (kind < 0 || kind > 9 || kShapes[kind].lead_in == nullptr) return nullptr;
  return &kShapes[kind];
}

// Largest magnitude printed with 6 significant digits rather than in exponent form.
constexpr double kPlainNumberBound = 1e21;

}  // namespace

// An empty value never touches the isolate, which lets record-only states, whose isolate is null,
// pass through here.
void ScriptHandleSlot::Set(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  handle_.Reset();
  if (!value.IsEmpty()) handle_.Reset(isolate, value);
}

// Only a stored value is thrown; a state holding just a code ends silently. The early return also
// keeps a record-only state away from HandleScope, which needs a real isolate.
BindingErrorState::~BindingErrorState() {
  if (exception_.IsEmpty()) return;
  v8::HandleScope scope(isolate_);
  v8::Local<v8::Value> value = exception_.Get(isolate_);
  // While execution is terminating the value is dropped instead of thrown.
  if (!isolate_->IsExecutionTerminating()) isolate_->ThrowException(value);
  exception_.Clear();
}

// Code 0 is refused because HadError would then report no error while the destructor still threw
// the value.
void BindingErrorState::SetError(int32_t code, const RefString& message,
                                 v8::Local<v8::Value> value) {
  KILN_CHECK(code != kNoError, "an error is recorded with a code");
  code_ = code;
  message_ = message;
  exception_.Set(isolate_, value);
}

// The empty value also erases the exception of an earlier error, so an old value is not thrown
// under the new code.
void BindingErrorState::SetErrorCode(int32_t code, const RefString& message) {
  SetError(code, message, v8::Local<v8::Value>());
}

// The destructor looks at the value and not at the code, so dropping the value is what cancels the
// pending throw.
void BindingErrorState::Clear() {
  code_ = kNoError;
  message_ = RefString();
  exception_.Clear();
}

void BindingErrorState::RecordWithValue(int32_t code, const RefString& stored,
                                        v8::Local<v8::Value> value) {
  SetError(code, stored, value);
}

// Here message() returns the text with its lead-in, whereas for type errors and second native
// errors it returns the bare text.
void BindingErrorState::ThrowDomException(int32_t code, const RefString& message) {
  if (IsRecordOnly()) return SetErrorCode(code, AddContextToMessage(message));
  v8::HandleScope scope(isolate_);
  RefString prefixed = AddContextToMessage(message);
  // The new value's local handle ends with the scope; the global handle in the slot keeps the
  // value alive until the destructor.
  RecordWithValue(code, prefixed, CreateScriptErrorValue(isolate_, code, prefixed, RefString()));
}

void BindingErrorState::ThrowSecondNativeError(const RefString& message) {
  if (IsRecordOnly()) return SetErrorCode(kSecondNativeErrorCode, message);
  v8::HandleScope scope(isolate_);
  RecordWithValue(kSecondNativeErrorCode, message,
                  CreateScriptErrorValue(isolate_, kSecondNativeErrorCode,
                                         AddContextToMessage(message), RefString()));
}

// Both texts get the lead-in, but only the first becomes message(); the unsanitized one goes
// solely into the exception value's creation.
void BindingErrorState::ThrowSecurityError(const RefString& message, const RefString& unsanitized) {
  if (IsRecordOnly()) return SetErrorCode(kSecurityErrorCode, AddContextToMessage(message));
  v8::HandleScope scope(isolate_);
  RefString prefixed = AddContextToMessage(message);
  RecordWithValue(kSecurityErrorCode, prefixed,
                  CreateScriptErrorValue(isolate_, kSecurityErrorCode, prefixed,
                                         AddContextToMessage(unsanitized)));
}

// With a setter context for Widget.width and the message "bad", message() stays "bad" and only the
// exception value's text names Widget.width.
void BindingErrorState::ThrowTypeError(const RefString& message) {
  if (IsRecordOnly()) return SetErrorCode(kTypeErrorCode, message);
  v8::HandleScope scope(isolate_);
  RecordWithValue(
      kTypeErrorCode, message,
      CreateScriptErrorValue(isolate_, kTypeErrorCode, AddContextToMessage(message), RefString()));
}

// Stores the caller's value itself, with no lead-in and an empty message, so script receives the
// same value again. An empty value leaves only the code, and nothing is thrown.
void BindingErrorState::RethrowValue(v8::Local<v8::Value> value) {
  if (IsRecordOnly()) return SetErrorCode(kRethrowCode, RefString());
  SetError(kRethrowCode, RefString(), value);
}

// Forwards to the virtual overload, so a silent state's override is reached from here too.
void BindingErrorState::ThrowDomException(int32_t code, const char* message) {
  ThrowDomException(code, FromText(message));
}
void BindingErrorState::ThrowSecondNativeError(const char* message) {
  ThrowSecondNativeError(FromText(message));
}
void BindingErrorState::ThrowSecurityError(const char* message, const char* unsanitized) {
  ThrowSecurityError(FromText(message), FromText(unsanitized));
}
void BindingErrorState::ThrowTypeError(const char* message) { ThrowTypeError(FromText(message)); }

// Adds a lead-in only where kind and names fit: kinds 1 to 4 with a member name, or 0, 5, 7, 8 and
// 9 without one. Other combinations return the message unchanged, so they cannot trip the fatal
// checks in BuildContextMessage. For example, kind 1 without a member name adds nothing.
RefString BindingErrorState::AddContextToMessage(const RefString& message) const {
  // Empty stays empty here, so the "failed." ending is reached only by calling BuildContextMessage
  // directly.
  if (message.IsEmpty()) return message;
  if (member_name_ != nullptr) {
    if (interface_name_ == nullptr || context_kind_ == kNoContext) return message;
    // Relies on the four member kinds having consecutive numbers.
    if (context_kind_ < kOperationContext || context_kind_ > kSetterContext) return message;
    return BuildContextMessage(context_kind_, interface_name_, member_name_, message);
  }
  if (interface_name_ == nullptr) return message;
  switch (context_kind_) {
    case kConstructorContext:
    case kNamedEnumerationContext:
    case kIndexedGetterContext:
    case kIndexedSetterContext:
    case kFurtherInterfaceContext:
      return BuildContextMessage(context_kind_, interface_name_, nullptr, message);
    default:
      return message;
  }
}

// The base destructor runs next and throws a value it finds, for instance one stored through
// SetError, so the value has to go first. Testing the code is enough, since SetError refuses code
// 0.
SilentBindingErrorState::~SilentBindingErrorState() {
  if (code_ != kNoError) Clear();
}

void SilentBindingErrorState::ThrowDomException(int32_t code, const RefString& message) {
  SetErrorCode(code, message);
}
void SilentBindingErrorState::ThrowSecondNativeError(const RefString& message) {
  SetErrorCode(kSecondNativeErrorCode, message);
}
// The unsanitized text is dropped, as there is no exception value to carry it.
void SilentBindingErrorState::ThrowSecurityError(const RefString& message, const RefString&) {
  SetErrorCode(kSecurityErrorCode, message);
}
void SilentBindingErrorState::ThrowTypeError(const RefString& message) {
  SetErrorCode(kTypeErrorCode, message);
}
void SilentBindingErrorState::RethrowValue(v8::Local<v8::Value>) {
  SetErrorCode(kRethrowCode, RefString());
}

RefString BuildContextMessage(int32_t kind, const char* interface_name, const char* member_name,
                              const RefString& message) {
  const ContextShape* shape = ShapeOf(kind);
  KILN_CHECK(shape != nullptr, "a context kind without a lead-in");
  RefString result;
  // Kinds 0, 1 and 5 turn an empty message into the "failed." form. For other kinds an empty
  // message still takes the separator, with nothing after it.
  bool closing = message.IsEmpty() && shape->accepts_empty;
  if (shape->names_member) {
    KILN_CHECK(member_name != nullptr, "a member lead-in needs the member name");
    if (closing) {
      // Starting with a CStringPart makes + a string concatenation; two bare char pointers cannot
      // be added.
      MakeConcatenatedString(
          CStringPart{shape->lead_in} + interface_name + "." + member_name + kLeadFailedEnd,
          &result);
    } else {
      MakeConcatenatedString(CStringPart{shape->lead_in} + interface_name + "." + member_name +
                                 kLeadSeparator + message,
                             &result);
    }
    return result;
  }
  if (closing) {
    MakeConcatenatedString(CStringPart{shape->lead_in} + interface_name + kLeadFailedEnd, &result);
  } else {
    MakeConcatenatedString(CStringPart{shape->lead_in} + interface_name + kLeadSeparator + message,
                           &result);
  }
  return result;
}

RefString BuildArgumentCountMessage(uint32_t expected, uint32_t given) {
  return FromText(ArgumentCountMessage(expected, given).c_str());
}

// The last digit picks the suffix, except that 11, 12 and 13 keep "th" in every hundred: 1st, 22nd
// and 103rd, but 11th and 112th.
RefString BuildOrdinalText(int32_t n) {
  const char* suffix = "th";
  if (n % 10 == 1 && n % 100 != 11) {
    suffix = "st";
  } else if (n % 10 == 2 && n % 100 != 12) {
    suffix = "nd";
  } else if (n % 10 == 3 && n % 100 != 13) {
    suffix = "rd";
  }
  RefString result;
  MakeConcatenatedString(SignedDecimal(n) + CStringPart{suffix}, &result);
  return result;
}

// The name "list" with 2 gives "The list must have at least 2 entries."
RefString BuildNamedCountMessage(const char* name, uint32_t n) {
  RefString result;
  MakeConcatenatedString(
      CStringPart{"The "} + name + " must have at least " + Decimal(n) + " entries.", &result);
  return result;
}

// The number 2 with the text x gives "The 2nd value ('x') is not valid."
RefString BuildOrdinalValueMessage(int32_t n, const RefString& text) {
  RefString result;
  MakeConcatenatedString(
      CStringPart{"The "} + BuildOrdinalText(n) + " value ('" + text + "') is not valid.", &result);
  return result;
}

RefString BuildOrdinalOrFixedMessage(int32_t n) { return FromText(SequenceMessage(n).c_str()); }

// NaN and the infinities are handled first because printf would spell them its own way, such as
// "nan" and "inf".
RefString FormatDoubleForMessage(double x) {
  if (isnan(x)) return FromText("NaN");
  if (isinf(x)) return FromText(x > 0 ? "Infinity" : "-Infinity");
  char text[40];
  // The bound itself takes this branch: 1e21 gives "1.000000e+21".
  if (fabs(x) >= kPlainNumberBound) {
    snprintf(text, sizeof text, "%e", x);
  } else {
    // Six significant digits without trailing zeros: 2.50 gives "2.5", and 0.1 + 0.2 gives "0.3".
    // From a million up this format itself uses an exponent, so 1234567 gives "1.23457e+06".
    snprintf(text, sizeof text, "%.6g", x);
  }
  return FromText(text);
}

// Widening is exact, and rounding to six digits hides the float's own error, so 0.1f still prints
// as "0.1".
RefString FormatFloatForMessage(float x) { return FormatDoubleForMessage(static_cast<double>(x)); }

// The text depends only on whether x is an infinity, of either sign.
RefString BuildNonFiniteMessage(double x, const char*) {
  return FromText(NonFiniteMessage(isinf(x)).c_str());
}

// The numbers pass through double, which holds integers exactly up to 2^53.
RefString BuildIndexBoundMessage(uint64_t given, uint64_t bound) {
  return FromText(
      IndexBoundMessage(static_cast<double>(given), static_cast<double>(bound)).c_str());
}

// The mode is tested before `new`, so an object the engine instantiates itself is returned without
// the `new` check. Callers have to stop on false, as the return value or the error is already set.
bool BeginScriptConstructor(const v8::FunctionCallbackInfo<v8::Value>& info,
                            BindingErrorState& errors) {
  if (EngineInstanceData::From(info.GetIsolate())->constructor_mode != 1) {
    info.GetReturnValue().Set(info.This());  // the engine instantiates a wrapper
    return false;
  }
  if (info.IsConstructCall()) return true;
  errors.ThrowTypeError(kConstructorNeedsNew);
  return false;
}

}  // namespace engine
