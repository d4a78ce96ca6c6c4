// ScriptRegExp: a regular expression of the script engine, compiled once and matched against
// engine text from native code (a text field's pattern, say).
//
//   engine::ScriptRegExp digits(isolate, text("[0-9]+"), engine::ScriptRegExp::kUnicode);
//   if (!digits.IsValid()) ...                      // the pattern does not compile
//   int32_t length = 0;
//   int32_t at = digits.Match(text("ab12c"), 0, &length);   // at 2, length 2
//
// The expression lives in the engine instance's private context, so a page that replaces
// RegExp.prototype.exec or reads RegExp.lastMatch neither changes nor sees what native code
// matches. One match gives up after a fixed number of backtracking steps and reports no match, so a
// pattern with catastrophic backtracking cannot hang the thread. Without an engine instance (or
// one without its binding record) nothing compiles.
//
// The holder owns the compiled expression and releases it when destroyed; it must be destroyed
// before its engine instance. Create, use and destroy it on the instance's thread.
//
// CachedScriptRegExp answers a compiled expression kept by the engine instance for its pattern
// text and flags, so that checks repeated with one pattern (a field's validity, read on every
// keystroke) compile it once; the instance's record drops them when it is disposed.
//
//   const engine::ScriptRegExp* digits = engine::CachedScriptRegExp(isolate, text("[0-9]+"), 0);

#ifndef ENGINE_BINDINGS_CORE_SCRIPT_REGEXP_H_
#define ENGINE_BINDINGS_CORE_SCRIPT_REGEXP_H_

#include <stdint.h>
#include <v8.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/heap/ref_string.h"

namespace engine {

class ScriptRegExp {
 public:
  // Flags, or'ed together.
  static constexpr uint32_t kNone = 0;
  static constexpr uint32_t kIgnoreCase = 1 << 0;
  static constexpr uint32_t kMultiline = 1 << 1;
  static constexpr uint32_t kUnicode = 1 << 2;

  // The most backtracking steps one match may take before it counts as no match.
  static constexpr uint32_t kBacktrackLimit = 1000000;

  // Compiles `pattern` (the source text of a regular expression, without slashes) with `flags`
  // in `isolate`'s private context. A pattern that does not compile leaves the holder invalid,
  // with the engine's error message kept.
  ScriptRegExp(v8::Isolate* isolate, const RefString& pattern, uint32_t flags);
  ~ScriptRegExp();
  ScriptRegExp(const ScriptRegExp&) = delete;
  ScriptRegExp& operator=(const ScriptRegExp&) = delete;

  // Whether the pattern compiled.
  bool IsValid() const { return !compiled_.IsEmpty(); }
  // Why the pattern did not compile (UTF-8; empty when it did or no instance was there).
  const std::string& error() const { return error_; }

  // The index (in UTF-16 units) of the first match in `subject` at or after `start`, with its
  // length in `*match_length` when that is given; -1 (and length 0) when there is none, the
  // holder is invalid, `start` lies outside the subject or the match gave up.
  int32_t Match(const RefString& subject, int32_t start = 0, int32_t* match_length = nullptr) const;

  // How many holders have asked the engine to compile, on this thread, since it started (tests
  // read it to see that a cached expression is not compiled again).
  static uint64_t CompileCountForTesting();

 private:
  v8::Isolate* isolate_;
  v8::Global<v8::RegExp> compiled_;
  std::string error_;
};

// The most expressions an engine instance keeps; the one used longest ago goes first.
inline constexpr size_t kCachedScriptRegExpLimit = 16;

// The expression of `pattern` and `flags` that `isolate`'s record keeps, compiled on the first
// request (and again once it has fallen out); a pattern that does not compile is kept too, invalid
// with its error. Null without an instance or its record. The answer is valid until the next call
// on the thread or the record's disposal.
const ScriptRegExp* CachedScriptRegExp(v8::Isolate* isolate, const RefString& pattern,
                                       uint32_t flags);

// The expressions one engine instance keeps (its record owns one): most recently used first.
class ScriptRegExpCache {
 public:
  ScriptRegExpCache();
  ~ScriptRegExpCache();
  ScriptRegExpCache(const ScriptRegExpCache&) = delete;
  ScriptRegExpCache& operator=(const ScriptRegExpCache&) = delete;

  const ScriptRegExp* Get(v8::Isolate* isolate, const RefString& pattern, uint32_t flags);
  void Clear();
  size_t size() const;

 private:
  struct Entry;
  std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace engine

#endif  // ENGINE_BINDINGS_CORE_SCRIPT_REGEXP_H_
