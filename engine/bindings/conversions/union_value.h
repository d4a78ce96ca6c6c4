// UnionValue: the native form of a script value given where a member declares a union of types
// (a string or a number; an interface object, a typed array or a string), and its conversions.
//
//   inline constexpr char kNodeOrStringMessage[] = "The value is neither a Node nor a string.";
//   using NodeOrString = engine::UnionValue<kNodeOrStringMessage, false,
//                                           engine::InterfaceAlternative<Node>,
//                                           engine::StringAlternative>;
//   NodeOrString value;
//   engine::ConvertScriptValueToUnion(isolate, info[0], value, engine::kNonNullableUnionUse,
//   errors); if (errors.HadError()) return; if (value.tag() == 1) Use(value.Get<0>());
//
// The tag is 0 for no value (null) or 1..N for the alternative that holds it, numbered in the
// union's declaration order. Each alternative has its own slot; setting one stores its slot and
// the tag and leaves the other slots as they were (readers go by the tag). The union owns its
// strings, vectors and embedded records; collected objects in its slots are kept alive by Trace,
// which the owner (or the stack of the member call) must reach.
//
// Conversion tests the alternatives by kind in a fixed order, whatever their declaration order:
// nullable null and undefined first, then interfaces, array buffers, typed arrays, sequences
// (script arrays), dictionaries (undefined, null, objects), booleans, numbers, and strings as the
// last resort for every remaining value. Without a string alternative a number alternative is the
// last resort, and without either a boolean one. When nothing applies the union's own message is
// recorded as a type error. A failing alternative's conversion leaves the union unchanged with its
// error recorded. Main thread only, in the current context.

#ifndef ENGINE_BINDINGS_CONVERSIONS_UNION_VALUE_H_
#define ENGINE_BINDINGS_CONVERSIONS_UNION_VALUE_H_

#include <stddef.h>
#include <stdint.h>
#include <v8.h>

#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/dictionary_record.h"
#include "engine/bindings/conversions/script_buffer_views.h"
#include "engine/bindings/conversions/script_sequence_conversion.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/gc_trace_traits.h"
#include "engine/heap/ref_string.h"

namespace engine {

// Conversion modes of a union use.
inline constexpr int32_t kNullableUnionUse = 0;
inline constexpr int32_t kNonNullableUnionUse = 1;

// The kinds of alternative, in the order the conversion tests them.
enum class UnionStep : int32_t {
  kInterface,
  kArrayBuffer,
  kView,
  kSequence,
  kDictionary,
  kBoolean,
  kNumber,
  kString,
};

// The script array of a plain sequence slot (strings and numbers); empty for other elements.
template <typename T>
v8::Local<v8::Value> SequenceSlotToScript(v8::Isolate* isolate, const BufferVector<T>& slot,
                                          v8::Local<v8::Object> creation_context) {
  if constexpr (std::is_same_v<T, RefString>) {
    return NativeSequenceToScriptArray(isolate, std::vector<RefString>(slot.begin(), slot.end()),
                                       creation_context);
  } else if constexpr (std::is_same_v<T, double>) {
    return NativeSequenceToScriptArray(isolate, std::vector<double>(slot.begin(), slot.end()),
                                       creation_context);
  } else {
    return {};
  }
}

// Alternatives. Each names its step and slot; Matches says whether its step takes the value;
// Convert fills the slot (false when it recorded an error); ToScript makes the script form
// (empty when it has none).
template <typename Native>
struct InterfaceAlternative {
  static constexpr UnionStep kStep = UnionStep::kInterface;
  using Slot = Native*;
  static bool Matches(v8::Isolate* isolate, v8::Local<v8::Value> value) {
    return EngineInstanceData::From(isolate)->HasInstance(&Native::kWrapperTypeRecord, value);
  }
  static bool Convert(v8::Isolate*, v8::Local<v8::Value> value, Slot* slot, BindingErrorState&) {
    *slot = static_cast<Native*>(NativeOfWrapper(value.As<v8::Object>()));
    return true;
  }
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const Slot& slot,
                                       v8::Local<v8::Object> creation_context) {
    return WrapNative(slot, creation_context, isolate);
  }
};

