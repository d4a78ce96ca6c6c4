/*
 * Reads and writes the properties of a script object for native code. Getters start at Lookup,
 * which gives an empty handle for an empty view, a missing key or a read that threw; they then
 * test the value's kind themselves or leave that to a converter. Setters turn their argument into
 * an engine value and end in SetValue, where the engine's Set is called. Making an engine value
 * needs an isolate, so setters that make one test for a null isolate before SetValue would.
 */
#include "app/api/binding/script_dictionary.h"

#include <v8-context.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-primitive.h>

#include <utility>

#include "app/api/binding/argument_conversion.h"
#include "app/api/binding/script_value_conversion.h"

namespace app {

// The size is compared with the engine's limit before it is cast to int, so the cast cannot change
// it. A refused text gives the engine's empty string and not an empty handle, so callers can use
// the result without a test.
v8::Local<v8::String> MakeScriptString(v8::Isolate* isolate, std::string_view utf8) {
  v8::Local<v8::String> string;
  if (utf8.size() > static_cast<size_t>(v8::String::kMaxLength) ||
      !v8::String::NewFromUtf8(isolate, utf8.data(), v8::NewStringType::kNormal,
                               static_cast<int>(utf8.size()))
           .ToLocal(&string)) {
    return v8::String::Empty(isolate);
  }
  return string;
}

ScriptDictionary ScriptDictionary::Create(v8::Isolate* isolate) {
  return ScriptDictionary(isolate, v8::Object::New(isolate));
}

// Has is asked before Get so that a missing key, which gives an empty handle, stays apart from a
// property that holds undefined, which gives a real value. Both calls follow the prototype chain,
// so inherited properties are found. Either can run script through a proxy, and Get also through
// an accessor; if that script throws, the engine's answer is empty and so is the result.
v8::Local<v8::Value> ScriptDictionary::Lookup(std::string_view key) const {
  if (isolate_ == nullptr) return {};
  // Asks the virtual GetHandle and not object_, so a derived view can supply its object in its own
  // way.
  v8::Local<v8::Object> object = GetHandle();
  if (object.IsEmpty()) return {};
  v8::Local<v8::Context> context = isolate_->GetCurrentContext();
  v8::Local<v8::String> name = MakeScriptString(isolate_, key);
  bool has = false;
  if (!object->Has(context, name).To(&has) || !has) return {};
  v8::Local<v8::Value> value;
  if (!object->Get(context, name).ToLocal(&value)) return {};
  return value;
}

bool ScriptDictionary::GetInteger(std::string_view key, int32_t* out) const {
  v8::Local<v8::Value> value = Lookup(key);
  // The test is on the number's value: 7 passes, while 1.5 and 2147483648 fail, and so does the
  // string '7'.
  if (value.IsEmpty() || !value->IsInt32()) return false;
  *out = value.As<v8::Int32>()->Value();
  return true;
}

bool ScriptDictionary::GetDouble(std::string_view key, double* out) const {
  v8::Local<v8::Value> value = Lookup(key);
  // NaN and the infinities are numbers and pass, so a caller that needs a finite value has to
  // check for one. A boxed Number is an object and fails.
  if (value.IsEmpty() || !value->IsNumber()) return false;
  *out = value.As<v8::Number>()->Value();
  return true;
}

// Reads into a local double and narrows it only after success, so a miss leaves the output alone.
// Digits beyond float precision are lost.
bool ScriptDictionary::GetFloat(std::string_view key, float* out) const {
  double number = 0;
  if (!GetDouble(key, &number)) return false;
  *out = static_cast<float>(number);
  return true;
}

bool ScriptDictionary::GetInteger64(std::string_view key, int64_t* out) const {
  v8::Local<v8::Value> value = Lookup(key);
  if (value.IsEmpty() || !value->IsNumber()) return false;
  int64_t number = 0;
  // Turns 1.9 into 1, -1.9 into -1 and NaN into 0, each of them a success. The conversion would
  // also take a string such as '7', which is why the number test comes first.
  if (!value->IntegerValue(isolate_->GetCurrentContext()).To(&number)) return false;
  *out = number;
  return true;
}

bool ScriptDictionary::GetUrl(std::string_view key, runtime_base::ParsedUrl* out) const {
  v8::Local<v8::Value> value = Lookup(key);
  // The emptiness test keeps a failed lookup from reaching the converter. The getters that
  // delegate in this way leave the test of the value's kind to their converter.
  return !value.IsEmpty() && ScriptValueToParsedUrl(isolate_, value, out);
}

bool ScriptDictionary::GetList(std::string_view key,
                               std::vector<runtime_base::ParsedUrl>* out) const {
  v8::Local<v8::Value> value = Lookup(key);
  return !value.IsEmpty() && ScriptValueToUrlList(isolate_, value, out);
}

bool ScriptDictionary::GetStringList(std::string_view key, std::vector<std::string>* out) const {
  v8::Local<v8::Value> value = Lookup(key);
  return !value.IsEmpty() && ScriptArrayToStringVector(value, out);
}

bool ScriptDictionary::GetBoolean(std::string_view key, bool* out) const {
  v8::Local<v8::Value> value = Lookup(key);
  if (value.IsEmpty() || !value->IsBoolean()) return false;
  *out = value.As<v8::Boolean>()->Value();
  return true;
}

bool ScriptDictionary::GetString(std::string_view key, std::string* out) const {
  v8::Local<v8::Value> value = Lookup(key);
  return !value.IsEmpty() && ScriptValueToUtf8String(value, out);
}

bool ScriptDictionary::GetWideString(std::string_view key, std::u16string* out) const {
  v8::Local<v8::Value> value = Lookup(key);
  return !value.IsEmpty() && ScriptValueToWideString(value, out);
}

bool ScriptDictionary::GetFilePath(std::string_view key, base::FilePath* out) const {
  v8::Local<v8::Value> value = Lookup(key);
  return !value.IsEmpty() && ScriptValueToFilePath(value, out);
}

bool ScriptDictionary::GetStringMap(std::string_view key,
                                    std::map<std::string, std::string>* out) const {
  v8::Local<v8::Value> value = Lookup(key);
  return !value.IsEmpty() && ScriptValueToStringMap(value, out);
}

bool ScriptDictionary::GetNativeReference(std::string_view key, NativeReference* out) const {
  v8::Local<v8::Value> value = Lookup(key);
  return !value.IsEmpty() && UnwrapNativeArgument(isolate_, value, out);
}

bool ScriptDictionary::GetWideStringList(std::string_view key,
                                         std::vector<std::u16string>* out) const {
  v8::Local<v8::Value> value = Lookup(key);
  return !value.IsEmpty() && ScriptArrayToWideStrings(isolate_, value, out);
}

// Fills a separate object first and attaches it last, so a failed entry leaves the viewed object
// without a half-filled property. The isolate is tested up front because Create needs it. An empty
// map still sets a property, an empty object.
bool ScriptDictionary::SetStringMap(std::string_view key, std::map<std::string, std::string> map) {
  if (isolate_ == nullptr || GetHandle().IsEmpty()) return false;
  ScriptDictionary object = Create(isolate_);
  for (const auto& [name, text] : map) {
    if (!object.SetString(name, text)) return false;
  }
  return SetObject(key, object);
}

bool ScriptDictionary::GetDictionary(std::string_view key, ScriptDictionary* out) const {
  v8::Local<v8::Value> value = Lookup(key);
  return !value.IsEmpty() && ObjectArgumentToDictionary(isolate_, value, out);
}

bool ScriptDictionary::SetValue(std::string_view key, v8::Local<v8::Value> value) {
  // Refusing an empty value here lets a conversion that failed earlier end as a plain false
  // without reaching the engine.
  if (isolate_ == nullptr || GetHandle().IsEmpty() || value.IsEmpty()) return false;
  v8::Local<v8::Context> context = isolate_->GetCurrentContext();
  bool done = false;
  // To answers false when the set threw, for example in a script setter or a proxy; done is read
  // only after To has filled it, and carries the engine's own verdict.
  return GetHandle()->Set(context, MakeScriptString(isolate_, key), value).To(&done) && done;
}

bool ScriptDictionary::SetBoolean(std::string_view key, bool value) {
  if (isolate_ == nullptr) return false;
  return SetValue(key, v8::Boolean::New(isolate_, value));
}

bool ScriptDictionary::SetInteger(std::string_view key, int32_t value) {
  if (isolate_ == nullptr) return false;
  return SetValue(key, v8::Integer::New(isolate_, value));
}

bool ScriptDictionary::SetString(std::string_view key, std::string value) {
  if (isolate_ == nullptr) return false;
  return SetValue(key, MakeScriptString(isolate_, value));
}

bool ScriptDictionary::SetWideString(std::string_view key, std::u16string value) {
  if (isolate_ == nullptr) return false;
  v8::Local<v8::String> string = MakeScriptWideString(isolate_, value);
  return !string.IsEmpty() && SetValue(key, string);
}

bool ScriptDictionary::SetFilePath(std::string_view key, base::FilePath value) {
  return SetWideString(key, value.Text());
}

// Integers above 2 to the 53rd may be rounded: 9007199254740993 is stored as 9007199254740992.
bool ScriptDictionary::SetUnsignedNumber(std::string_view key, uint64_t value) {
  if (isolate_ == nullptr) return false;
  // The nearest double: the largest values become 2 to the 64th, never a negative number.
  return SetValue(key, v8::Number::New(isolate_, static_cast<double>(value)));
}

bool ScriptDictionary::GetValue(std::string_view key, v8::Local<v8::Value>* out) const {
  v8::Local<v8::Value> value = Lookup(key);
  // A property that holds undefined or null has a real handle, so it counts as found and is handed
  // out.
  if (value.IsEmpty()) return false;
  *out = value;
  return true;
}

bool ScriptDictionary::GetFunction(std::string_view key, v8::Local<v8::Function>* out) const {
  v8::Local<v8::Value> value = Lookup(key);
  if (value.IsEmpty() || !value->IsFunction()) return false;
  *out = value.As<v8::Function>();
  return true;
}

// A refused text gives an empty handle here, unlike in MakeScriptString, so callers can tell
// failure from an empty text. The length comes from the count and not from a terminator, so
// embedded NULs are kept.
v8::Local<v8::String> MakeScriptWideString(v8::Isolate* isolate, std::u16string_view units) {
  v8::Local<v8::String> string;
  if (units.size() > static_cast<size_t>(v8::String::kMaxLength) ||
      !v8::String::NewFromTwoByte(isolate, reinterpret_cast<const uint16_t*>(units.data()),
                                  v8::NewStringType::kNormal, static_cast<int>(units.size()))
           .ToLocal(&string)) {
    return {};
  }
  return string;
}

// An empty view yields an empty handle, which SetValue refuses. The object is stored by reference,
// so later writes through the value view show up under this key as well.
bool ScriptDictionary::SetObject(std::string_view key, ScriptDictionary value) {
  return SetValue(key, value.GetHandle());
}

}  // namespace app
