// EngineDictionary: the native view of a script value taken as an open-ended dictionary (headers,
// option bags read by name, iterables): undefined, null or an object, read by member name, listed
// by property names, turned into a string map, or iterated.
//
//   engine::EngineDictionary headers = engine::EngineDictionary::Construct(isolate, info[0],
//   errors); if (errors.HadError()) return; engine::StringPairTable pairs =
//   headers.GetOwnPropertiesAsStringMap(errors); v8::Local<v8::Value> mode; if
//   (headers.GetValue(mode_key, &mode)) ...
//
// Every engine access runs inside a try-catch scope. Has, GetPropertyNames and
// GetOwnPropertiesAsStringMap hand a getter's exception to the caller's error state and discard
// partial results; GetValue, GetDictionary and GetIterator swallow it and answer false or a done
// iterator. The view holds local handles: it lives in one handle scope on the instance's thread.
//
// The typed member reads (GetBoolean ... GetArrayBufferView) answer true when they wrote their
// output. Each first reads the member with the getter's exception swallowed (an absent member or
// a throwing getter: false, nothing pending), then converts the value outside that scope, so an
// exception that the conversion raises (a throwing toString or valueOf) stays pending for the
// caller's own try-catch scope. A failed read leaves its output as it was.

#ifndef ENGINE_BINDINGS_CONVERSIONS_ENGINE_DICTIONARY_H_
#define ENGINE_BINDINGS_CONVERSIONS_ENGINE_DICTIONARY_H_

#include <stdint.h>
#include <v8.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/open_hash_table.h"
#include "engine/heap/ref_string.h"

namespace engine {

class ExecutionContext;
class TypedArrayObject;

class EngineDictionary;
class EngineDictionaryIterator;

// A script array read out of a dictionary, with the instance it belongs to. A view that read no
// array (the member was null, undefined or absent) stays empty.
struct ScriptArrayView {
  v8::Local<v8::Array> array;
  v8::Isolate* isolate = nullptr;

  bool IsNullOrUndefined() const { return array.IsEmpty(); }
  // The array's length; false for an empty view.
  bool Length(uint32_t* out) const;
  // The element at `index` as a dictionary: false for an empty view, an index at or past the
  // length, an element that is no object or one whose read throws (what it throws is dropped).
  bool ObjectAt(uint32_t index, EngineDictionary* out) const;
};

class EngineDictionary {
 public:
  enum Kind : int32_t { kUndefined = 0, kNull = 1, kObject = 2 };

  EngineDictionary() = default;
  explicit EngineDictionary(v8::Isolate* isolate) : isolate_(isolate) {}

  // Undefined (or no value) gives kUndefined, null kNull, an object kObject; anything else is a
  // type error and leaves kUndefined.
  static EngineDictionary Construct(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                    BindingErrorState& errors);

  Kind kind() const { return kind_; }
  bool IsObject() const { return kind_ == kObject; }
  bool IsUndefinedOrNull() const { return kind_ != kObject; }
  v8::Local<v8::Object> object() const { return object_; }

  // Whether the object has `key` (own or inherited); a throwing test is rethrown into `errors`.
  bool Has(const RefString& key, BindingErrorState& errors) const;
  // True with the value when the property exists and reads without throwing.
  bool GetValue(const RefString& key, v8::Local<v8::Value>* value) const;
  // True when the member exists and was read; an object member replaces `out` with its view.
  bool GetDictionary(const RefString& key, EngineDictionary* out) const;
  // The engine's to-boolean of the member (undefined gives false and still answers true).
  bool GetBoolean(const RefString& key, bool* out) const;
  // The engine's to-int32 of the member.
  bool GetInt32(const RefString& key, int32_t* out) const;
  // The low 16 bits of GetInt32 (65537 gives 1).
  bool GetUnsigned16(const RefString& key, uint16_t* out) const;
  // The engine's to-number of the member. `*present` becomes true once the member exists and was
  // read, false otherwise, whether or not the conversion then succeeds.
  bool GetDouble(const RefString& key, double* out, bool* present) const;
  // The member's string form (undefined gives "undefined"); replaces `*out`.
  bool GetString(const RefString& key, RefString* out) const;
  bool GetInternedString(const RefString& key, InternedString* out) const;
  // The string forms of an array member's elements, appended in order; the length is read again
  // before each element. False for a member that is no array, and at the first element that
  // cannot be read or converted (the elements appended before it stay).
  bool GetStringList(const RefString& key, BufferVector<RefString>* out) const;
  // An array member.
  bool GetArray(const RefString& key, ScriptArrayView* out) const;
  // The native object of a typed-array member (made and bound to the script array on first use),
  // or null for any other value (a view over shared memory included); true in both cases.
  bool GetArrayBufferView(const RefString& key, TypedArrayObject** out) const;
  // The enumerable property names, inherited ones included; empty on a failure (rethrown).
  BufferVector<RefString> GetPropertyNames(BindingErrorState& errors) const;
  // The own properties as strings; names that convert to the empty string are skipped and a later
  // value replaces an earlier one of the same name. Empty on a failure (rethrown).
  StringPairTable GetOwnPropertiesAsStringMap(BindingErrorState& errors) const;
  // The object's iterator from its iterator method, called guarded with the object as receiver
  // in the current context (`execution_context` names the caller); a done iterator when there is
  // none or the call failed.
  EngineDictionaryIterator GetIterator(const ExecutionContext* execution_context) const;

 private:
  // The common member read: false without an object, when the property is absent or a step threw.
  bool Read(const RefString& key, v8::Local<v8::Value>* value) const;

  v8::Isolate* isolate_ = nullptr;
  Kind kind_ = kUndefined;
  v8::Local<v8::Object> object_;
};

// Steps through an iterator object: Next reads the next result (done comes before value). The
// three protocol names are made once, when the iterator is constructed.
class EngineDictionaryIterator {
 public:
  EngineDictionaryIterator() = default;
  EngineDictionaryIterator(v8::Isolate* isolate, v8::Local<v8::Object> iterator);
  // An iterator of `iterator` (not done, no current value; an empty object is done at once).
  static EngineDictionaryIterator Construct(v8::Local<v8::Object> iterator, v8::Isolate* isolate) {
    return EngineDictionaryIterator(isolate, iterator);
  }

  // Calls next(); false when done, when the result is not an object or when a step threw (the
  // exception is rethrown into `errors`). Otherwise the result's value is current.
  bool Next(BindingErrorState& errors);
  bool done() const { return done_; }
  v8::Local<v8::Value> value() const { return value_; }

 private:
  v8::Isolate* isolate_ = nullptr;
  v8::Local<v8::Object> iterator_;
  v8::Local<v8::String> next_key_;
  v8::Local<v8::String> done_key_;
  v8::Local<v8::String> value_key_;
  bool done_ = true;
  v8::Local<v8::Value> value_;
};

// One member of an options object or init dictionary, for the interfaces that read theirs member
// by member in the dictionary's order (the observers', the event constructors'): unlike GetValue,
// a getter's exception is not swallowed but rethrown into `errors`, and the answer is false. An
// absent member reads as undefined.
bool ReadOptionsMember(v8::Isolate* isolate, v8::Local<v8::Object> options, const char* name,
                       v8::Local<v8::Value>* out, BindingErrorState& errors);

}  // namespace engine

#endif  // ENGINE_BINDINGS_CONVERSIONS_ENGINE_DICTIONARY_H_