// An array buffer: the native buffer shares the script buffer's memory (and keeps it alive); back
// in script it is a new buffer over that memory.
struct ArrayBufferAlternative {
  static constexpr UnionStep kStep = UnionStep::kArrayBuffer;
  using Slot = std::shared_ptr<ArrayBufferRecord>;
  static bool Matches(v8::Isolate*, v8::Local<v8::Value> value) { return value->IsArrayBuffer(); }
  static bool Convert(v8::Isolate*, v8::Local<v8::Value> value, Slot* slot,
                      BindingErrorState& errors) {
    ArrayBufferRecord* record = ToNativeArrayBuffer(value.As<v8::ArrayBuffer>());
    if (record == nullptr) {
      errors.ThrowTypeError("The ArrayBuffer given is too large.");
      return false;
    }
    *slot = Slot(record, &ReleaseArrayBuffer);
    return true;
  }
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const Slot& slot,
                                       v8::Local<v8::Object>) {
    return NativeArrayBufferToScript(isolate, slot.get());
  }
};

// A typed array of View's kind; the native view shares the script buffer's memory. A view over a
// shared buffer is refused with a type error.
template <typename View>
struct TypedArrayAlternative {
  static constexpr UnionStep kStep = UnionStep::kView;
  using Slot = std::shared_ptr<View>;
  static bool Matches(v8::Isolate*, v8::Local<v8::Value> value) {
    return IsScriptTypedArrayOfKind(value, View::kViewKind);
  }
  static bool Convert(v8::Isolate*, v8::Local<v8::Value> value, Slot* slot,
                      BindingErrorState& errors) {
    std::unique_ptr<View> view = ToTypedArrayOfKind<View>(value, errors);
    if (view == nullptr) return false;
    *slot = std::move(view);
    return true;
  }
  // A new script array of the kind over the view's memory.
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const Slot& slot,
                                       v8::Local<v8::Object>) {
    if (slot == nullptr) return {};
    return NativeTypedArrayToScript(isolate, *slot);
  }
};

// A sequence of Kind's elements (a plain vector kind), for script arrays.
template <typename Kind>
struct SequenceAlternative {
  static constexpr UnionStep kStep = UnionStep::kSequence;
  using Slot = typename Kind::Vector;
  static bool Matches(v8::Isolate*, v8::Local<v8::Value> value) { return value->IsArray(); }
  static bool Convert(v8::Isolate* isolate, v8::Local<v8::Value> value, Slot* slot,
                      BindingErrorState& errors) {
    Slot converted;
    if (!ConvertScriptValueToSequenceInto<Kind>(value, 0, isolate, errors, converted)) return false;
    *slot = std::move(converted);
    return true;
  }
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const Slot& slot,
                                       v8::Local<v8::Object> creation_context) {
    return SequenceSlotToScript(isolate, slot, creation_context);
  }
};

// A dictionary record filled by the dictionary type's conversion; back in script it is the object
// the dictionary type's writer makes (no script form without a writer).
template <typename Record,
          void (*kConvert)(v8::Isolate*, v8::Local<v8::Value>, Record&, BindingErrorState&),
          v8::Local<v8::Value> (*kToScript)(v8::Isolate*, const Record&, v8::Local<v8::Object>) =
              nullptr>
struct DictionaryAlternative {
  static constexpr UnionStep kStep = UnionStep::kDictionary;
  using Slot = Record;
  static bool Matches(v8::Isolate*, v8::Local<v8::Value> value) {
    return value->IsNullOrUndefined() || value->IsObject();
  }
  static bool Convert(v8::Isolate* isolate, v8::Local<v8::Value> value, Slot* slot,
                      BindingErrorState& errors) {
    Record converted;
    kConvert(isolate, value, converted, errors);
    if (errors.HadError()) return false;
    *slot = converted;
    return true;
  }
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const Slot& slot,
                                       v8::Local<v8::Object> creation_context) {
    if constexpr (kToScript == nullptr) {
      return {};
    } else {
      return kToScript(isolate, slot, creation_context);
    }
  }
};

struct BooleanAlternative {
  static constexpr UnionStep kStep = UnionStep::kBoolean;
  using Slot = bool;
  static bool Matches(v8::Isolate*, v8::Local<v8::Value> value) { return value->IsBoolean(); }
  static bool Convert(v8::Isolate* isolate, v8::Local<v8::Value> value, Slot* slot,
                      BindingErrorState& errors) {
    *slot = ToBooleanFast(isolate, value, errors);
    return !errors.HadError();
  }
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const Slot& slot,
                                       v8::Local<v8::Object>) {
    return v8::Boolean::New(isolate, slot);
  }
};

// Numbers: unrestricted doubles, restricted doubles (finite only) and 32-bit integers (wrapping).
enum class UnionNumberKind { kUnrestricted, kRestricted, kInt32 };

