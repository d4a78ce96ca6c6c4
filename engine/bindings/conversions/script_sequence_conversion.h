// Sequence conversions: a script array, or any other object with a usable length property, into a
// native vector of one element kind; and the trailing arguments of a variadic member into the
// same vector forms.
//
//   engine::BindingErrorState errors(isolate, engine::kOperationContext, "Widget", "setStops");
//   engine::BufferVector<double> stops =
//       engine::ConvertScriptValueToSequence<engine::RestrictedNumberElement>(info[0], 1, isolate,
//                                                                             errors);
//   if (errors.HadError()) return;
//
// An element kind is a small traits type: its element representation, the vector form (a
// BufferVector for plain elements, a GcHeapVector for collected objects), the largest count and
// the element conversion. The count is read once, before any element; elements are read by index
// only (no iteration protocol), so an object whose length is 3 yields its properties 0, 1 and 2,
// reading undefined for missing ones. A count above the kind's maximum is refused before anything
// is allocated. Note: the count is chosen by script, so room is reserved for at most
// kSequenceReservationCap elements up front and the vector grows as elements arrive; an object
// that claims a huge length and throws on its first element costs nothing.
//
// On any failure the result is empty (no buffer) and the error state holds the error: a type error
// for a value that is not a sequence, a range error for a count above the limit, the script's own
// exception (a rethrow) when a getter threw, or the element conversion's error. Main thread only,
// in the current context.

#ifndef ENGINE_BINDINGS_CONVERSIONS_SCRIPT_SEQUENCE_CONVERSION_H_
#define ENGINE_BINDINGS_CONVERSIONS_SCRIPT_SEQUENCE_CONVERSION_H_

#include <stdint.h>
#include <v8.h>

#include <algorithm>
#include <utility>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/engine_dictionary.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/gc_heap_vector.h"
#include "engine/heap/ref_string.h"
#include "engine/heap/vector_allocation_size.h"

