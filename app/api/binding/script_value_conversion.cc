/*
 * Converts script values to native texts, lists, maps, URLs and paths, and makes error values.
 * ScriptValueToUtf8String is the base of the UTF-8 side: it takes real strings only and never
 * coerces, and the list, URL and map converters apply it to each element. The list converters
 * build a local vector and hand it over at the end, so a failure leaves the caller's list as it
 * was. The map converter instead skips what it cannot convert and adds to the caller's map.
 */
#include "app/api/binding/script_value_conversion.h"

#include <v8-container.h>
#include <v8-context.h>
#include <v8-exception.h>
#include <v8-isolate.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include <iterator>
#include <utility>

#include "app/api/binding/argument_conversion.h"
#include "app/api/binding/script_dictionary.h"
#include "base/text/utf_conversion.h"

namespace app {

namespace {

// Optimization: a string held in one-byte characters is Latin-1 text, whose characters up to
// 0x7F are their own UTF-8 and the others two bytes each; copying it out and widening the few
// high characters spares the engine's two passes (length, then encoding) over the string.
void Latin1ToUtf8(v8::Isolate* isolate, v8::Local<v8::String> string, std::string* out) {
  const int length = string->Length();
  out->resize(static_cast<size_t>(length));
  // The buffer has exactly one byte per character, so a terminator would land outside it.
  string->WriteOneByte(isolate, reinterpret_cast<uint8_t*>(out->data()), 0, length,
                       v8::String::NO_NULL_TERMINATION);
  // Most text is ASCII: a word-at-a-time look finds it so before any character is counted.
  if (base::IsAsciiText(out->data(), out->size())) return;
  size_t high = 0;
  // The shift gives 1 for characters from 0x80 up and 0 for the rest, so the sum is the number of
  // extra bytes the UTF-8 text needs.
  for (unsigned char c : *out) high += c >> 7;
  std::string wide;
  wide.reserve(out->size() + high);
  for (unsigned char c : *out) {
    if (c < 0x80) {
      wide.push_back(static_cast<char>(c));
    } else {
      // For example 0xE9: 0xC0 | 3 gives 0xC3 and 0x80 | 0x29 gives 0xA9, the two bytes of that
      // letter in UTF-8.
      wide.push_back(static_cast<char>(0xC0 | (c >> 6)));
      wide.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  out->swap(wide);
}

}  // namespace

// On false the output is untouched; on true its old content is replaced. The isolate is the
// thread's current one, so one must be entered.
bool ScriptValueToUtf8String(v8::Local<v8::Value> value, std::string* out) {
  if (value.IsEmpty() || !value->IsString()) return false;
  v8::Local<v8::String> string = value.As<v8::String>();
  v8::Isolate* isolate = v8::Isolate::GetCurrent();
  if (string->IsOneByte()) {
    Latin1ToUtf8(isolate, string, out);
    return true;
  }
  // Optimization: the units are copied out once and converted here, instead of the engine's
  // two passes (length, then encoding). An unpaired surrogate becomes U+FFFD, so the text is
  // always well-formed UTF-8.
  const int length = string->Length();
  char16_t stack_units[1024];
  // Declared outside the branch because units may point into it until the conversion is done. A
  // text of 1024 units still fits the stack buffer; one of 1025 goes to the heap.
  std::u16string heap_units;
  char16_t* units = stack_units;
  if (length > static_cast<int>(std::size(stack_units))) {
    heap_units.resize(static_cast<size_t>(length));
    units = heap_units.data();
  }
  string->Write(isolate, reinterpret_cast<uint16_t*>(units), 0, length,
                v8::String::NO_NULL_TERMINATION);
  base::ConvertWideToUtf8Into(units, static_cast<size_t>(length), out);
  return true;
}

bool ScriptArrayToStringVector(v8::Local<v8::Value> value, std::vector<std::string>* out) {
  if (value.IsEmpty() || !value->IsArray()) return false;
  v8::Local<v8::Array> array = value.As<v8::Array>();
  v8::Isolate* isolate = v8::Isolate::GetCurrent();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  uint32_t length = array->Length();
  std::vector<std::string> texts;
  texts.reserve(length);
  for (uint32_t i = 0; i < length; ++i) {
    v8::Local<v8::Value> element;
    std::string text;
    // A hole in the array reads as undefined, which is not a string, so ["a", , "b"] fails as a
    // whole. The same happens if a getter shortens the array during the loop, since the length was
    // read once.
    if (!array->Get(context, i).ToLocal(&element) || !ScriptValueToUtf8String(element, &text)) {
      return false;
    }
    texts.push_back(std::move(text));
  }
  out->swap(texts);
  return true;
}

// True says only that the value was a string; how the parsing went is not looked at here.
bool ScriptValueToParsedUrl(v8::Isolate* isolate, v8::Local<v8::Value> value,
                            runtime_base::ParsedUrl* url) {
  std::string text;
  if (!ScriptValueToUtf8String(value, &text)) return false;
  *url = runtime_base::ParsedUrl(text);
  return true;
}

bool ScriptValueToUrlList(v8::Isolate* isolate, v8::Local<v8::Value> value,
                          std::vector<runtime_base::ParsedUrl>* list) {
  if (value.IsEmpty() || !value->IsArray()) return false;
  v8::Local<v8::Array> array = value.As<v8::Array>();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  uint32_t length = array->Length();
  std::vector<runtime_base::ParsedUrl> urls;
  urls.reserve(length);
  for (uint32_t i = 0; i < length; ++i) {
    v8::Local<v8::Value> element;
    runtime_base::ParsedUrl url;
    if (!array->Get(context, i).ToLocal(&element) ||
        !ScriptValueToParsedUrl(isolate, element, &url)) {
      return false;
    }
    urls.push_back(std::move(url));
  }
  *list = std::move(urls);
  return true;
}

std::string ScriptValueToUtf8StringOrEmpty(v8::Local<v8::Value> value) {
  std::string text;
  // The result can be ignored because a failed conversion leaves the text empty. Callers cannot
  // tell that from a real empty string.
  ScriptValueToUtf8String(value, &text);
  return text;
}

// Takes the object's own properties whose values are strings: {a: "1", b: 2} adds only a. Entries
// already in the map stay unless a property of the same name replaces them, and false means only
// that the value was no object.
bool ScriptValueToStringMap(v8::Local<v8::Value> value, std::map<std::string, std::string>* out) {
  if (value.IsEmpty() || !value->IsObject()) return false;
  v8::Isolate* isolate = v8::Isolate::GetCurrent();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = value.As<v8::Object>();
  v8::Local<v8::Array> names;
  // When the names cannot be listed the map stays as it is, and the answer is still true.
  if (!object->GetOwnPropertyNames(context).ToLocal(&names)) return true;
  for (uint32_t i = 0; i < names->Length(); ++i) {
    v8::Local<v8::Value> name;
    v8::Local<v8::Value> entry;
    if (!names->Get(context, i).ToLocal(&name)) continue;
    if (!object->Get(context, name).ToLocal(&entry)) continue;
    std::string text;
    if (!ScriptValueToUtf8String(entry, &text)) continue;
    (*out)[ScriptValueToUtf8StringOrEmpty(name)] = std::move(text);
  }
  return true;
}

bool ScriptValueToFilePath(v8::Local<v8::Value> value, base::FilePath* out) {
  if (value.IsEmpty()) return false;
  // Null counts as success but writes nothing, so the path the caller put there beforehand stands.
  if (value->IsNull()) return true;
  std::u16string text;
  // The text is then cut at its first NUL, so u"a\0b" becomes u"a". Without a NUL the search gives
  // npos and substr keeps the whole text.
  if (!ScriptValueToWideString(value, &text)) return false;
  *out = base::FilePath(base::WideStringSpan(text.substr(0, text.find(u'\0'))));
  return true;
}

namespace {

// The loop shared by the two wide list converters; the convert argument decides which elements are
// accepted and what they become. One refused element fails the whole list.
template <typename Element>
bool ConvertWideStringArray(v8::Isolate* isolate, v8::Local<v8::Value> value,
                            std::vector<std::u16string>* out, Element convert) {
  if (value.IsEmpty() || !value->IsArray()) return false;
  v8::Local<v8::Array> array = value.As<v8::Array>();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  std::vector<std::u16string> texts;
  const uint32_t length = array->Length();
  texts.reserve(length);
  for (uint32_t i = 0; i < length; ++i) {
    v8::Local<v8::Value> element;
    std::u16string text;
    if (!array->Get(context, i).ToLocal(&element) || !convert(element, &text)) return false;
    texts.push_back(std::move(text));
  }
  out->swap(texts);
  return true;
}

}  // namespace

bool ScriptArrayToWideStringList(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                 std::vector<std::u16string>* out) {
  return ConvertWideStringArray(isolate, value, out, &ScriptValueToWideString);
}

// A null element becomes an empty text here, so ["a", null] gives two entries, the second one
// empty.
bool ScriptArrayToWideStrings(v8::Isolate* isolate, v8::Local<v8::Value> value,
                              std::vector<std::u16string>* out) {
  return ConvertWideStringArray(isolate, value, out, &ScriptValueToWideStringOrEmpty);
}

bool ScriptValueToWideStringOrEmpty(v8::Local<v8::Value> value, std::u16string* out) {
  // Only null is treated specially: an empty handle and undefined go on to the plain converter.
  if (!value.IsEmpty() && value->IsNull()) {
    out->clear();
    return true;
  }
  return ScriptValueToWideString(value, out);
}

std::string DescribeScriptValue(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  if (value.IsEmpty()) return std::string(kEmptyHandleDescription);
  v8::Local<v8::String> detail;
  // A value that yields no detail text is described by an empty string, while an empty handle has
  // a fixed text of its own.
  if (!value->ToDetailString(isolate->GetCurrentContext()).ToLocal(&detail)) return std::string();
  return ScriptValueToUtf8StringOrEmpty(detail);
}

// Only creates the TypeError value; nothing is thrown until the caller does so.
v8::Local<v8::Value> MakeErrorKindA(v8::Isolate* isolate, std::string_view message) {
  return v8::Exception::TypeError(MakeScriptString(isolate, message));
}

v8::Local<v8::Value> MakeErrorKindB(v8::Isolate* isolate, std::string_view message) {
  return v8::Exception::Error(MakeScriptString(isolate, message));
}

v8::Local<v8::Value> ThrowErrorKindB(v8::Isolate* isolate, std::string_view message) {
  // This leaves the exception pending in the engine and native code runs on, so a caller should
  // return to script soon. The undefined below is just a value to return with.
  isolate->ThrowException(MakeErrorKindB(isolate, message));
  return v8::Undefined(isolate);
}

}  // namespace app
