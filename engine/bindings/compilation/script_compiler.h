// Script compilation with the code cache: a classic script's source becomes a compiled script of
// the engine, with the origin that error messages and debugging tools see, consuming or producing
// the compiled-code entry that the script's resource keeps (runtime_base/loader/script_resource.h).
//
//   engine::ScriptCompileInput input{source_text, "https://a.example/app.js", 0, 0, resource};
//   v8::Local<v8::Script> script;
//   if (!engine::CompileScript(context, input, engine::kSharableCrossOrigin,
//                              engine::kScriptCacheDefault).ToLocal(&script)) return;  // threw
//
// Cache options (a setting): 0 default, 1 none, 2 parse data, 3 compiled code, 4 compiled code
// without the hot check; any other value compiles without the cache. A script of fewer than
// kCodeCacheMinimumLength characters, or without a resource, never touches the cache. Under
// options 0 and 3 the first compilation only stamps the resource with the time; a compilation
// within kScriptHotPeriod of the stamp produces the code entry, and later ones consume it (a
// rejected entry is dropped and the script compiles without it). Option 4 produces at once. The
// engine keeps no parse data, so option 2 compiles as option 1 does. A streamed script (its
// parse that may be compiled from) finishes on that parse and stamps the resource under options 0
// and 3; one whose parse was given up compiles from its text like any other.
// Each compilation is a complete trace event (kScriptCompileTraceEvent). Compile times go to
// three histograms by kind, produced code sizes per source character to a
// fourth. Runs on the context's thread; exceptions (a compile error, a source too long) are left
// pending for the caller's try-catch.

#ifndef ENGINE_BINDINGS_COMPILATION_SCRIPT_COMPILER_H_
#define ENGINE_BINDINGS_COMPILATION_SCRIPT_COMPILER_H_

#include <stdint.h>
#include <v8.h>

#include <string>

#include "base/time/time_values.h"
#include "engine/heap/ref_string.h"

namespace runtime_base {
class CachedMetadataHandler;
class ScriptResource;
}  // namespace runtime_base

namespace engine {

class StreamedScript;

// How a compilation uses the code cache: one of the kScriptCache values below.
using ScriptCacheOption = int32_t;
inline constexpr int32_t kScriptCacheDefault = 0;
inline constexpr int32_t kScriptCacheNone = 1;
inline constexpr int32_t kScriptCacheParseData = 2;
inline constexpr int32_t kScriptCacheCode = 3;
inline constexpr int32_t kScriptCacheCodeWithoutHotCheck = 4;

// Access statuses.
inline constexpr int32_t kNotSharableCrossOrigin = 0;
inline constexpr int32_t kSharableCrossOrigin = 1;
inline constexpr int32_t kOpaqueResource = 2;

// Entry kinds of cache tags.
inline constexpr uint32_t kScriptCacheParseDataEntry = 0;
inline constexpr uint32_t kScriptCacheCodeEntry = 1;
inline constexpr uint32_t kScriptCacheTimeStampEntry = 3;

// Compile-time kinds.
inline constexpr int32_t kCompiledWithCacheHandler = 0;
inline constexpr int32_t kCompiledWithoutCacheHandler = 1;
inline constexpr int32_t kCompiledWithoutCacheHandlerAtStart = 2;

// Sources shorter than this never touch the cache.
inline constexpr uint32_t kCodeCacheMinimumLength = 1024;
// Sources of this many characters or more are refused.
inline constexpr uint32_t kMaxScriptSourceLength = 0xFFFFFF0;
// How long after its time stamp a script counts as hot.
inline constexpr base::Duration kScriptHotPeriod = base::Duration::FromSeconds(72 * 3600);

inline constexpr char kScriptCompileTraceCategory[] = "kiln.timeline";
inline constexpr char kScriptCompileTraceEvent[] = "CompileScript";

inline constexpr char kCompileTimeWithCacheHistogram[] = "Kiln.Script.CompileMicroseconds.Cache";
inline constexpr char kCompileTimeNoCacheHistogram[] = "Kiln.Script.CompileMicroseconds.NoCache";
inline constexpr char kCompileTimeNoCacheAtStartHistogram[] =
    "Kiln.Script.CompileMicroseconds.NoCacheAtStart";
inline constexpr char kCodeCacheSizeRatioHistogram[] = "Kiln.Script.CodeCacheSizePerMilleChar";

// What one compilation reads: the text, where it came from, and the links of its loading.
struct ScriptCompileInput {
  RefString source;
  // The file name errors and debugging tools show; empty: the resource's response URL.
  std::string url;
  int32_t line = 0;
  int32_t column = 0;
  // The fetched resource (its headers name a source map; its handler keeps the cache), or null.
  runtime_base::ScriptResource* resource = nullptr;
  // A background parse of the same text, or null; used only when it may be compiled from.
  StreamedScript* streamer = nullptr;
};

// Compiles `input` in `context` (entered by the caller); empty with the exception pending.
v8::MaybeLocal<v8::Script> CompileScript(v8::Local<v8::Context> context,
                                         const ScriptCompileInput& input, int32_t access_status,
                                         int32_t cache_option);
// A script text with no resource or streamer (sharable across origins), caching through
// `handler` (may be null).
v8::MaybeLocal<v8::Script> CompileScriptText(v8::Local<v8::Context> context,
                                             const RefString& source, const std::string& file_name,
                                             const std::string& source_map_url, int32_t line,
                                             int32_t column,
                                             runtime_base::CachedMetadataHandler* handler,
                                             int32_t cache_option);

// The tag of the `kind` entry of `handler`: ((engine cache version) * 4 | kind) + the 24-bit
// hash of the handler's encoding name.
uint32_t ScriptCacheTag(uint32_t kind, const runtime_base::CachedMetadataHandler* handler);
// Whether the handler's time stamp is less than kScriptHotPeriod old.
bool ScriptCacheIsHot(const runtime_base::CachedMetadataHandler* handler);
// Replaces the handler's entry by the current time stamp.
void ScriptCacheSetTimeStamp(runtime_base::CachedMetadataHandler* handler);

}  // namespace engine

#endif  // ENGINE_BINDINGS_COMPILATION_SCRIPT_COMPILER_H_