namespace engine {

// The most elements reserved before any has been read.
inline constexpr uint32_t kSequenceReservationCap = 16384;

// The room reserved for a sequence of `count` elements before the first is read.
inline uint32_t InitialSequenceCapacity(uint32_t count) {
  return std::min(count, kSequenceReservationCap);
}

// The fixed message of a count above the element kind's limit.
inline constexpr const char kSequenceTooLongMessage[] = "The sequence has too many elements.";

// Plain vectors hold below 2 GiB less 4 KiB of elements.
template <typename T>
inline constexpr uint32_t kPlainSequenceMaxCount =
    static_cast<uint32_t>(kVectorMaxElements<sizeof(T)>);
// Collected backings hold at most 128 MiB of elements.
template <typename T>
inline constexpr uint32_t kCollectedSequenceMaxCount =
    static_cast<uint32_t>(kGcVectorBackingByteLimit / sizeof(T));

// Records the type error of an element that is not an instance of `interface_name`.
void ReportNotAnInterfaceElement(const char* interface_name, BindingErrorState& errors);

// Element kinds. Convert answers false when the conversion failed (the error is recorded).
struct RestrictedNumberElement {
  using Element = double;
  using Vector = BufferVector<double>;
  static constexpr uint32_t kMaxCount = kPlainSequenceMaxCount<double>;
  static bool Convert(v8::Isolate* isolate, v8::Local<v8::Value> value, double* out,
                      BindingErrorState& errors) {
    *out = ConvertToRestrictedDouble(isolate, value, errors);
    return !errors.HadError();
  }
};

struct UnrestrictedNumberElement {
  using Element = double;
  using Vector = BufferVector<double>;
  static constexpr uint32_t kMaxCount = kPlainSequenceMaxCount<double>;
  static bool Convert(v8::Isolate* isolate, v8::Local<v8::Value> value, double* out,
                      BindingErrorState& errors) {
    *out = ToNumberFast(isolate, value, errors);
    return !errors.HadError();
  }
};

struct StringElement {
  using Element = RefString;
  using Vector = BufferVector<RefString>;
  static constexpr uint32_t kMaxCount = kPlainSequenceMaxCount<RefString>;
  static bool Convert(v8::Isolate* isolate, v8::Local<v8::Value> value, RefString* out,
                      BindingErrorState& errors) {
    *out = ConvertToRefString(isolate, value, errors);
    return !errors.HadError();
  }
};

// Elements that are themselves sequences of strings.
struct StringSequenceElement {
  using Element = BufferVector<RefString>;
  using Vector = BufferVector<BufferVector<RefString>>;
  static constexpr uint32_t kMaxCount = kPlainSequenceMaxCount<BufferVector<RefString>>;
  static bool Convert(v8::Isolate* isolate, v8::Local<v8::Value> value,
                      BufferVector<RefString>* out, BindingErrorState& errors);
};

// Interface objects: wrappers of Native's interface (or of an interface derived from it). Any other
// value is a type error naming the interface.
template <typename Native>
struct InterfaceElement {
  using Element = Native*;
  using Vector = GcHeapVector<Native*>;
  static constexpr uint32_t kMaxCount = kCollectedSequenceMaxCount<Native*>;
  static bool Convert(v8::Isolate* isolate, v8::Local<v8::Value> value, Native** out,
                      BindingErrorState& errors) {
    if (!EngineInstanceData::From(isolate)->HasInstance(&Native::kWrapperTypeRecord, value)) {
      ReportNotAnInterfaceElement(Native::kWrapperTypeRecord.interface_name, errors);
      return false;
    }
    *out = static_cast<Native*>(NativeOfWrapper(value.As<v8::Object>()));
    return true;
  }
};

// Open-ended dictionaries: objects, undefined and null; anything else is a type error.
struct EngineDictionaryElement {
  using Element = EngineDictionary;
  using Vector = BufferVector<EngineDictionary>;
  static constexpr uint32_t kMaxCount = kPlainSequenceMaxCount<EngineDictionary>;
  static bool Convert(v8::Isolate* isolate, v8::Local<v8::Value> value, EngineDictionary* out,
                      BindingErrorState& errors) {
    *out = EngineDictionary::Construct(isolate, value, errors);
    return !errors.HadError();
  }
};

// Engine value handles, kept as they are (valid for the caller's handle scope).
struct ScriptValueElement {
  using Element = v8::Local<v8::Value>;
  using Vector = BufferVector<v8::Local<v8::Value>>;
  static constexpr uint32_t kMaxCount = kPlainSequenceMaxCount<v8::Local<v8::Value>>;
  static bool Convert(v8::Isolate*, v8::Local<v8::Value> value, v8::Local<v8::Value>* out,
                      BindingErrorState&) {
    *out = value;
    return true;
  }
};

// Values held for later, with the current context.
struct ContextualValueElement {
  using Element = ContextualScriptValue;
  using Vector = BufferVector<ContextualScriptValue>;
  static constexpr uint32_t kMaxCount = kPlainSequenceMaxCount<ContextualScriptValue>;
  static bool Convert(v8::Isolate* isolate, v8::Local<v8::Value> value, ContextualScriptValue* out,
                      BindingErrorState& errors);
};

namespace internal {

// Step one of every sequence conversion: the count of `value` (an array's own length, else its
// array-like length), checked against `max_count`. False with the error recorded when `value` is
// no sequence or is too long.
bool ReadSequenceCount(v8::Isolate* isolate, v8::Local<v8::Value> value, int32_t argument_index,
                       uint32_t max_count, uint32_t* count, BindingErrorState& errors);

}  // namespace internal

// Fills `out` (which must be empty) with the elements of `value` converted by Kind; true on
// success. `argument_index` is the member argument's 1-based position for the not-a-sequence
// message, 0 for a nested sequence or one that is no argument. On failure `out` is left empty.
template <typename Kind>
bool ConvertScriptValueToSequenceInto(v8::Local<v8::Value> value, int32_t argument_index,
                                      v8::Isolate* isolate, BindingErrorState& errors,
                                      typename Kind::Vector& out) {
  uint32_t count = 0;
  if (!internal::ReadSequenceCount(isolate, value, argument_index, Kind::kMaxCount, &count, errors))
    return false;
  if (count == 0) return true;
  out.ReserveCapacity(InitialSequenceCapacity(count));
  v8::Local<v8::Object> object = value.As<v8::Object>();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::TryCatch try_catch(isolate);
  for (uint32_t i = 0; i < count; ++i) {
    v8::Local<v8::Value> element;
    if (!object->Get(context, i).ToLocal(&element)) {
      errors.RethrowValue(try_catch.Exception());
      out.Clear();
      out.ShrinkCapacity(0);
      return false;
    }
    typename Kind::Element converted{};
    if (!Kind::Convert(isolate, element, &converted, errors) || errors.HadError()) {
      out.Clear();
      out.ShrinkCapacity(0);
      return false;
    }
    out.Append(std::move(converted));
  }
  return true;
}

// The returning form, for the plain vector kinds.
template <typename Kind>
typename Kind::Vector ConvertScriptValueToSequence(v8::Local<v8::Value> value,
                                                   int32_t argument_index, v8::Isolate* isolate,
                                                   BindingErrorState& errors) {
  typename Kind::Vector result;
  ConvertScriptValueToSequenceInto<Kind>(value, argument_index, isolate, errors, result);
  return result;
}

// Fills `out` (empty) with the arguments of `info` from `start_index` on, converted by Kind
// (nothing when there are none). The first failing conversion ends it with `out` empty and its
// error recorded.
template <typename Kind>
bool ConvertVariadicArgumentsInto(const v8::FunctionCallbackInfo<v8::Value>& info,
                                  int32_t start_index, BindingErrorState& errors,
                                  typename Kind::Vector& out) {
  int32_t length = info.Length();
  if (start_index < 0 || start_index >= length) return true;
  uint32_t count = static_cast<uint32_t>(length - start_index);
  if (count > Kind::kMaxCount) {
    errors.ThrowSecondNativeError(kSequenceTooLongMessage);
    return false;
  }
  out.ReserveCapacity(count);
  for (int32_t i = start_index; i < length; ++i) {
    typename Kind::Element converted{};
    if (!Kind::Convert(info.GetIsolate(), info[i], &converted, errors) || errors.HadError()) {
      out.Clear();
      out.ShrinkCapacity(0);
      return false;
    }
    out.Append(std::move(converted));
  }
  return true;
}

template <typename Kind>
typename Kind::Vector ConvertVariadicArguments(const v8::FunctionCallbackInfo<v8::Value>& info,
                                               int32_t start_index, BindingErrorState& errors) {
  typename Kind::Vector result;
  ConvertVariadicArgumentsInto<Kind>(info, start_index, errors, result);
  return result;
}

}  // namespace engine

#endif  // ENGINE_BINDINGS_CONVERSIONS_SCRIPT_SEQUENCE_CONVERSION_H_
