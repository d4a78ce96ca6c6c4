/*
 * Gives native code typed access to a loosely structured script object. Construct classifies the
 * value, Read fetches a property, and the typed getters convert what Read returns; their false
 * result mostly means that the key is absent or could not be read. Methods that take a
 * BindingErrorState pass script exceptions on to it, while Read drops those raised by the lookup.
 * GetIterator starts the script iteration protocol and EngineDictionaryIterator steps through it,
 * one Next call per value.
 */
#include "engine/bindings/conversions/engine_dictionary.h"

#include "engine/bindings/contexts/script_call.h"
#include "engine/bindings/conversions/script_buffer_views.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/typed_array_object.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

v8::Local<v8::String> KeyString(v8::Isolate* isolate, const RefString& key) {
  return RefStringToEngineString(isolate, RefStringSpan::FromRefString(key));
}

// The string form of `value` in `out`; false when the conversion threw (the exception stays with
// the caller's try-catch scope).
bool StringOf(v8::Isolate* isolate, v8::Local<v8::Value> value, RefString* out) {
  ScriptStringConverter converter;
  converter.value = value;
  // Prepare leaves three cases. False means that script conversion is still needed and may throw.
  // True with an empty `value` means the text is already in `result`. True with a value left means
  // that value is a string still to be copied over in the given mode.
  if (!converter.Prepare()) {
    v8::Local<v8::String> string;
    if (!value->ToString(isolate->GetCurrentContext()).ToLocal(&string)) return false;
    *out = ScriptStringToNativeString(isolate, string, kCopyString);
    return true;
  }
  *out = converter.value.IsEmpty() ? converter.result
                                   : ScriptStringToNativeString(
                                         isolate, converter.value.As<v8::String>(), converter.mode);
  return true;
}

// The kind of a script typed array; false for other values (the 64-bit integer kinds included).
bool KindOfTypedArray(v8::Local<v8::Value> value, TypedArrayKind* kind) {
  constexpr TypedArrayKind kKinds[] = {
      TypedArrayKind::kInt8,   TypedArrayKind::kUint8,   TypedArrayKind::kUint8Clamped,
      TypedArrayKind::kInt16,  TypedArrayKind::kUint16,  TypedArrayKind::kInt32,
      TypedArrayKind::kUint32, TypedArrayKind::kFloat32, TypedArrayKind::kFloat64};
  if (!value->IsTypedArray()) return false;
  // A typed array of a kind missing from the list, such as BigInt64Array, falls through to false,
  // and GetArrayBufferView then treats it like any value that is not a typed array.
  for (TypedArrayKind candidate : kKinds) {
    if (!IsScriptTypedArrayOfKind(value, candidate)) continue;
    *kind = candidate;
    return true;
  }
  return false;
}

}  // namespace

// An empty handle or undefined gives a dictionary in its initial state, and null gives kind kNull.
// A primitive such as 5 records a type error and still returns a dictionary in the initial state,
// so callers must check `errors` to tell it from undefined.
EngineDictionary EngineDictionary::Construct(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                             BindingErrorState& errors) {
  EngineDictionary dictionary(isolate);
  if (value.IsEmpty() || value->IsUndefined()) return dictionary;
  if (value->IsNull()) {
    dictionary.kind_ = kNull;
  } else if (value->IsObject()) {
    dictionary.kind_ = kObject;
    dictionary.object_ = value.As<v8::Object>();
  } else {
    errors.ThrowTypeError(kValueMustBeObject);
  }
  return dictionary;
}

// The common path of the getters. Returns false for a non-object, an absent key, or a trap or
// getter that throws.
bool EngineDictionary::Read(const RefString& key, v8::Local<v8::Value>* value) const {
  if (!IsObject()) return false;
  v8::Local<v8::Context> context = isolate_->GetCurrentContext();
  // Catches what the Has and Get calls throw and discards it on return. Conversions that a getter
  // runs afterwards are outside this scope, so their exceptions are not caught by it.
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::String> name = KeyString(isolate_, key);
  bool has = false;
  // Asking Has first separates an absent key from one that holds undefined: `{a: undefined}` reads
  // as true with an undefined value. Has also sees inherited properties.
  if (!object_->Has(context, name).To(&has) || !has) return false;
  return object_->Get(context, name).ToLocal(value);
}

