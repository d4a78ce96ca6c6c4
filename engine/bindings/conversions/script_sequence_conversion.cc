/*
 * Holds the parts of sequence conversion that need no template: the count check that starts every
 * conversion, the out-of-line element conversions, and the message for an element of the wrong
 * interface.
 */
#include "engine/bindings/conversions/script_sequence_conversion.h"

#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/heap/string_concatenation.h"

namespace engine {

// Index 0 marks a nested sequence, so an error inside it doesn't name an argument position. The
// inner call leaves `out` empty on failure.
bool StringSequenceElement::Convert(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                    BufferVector<RefString>* out, BindingErrorState& errors) {
  return ConvertScriptValueToSequenceInto<StringElement>(value, 0, isolate, errors, *out);
}

// Can't fail: it pairs the value with the context that is current at conversion time, without
// looking at the value.
bool ContextualValueElement::Convert(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                     ContextualScriptValue* out, BindingErrorState&) {
  *out =
      ContextualScriptValue(ScriptContextState::FromContext(isolate->GetCurrentContext()), value);
  return true;
}

void ReportNotAnInterfaceElement(const char* interface_name, BindingErrorState& errors) {
  RefString message;
  MakeConcatenatedString(CStringPart{kSequenceItemTypeLead} + interface_name + kMemberTypeSuffix,
                         &message);
  errors.ThrowTypeError(message);
}

namespace internal {

bool ReadSequenceCount(v8::Isolate* isolate, v8::Local<v8::Value> value, int32_t argument_index,
                       uint32_t max_count, uint32_t* count, BindingErrorState& errors) {
  if (value.IsEmpty()) return false;
  if (value->IsArray()) {
    // Optimization: a real array's length comes from the engine without a property read.
    *count = value.As<v8::Array>()->Length();
  } else if (!GetArrayLikeLength(isolate, value, count, errors)) {
    // Reading the length can run script. If a getter threw, that error is already recorded and
    // must not be replaced by the generic type error.
    if (!errors.HadError()) errors.ThrowTypeError(BuildOrdinalOrFixedMessage(argument_index));
    return false;
  }
  // The limit itself is allowed; only a count above it is refused, and this happens before the
  // caller reserves room or reads an element.
  if (*count > max_count) {
    errors.ThrowSecondNativeError(kSequenceTooLongMessage);
    return false;
  }
  return true;
}

}  // namespace internal

}  // namespace engine
