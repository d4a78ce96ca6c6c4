#include "app/api/binding/value_conversion.h"

#include <node.h>
#include <node_buffer.h>
#include <v8-array-buffer.h>
#include <v8-container.h>
#include <v8-date.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-object.h>
#include <v8-primitive.h>
#include <v8-regexp.h>
#include <v8-typed-array.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_value_conversion.h"
#include "base/process/logging.h"
#include "base/text/string_span.h"

namespace app {

namespace {

// The private marker of objects made from dictionaries.
constexpr char kPlainObjectMarker[] = "_plain";
// The hidden global that makes the script-side buffer of an array buffer, and its member.
constexpr char kHiddenBufferClass[] = "Buffer";
constexpr char kHiddenBufferMember[] = "from";
// The names an object converts with: its own enumerable ones, symbols left out.
constexpr v8::PropertyFilter kOwnEnumerableStrings = static_cast<v8::PropertyFilter>(
    v8::PropertyFilter::ONLY_ENUMERABLE | v8::PropertyFilter::SKIP_SYMBOLS);
// The Date method whose text a date converts to.
constexpr char kDateTextMethod[] = "toISOString";

// What one conversion to script keeps from node to node: the options, the context, the marker
// of plain objects and the keys made so far.
struct ValueToScriptConversion {
  ValueToScriptConversion(const ValueConverterOptions& options, v8::Isolate* isolate)
      : options(options), isolate(isolate), context(isolate->GetCurrentContext()) {}

  // Optimization: a tree repeats its keys in every record of a kind, so each key text becomes
  // an internalized engine string once per conversion. Internalized keys also spare the engine
  // its own internalization when the property is stored. The views point into the tree, which
  // outlives the conversion.
  v8::Local<v8::String> Key(std::string_view text) {
    auto [at, inserted] = keys.try_emplace(text);
    if (inserted) {
      if (text.size() > static_cast<size_t>(v8::String::kMaxLength) ||
          !v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kInternalized,
                                   static_cast<int>(text.size()))
               .ToLocal(&at->second)) {
        keys.erase(at);
        return {};
      }
    }
    return at->second;
  }

  v8::Local<v8::Private> Marker() {
    if (marker.IsEmpty()) {
      marker =
          v8::Private::ForApi(isolate, v8::String::NewFromUtf8Literal(isolate, kPlainObjectMarker));
    }
    return marker;
  }

  const ValueConverterOptions& options;
  v8::Isolate* isolate;
  v8::Local<v8::Context> context;
  v8::Local<v8::Private> marker;
  std::unordered_map<std::string_view, v8::Local<v8::String>> keys;
  std::vector<v8::Local<v8::Value>> elements;  // a stack of the arrays being filled
};

v8::Local<v8::Value> ConvertValueToScript(ValueToScriptConversion* state, const base::Value& value);

// True when every byte is below 0x80; eight bytes at a time.
bool IsAsciiText(const uint8_t* bytes, size_t size) {
  uint64_t high_bits = 0;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    high_bits |= word;
  }
  for (; i < size; ++i) high_bits |= bytes[i];
  return (high_bits & 0x8080808080808080ull) == 0;
}

// A string of the text's bytes (NULs included); null when the engine refuses its length.
v8::Local<v8::Value> ConvertStringToScript(v8::Isolate* isolate, base::StringSpan text) {
  if (text.size() > static_cast<size_t>(v8::String::kMaxLength)) return v8::Null(isolate);
  const int length = static_cast<int>(text.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  // Optimization: ASCII text is the same in one-byte characters and in UTF-8, and the engine
  // copies one-byte text without decoding it.
  const bool ascii = IsAsciiText(bytes, text.size());
  v8::Local<v8::String> string;
  bool made =
      ascii ? v8::String::NewFromOneByte(isolate, bytes, v8::NewStringType::kNormal, length)
                  .ToLocal(&string)
            : v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal, length)
                  .ToLocal(&string);
  if (!made) return v8::Null(isolate);
  return string;
}