bool EngineDictionary::Has(const RefString& key, BindingErrorState& errors) const {
  if (!IsObject()) return false;
  v8::TryCatch try_catch(isolate_);
  bool has = false;
  // No answer means that script threw, for example in a proxy trap. The exception is handed to
  // `errors`, so false with no error recorded means the key is absent.
  if (!object_->Has(isolate_->GetCurrentContext(), KeyString(isolate_, key)).To(&has)) {
    errors.RethrowValue(try_catch.Exception());
    return false;
  }
  return has;
}

bool EngineDictionary::GetValue(const RefString& key, v8::Local<v8::Value>* value) const {
  return Read(key, value);
}

bool EngineDictionary::GetDictionary(const RefString& key, EngineDictionary* out) const {
  v8::Local<v8::Value> value;
  if (!Read(key, &value)) return false;
  // A present value that is not an object still counts as found, and `out` keeps what it held
  // before the call.
  if (!value->IsObject()) return true;
  // The value is known to be an object here, so Construct takes its object branch and this local
  // error state has nothing to report.
  SilentBindingErrorState local(isolate_);
  *out = Construct(isolate_, value, local);
  local.Clear();
  return true;
}

// The return value says whether the key was read, and the flag itself goes to `out`: `{a: 0}`
// returns true and stores false.
bool EngineDictionary::GetBoolean(const RefString& key, bool* out) const {
  v8::Local<v8::Value> value;
  if (!Read(key, &value)) return false;
  *out = value->BooleanValue(isolate_);
  return true;
}

bool EngineDictionary::GetInt32(const RefString& key, int32_t* out) const {
  v8::Local<v8::Value> value;
  if (!Read(key, &value)) return false;
  // Follows script's ToInt32: '12' gives 12, NaN gives 0, and 4294967297 wraps to 1.
  return value->Int32Value(isolate_->GetCurrentContext()).To(out);
}

// Keeps the low 16 bits without any range check, so 65537 becomes 1 and -1 becomes 65535.
bool EngineDictionary::GetUnsigned16(const RefString& key, uint16_t* out) const {
  int32_t value = 0;
  if (!GetInt32(key, &value)) return false;
  *out = static_cast<uint16_t>(value & 0xFFFF);
  return true;
}

// `present` is set before the conversion, which gives three outcomes: absent (false, not present),
// converted (true, present), and present but failed to convert (false, present).
bool EngineDictionary::GetDouble(const RefString& key, double* out, bool* present) const {
  *present = false;
  v8::Local<v8::Value> value;
  if (!Read(key, &value)) return false;
  *present = true;
  return value->NumberValue(isolate_->GetCurrentContext()).To(out);
}

bool EngineDictionary::GetString(const RefString& key, RefString* out) const {
  v8::Local<v8::Value> value;
  if (!Read(key, &value)) return false;
  return StringOf(isolate_, value, out);
}

bool EngineDictionary::GetInternedString(const RefString& key, InternedString* out) const {
  v8::Local<v8::Value> value;
  if (!Read(key, &value)) return false;
  ScriptStringConverter converter;
  converter.value = value;
  // The shortcut applies when the converter already holds a native result. Otherwise ToString
  // runs, which returns the value itself if it is a string and may call script if it is an object.
  if (converter.Prepare() && converter.value.IsEmpty()) {
    *out = InternedString(converter.result);
    return true;
  }
  v8::Local<v8::String> string;
  if (!value->ToString(isolate_->GetCurrentContext()).ToLocal(&string)) return false;
  *out = ScriptStringToInternedString(isolate_, string, converter.mode);
  return true;
}

bool EngineDictionary::GetStringList(const RefString& key, BufferVector<RefString>* out) const {
  v8::Local<v8::Value> value;
  // Unlike GetValue, a present value of the wrong type gives false here; array-likes and other
  // iterables are not accepted.
  if (!Read(key, &value) || !value->IsArray()) return false;
  v8::Local<v8::Array> array = value.As<v8::Array>();
  v8::Local<v8::Context> context = isolate_->GetCurrentContext();
  // Note: the length is read again for each element, since an element's conversion may run
  // script that changes the array.
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> element;
    RefString text;
    // Stops at the first element that cannot be read or converted. Elements appended before it
    // stay in `out`, which is also not cleared on entry.
    if (!array->Get(context, i).ToLocal(&element) || !StringOf(isolate_, element, &text))
      return false;
    out->Append(std::move(text));
  }
  return true;
}

bool ScriptArrayView::Length(uint32_t* out) const {
  if (IsNullOrUndefined()) return false;
  *out = array->Length();
  return true;
}