template <UnionNumberKind kKind>
struct NumberAlternative {
  static constexpr UnionStep kStep = UnionStep::kNumber;
  using Slot = std::conditional_t<kKind == UnionNumberKind::kInt32, int32_t, double>;
  static bool Matches(v8::Isolate*, v8::Local<v8::Value> value) { return value->IsNumber(); }
  static bool Convert(v8::Isolate* isolate, v8::Local<v8::Value> value, Slot* slot,
                      BindingErrorState& errors) {
    Slot converted;
    if constexpr (kKind == UnionNumberKind::kInt32) {
      converted = ToInt32Fast(isolate, value, errors, kWrapConversion);
    } else if constexpr (kKind == UnionNumberKind::kRestricted) {
      converted = ConvertToRestrictedDouble(isolate, value, errors);
    } else {
      converted = ToNumberFast(isolate, value, errors);
    }
    if (errors.HadError()) return false;
    *slot = converted;
    return true;
  }
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const Slot& slot,
                                       v8::Local<v8::Object>) {
    return v8::Number::New(isolate, slot);
  }
};
using DoubleAlternative = NumberAlternative<UnionNumberKind::kUnrestricted>;
using RestrictedDoubleAlternative = NumberAlternative<UnionNumberKind::kRestricted>;
using Int32Alternative = NumberAlternative<UnionNumberKind::kInt32>;

// Strings: the string conversion, the scalar-value conversion, or an enumeration's values.
struct StringAlternative {
  static constexpr UnionStep kStep = UnionStep::kString;
  using Slot = RefString;
  static bool Matches(v8::Isolate*, v8::Local<v8::Value>) { return true; }
  static bool Convert(v8::Isolate* isolate, v8::Local<v8::Value> value, Slot* slot,
                      BindingErrorState& errors) {
    return ConvertStringMember(isolate, value, false, slot, errors);
  }
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const Slot& slot,
                                       v8::Local<v8::Object>) {
    return StringMemberToScript(isolate, slot, false);
  }
};

struct UsvStringAlternative : StringAlternative {
  static bool Convert(v8::Isolate* isolate, v8::Local<v8::Value> value, Slot* slot,
                      BindingErrorState& errors) {
    RefString converted = ConvertToUsvString(isolate, value, errors);
    if (errors.HadError()) return false;
    *slot = converted;
    return true;
  }
};

// `kValues` is a static table of `kCount` valid values; `kName` names the enumeration type.
template <const char* const* kValues, size_t kCount, const char* kName>
struct EnumerationAlternative : StringAlternative {
  static bool Convert(v8::Isolate* isolate, v8::Local<v8::Value> value, Slot* slot,
                      BindingErrorState& errors) {
    return ConvertEnumerationMember(isolate, value, kValues, kCount, kName, slot, errors);
  }
  static bool IsValid(const RefString& value) {
    NonThrowingErrorState errors;
    return IsValidEnumValue(value, kValues, kCount, kName, errors);
  }
};

template <const char* kMessage, bool kNullable, typename... Alternatives>
class UnionValue {
 public:
  using AlternativeList = std::tuple<Alternatives...>;
  template <size_t I>
  using AlternativeAt = std::tuple_element_t<I, AlternativeList>;
  template <size_t I>
  using SlotAt = typename AlternativeAt<I>::Slot;
  static constexpr size_t kCount = sizeof...(Alternatives);
  static constexpr bool kIsNullable = kNullable;
  static constexpr const char* kTypeMessage = kMessage;

  UnionValue() = default;

  int32_t tag() const { return tag_; }
  bool IsNull() const { return tag_ == 0; }

  // Stores alternative I's slot and names it in the tag.
  template <size_t I>
  void Set(SlotAt<I> value) {
    std::get<I>(slots_) = std::move(value);
    tag_ = static_cast<int32_t>(I) + 1;
  }
  // Alternative I's slot, whatever the tag.
  template <size_t I>
  const SlotAt<I>& Get() const {
    return std::get<I>(slots_);
  }
  // An enumeration alternative's value: stored only when valid; nothing is thrown either way.
  template <size_t I>
  bool SetEnumeration(const RefString& value) {
    if (!AlternativeAt<I>::IsValid(value)) return false;
    Set<I>(value);
    return true;
  }

  // Marks every collected slot, whatever the tag (unused slots are null).
  void Trace(GcTracer* tracer) const {
    std::apply([tracer](const auto&... slot) { (TraceGcElement(tracer, slot), ...); }, slots_);
  }

  // The conversion from script (see the header comment).
  void ConvertFrom(v8::Isolate* isolate, v8::Local<v8::Value> value, int32_t mode,
                   BindingErrorState& errors);
  // Null for tag 0, else the alternative's script form (empty when it has none).
  v8::Local<v8::Value> ToScript(v8::Isolate* isolate, v8::Local<v8::Object> creation_context) const;