v8::Local<v8::Value> ConvertListToScriptArray(ValueToScriptConversion* state,
                                              const base::ValueList& elements) {
  // The elements are made first, on a shared stack, and the array is made from them in one step:
  // the engine then sizes it once and stores every element directly.
  const size_t base = state->elements.size();
  for (const base::Value& element_value : elements) {
    v8::Local<v8::Value> element = ConvertValueToScript(state, element_value);
    if (element.IsEmpty()) element = v8::Null(state->isolate);
    state->elements.push_back(element);
  }
  v8::Local<v8::Array> array =
      v8::Array::New(state->isolate, state->elements.data() + base, elements.size());
  state->elements.resize(base);
  return array;
}

v8::Local<v8::Value> ConvertDictionaryToScriptObject(ValueToScriptConversion* state,
                                                     const base::Value& dictionary) {
  v8::Isolate* isolate = state->isolate;
  v8::Local<v8::Context> context = state->context;
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  (void)object->SetPrivate(context, state->Marker(), v8::True(isolate));
  const base::ValueDictionary* entries = nullptr;
  if (!dictionary.AsDictionary(&entries)) return object;
  v8::TryCatch try_catch(isolate);
  for (const base::ValueDictionaryEntry& entry : *entries) {
    v8::Local<v8::Value> member = ConvertValueToScript(state, entry.value);
    if (member.IsEmpty()) member = v8::Null(isolate);
    // Note: members are defined as own data properties, as a parsed object literal has them: a
    // key such as "__proto__" is a member like any other, never the object's prototype, and
    // setters on Object.prototype are not run.
    v8::Local<v8::String> key = state->Key(entry.key);
    if (key.IsEmpty() || !object->CreateDataProperty(context, key, member).FromMaybe(false)) {
      try_catch.Reset();
      KILN_LOG(base::kLogError) << "a dictionary member could not be stored under " << entry.key;
    }
  }
  return object;
}

v8::Local<v8::Value> ConvertBinaryToScript(const ValueConverterOptions& options,
                                           v8::Isolate* isolate,
                                           const std::vector<uint8_t>& bytes) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (!options.binaryAsArrayBuffer && node::GetCurrentEnvironment(context) != nullptr) {
    v8::Local<v8::Object> buffer;
    if (node::Buffer::Copy(isolate, reinterpret_cast<const char*>(bytes.data()), bytes.size())
            .ToLocal(&buffer)) {
      return buffer;
    }
  }
  // Note: without the runtime there is no buffer class to copy into; an array buffer view
  // carries the same bytes.
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return {};
  v8::Local<v8::ArrayBuffer> array_buffer = v8::ArrayBuffer::New(isolate, bytes.size());
  if (!bytes.empty()) std::memcpy(array_buffer->Data(), bytes.data(), bytes.size());
  if (options.binaryAsArrayBuffer) {
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Function> buffer_class;
    v8::Local<v8::Value> hidden;
    v8::Local<v8::Private> key =
        v8::Private::ForApi(isolate, v8::String::NewFromUtf8Literal(isolate, kHiddenBufferClass));
    v8::Local<v8::Object> global = context->Global();
    v8::Local<v8::Function> from;
    v8::Local<v8::Value> made;
    v8::Local<v8::Value> argument = array_buffer;
    if (global->HasPrivate(context, key).FromMaybe(false) &&
        global->GetPrivate(context, key).ToLocal(&hidden) && hidden->IsFunction() &&
        ScriptDictionary(isolate, hidden.As<v8::Object>())
            .GetFunction(kHiddenBufferMember, &from) &&
        from->Call(context, v8::Null(isolate), 1, &argument).ToLocal(&made) && !made.IsEmpty()) {
      return made;
    }
  }
  return v8::Uint8Array::New(array_buffer, 0, bytes.size());
}