bool ScriptArrayView::ObjectAt(uint32_t index, EngineDictionary* out) const {
  uint32_t length = 0;
  // Length comes first because it rejects a null or undefined view before `array` is used. An
  // index equal to the length is already out of range.
  if (!Length(&length) || index >= length || isolate == nullptr) return false;
  // An exception from reading the element is dropped, so the caller sees it as a plain false.
  v8::TryCatch dropped(isolate);
  v8::Local<v8::Value> element;
  if (!array->Get(isolate->GetCurrentContext(), index).ToLocal(&element) || !element->IsObject()) {
    return false;
  }
  SilentBindingErrorState errors(isolate);
  *out = EngineDictionary::Construct(isolate, element, errors);
  errors.Clear();
  return out->IsObject();
}

bool EngineDictionary::GetArray(const RefString& key, ScriptArrayView* out) const {
  v8::Local<v8::Value> value;
  if (!Read(key, &value) || !value->IsArray()) return false;
  out->array = value.As<v8::Array>();
  out->isolate = isolate_;
  return true;
}

// Returns false when the key cannot be read. In the other cases it returns true, and a null `out`
// says that the value is not a supported typed array or that no native view could be made for it.
bool EngineDictionary::GetArrayBufferView(const RefString& key, TypedArrayObject** out) const {
  v8::Local<v8::Value> value;
  if (!Read(key, &value)) return false;
  *out = nullptr;
  TypedArrayKind kind;
  if (!KindOfTypedArray(value, &kind)) return true;
  v8::Local<v8::TypedArray> array = value.As<v8::TypedArray>();
  const WrapperTypeRecord* record = TypedArrayObject::RecordOfKind(kind);
  // A script array that already carries its native object answers it.
  if (array->GetAlignedPointerFromInternalField(0) == record) {
    *out = static_cast<TypedArrayObject*>(NativeOfWrapper(array));
    return true;
  }
  // A refusal while making the view is kept out of script: the silent state is cleared and the
  // caller gets true with a null `out`.
  SilentBindingErrorState refused(isolate_);
  std::unique_ptr<TypedArrayView> view = MakeNativeTypedArray(array, kind, refused);
  refused.Clear();
  if (view == nullptr) return true;
  auto* object = MakeGarbageCollected<TypedArrayObject>(std::move(view));
  // The script array itself becomes the wrapper. The result is then read back from the bound
  // object, so the caller gets the native that the script array carries.
  v8::Local<v8::Object> bound = AssociateWrapperWithNative(isolate_, object, record, array);
  *out = static_cast<TypedArrayObject*>(NativeOfWrapper(bound));
  return true;
}

// Lists enumerable string keys, inherited ones included. Any failure returns an empty list with
// the exception in `errors`, never a partial one.
BufferVector<RefString> EngineDictionary::GetPropertyNames(BindingErrorState& errors) const {
  BufferVector<RefString> names;
  if (!IsObject()) return names;
  v8::Local<v8::Context> context = isolate_->GetCurrentContext();
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Array> keys;
  if (!object_->GetPropertyNames(context).ToLocal(&keys)) {
    errors.RethrowValue(try_catch.Exception());
    return BufferVector<RefString>();
  }
  for (uint32_t i = 0; i < keys->Length(); ++i) {
    v8::Local<v8::Value> key;
    RefString name;
    // V8 can return index keys as numbers, so each key goes through StringOf: for `['x']` the key
    // 0 becomes "0".
    if (!keys->Get(context, i).ToLocal(&key) || !StringOf(isolate_, key, &name)) {
      errors.RethrowValue(try_catch.Exception());
      return BufferVector<RefString>();
    }
    names.Append(name);
  }
  return names;
}

// Unlike GetPropertyNames, this takes the object's own enumerable keys alone and reads their
// values too. Getters and toString calls may run script between entries, and an exception from any
// of them discards the whole table.
StringPairTable EngineDictionary::GetOwnPropertiesAsStringMap(BindingErrorState& errors) const {
  StringPairTable map;
  if (!IsObject()) return map;
  v8::Local<v8::Context> context = isolate_->GetCurrentContext();
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Array> keys;
  if (!object_->GetOwnPropertyNames(context).ToLocal(&keys)) {
    errors.RethrowValue(try_catch.Exception());
    return StringPairTable();
  }
  for (uint32_t i = 0; i < keys->Length(); ++i) {
    v8::Local<v8::Value> key;
    v8::Local<v8::Value> value;
    RefString name;
    RefString text;
    if (!keys->Get(context, i).ToLocal(&key) || !StringOf(isolate_, key, &name) ||
        !object_->Get(context, key).ToLocal(&value) || !StringOf(isolate_, value, &text)) {
      errors.RethrowValue(try_catch.Exception());
      return StringPairTable();
    }
    // An empty key is skipped, but only after its value has been read and converted, so a getter
    // on it still runs.
    if (name.IsEmpty()) continue;
    auto [bucket, is_new] = map.Add(name.record(), text);
    // Add leaves an existing entry as it is, so the newer text is stored explicitly and the last
    // value for a name wins.
    if (!is_new) bucket->value = text;
  }
  return map;
}

