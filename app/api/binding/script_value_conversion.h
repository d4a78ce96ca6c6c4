// Conversions from script values into native strings and maps, and the two error kinds that the
// bindings throw.
//
//   std::string text;
//   if (!app::ScriptValueToUtf8String(value, &text)) return cursor.ThrowError();
//
// Conversions answer false (never throw) for a value of the wrong kind and then leave the output
// untouched; no value is ever coerced. Error kind A (a type error) reports argument errors; kind B
// (a plain error) reports calls on a receiver whose native object is gone and module failures.
// Everything here runs on the isolate's thread inside a handle scope and, for the property reads,
// an entered context.

#ifndef APP_API_BINDING_SCRIPT_VALUE_CONVERSION_H_
#define APP_API_BINDING_SCRIPT_VALUE_CONVERSION_H_

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include "base/path/file_path.h"
#include "runtime_base/url/parsed_url.h"

namespace app {

// Engine strings only: the output becomes exactly the string's UTF-8 bytes (no terminator); an
// unpaired surrogate becomes U+FFFD.
bool ScriptValueToUtf8String(v8::Local<v8::Value> value, std::string* out);

// The UTF-8 text of a string value; empty for an empty handle or any other value.
std::string ScriptValueToUtf8StringOrEmpty(v8::Local<v8::Value> value);

// Arrays whose every element is a string: the texts in element order replace `out`. A
// non-array, or the first element that is no string, answers false with `out` untouched.
bool ScriptArrayToStringVector(v8::Local<v8::Value> value, std::vector<std::string>* out);

// Strings only: a URL made from the string's UTF-8 text is moved into `url` (also when it is no
// valid URL); anything else answers false with `url` untouched.
bool ScriptValueToParsedUrl(v8::Isolate* isolate, v8::Local<v8::Value> value,
                            runtime_base::ParsedUrl* url);
// Arrays of strings: one URL per element, in index order, replace `list`; all or nothing.
bool ScriptValueToUrlList(v8::Isolate* isolate, v8::Local<v8::Value> value,
                          std::vector<runtime_base::ParsedUrl>* list);

// Objects only: each own enumerable property whose value is an engine string is added to the map
// (existing keys are overwritten); properties of other kinds are skipped. The map is not cleared.
bool ScriptValueToStringMap(v8::Local<v8::Value> value, std::map<std::string, std::string>* out);

// Null answers true and leaves the path untouched; an engine string, cut at its first NUL, becomes
// the path. Every other value answers false.
bool ScriptValueToFilePath(v8::Local<v8::Value> value, base::FilePath* out);

// Arrays whose every element is an engine string: the output is replaced by their UTF-16 texts in
// index order. A non-array, or the first element that is no string, answers false and leaves the
// output untouched; an empty array gives an empty list. Reads in the isolate's current context.
bool ScriptArrayToWideStringList(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                 std::vector<std::u16string>* out);

// The same, except that null elements give empty texts (each element as
// ScriptValueToWideStringOrEmpty reads it).
bool ScriptArrayToWideStrings(v8::Isolate* isolate, v8::Local<v8::Value> value,
                              std::vector<std::u16string>* out);

// Engine strings as their UTF-16 texts, null as the empty text; false for anything else.
bool ScriptValueToWideStringOrEmpty(v8::Local<v8::Value> value, std::u16string* out);

// The engine's detail text of a value, for error messages; a fixed text for an empty handle.
std::string DescribeScriptValue(v8::Isolate* isolate, v8::Local<v8::Value> value);

// A new error of kind A (type error) or kind B (plain error) with a UTF-8 message.
v8::Local<v8::Value> MakeErrorKindA(v8::Isolate* isolate, std::string_view message);
v8::Local<v8::Value> MakeErrorKindB(v8::Isolate* isolate, std::string_view message);

// Throws a kind-B error with the message in the isolate; answers undefined.
v8::Local<v8::Value> ThrowErrorKindB(v8::Isolate* isolate, std::string_view message);

// The fixed texts of the argument errors.
inline constexpr std::string_view kInsufficientArgumentsMessage =
    "This call is missing an argument.";
inline constexpr std::string_view kEmptyHandleDescription = "<empty handle>";
// printf-style, with the argument index first and its description second.
inline constexpr char kArgumentErrorFormat[] = "Argument %d is not of a kind this call takes: %s";

}  // namespace app

#endif  // APP_API_BINDING_SCRIPT_VALUE_CONVERSION_H_