v8::Local<v8::Value> ConvertValueToScript(ValueToScriptConversion* state,
                                          const base::Value& value) {
  v8::Isolate* isolate = state->isolate;
  switch (value.type()) {
    case base::Value::kNone:
      return v8::Null(isolate);
    case base::Value::kBoolean: {
      bool flag = false;
      value.AsBoolean(&flag);
      return v8::Boolean::New(isolate, flag);
    }
    case base::Value::kInteger: {
      int32_t number = 0;
      value.AsInteger(&number);
      return v8::Integer::New(isolate, number);
    }
    case base::Value::kDouble:
      return v8::Number::New(isolate, value.NumberAsDouble());
    case base::Value::kString: {
      base::StringSpan text;
      value.AsString(&text);
      return ConvertStringToScript(isolate, text);
    }
    case base::Value::kBinary:
      return ConvertBinaryToScript(state->options, isolate, value.BinaryBytes());
    case base::Value::kDictionary:
      return ConvertDictionaryToScriptObject(state, value);
    case base::Value::kList: {
      const base::ValueList* list = nullptr;
      if (!value.AsList(&list)) return v8::Null(isolate);
      return ConvertListToScriptArray(state, *list);
    }
  }
  KILN_LOG(base::kLogError) << "a value of unknown type " << value.type() << " converts to null";
  return v8::Null(isolate);
}

// The arrays and objects on the path from the root to the value being converted.
struct ScriptToValueState {
  std::vector<v8::Local<v8::Object>> path;
  int depth_budget = kMaxScriptValueDepth;

  bool OnPath(v8::Local<v8::Object> object) const {
    for (const v8::Local<v8::Object>& seen : path) {
      if (seen == object) return true;
    }
    return false;
  }
};

// Enters the object's creation context for the conversion of its members when it differs from
// the current one.
class CreationContextScope {
 public:
  CreationContextScope(v8::Isolate* isolate, v8::Local<v8::Object> object) {
    v8::Local<v8::Context> creation;
    if (object->GetCreationContext().ToLocal(&creation) &&
        creation != isolate->GetCurrentContext()) {
      scope_.emplace(creation);
    }
  }

 private:
  std::optional<v8::Context::Scope> scope_;
};

// Converts `value` into `out`; false when it gives no value (`out` is then untouched).
bool ConvertScriptToValue(const ValueConverterOptions& options, ScriptToValueState* state,
                          v8::Local<v8::Value> value, v8::Isolate* isolate, base::Value* out);

bool ConvertScriptArrayToValue(const ValueConverterOptions& options, ScriptToValueState* state,
                               v8::Local<v8::Array> array, v8::Isolate* isolate, base::Value* out) {
  if (state->OnPath(array)) {
    *out = base::Value();
    return true;
  }
  state->path.push_back(array);
  std::vector<base::Value> elements;
  elements.reserve(array->Length());
  {
    CreationContextScope context_scope(isolate, array);
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    v8::TryCatch try_catch(isolate);
    for (uint32_t i = 0; i < array->Length(); ++i) {
      v8::Local<v8::Value> element;
      if (!array->Get(context, i).ToLocal(&element)) {
        try_catch.Reset();
        KILN_LOG(base::kLogError) << "an array element could not be read at index " << i;
        element = v8::Null(isolate);
      }
      if (!array->HasRealIndexedProperty(context, i).FromMaybe(false)) continue;  // a hole
      // Elements that give no value become none.
      if (!ConvertScriptToValue(options, state, element, isolate, &elements.emplace_back())) {
        elements.back() = base::Value();
      }
    }
  }
  state->path.pop_back();
  *out = base::Value(std::move(elements));
  return true;
}

// The UTF-8 key of a property name: names are strings, or numbers for array indices.
bool PropertyKeyText(v8::Local<v8::Context> context, v8::Local<v8::Value> name, std::string* key) {
  if (name->IsString()) return ScriptValueToUtf8String(name, key);
  v8::Local<v8::String> name_text;
  if (!name->IsNumber() || !name->ToString(context).ToLocal(&name_text)) return false;
  return ScriptValueToUtf8String(name_text, key);
}

