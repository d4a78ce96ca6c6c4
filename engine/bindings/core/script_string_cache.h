// Engine text and script strings: ScriptStringCache (the per-instance map from RefString records
// to the external script strings made over them), ScriptStringToNativeString,
// RefStringToEngineString, RefStringsToEngineArray and IntegerToRefString.
//
//   v8::Local<v8::String> s = engine::RefStringToEngineString(isolate,
//   RefStringSpan::FromRefString(t)); engine::RefString back =
//   engine::ScriptStringToNativeString(isolate, s, kExternalizeString);
//   // back.record() == t.record(): both sides share one record
//
// A script string made from a whole record is external: its resource holds one reference to the
// record, so script and engine share the characters; the resource releases it when the script
// engine collects the string, on the engine thread (a release from another thread is posted to
// it). Converting such a string back gives the same record. Each resource reports the bytes it
// keeps alive (its record's, and its interned copy's when that is another record) to the script
// engine as external memory, so that the engine's collector sees them. The cache keeps a weak
// handle per text (equal texts of different records share one script string) and remembers the
// last record converted. Everything belongs to the instance's thread.

#ifndef ENGINE_BINDINGS_CORE_SCRIPT_STRING_CACHE_H_
#define ENGINE_BINDINGS_CORE_SCRIPT_STRING_CACHE_H_

#include <stdint.h>
#include <v8.h>

#include <memory>
#include <unordered_map>
#include <vector>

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
  // Stores the script string of `string` (as Get makes it) in a binding callback's return slot;
  // the empty string when it has no characters.
  void SetReturnValue(const v8::ReturnValue<v8::Value>& slot, const RefString& string);
  size_t size() const { return entries_.size(); }
  void Dispose();

  // Makes the external script string of `record` (a whole, non-empty record) and caches it as the
  // entry for its text and as the last-used entry. An entry already cached for an equal text is
  // replaced: its handle is disposed and its reference to its record dropped, and the table's key
  // becomes `record`. A string the engine gives that is not over `record` is returned uncached.
  // Get calls it when the table has no live entry for the text.
  v8::Local<v8::String> CreateAndCache(v8::Isolate* isolate, RefStringRecord* record);

 private:
  struct Entry;
  struct TextHash {
    size_t operator()(const RefStringRecord* record) const;
  };
  struct TextEqual {
    bool operator()(const RefStringRecord* a, const RefStringRecord* b) const;
  };
  static void OnEntryCollected(const v8::WeakCallbackInfo<Entry>& info);
  // The live cached string whose text equals `record`'s, or empty (a stale entry is dropped).
  v8::Local<v8::String> Lookup(v8::Isolate* isolate, const RefStringRecord* record);

  // Keyed by the entry's own record (which its string keeps alive), found by text.
  std::unordered_map<const RefStringRecord*, std::unique_ptr<Entry>, TextHash, TextEqual> entries_;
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

// The interned string of a script string's text: the resource's interned record for an external
// string made here; otherwise texts of up to 32 one-byte characters (16 two-byte units) are
// interned straight from a stack buffer, longer ones through a new record. With
// kExternalizeString the script string is made external over the interned record when it can be.
InternedString ScriptStringToInternedString(v8::Isolate* isolate, v8::Local<v8::String> string,
                                            ScriptStringMode mode);

// The longest texts interned from the stack, in one-byte characters and two-byte units.
inline constexpr int kStackInternLimit8 = 32;
inline constexpr int kStackInternLimit16 = 16;

// The script string of engine text: the empty string for no characters, the cached external
// string for a whole record, else a copy of the span's characters (a failure is fatal).
v8::Local<v8::String> RefStringToEngineString(v8::Isolate* isolate, const RefStringSpan& span);

// A script array of the texts' strings, in order, in the isolate's current context; empty when
// an element could not be stored (a script exception is then pending).
v8::MaybeLocal<v8::Array> RefStringsToEngineArray(v8::Isolate* isolate,
                                                  const std::vector<RefString>& texts);

// Decimal text of `value`; 0 to 100 come from a cache built once (on the engine's main thread;
// elsewhere they are made each time), every other value, negative ones too, is made each time.
RefString IntegerToRefString(int32_t value);

namespace internal {
// Records this thread made to intern script strings too long for the stack buffer (for tests).
uint64_t HeapRecordsMadeForInterning();
}  // namespace internal

// An internalized script string of NUL-terminated 8-bit `text` (null or empty: the empty string).
v8::Local<v8::String> EngineStringFromText(v8::Isolate* isolate, const char* text);

}  // namespace engine

#endif  // ENGINE_BINDINGS_CORE_SCRIPT_STRING_CACHE_H_
