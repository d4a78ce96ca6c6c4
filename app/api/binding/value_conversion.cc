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

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_value_conversion.h"
#include "base/process/logging.h"

namespace app {

namespace {

// The private marker of objects made from dictionaries.
constexpr char kPlainObjectMarker[] = "_plain";
// The hidden global that makes the script-side buffer of an array buffer, and its member.
constexpr char kHiddenBufferClass[] = "Buffer";
constexpr char kHiddenBufferMember[] = "from";
// The Date method whose text a date converts to.
constexpr char kDateTextMethod[] = "toISOString";

v8::Local<v8::Value> ConvertValueToScript(const ValueConverterOptions& options,
                                          v8::Isolate* isolate, const base::Value& value);

v8::Local<v8::Value> ConvertListToScriptArray(const ValueConverterOptions& options,
                                              v8::Isolate* isolate,
                                              const base::ValueList& elements) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(elements.size()));
  for (size_t i = 0; i < elements.size(); ++i) {
    const base::Value* element_value = nullptr;
    elements.ElementAt(i, &element_value);
    v8::Local<v8::Value> element = ConvertValueToScript(options, isolate, *element_value);
    if (element.IsEmpty()) element = v8::Null(isolate);
    v8::TryCatch try_catch(isolate);
    if (array->Set(context, static_cast<uint32_t>(i), element).IsNothing()) {
      KILN_LOG(base::kLogError) << "a list element could not be stored at index " << i;
    }
  }
  return array;
}