 private:
  template <UnionStep kStep>
  static constexpr bool Has() {
    return ((Alternatives::kStep == kStep) || ...);
  }
  // Converts by the first alternative of `kStep` (whose Matches takes the value, unless
  // `any_value`); false when the step has none that applies.
  template <UnionStep kStep, size_t I = 0>
  bool TryStep(v8::Isolate* isolate, v8::Local<v8::Value> value, bool any_value,
               BindingErrorState& errors) {
    if constexpr (I == kCount) {
      return false;
    } else {
      using Alternative = AlternativeAt<I>;
      if constexpr (Alternative::kStep == kStep) {
        if (any_value || Alternative::Matches(isolate, value)) {
          SlotAt<I> slot{};
          if (Alternative::Convert(isolate, value, &slot, errors)) Set<I>(std::move(slot));
          return true;
        }
      }
      return TryStep<kStep, I + 1>(isolate, value, any_value, errors);
    }
  }
  template <size_t I = 0>
  v8::Local<v8::Value> SlotToScript(v8::Isolate* isolate,
                                    v8::Local<v8::Object> creation_context) const {
    if constexpr (I == kCount) {
      return {};
    } else {
      if (tag_ == static_cast<int32_t>(I) + 1)
        return AlternativeAt<I>::ToScript(isolate, std::get<I>(slots_), creation_context);
      return SlotToScript<I + 1>(isolate, creation_context);
    }
  }

  int32_t tag_ = 0;
  std::tuple<typename Alternatives::Slot...> slots_{};
};

template <const char* kMessage, bool kNullable, typename... Alternatives>
void UnionValue<kMessage, kNullable, Alternatives...>::ConvertFrom(v8::Isolate* isolate,
                                                                   v8::Local<v8::Value> value,
                                                                   int32_t mode,
                                                                   BindingErrorState& errors) {
  if (value.IsEmpty()) return;
  // Note: the nullable test comes first, also in unions with a dictionary alternative.
  if ((kNullable || mode == kNullableUnionUse) && value->IsNullOrUndefined()) return;
  if (TryStep<UnionStep::kInterface>(isolate, value, false, errors)) return;
  if (TryStep<UnionStep::kArrayBuffer>(isolate, value, false, errors)) return;
  if (TryStep<UnionStep::kView>(isolate, value, false, errors)) return;
  if (TryStep<UnionStep::kSequence>(isolate, value, false, errors)) return;
  if (TryStep<UnionStep::kDictionary>(isolate, value, false, errors)) return;
  constexpr bool kBooleanIsLastResort = !Has<UnionStep::kString>() && !Has<UnionStep::kNumber>();
  if (TryStep<UnionStep::kBoolean>(isolate, value, kBooleanIsLastResort, errors)) return;
  constexpr bool kNumberIsLastResort = !Has<UnionStep::kString>();
  if (TryStep<UnionStep::kNumber>(isolate, value, kNumberIsLastResort, errors)) return;
  if (TryStep<UnionStep::kString>(isolate, value, true, errors)) return;
  errors.ThrowTypeError(kMessage);
}

template <const char* kMessage, bool kNullable, typename... Alternatives>
v8::Local<v8::Value> UnionValue<kMessage, kNullable, Alternatives...>::ToScript(
    v8::Isolate* isolate, v8::Local<v8::Object> creation_context) const {
  if (tag_ == 0) return v8::Null(isolate);
  return SlotToScript(isolate, creation_context);
}

// The conversions under their usual names. `mode` is kNullableUnionUse or kNonNullableUnionUse;
// a union type declared nullable ignores it.
template <typename Union>
void ConvertScriptValueToUnion(v8::Isolate* isolate, v8::Local<v8::Value> value, Union& out,
                               int32_t mode, BindingErrorState& errors) {
  out.ConvertFrom(isolate, value, mode, errors);
}

template <typename Union>
v8::Local<v8::Value> ConvertUnionToScriptValue(const Union& value,
                                               v8::Local<v8::Object> creation_context,
                                               v8::Isolate* isolate) {
  return value.ToScript(isolate, creation_context);
}

// The typed result setter of members whose result is a union: the script form of the alternative
// the tag names, a new wrapper made in the holder's creation context (nothing is set when the
// alternative has no script form).
template <typename CallbackInfo, const char* kMessage, bool kNullable, typename... Alternatives>
void SetReturnValueForNative(const CallbackInfo& info,
                             const UnionValue<kMessage, kNullable, Alternatives...>& value) {
  v8::Local<v8::Value> result = value.ToScript(info.GetIsolate(), info.Holder());
  if (!result.IsEmpty()) info.GetReturnValue().Set(result);
}

}  // namespace engine

#endif  // ENGINE_BINDINGS_CONVERSIONS_UNION_VALUE_H_
