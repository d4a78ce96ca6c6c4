// ScriptDictionary: the native view over one script object, through which native code reads the
// option objects that scripts pass in and builds the objects it hands back.
//
//   app::ScriptDictionary options(isolate, object);
//   std::string name;
//   if (options.GetString("name", &name)) ...
//   app::ScriptDictionary result = app::ScriptDictionary::Create(isolate);
//   result.SetBoolean("done", true);
//
// The view holds no copy of the properties: every read and write goes to the engine object at
// once, in the isolate's current context. It is small and copied by value, and valid only inside
// the handle scope that holds its object handle, on the isolate's thread. A view with a null
// isolate and an empty handle is the empty view, the output of conversions that fail.
//
// Keys are UTF-8 texts of explicit length, matched byte for byte. Getters answer true when the
// property was found and converted and leave the output untouched otherwise; setters answer true
// when the engine reports that the set succeeded. None of them throws: an exception raised by an
// accessor or a proxy stays pending in the engine and the operation answers false.

#ifndef APP_API_BINDING_SCRIPT_DICTIONARY_H_
#define APP_API_BINDING_SCRIPT_DICTIONARY_H_

#include <stdint.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <v8-function.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include "app/api/binding/script_exposed_object.h"
#include "base/memory/ref_counted_object.h"
#include "base/path/file_path.h"
#include "runtime_base/url/parsed_url.h"

namespace runtime_base {
class X509Certificate;
struct CertPrincipal;
}  // namespace runtime_base

namespace app {

class ScriptDictionary {
 public:
  // The empty view.
  ScriptDictionary() = default;
  // A view over an existing object.
  ScriptDictionary(v8::Isolate* isolate, v8::Local<v8::Object> object)
      : isolate_(isolate), object_(object) {}
  virtual ~ScriptDictionary() = default;

  ScriptDictionary(const ScriptDictionary&) = default;
  ScriptDictionary& operator=(const ScriptDictionary&) = default;

  // A view over a new empty object of the isolate, made in its current context.
  static ScriptDictionary Create(v8::Isolate* isolate);

  // The viewed object; every getter and setter reaches it through this.
  virtual v8::Local<v8::Object> GetHandle() const { return object_; }

  v8::Isolate* isolate() const { return isolate_; }
  bool IsEmpty() const { return object_.IsEmpty(); }

  // Values that pass the engine's 32-bit integer test.
  bool GetInteger(std::string_view key, int32_t* out) const;
  // Values that pass the engine's number test, as doubles (digits in a string are no number).
  bool GetDouble(std::string_view key, double* out) const;
  // Values that pass the engine's boolean test.
  bool GetBoolean(std::string_view key, bool* out) const;
  // Engine strings only, as UTF-8 (the output is replaced).
  bool GetString(std::string_view key, std::string* out) const;
  // Numbers only: the value converted to float.
  bool GetFloat(std::string_view key, float* out) const;
  // Numbers only: the engine's integer conversion of the number (fractions dropped toward zero,
  // out-of-range values saturated).
  bool GetInteger64(std::string_view key, int64_t* out) const;
  // Engine strings only: a URL made from the text, valid or not.
  bool GetUrl(std::string_view key, runtime_base::ParsedUrl* out) const;
  // Arrays of strings only, all or nothing: one URL per element.
  bool GetList(std::string_view key, std::vector<runtime_base::ParsedUrl>* out) const;
  // Arrays of strings only, all or nothing: the UTF-8 texts.
  bool GetStringList(std::string_view key, std::vector<std::string>* out) const;
  // Engine strings only, as UTF-16.
  bool GetWideString(std::string_view key, std::u16string* out) const;
  // Null (the path stays as it was) or an engine string, cut at its first NUL.
  bool GetFilePath(std::string_view key, base::FilePath* out) const;
  // Objects: their string-valued properties are added to the map (see ScriptValueToStringMap).
  bool GetStringMap(std::string_view key, std::map<std::string, std::string>* out) const;
  // Objects that are not functions: a view over the property's object.
  bool GetDictionary(std::string_view key, ScriptDictionary* out) const;
  // Any value the object has under the key (undefined included).
  bool GetValue(std::string_view key, v8::Local<v8::Value>* out) const;
  // Functions only.
  bool GetFunction(std::string_view key, v8::Local<v8::Function>* out) const;

  // Null or undefined (an empty reference) or a live wrapper of any class (UnwrapNativeArgument).
  bool GetNativeReference(std::string_view key, NativeReference* out) const;
  // A live wrapper of class T (or one derived from it); a wrapper of any other class, null and
  // anything else fail.
  template <typename T>
  bool GetWrappedObject(std::string_view key, T** out) const {
    NativeReference reference;
    if (!GetNativeReference(key, &reference) || reference.native == nullptr ||
        !reference.native->IsA(&T::kScriptClass)) {
      return false;
    }
    *out = static_cast<T*>(reference.native);
    return true;
  }
  // An array of strings or nulls (null gives the empty text), all or nothing
  // (ScriptArrayToWideStrings).
  bool GetWideStringList(std::string_view key, std::vector<std::u16string>* out) const;

  bool SetBoolean(std::string_view key, bool value);
  bool SetInteger(std::string_view key, int32_t value);
  bool SetString(std::string_view key, std::string value);
  bool SetWideString(std::string_view key, std::u16string value);
  // The path's UTF-16 text.
  bool SetFilePath(std::string_view key, base::FilePath value);
  // The nearest double, so the largest values read back as 2 to the 64th.
  bool SetUnsignedNumber(std::string_view key, uint64_t value);
  bool SetValue(std::string_view key, v8::Local<v8::Value> value);
  // Sets the value view's object; the value view is consumed.
  bool SetObject(std::string_view key, ScriptDictionary value);
  // The certificate as CertificateToScriptObject makes it (app/api/binding/certificate_values.h);
  // false for a null certificate.
  bool SetCertificate(std::string_view key,
                      base::RefPtr<runtime_base::X509Certificate> certificate);
  // A copy of the principal as PrincipalToScriptObject makes it.
  bool SetPrincipal(std::string_view key, const runtime_base::CertPrincipal& principal);
  // An array of a copy of the texts.
  bool SetStringList(std::string_view key, const std::vector<std::string>& list);
  // A new plain object with one string property per entry, in map order.
  bool SetStringMap(std::string_view key, std::map<std::string, std::string> map);

 private:
  // The has-test and the get of every getter: the property's value, or empty when the object
  // lacks the key or the get threw.
  v8::Local<v8::Value> Lookup(std::string_view key) const;

  v8::Isolate* isolate_ = nullptr;
  v8::Local<v8::Object> object_;
};

// The key or value text as an engine string of normal kind (not internalized), from UTF-8 bytes
// and their length. Empty only when the engine refuses the length.
v8::Local<v8::String> MakeScriptString(v8::Isolate* isolate, std::string_view utf8);
// The same from UTF-16 code units and their count.
v8::Local<v8::String> MakeScriptWideString(v8::Isolate* isolate, std::u16string_view units);

}  // namespace app

#endif  // APP_API_BINDING_SCRIPT_DICTIONARY_H_
