/*
 * Holds the steps that dictionary conversions share in both directions between script objects and
 * native records. Reading goes from BeginDictionaryConversion to a DictionaryMemberReader and on
 * to the member converters, with failures recorded in the caller's BindingErrorState; writing goes
 * through a DictionaryMemberWriter and reports failure by its result alone. Reader and writer
 * address members by their index in one static name table.
 */
#include "engine/bindings/conversions/dictionary_record.h"

#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/script_string_cache.h"

namespace engine {

bool BeginDictionaryConversion(v8::Local<v8::Value> value, v8::Local<v8::Object>* object,
                               BindingErrorState& errors, bool lenient) {
  // A false result does not by itself mean failure: null and undefined end here with no error, so
  // a caller that must tell the cases apart has to look at `errors`.
  if (value.IsEmpty() || value->IsNullOrUndefined()) return false;
  if (!value->IsObject()) {
    if (!lenient) errors.ThrowTypeError(kNotADictionaryMessage);
    return false;
  }
  *object = value.As<v8::Object>();
  return true;
}

const v8::Eternal<v8::String>* DictionaryKeyNames(v8::Isolate* isolate, const char* const* names,
                                                  size_t count) {
  // The table is passed twice, first as the cache key and then as the names to internalize, so it
  // must stay at one address for the life of the instance.
  return GetCachedKeyNames(isolate, names, names, count);
}

// The try-catch scope lives as long as the reader, so a reader belongs on the stack and must be
// destroyed in reverse order with other scopes.
DictionaryMemberReader::DictionaryMemberReader(v8::Isolate* isolate, v8::Local<v8::Object> object,
                                               const char* const* names, size_t count,
                                               BindingErrorState& errors)
    : isolate_(isolate),
      object_(object),
      context_(isolate->GetCurrentContext()),
      names_(names),
      keys_(DictionaryKeyNames(isolate, names, count)),
      errors_(errors),
      try_catch_(isolate) {}

bool DictionaryMemberReader::Read(size_t index, v8::Local<v8::Value>* value) {
  if (object_->Get(context_, keys_[index].Get(isolate_)).ToLocal(value)) return true;
  // The exception has to be taken before the reset, which would discard it; after the reset the
  // next read starts with an empty scope.
  errors_.RethrowValue(try_catch_.Exception());
  try_catch_.Reset();
  return false;
}

// Does not look at the member itself; the caller has already found it undefined and can return
// this result directly.
bool DictionaryMemberReader::ReportMissingRequired(const char* dictionary_name, size_t index) {
  errors_.ThrowTypeError(
      DictionaryMemberMessage(dictionary_name, names_[index], kMemberMustBeGiven).c_str());
  return false;
}

DictionaryMemberWriter::DictionaryMemberWriter(v8::Isolate* isolate, v8::Local<v8::Object> target,
                                               const char* const* names, size_t count)
    : isolate_(isolate),
      target_(target),
      context_(isolate->GetCurrentContext()),
      keys_(DictionaryKeyNames(isolate, names, count)) {}

bool DictionaryMemberWriter::Write(size_t index, v8::Local<v8::Value> value) {
  // Lets a failed conversion be passed straight in: its empty value becomes a false result here.
  if (value.IsEmpty()) return false;
  // Defines an own property, so setters on the prototype chain do not run. A throw and a plain
  // refusal both come back as false.
  return target_->CreateDataProperty(context_, keys_[index].Get(isolate_), value).FromMaybe(false);
}

bool ConvertStringMember(v8::Isolate* isolate, v8::Local<v8::Value> value, bool nullable,
                         RefString* out, BindingErrorState& errors) {
  // Null is stored as a null string, which is distinct from an empty one; undefined still goes
  // through the conversion.
  if (nullable && value->IsNull()) {
    *out = RefString();
    return true;
  }
  // Converting into a local first leaves `out` untouched when the conversion fails.
  RefString converted = ConvertToRefString(isolate, value, errors);
  if (errors.HadError()) return false;
  *out = converted;
  return true;
}

bool ConvertEnumerationMember(v8::Isolate* isolate, v8::Local<v8::Value> value,
                              const char* const* allowed, size_t count,
                              const char* enumeration_name, RefString* out,
                              BindingErrorState& errors) {
  RefString converted = ConvertToRefString(isolate, value, errors);
  if (errors.HadError()) return false;
  // The check gets `errors` so that it can record the mismatch itself; `out` is written only once
  // the value has passed.
  if (!IsValidEnumValue(converted, allowed, count, enumeration_name, errors)) return false;
  *out = converted;
  return true;
}

v8::Local<v8::Value> StringMemberToScript(v8::Isolate* isolate, const RefString& value,
                                          bool nullable) {
  // The reverse of ConvertStringMember: a null string turns back into script null only for a
  // nullable member.
  if (value.IsNull()) {
    if (nullable) return v8::Null(isolate);
    return v8::String::Empty(isolate);
  }
  return RefStringToEngineString(isolate, RefStringSpan::FromRefString(value));
}

v8::Local<v8::Context> CreationContextOrCurrent(v8::Isolate* isolate,
                                                v8::Local<v8::Object> creation_context) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (!creation_context.IsEmpty()) {
    v8::Local<v8::Context> own;
    // An object without a creation context leaves the current one in place.
    if (creation_context->GetCreationContext().ToLocal(&own)) context = own;
  }
  return context;
}

}  // namespace engine