// Calls the object's Symbol.iterator method with the object as receiver. If the method is missing,
// throws or returns a non-object, the caller gets a default iterator and no error, because the
// try-catch scope drops the exception.
EngineDictionaryIterator EngineDictionary::GetIterator(
    const ExecutionContext* execution_context) const {
  if (!IsObject()) return EngineDictionaryIterator();
  v8::Local<v8::Context> context = isolate_->GetCurrentContext();
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Value> method;
  if (!object_->Get(context, v8::Symbol::GetIterator(isolate_)).ToLocal(&method) ||
      !method->IsFunction())
    return EngineDictionaryIterator();
  v8::Local<v8::Value> iterator;
  if (!CallScriptFunctionGuarded(&iterator, method.As<v8::Function>(), execution_context, object_,
                                 0, nullptr, isolate_) ||
      iterator.IsEmpty() || !iterator->IsObject())
    return EngineDictionaryIterator();
  return EngineDictionaryIterator(isolate_, iterator.As<v8::Object>());
}

// An empty handle starts the iterator as finished, and the key strings are then not created, so
// Next must test done_ before touching them.
EngineDictionaryIterator::EngineDictionaryIterator(v8::Isolate* isolate,
                                                   v8::Local<v8::Object> iterator)
    : isolate_(isolate), iterator_(iterator), done_(iterator.IsEmpty()) {
  if (done_) return;
  next_key_ = EngineStringFromText(isolate, "next");
  done_key_ = EngineStringFromText(isolate, "done");
  value_key_ = EngineStringFromText(isolate, "value");
}

// Advances by one step. True means value_ holds a new value; false means the end or a failure, and
// `errors` tells which when script threw.
bool EngineDictionaryIterator::Next(BindingErrorState& errors) {
  if (done_) return false;
  v8::Local<v8::Context> context = isolate_->GetCurrentContext();
  v8::TryCatch try_catch(isolate_);
  // Marks the iterator finished so that later calls do not run script again. There may be no
  // exception to pass on: a `next` that is not a function, or a result that is not an object, ends
  // the iteration without an error.
  auto fail = [&]() {
    done_ = true;
    if (try_catch.HasCaught()) errors.RethrowValue(try_catch.Exception());
    return false;
  };
  v8::Local<v8::Value> next;
  if (!iterator_->Get(context, next_key_).ToLocal(&next) || !next->IsFunction()) return fail();
  v8::Local<v8::Value> result;
  if (!next.As<v8::Function>()->Call(context, iterator_, 0, nullptr).ToLocal(&result) ||
      !result->IsObject())
    return fail();
  v8::Local<v8::Object> record = result.As<v8::Object>();
  // The done flag is read before the value.
  v8::Local<v8::Value> done;
  if (!record->Get(context, done_key_).ToLocal(&done)) return fail();
  // Any truthy value ends the iteration, and the final result's own value is not read, so a
  // generator's return value is not delivered.
  if (done->BooleanValue(isolate_)) {
    done_ = true;
    return false;
  }
  if (!record->Get(context, value_key_).ToLocal(&value_)) return fail();
  return true;
}

// A property that does not exist succeeds with undefined in `out`; false is kept for a getter or
// proxy trap that threw, with the exception passed to `errors`.
bool ReadOptionsMember(v8::Isolate* isolate, v8::Local<v8::Object> options, const char* name,
                       v8::Local<v8::Value>* out, BindingErrorState& errors) {
  v8::TryCatch try_catch(isolate);
  if (!options->Get(isolate->GetCurrentContext(), EngineStringFromText(isolate, name))
           .ToLocal(out)) {
    errors.RethrowValue(try_catch.Exception());
    return false;
  }
  return true;
}

}  // namespace engine
