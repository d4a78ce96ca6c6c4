// Engine text and script strings: ScriptStringCache (the per-instance map from RefString records
// to the external script strings made over them), ScriptStringToNativeString,
// RefStringToEngineString and IntegerToRefString.
//
//   v8::Local<v8::String> s = engine::RefStringToEngineString(isolate,
//   RefStringSpan::FromRefString(t)); engine::RefString back =
//   engine::ScriptStringToNativeString(isolate, s, kExternalizeString);
//   // back.record() == t.record(): both sides share one record
//
// A script string made from a whole record is external: its resource holds one reference to the
// record, so script and engine share the characters; the resource releases it when the script
// engine collects the string, on the engine thread (a release from another thread is posted to
// it). Converting such a string back gives the same record. The cache keeps a weak handle per
// record and remembers the last record converted. Everything belongs to the instance's thread.

#ifndef ENGINE_BINDINGS_SCRIPT_STRING_CACHE_H_
#define ENGINE_BINDINGS_SCRIPT_STRING_CACHE_H_

#include <stdint.h>
#include <v8.h>

#include <memory>
#include <unordered_map>

#include "engine/heap/ref_string.h"

namespace engine {

class ScriptStringCache {
 public:
  ScriptStringCache();
  ~ScriptStringCache();
  ScriptStringCache(const ScriptStringCache&) = delete;
  ScriptStringCache& operator=(const ScriptStringCache&) = delete;

  // The script string of `span`, which covers a whole record: the cached string of the record,
  // else a new external string, stored and made the last-used entry.
  v8::Local<v8::String> Get(v8::Isolate* isolate, const RefStringSpan& span);
  size_t size() const { return entries_.size(); }
  void Dispose();

 private:
  struct Entry;
  static void OnEntryCollected(const v8::WeakCallbackInfo<Entry>& info);

  std::unordered_map<const RefStringRecord*, std::unique_ptr<Entry>> entries_;
  const RefStringRecord* last_record_ = nullptr;
  Entry* last_entry_ = nullptr;
};

// Conversion modes of ScriptStringToNativeString.
enum ScriptStringMode : uint8_t {
  kExternalizeString = 0,  // the script string may be made external over the new record
  kCopyString = 1,         // a temporary string: copy only
};

// The RefString of a script string: the record behind an external string made here, the empty
// string for length 0, else a new record with the characters (8-bit when the string is one-byte).
RefString ScriptStringToNativeString(v8::Isolate* isolate, v8::Local<v8::String> string,
                                     ScriptStringMode mode);

// The script string of engine text: the empty string for no characters, the cached external
// string for a whole record, else a copy of the span's characters (a failure is fatal).
v8::Local<v8::String> RefStringToEngineString(v8::Isolate* isolate, const RefStringSpan& span);

// Decimal text of `value`; 0 to 100 come from a cache built once.
RefString IntegerToRefString(uint32_t value);

// An internalized script string of NUL-terminated 8-bit `text` (null or empty: the empty string).
v8::Local<v8::String> EngineStringFromText(v8::Isolate* isolate, const char* text);

}  // namespace engine

#endif  // ENGINE_BINDINGS_SCRIPT_STRING_CACHE_H_
