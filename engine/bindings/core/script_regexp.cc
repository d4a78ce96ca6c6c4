/*
 * Compiles patterns into V8 expressions, matches engine text against them and keeps a short list
 * of recent ones. A cached request goes from CachedScriptRegExp to the list in the isolate's
 * record; on a miss a new entry constructs its holder, and that constructor does the compiling.
 * Matching enters the same private context again, sets lastIndex and reads the position and text
 * from V8's result array. Errors thrown on the way are caught locally, so callers see an invalid
 * holder or -1, not an exception.
 */
#include "engine/bindings/core/script_regexp.h"

#include <algorithm>

#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/script_string_cache.h"

namespace engine {
namespace {

// Non-empty text goes through the record's string cache, which needs the isolate's binding record;
// both callers have obtained the private context from that record first.
v8::Local<v8::String> EngineText(v8::Isolate* isolate, const RefString& text) {
  if (text.IsEmpty()) return v8::String::Empty(isolate);
  return RefStringToEngineString(isolate, RefStringSpan::FromRefString(text));
}

// Translates bit by bit, so 5 (kIgnoreCase | kUnicode) gives V8's global, ignore-case and unicode
// flags. Other bits are dropped here, though the cache still compares the raw value.
v8::RegExp::Flags EngineFlags(uint32_t flags) {
  // Global, so that a match starts where lastIndex says.
  int engine_flags = v8::RegExp::kGlobal;
  if ((flags & ScriptRegExp::kIgnoreCase) != 0) engine_flags |= v8::RegExp::kIgnoreCase;
  if ((flags & ScriptRegExp::kMultiline) != 0) engine_flags |= v8::RegExp::kMultiline;
  if ((flags & ScriptRegExp::kUnicode) != 0) engine_flags |= v8::RegExp::kUnicode;
  return static_cast<v8::RegExp::Flags>(engine_flags);
}

// The private context of `isolate`'s binding record, or empty when it has none.
v8::Local<v8::Context> PrivateContextOf(v8::Isolate* isolate) {
  EngineInstanceData* data = EngineInstanceData::FromIfAny(isolate);
  if (data == nullptr) return {};
  return data->PrivateContext();
}

thread_local uint64_t g_compile_count = 0;

}  // namespace

uint64_t ScriptRegExp::CompileCountForTesting() { return g_compile_count; }

ScriptRegExp::ScriptRegExp(v8::Isolate* isolate, const RefString& pattern, uint32_t flags)
    : isolate_(isolate) {
  if (isolate == nullptr) return;
  v8::Isolate::Scope isolate_scope(isolate);
  v8::HandleScope handles(isolate);
  v8::Local<v8::Context> context = PrivateContextOf(isolate);
  if (context.IsEmpty()) return;
  v8::Context::Scope context_scope(context);
  // Note: compiling and matching run no page script, so they may proceed where script is
  // forbidden (a validity check during a tree change, say).
  InternalScriptEntryScope internal;
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::RegExp> compiled;
  ++g_compile_count;
  // The limit belongs to the expression, so it bounds every later Exec without Match passing it
  // again.
  if (v8::RegExp::NewWithBacktrackLimit(context, EngineText(isolate, pattern), EngineFlags(flags),
                                        kBacktrackLimit)
          .ToLocal(&compiled)) {
    compiled_.Reset(isolate, compiled);
    return;
  }
  // The thrown error as its text ("SyntaxError: Invalid regular expression: ...").
  v8::Local<v8::String> thrown;
  if (!try_catch.HasCaught() || !try_catch.Exception()->ToString(context).ToLocal(&thrown)) return;
  v8::String::Utf8Value text(isolate, thrown);
  // The explicit length keeps the message whole even if the quoted pattern contains a NUL.
  if (*text != nullptr) error_.assign(*text, text.length());
}

ScriptRegExp::~ScriptRegExp() = default;

int32_t ScriptRegExp::Match(const RefString& subject, int32_t start, int32_t* match_length) const {
  if (match_length != nullptr) *match_length = 0;
  // A start equal to the length is allowed, since an empty match can sit there: "$" in "ab" from 2
  // answers 2.
  if (compiled_.IsEmpty() || start < 0 || static_cast<uint32_t>(start) > subject.Length()) {
    return -1;
  }
  v8::Isolate::Scope isolate_scope(isolate_);
  v8::HandleScope handles(isolate_);
  v8::Local<v8::Context> context = PrivateContextOf(isolate_);
  if (context.IsEmpty()) return -1;
  v8::Context::Scope context_scope(context);
  InternalScriptEntryScope internal;
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::RegExp> compiled = compiled_.Get(isolate_);
  v8::Local<v8::String> last_index = v8::String::NewFromUtf8Literal(isolate_, "lastIndex");
  // Written before each Exec because a global expression moves lastIndex itself: finding "12" in
  // "ab12c" leaves 4, and a repeated search from 0 would otherwise begin there and fail.
  if (compiled->Set(context, last_index, v8::Integer::New(isolate_, start)).IsNothing()) return -1;
  v8::Local<v8::Object> result;
  // V8 reports no match as a JavaScript null in the result handle, so the array test must come
  // before any property is read.
  if (!compiled->Exec(context, EngineText(isolate_, subject)).ToLocal(&result) ||
      !result->IsArray()) {
    return -1;
  }
  v8::Local<v8::Value> index;
  v8::Local<v8::Value> matched;
  if (!result->Get(context, v8::String::NewFromUtf8Literal(isolate_, "index")).ToLocal(&index) ||
      !index->IsInt32() || !result->Get(context, 0).ToLocal(&matched) || !matched->IsString()) {
    return -1;
  }
  if (match_length != nullptr) *match_length = matched.As<v8::String>()->Length();
  return index.As<v8::Int32>()->Value();
}

// The vector holds entries by pointer, so reordering moves pointers only and a returned expression
// keeps its address until its entry is dropped.
struct ScriptRegExpCache::Entry {
  Entry(v8::Isolate* isolate, const RefString& text, uint32_t regexp_flags)
      : pattern(text), flags(regexp_flags), regexp(isolate, text, regexp_flags) {}
  RefString pattern;
  uint32_t flags;
  ScriptRegExp regexp;
};

// Defined here, where Entry is complete, because destroying the vector's unique_ptrs needs the
// full type.
ScriptRegExpCache::ScriptRegExpCache() = default;
ScriptRegExpCache::~ScriptRegExpCache() = default;

const ScriptRegExp* ScriptRegExpCache::Get(v8::Isolate* isolate, const RefString& pattern,
                                           uint32_t flags) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry& entry = *entries_[i];
    // Nullness is compared separately, so a null and an empty pattern get separate entries
    // whatever == says of them.
    if (entry.flags != flags || !(entry.pattern == pattern) ||
        entry.pattern.IsNull() != pattern.IsNull()) {
      continue;
    }
    // To the front: the least recently used stays last.
    std::rotate(entries_.begin(), entries_.begin() + i, entries_.begin() + i + 1);
    return &entries_.front()->regexp;
  }
  // Dropping the last entry first keeps the list at 16 or fewer, and leaves a pointer to that
  // entry's expression dangling.
  if (entries_.size() >= kCachedScriptRegExpLimit) entries_.pop_back();
  entries_.insert(entries_.begin(), std::make_unique<Entry>(isolate, pattern, flags));
  return &entries_.front()->regexp;
}

void ScriptRegExpCache::Clear() { entries_.clear(); }

size_t ScriptRegExpCache::size() const { return entries_.size(); }

// A null answer and an invalid expression are different results, so callers check the pointer
// before IsValid().
const ScriptRegExp* CachedScriptRegExp(v8::Isolate* isolate, const RefString& pattern,
                                       uint32_t flags) {
  if (isolate == nullptr) return nullptr;
  EngineInstanceData* data = EngineInstanceData::FromIfAny(isolate);
  if (data == nullptr) return nullptr;
  return data->regexp_cache()->Get(isolate, pattern, flags);
}

}  // namespace engine
