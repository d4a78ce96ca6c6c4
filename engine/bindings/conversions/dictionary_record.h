// DictionaryRecord: the base of the native records of script dictionary types (option bags,
// event initialisers, geometry initialisers), and the shared steps of their conversions to and
// from script objects.
//
//   class WidgetOptions : public engine::DictionaryRecord {   // one class per dictionary type
//    public:
//     bool hasWidth() const { return has_width_; }
//     ...
//     void Trace(engine::GcTracer* tracer) const override { ... }
//   };
//   void ConvertScriptValueToDictionary(v8::Isolate* isolate, v8::Local<v8::Value> value,
//                                       WidgetOptions& out, engine::BindingErrorState& errors) {
//     v8::Local<v8::Object> object;
//     if (!engine::BeginDictionaryConversion(value, &object, errors)) return;
//     engine::DictionaryMemberReader reader(isolate, object, kWidgetKeys, errors);
//     v8::Local<v8::Value> member;
//     if (!reader.Read(0, &member)) return;
//     ...
//   }
//
// A record's constructor gives members with a default their default (present); the others start
// absent. A derived dictionary's record derives from its parent's, and its conversion runs the
// parent's first on the same record, then its own members in key-table order; the first error
// ends the conversion with the members converted so far kept. Member names are internalized once
// per engine instance and dictionary type; one try-catch scope covers all member reads. The
// record owns its strings, vectors and script values; collected objects it points to are kept
// alive by its Trace, which its owner (or the stack of the member call) must reach. Main thread
// only.

#ifndef ENGINE_BINDINGS_CONVERSIONS_DICTIONARY_RECORD_H_
#define ENGINE_BINDINGS_CONVERSIONS_DICTIONARY_RECORD_H_

#include <stddef.h>
#include <v8.h>

#include <type_traits>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/heap/gc_trace_traits.h"
#include "engine/heap/ref_string.h"

namespace engine {

class DictionaryRecord {
 public:
  DictionaryRecord() = default;
  DictionaryRecord(const DictionaryRecord&) = default;
  DictionaryRecord& operator=(const DictionaryRecord&) = default;
  virtual ~DictionaryRecord() = default;

  // Visits the collected members; derived records call their parent's Trace last.
  virtual void Trace(GcTracer* tracer) const {}
};

// The message of every dictionary conversion given a value that is not an object.
inline constexpr const char* kNotADictionaryMessage = kValueMustBeObject;

// Steps 1 to 3 of a conversion from script: true with the object to read; false when there is
// nothing to read (an empty value, undefined or null: no error) or the value is not an object (the
// not-a-dictionary type error is recorded, unless `lenient`, which treats it as undefined).
bool BeginDictionaryConversion(v8::Local<v8::Value> value, v8::Local<v8::Object>* object,
                               BindingErrorState& errors, bool lenient = false);

// The internalized member names of one dictionary type (kept for the instance's life).
const v8::Eternal<v8::String>* DictionaryKeyNames(v8::Isolate* isolate, const char* const* names,
                                                  size_t count);

// Reads the members of one object by key-table index under one try-catch scope.
class DictionaryMemberReader {
 public:
  // `names` is the dictionary type's static key table (its address keys the name cache).
  DictionaryMemberReader(v8::Isolate* isolate, v8::Local<v8::Object> object,
                         const char* const* names, size_t count, BindingErrorState& errors);
  DictionaryMemberReader(const DictionaryMemberReader&) = delete;
  DictionaryMemberReader& operator=(const DictionaryMemberReader&) = delete;

  // The member's value (undefined when the object lacks it); false when the read threw, with the
  // exception recorded as a rethrow.
  bool Read(size_t index, v8::Local<v8::Value>* value);
  // Records the type error of a required member that is undefined; always false.
  bool ReportMissingRequired(const char* dictionary_name, size_t index);

  v8::Isolate* isolate() const { return isolate_; }
  BindingErrorState& errors() { return errors_; }

 private:
  v8::Isolate* isolate_;
  v8::Local<v8::Object> object_;
  v8::Local<v8::Context> context_;
  const char* const* names_;
  const v8::Eternal<v8::String>* keys_;
  BindingErrorState& errors_;
  v8::TryCatch try_catch_;
};

// Writes present members onto a target object as data properties, by key-table index.
class DictionaryMemberWriter {
 public:
  DictionaryMemberWriter(v8::Isolate* isolate, v8::Local<v8::Object> target,
                         const char* const* names, size_t count);
  // False when the engine refused the property.
  bool Write(size_t index, v8::Local<v8::Value> value);

 private:
  v8::Isolate* isolate_;
  v8::Local<v8::Object> target_;
  v8::Local<v8::Context> context_;
  const v8::Eternal<v8::String>* keys_;
};

// Member conversions shared by the dictionary types. Each answers false when it recorded an error.
// A string member: null for a nullable member given null, else the string conversion.
bool ConvertStringMember(v8::Isolate* isolate, v8::Local<v8::Value> value, bool nullable,
                         RefString* out, BindingErrorState& errors);
// An enumeration member: the string conversion, then the check against `allowed`.
bool ConvertEnumerationMember(v8::Isolate* isolate, v8::Local<v8::Value> value,
                              const char* const* allowed, size_t count,
                              const char* enumeration_name, RefString* out,
                              BindingErrorState& errors);

// Script forms of members for ConvertDictionaryToScriptObject.
// A string: null for a null nullable string, the empty string for a null string otherwise.
v8::Local<v8::Value> StringMemberToScript(v8::Isolate* isolate, const RefString& value,
                                          bool nullable);

// The context new script objects for `creation_context` are made in (the current one when it is
// empty or has none).
v8::Local<v8::Context> CreationContextOrCurrent(v8::Isolate* isolate,
                                                v8::Local<v8::Object> creation_context);

// Dictionary records as a script array of new objects, each written by the record type's
// ConvertDictionaryToScriptObject(record, target, creation_context, isolate) (found with the
// record's type). Empty when a record or a store is refused.
template <typename Record>
requires std::is_base_of_v<DictionaryRecord, Record> v8::Local<v8::Value>
NativeSequenceToScriptArray(v8::Isolate* isolate, const std::vector<Record>& records,
                            v8::Local<v8::Object> creation_context) {
  v8::Local<v8::Context> current = isolate->GetCurrentContext();
  v8::Local<v8::Context> context = CreationContextOrCurrent(isolate, creation_context);
  v8::Local<v8::Array> array;
  {
    v8::Context::Scope enter(context);
    array = v8::Array::New(isolate, static_cast<int>(records.size()));
  }
  for (uint32_t i = 0; i < records.size(); ++i) {
    v8::Local<v8::Object> object;
    {
      v8::Context::Scope enter(context);
      object = v8::Object::New(isolate);
    }
    if (!ConvertDictionaryToScriptObject(records[i], object, creation_context, isolate)) return {};
    if (!array->CreateDataProperty(current, i, object).FromMaybe(false)) return {};
  }
  return array;
}

}  // namespace engine

#endif  // ENGINE_BINDINGS_CONVERSIONS_DICTIONARY_RECORD_H_