// The entries in key order; of entries with one key (distinct names can share their UTF-8 text,
// as unpaired surrogates all become U+FFFD) the last one read is kept.
base::ValueDictionaryEntries SortEntries(base::ValueDictionaryEntries entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const base::ValueDictionaryEntry& a, const base::ValueDictionaryEntry& b) {
                     return std::string_view(a.key) < std::string_view(b.key);
                   });
  auto kept = entries.begin();
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (kept != entries.begin() && std::prev(kept)->key == it->key) {
      *std::prev(kept) = std::move(*it);
    } else {
      if (kept != it) *kept = std::move(*it);
      ++kept;
    }
  }
  entries.erase(kept, entries.end());
  return entries;
}

bool ConvertScriptObjectToValue(const ValueConverterOptions& options, ScriptToValueState* state,
                                v8::Local<v8::Object> object, v8::Isolate* isolate,
                                base::Value* out) {
  if (state->OnPath(object)) {
    *out = base::Value();
    return true;
  }
  state->path.push_back(object);
  base::ValueDictionaryEntries entries;
  {
    CreationContextScope context_scope(isolate, object);
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Array> names;
    if (!object
             ->GetPropertyNames(context, v8::KeyCollectionMode::kOwnOnly, kOwnEnumerableStrings,
                                v8::IndexFilter::kIncludeIndices,
                                v8::KeyConversionMode::kConvertToString)
             .ToLocal(&names)) {
      names = v8::Array::New(isolate);
    }
    const uint32_t count = names->Length();
    entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      v8::Local<v8::Value> name;
      std::string key;
      if (!names->Get(context, i).ToLocal(&name) || !PropertyKeyText(context, name, &key)) {
        try_catch.Reset();
        continue;
      }
      v8::Local<v8::Value> member;
      if (!object->Get(context, name).ToLocal(&member)) {
        try_catch.Reset();
        KILN_LOG(base::kLogError) << "an object member could not be read under " << key;
        member = v8::Null(isolate);
      }
      base::Value converted;
      if (!ConvertScriptToValue(options, state, member, isolate, &converted)) continue;
      if (options.dropNoneMembers && converted.is_none()) continue;
      // The key is stored whole: a '.' in it is no path separator.
      entries.push_back({base::ValueString(key), std::move(converted)});
    }
  }
  state->path.pop_back();
  *out = base::Value(SortEntries(std::move(entries)));
  return true;
}

bool ConvertBufferViewToValue(v8::Local<v8::ArrayBufferView> view, base::Value* out) {
  std::vector<uint8_t> bytes(view->ByteLength());
  if (!bytes.empty()) view->CopyContents(bytes.data(), bytes.size());
  *out = base::Value(std::move(bytes));
  return true;
}

bool ConvertScriptValueByKind(const ValueConverterOptions& options, ScriptToValueState* state,
                              v8::Local<v8::Value> value, v8::Isolate* isolate, base::Value* out) {
  // Optimization: the primitive kinds come first, as most values of a tree are leaves; they are
  // all disjoint from externals, which are tested before the object kinds.
  if (value->IsString()) {
    std::string text;
    ScriptValueToUtf8String(value, &text);
    *out = base::Value(std::move(text));
    return true;
  }
  if (value->IsInt32()) {
    *out = base::Value(value.As<v8::Int32>()->Value());
    return true;
  }
  if (value->IsNumber()) {
    double number = value.As<v8::Number>()->Value();
    *out = base::Value(std::isfinite(number) ? number : 0.0);
    return true;
  }
  if (value->IsBoolean()) {
    *out = base::Value(value->IsTrue());
    return true;
  }
  if (value->IsNull() || value->IsExternal()) {
    *out = base::Value();
    return true;
  }
  if (value->IsUndefined()) return false;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (value->IsDate()) {
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Function> method;
    v8::Local<v8::Value> text;
    v8::Local<v8::String> string;
    if (ScriptDictionary(isolate, value.As<v8::Object>()).GetFunction(kDateTextMethod, &method) &&
        method->Call(context, value, 0, nullptr).ToLocal(&text) &&
        text->ToString(context).ToLocal(&string)) {
      *out = base::Value(ScriptValueToUtf8StringOrEmpty(string));
      return true;
    }
  }
  if (value->IsRegExp() && options.regExpAsText) {
    v8::Local<v8::String> string;
    if (!value->ToString(context).ToLocal(&string)) return false;
    std::string text = ScriptValueToUtf8StringOrEmpty(string);
    *out = base::Value(std::string(text.c_str()));
    return true;
  }
  if (value->IsArray()) {
    return ConvertScriptArrayToValue(options, state, value.As<v8::Array>(), isolate, out);
  }
  if (value->IsFunction() && !options.functionsAsObjects) return false;
  if (value->IsArrayBufferView()) {
    return ConvertBufferViewToValue(value.As<v8::ArrayBufferView>(), out);
  }
  if (value->IsObject()) {
    return ConvertScriptObjectToValue(options, state, value.As<v8::Object>(), isolate, out);
  }
  KILN_LOG(base::kLogError) << "a script value of no convertible kind gives no value";
  return false;
}