v8::Local<v8::Value> ConvertDictionaryToScriptObject(const ValueConverterOptions& options,
                                                     v8::Isolate* isolate,
                                                     const base::Value& dictionary) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = ScriptDictionary::Create(isolate).GetHandle();
  MarkAsPlainObject(isolate, object);
  const base::ValueDictionary* entries = nullptr;
  if (!dictionary.AsDictionary(&entries)) return object;
  for (const base::ValueDictionaryEntry& entry : *entries) {
    v8::Local<v8::Value> member = ConvertValueToScript(options, isolate, *entry.value);
    if (member.IsEmpty()) member = v8::Null(isolate);
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::String> key = MakeScriptString(isolate, entry.key);
    if (key.IsEmpty() || object->Set(context, key, member).IsNothing()) {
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

v8::Local<v8::Value> ConvertValueToScript(const ValueConverterOptions& options,
                                          v8::Isolate* isolate, const base::Value& value) {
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
      std::string text;
      value.AsString(&text);
      v8::Local<v8::String> string = MakeScriptString(isolate, text);
      if (string.IsEmpty()) return v8::Null(isolate);
      return string;
    }
    case base::Value::kBinary:
      return ConvertBinaryToScript(options, isolate, value.BinaryBytes());
    case base::Value::kDictionary:
      return ConvertDictionaryToScriptObject(options, isolate, value);
    case base::Value::kList: {
      const base::ValueList* list = nullptr;
      if (!value.AsList(&list)) return v8::Null(isolate);
      return ConvertListToScriptArray(options, isolate, *list);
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

std::unique_ptr<base::Value> ConvertScriptToValue(const ValueConverterOptions& options,
                                                  ScriptToValueState* state,
                                                  v8::Local<v8::Value> value, v8::Isolate* isolate);

std::unique_ptr<base::Value> ConvertScriptArrayToValue(const ValueConverterOptions& options,
                                                       ScriptToValueState* state,
                                                       v8::Local<v8::Array> array,
                                                       v8::Isolate* isolate) {
  if (state->OnPath(array)) return CreateNoneValue();
  state->path.push_back(array);
  auto list = std::make_unique<base::ValueList>();
  {
    CreationContextScope context_scope(isolate, array);
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    for (uint32_t i = 0; i < array->Length(); ++i) {
      v8::Local<v8::Value> element;
      {
        v8::TryCatch try_catch(isolate);
        if (!array->Get(context, i).ToLocal(&element)) {
          KILN_LOG(base::kLogError) << "an array element could not be read at index " << i;
          element = v8::Null(isolate);
        }
      }
      if (!array->HasRealIndexedProperty(context, i).FromMaybe(false)) continue;  // a hole
      std::unique_ptr<base::Value> converted =
          ConvertScriptToValue(options, state, element, isolate);
      list->PushBack(converted ? std::move(*converted) : base::Value());
    }
  }
  state->path.pop_back();
  return list;
}

std::unique_ptr<base::Value> ConvertScriptObjectToValue(const ValueConverterOptions& options,
                                                        ScriptToValueState* state,
                                                        v8::Local<v8::Object> object,
                                                        v8::Isolate* isolate) {
  if (state->OnPath(object)) return CreateNoneValue();
  state->path.push_back(object);
  auto dictionary = std::make_unique<base::ValueDictionary>();
  {
    CreationContextScope context_scope(isolate, object);
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    v8::Local<v8::Array> names;
    v8::TryCatch names_try(isolate);
    if (!object->GetOwnPropertyNames(context).ToLocal(&names)) names = v8::Array::New(isolate);
    for (uint32_t i = 0; i < names->Length(); ++i) {
      v8::Local<v8::Value> name;
      if (!names->Get(context, i).ToLocal(&name) || !(name->IsString() || name->IsNumber())) {
        continue;
      }
      v8::Local<v8::String> name_text;
      if (!name->ToString(context).ToLocal(&name_text)) continue;
      std::string key = ScriptValueToUtf8StringOrEmpty(name_text);
      v8::Local<v8::Value> member;
      {
        v8::TryCatch try_catch(isolate);
        if (!object->Get(context, name).ToLocal(&member)) {
          KILN_LOG(base::kLogError) << "an object member could not be read under " << key;
          member = v8::Null(isolate);
        }
      }
      std::unique_ptr<base::Value> converted =
          ConvertScriptToValue(options, state, member, isolate);
      if (converted == nullptr) continue;
      if (options.dropNoneMembers && converted->is_none()) continue;
      // The key is stored whole: a '.' in it is no path separator.
      dictionary->FindOrInsert(key) = std::move(converted);
    }
  }
  state->path.pop_back();
  return dictionary;
}

std::unique_ptr<base::Value> ConvertBufferViewToValue(v8::Local<v8::ArrayBufferView> view) {
  std::vector<uint8_t> bytes(view->ByteLength());
  if (!bytes.empty()) view->CopyContents(bytes.data(), bytes.size());
  return std::make_unique<base::Value>(std::move(bytes));
}

std::unique_ptr<base::Value> ConvertScriptValueByKind(const ValueConverterOptions& options,
                                                      ScriptToValueState* state,
                                                      v8::Local<v8::Value> value,
                                                      v8::Isolate* isolate) {
  if (value->IsExternal() || value->IsNull()) return CreateNoneValue();
  if (value->IsBoolean()) return std::make_unique<base::Value>(value->IsTrue());
  if (value->IsInt32()) return std::make_unique<base::Value>(value.As<v8::Int32>()->Value());
  if (value->IsNumber()) {
    double number = value.As<v8::Number>()->Value();
    return std::make_unique<base::Value>(std::isfinite(number) ? number : 0.0);
  }
  if (value->IsString()) {
    return std::make_unique<base::Value>(ScriptValueToUtf8StringOrEmpty(value));
  }
  if (value->IsUndefined()) return nullptr;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (value->IsDate()) {
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Function> method;
    v8::Local<v8::Value> text;
    v8::Local<v8::String> string;
    if (ScriptDictionary(isolate, value.As<v8::Object>()).GetFunction(kDateTextMethod, &method) &&
        method->Call(context, value, 0, nullptr).ToLocal(&text) &&
        text->ToString(context).ToLocal(&string)) {
      return std::make_unique<base::Value>(ScriptValueToUtf8StringOrEmpty(string));
    }
  }
  if (value->IsRegExp() && options.regExpAsText) {
    v8::Local<v8::String> string;
    if (!value->ToString(context).ToLocal(&string)) return nullptr;
    std::string text = ScriptValueToUtf8StringOrEmpty(string);
    return std::make_unique<base::Value>(std::string(text.c_str()));
  }
  if (value->IsArray())
    return ConvertScriptArrayToValue(options, state, value.As<v8::Array>(), isolate);
  if (value->IsFunction() && !options.functionsAsObjects) return nullptr;
  if (value->IsArrayBufferView()) return ConvertBufferViewToValue(value.As<v8::ArrayBufferView>());
  if (value->IsObject()) {
    return ConvertScriptObjectToValue(options, state, value.As<v8::Object>(), isolate);
  }
  KILN_LOG(base::kLogError) << "a script value of no convertible kind gives no value";
  return nullptr;
}

std::unique_ptr<base::Value> ConvertScriptToValue(const ValueConverterOptions& options,
                                                  ScriptToValueState* state,
                                                  v8::Local<v8::Value> value,
                                                  v8::Isolate* isolate) {
  // The budget counts nesting levels: it is taken on the way in and given back on the way out.
  --state->depth_budget;
  std::unique_ptr<base::Value> converted;
  if (state->depth_budget >= 0 && !value.IsEmpty()) {
    converted = ConvertScriptValueByKind(options, state, value, isolate);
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
  v8::Local<v8::Value> result = ConvertValueToScript(options, isolate, value);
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
  return ConvertScriptToValue(options, &state, value, isolate);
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