bool ConvertScriptToValue(const ValueConverterOptions& options, ScriptToValueState* state,
                          v8::Local<v8::Value> value, v8::Isolate* isolate, base::Value* out) {
  // The budget counts nesting levels: it is taken on the way in and given back on the way out.
  --state->depth_budget;
  bool converted = false;
  if (state->depth_budget >= 0 && !value.IsEmpty()) {
    converted = ConvertScriptValueByKind(options, state, value, isolate, out);
  }
  ++state->depth_budget;
  return converted;
}

}  // namespace

void MarkAsPlainObject(v8::Isolate* isolate, v8::Local<v8::Object> object) {
  v8::Local<v8::Private> marker =
      v8::Private::ForApi(isolate, v8::String::NewFromUtf8Literal(isolate, kPlainObjectMarker));
  (void)object->SetPrivate(isolate->GetCurrentContext(), marker, v8::True(isolate));
}

std::unique_ptr<base::Value> CreateNoneValue() { return std::make_unique<base::Value>(); }

v8::Local<v8::Value> ValueToScriptValue(const ValueConverterOptions& options,
                                        const base::Value& value, v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Context::Scope context_scope(context);
  v8::EscapableHandleScope scope(isolate);
  ValueToScriptConversion state(options, isolate);
  v8::Local<v8::Value> result = ConvertValueToScript(&state, value);
  if (result.IsEmpty()) return {};
  return scope.Escape(result);
}

std::unique_ptr<base::Value> ScriptValueToValue(const ValueConverterOptions& options,
                                                v8::Local<v8::Value> value,
                                                v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Context::Scope context_scope(context);
  v8::HandleScope scope(isolate);
  ScriptToValueState state;
  base::Value converted;
  if (!ConvertScriptToValue(options, &state, value, isolate, &converted)) return nullptr;
  return std::make_unique<base::Value>(std::move(converted));
}

v8::Local<v8::Value> ToScriptValue(v8::Isolate* isolate, const base::Value& value) {
  return ValueToScriptValue({}, value, isolate->GetCurrentContext());
}

bool ToValueDictionary(v8::Isolate* isolate, v8::Local<v8::Value> value,
                       base::ValueDictionary* out) {
  std::unique_ptr<base::Value> converted =
      ScriptValueToValue({}, value, isolate->GetCurrentContext());
  if (converted == nullptr || !converted->is_dictionary()) return false;
  out->ExchangeStorage(converted.get());
  return true;
}

bool ToValueList(v8::Isolate* isolate, v8::Local<v8::Value> value, base::ValueList* out) {
  std::unique_ptr<base::Value> converted =
      ScriptValueToValue({}, value, isolate->GetCurrentContext());
  if (converted == nullptr || !converted->is_list()) return false;
  out->ExchangeStorage(converted.get());
  return true;
}

}  // namespace app
