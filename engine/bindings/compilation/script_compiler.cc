/*
 * Compiles script text by one of several routes: plainly, from a background parse, from stored
 * code, or plainly with the resulting code stored. Both entry points refuse oversized text, make
 * an engine string and meet in CompileScriptCore, which tries the streamer first and otherwise
 * follows SelectCompileFunction. The cache handler carries state between compilations. Under the
 * default option a cold script leaves a time stamp, a compilation within the hot period stores
 * code, and later ones consume it.
 */
#include "engine/bindings/compilation/script_compiler.h"

#include <string.h>

#include <memory>

#include "base/metrics/histogram.h"
#include "base/trace/trace_argument.h"
#include "base/trace/trace_category.h"
#include "base/trace/trace_recorder.h"
#include "base/trace/traced_value.h"
#include "engine/bindings/compilation/streamed_script.h"
#include "engine/bindings/core/script_string_cache.h"
#include "runtime_base/loader/script_resource.h"
#include "runtime_base/strings/string_hasher.h"

namespace engine {
namespace {

using runtime_base::CachedMetadata;
using runtime_base::CachedMetadataHandler;

constexpr char kSourceMapHeader[] = "SourceMap";
constexpr char kLegacySourceMapHeader[] = "X-SourceMap";
constexpr char kTooLargeMessage[] = "Source file too large.";

// The engine's tag changes with its version and flags, so entries stored by a different engine are
// looked up under other tags and not found.
uint32_t EngineCacheVersionTag() {
  static const uint32_t tag = v8::ScriptCompiler::CachedDataVersionTag();
  return tag;
}

// All three histograms are made on the first call, whichever kind asks. Samples are microseconds,
// so the upper bound is one second. A kind other than the two tested falls to the at-start
// histogram.
base::Histogram* CompileTimeHistogram(int32_t kind) {
  static base::Histogram* with_cache = base::Histogram::GetOrCreate(
      kCompileTimeWithCacheHistogram, 0, 1'000'000, 50, base::kReportingFlag);
  static base::Histogram* no_cache = base::Histogram::GetOrCreate(
      kCompileTimeNoCacheHistogram, 0, 1'000'000, 50, base::kReportingFlag);
  static base::Histogram* no_cache_at_start = base::Histogram::GetOrCreate(
      kCompileTimeNoCacheAtStartHistogram, 0, 1'000'000, 50, base::kReportingFlag);
  if (kind == kCompiledWithCacheHandler) return with_cache;
  return kind == kCompiledWithoutCacheHandler ? no_cache : no_cache_at_start;
}

// Samples the time since `start` into the compile-time histogram of `kind`.
void RecordCompileTime(int32_t kind, base::MonotonicTime start) {
  CompileTimeHistogram(kind)->Add(
      static_cast<int32_t>((base::MonotonicTime::Now() - start).ToMicroseconds()));
}

// Records the compile time of its kind when it goes.
class CompileTimer {
 public:
  explicit CompileTimer(int32_t kind) : kind_(kind), start_(base::MonotonicTime::Now()) {}
  ~CompileTimer() { RecordCompileTime(kind_, start_); }

 private:
  int32_t kind_;
  base::MonotonicTime start_;
};

// A complete trace event around one compilation, with the file name and the start position.
class CompileTraceEvent {
 public:
  // The event is added at the start and its duration filled in by the destructor through the
  // handle. With the category off nothing is built and active_ stays false, so the destructor
  // leaves the recorder alone even if tracing starts meanwhile.
  CompileTraceEvent(const std::string& file_name, int32_t line, int32_t column)
      : category_(Category()) {
    if (!category_->IsEnabled()) return;
    auto data = std::make_unique<base::TracedValue>();
    data->SetString("url", base::StringSpan(file_name));
    data->SetInt("lineNumber", line);
    data->SetInt("columnNumber", column);
    const char* names[] = {"data"};
    uint8_t types[] = {base::kTraceArgObject};
    base::TraceArgumentValue values[] = {base::TraceArgumentValue::FromUint(0)};
    // The data travels in this array, which owns it; the number in values only fills the slot.
    std::unique_ptr<base::TraceArgumentObject> objects[] = {std::move(data)};
    handle_ = base::GetTraceRecorder()->AddTraceEventNow(
        'X', category_, kScriptCompileTraceEvent, nullptr, 0, 1, names, types, values, objects, 0);
    active_ = true;
  }
  CompileTraceEvent(const CompileTraceEvent&) = delete;
  CompileTraceEvent& operator=(const CompileTraceEvent&) = delete;
  ~CompileTraceEvent() {
    if (active_ && category_->IsEnabled()) {
      base::GetTraceRecorder()->SetTraceEventDuration(category_, kScriptCompileTraceEvent, handle_);
    }
  }

 private:
  // The category is looked up once, but whether it is enabled is asked again for each event.
  static const base::TraceCategory* Category() {
    static const base::TraceCategory* category =
        base::GetCategoryEnabled(kScriptCompileTraceCategory);
    return category;
  }

  const base::TraceCategory* category_;
  base::RecordedEventHandle handle_;
  bool active_ = false;
};

// How one compilation uses the cache.
enum class CompileChoice { kWithoutCache, kConsumeCode, kProduceCode, kStampAndCompile };

// Picks the route from the option, the stored code and the hot check. For a long enough source
// under the default option with nothing stored, the first call gives kStampAndCompile, a second
// within the hot period kProduceCode, and a third, with code now stored, kConsumeCode.
CompileChoice SelectCompileFunction(int32_t option, CachedMetadataHandler* handler,
                                    const CachedMetadata* code_entry, uint32_t source_length) {
  if (handler == nullptr) return CompileChoice::kWithoutCache;
  // Short sources leave here before the hot check, so this choice never stamps them or stores code
  // for them.
  if (option == kScriptCacheNone || source_length < kCodeCacheMinimumLength) {
    return CompileChoice::kWithoutCache;
  }
  switch (option) {
    case kScriptCacheParseData:
      // Note: the engine keeps no parse data; this option compiles without the cache.
      return CompileChoice::kWithoutCache;
    case kScriptCacheDefault:
    case kScriptCacheCode:
    case kScriptCacheCodeWithoutHotCheck:
      // Stored code is used at once, without asking whether the script is still hot.
      if (code_entry != nullptr) return CompileChoice::kConsumeCode;
      if (option != kScriptCacheCodeWithoutHotCheck && !ScriptCacheIsHot(handler)) {
        return CompileChoice::kStampAndCompile;
      }
      return CompileChoice::kProduceCode;
    default:
      return CompileChoice::kWithoutCache;
  }
}

// The ratio is in thousandths: 5000 bytes of code for a source of length 2000 records 2500. Code
// of 1024 bytes or less is not sampled, and the zero test guards the division.
void RecordCodeSizeRatio(size_t code_size, uint32_t source_length) {
  static base::Histogram* ratio = base::Histogram::GetOrCreate(kCodeCacheSizeRatioHistogram, 0,
                                                               10'000, 50, base::kReportingFlag);
  if (code_size <= 1024 || source_length == 0) return;
  ratio->Add(static_cast<int32_t>(code_size * 1000 / source_length));
}

v8::MaybeLocal<v8::Script> CompilePlain(v8::Local<v8::Context> context, v8::Local<v8::String> text,
                                        const v8::ScriptOrigin& origin) {
  v8::ScriptCompiler::Source source(text, origin);
  return v8::ScriptCompiler::Compile(context, &source);
}

v8::MaybeLocal<v8::Script> CompileScriptCore(v8::Local<v8::Context> context,
                                             v8::Local<v8::String> text, uint32_t length,
                                             const std::string& file_name,
                                             const std::string& source_map_url, int32_t line,
                                             int32_t column, StreamedScript* streamer,
                                             CachedMetadataHandler* handler, int32_t access_status,
                                             int32_t option) {
  CompileTraceEvent trace_event(file_name, line, column);
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::String> name = EngineStringFromText(isolate, file_name.c_str());
  v8::Local<v8::String> map_url = EngineStringFromText(isolate, source_map_url.c_str());
  // The access status turns into two separate origin flags, sharable and opaque; any other status
  // sets neither. The -1 gives no script id.
  v8::ScriptOrigin origin(isolate, name, line, column, access_status == kSharableCrossOrigin, -1,
                          map_url, access_status == kOpaqueResource);

  int32_t no_handler_kind =
      line == 0 && column == 0 ? kCompiledWithoutCacheHandlerAtStart : kCompiledWithoutCacheHandler;
  // This reference must last until the function returns: the record made for kConsumeCode points
  // into the entry's payload and neither copies nor frees it.
  base::RefPtr<CachedMetadata> code_entry;
  if (handler != nullptr) {
    code_entry = handler->GetCachedMetadata(ScriptCacheTag(kScriptCacheCodeEntry, handler));
  }

  // Note: a streamed script whose background parse was given up compiles from its text below.
  if (streamer != nullptr && streamer->CanCompileStreamed()) {
    // A streamed compilation is timed as one without a cache handler even when a handler exists,
    // because stored code plays no part in it.
    CompileTimer timer(kCompiledWithoutCacheHandler);
    v8::MaybeLocal<v8::Script> script = streamer->CompileStreamed(context, text, origin);
    // The stamp lets a later compilation pass the hot check. The option that skips that check has
    // no use for one.
    if (handler != nullptr && (option == kScriptCacheDefault || option == kScriptCacheCode)) {
      ScriptCacheSetTimeStamp(handler);
    }
    return script;
  }

  CompileChoice choice = SelectCompileFunction(option, handler, code_entry.get(), length);
  // Runs until the function returns, so for kProduceCode the sample also covers serializing and
  // storing the code.
  CompileTimer timer(handler != nullptr ? kCompiledWithCacheHandler : no_handler_kind);
  switch (choice) {
    case CompileChoice::kWithoutCache:
      return CompilePlain(context, text, origin);
    case CompileChoice::kStampAndCompile:
      ScriptCacheSetTimeStamp(handler);
      return CompilePlain(context, text, origin);
    case CompileChoice::kConsumeCode: {
      // The source owns the cached data record; the entry outlives the compilation.
      v8::ScriptCompiler::Source source(
          text, origin,
          new v8::ScriptCompiler::CachedData(code_entry->payload(),
                                             static_cast<int>(code_entry->payload_size())));
      v8::MaybeLocal<v8::Script> script =
          v8::ScriptCompiler::Compile(context, &source, v8::ScriptCompiler::kConsumeCodeCache);
      // Rejected data does not fail the compilation, since the engine falls back to the text and
      // the script is still good. Clearing the entry keeps the next compilation from trying the
      // same data again.
      if (source.GetCachedData()->rejected) {
        handler->ClearCachedMetadata(runtime_base::kSendToPlatform);
      }
      return script;
    }
    case CompileChoice::kProduceCode: {
      v8::Local<v8::Script> script;
      // A failed compilation leaves before the cache is touched, with its exception still pending
      // for the caller.
      if (!CompilePlain(context, text, origin).ToLocal(&script)) return {};
      // The engine hands over ownership of this record, so the pointer frees it once the bytes
      // have been passed to the handler.
      std::unique_ptr<v8::ScriptCompiler::CachedData> data(
          v8::ScriptCompiler::CreateCodeCache(script->GetUnboundScript()));
      if (data != nullptr && data->length > 0) {
        RecordCodeSizeRatio(static_cast<size_t>(data->length), length);
        // What was held before, such as the hot check's time stamp, is cleared locally first; the
        // platform is addressed by the store that follows.
        handler->ClearCachedMetadata(runtime_base::kCacheLocally);
        handler->SetCachedMetadata(ScriptCacheTag(kScriptCacheCodeEntry, handler), data->data,
                                   static_cast<size_t>(data->length),
                                   runtime_base::kSendToPlatform);
      }
      return script;
    }
  }
  return {};
}

// The limit itself is refused: only shorter sources pass. Callers run this before making the
// engine string, and return empty on true. When execution is already terminating no error is
// thrown, but the source is still refused.
bool RefuseTooLarge(v8::Isolate* isolate, uint32_t length) {
  if (length < kMaxScriptSourceLength) return false;
  if (!isolate->IsExecutionTerminating()) {
    isolate->ThrowException(v8::Exception::Error(EngineStringFromText(isolate, kTooLargeMessage)));
  }
  return true;
}

std::string SourceMapUrlOf(const runtime_base::ScriptResource* resource) {
  if (resource == nullptr) return {};
  std::string value;
  if (resource->response_headers().GetValue(kSourceMapHeader, &value) && !value.empty()) {
    return value;
  }
  // An absent or empty first header leads here. The second lookup's outcome needs no test, because
  // a missing header leaves the value empty, which means no source map.
  value.clear();
  resource->response_headers().GetValue(kLegacySourceMapHeader, &value);
  return value;
}

// Wall time is needed because stamps are sent to the platform and may be read by a later process,
// where a monotonic clock would not compare.
double NowInSeconds() {
  return static_cast<double>(base::WallTime::Now().ToMicrosecondsSince1601()) / 1e6;
}

}  // namespace

// Multiplying by 4 frees the two low bits for the kind, which must therefore be below 4; the
// 24-bit hash of the encoding is then added. With version tag 5, kind 1 and hash 16 this is (20 |
// 1) + 16 = 37. For one handler the version and hash are fixed, so different kinds get different
// tags.
uint32_t ScriptCacheTag(uint32_t kind, const CachedMetadataHandler* handler) {
  std::string encoding = handler->Encoding();
  uint32_t hash =
      runtime_base::ComputePlainStringHash8(reinterpret_cast<const uint8_t*>(encoding.data()),
                                            static_cast<uint32_t>(encoding.size())) &
      0x00FFFFFF;
  return ((EngineCacheVersionTag() * 4) | kind) + hash;
}

bool ScriptCacheIsHot(const CachedMetadataHandler* handler) {
  base::RefPtr<CachedMetadata> stamp =
      handler->GetCachedMetadata(ScriptCacheTag(kScriptCacheTimeStampEntry, handler));
  // A missing stamp or one of another size counts as cold. The size test also keeps the memcpy
  // within the payload, which is copied because raw bytes promise no alignment for a double.
  if (stamp == nullptr || stamp->payload_size() != sizeof(double)) return false;
  double then;
  memcpy(&then, stamp->payload(), sizeof(then));
  double now = NowInSeconds();
  // Both sides are in seconds: a stamp of 100 read at 400 is hot only if the period is longer than
  // 300 seconds.
  return now - then < static_cast<double>(kScriptHotPeriod.ToMicroseconds()) / 1e6;
}

void ScriptCacheSetTimeStamp(CachedMetadataHandler* handler) {
  double now = NowInSeconds();
  // Cleared locally and then stored with the platform told, the same order as when code is stored.
  handler->ClearCachedMetadata(runtime_base::kCacheLocally);
  handler->SetCachedMetadata(ScriptCacheTag(kScriptCacheTimeStampEntry, handler),
                             reinterpret_cast<const uint8_t*>(&now), sizeof(now),
                             runtime_base::kSendToPlatform);
}

v8::MaybeLocal<v8::Script> CompileScript(v8::Local<v8::Context> context,
                                         const ScriptCompileInput& input, int32_t access_status,
                                         int32_t cache_option) {
  v8::Isolate* isolate = context->GetIsolate();
  uint32_t length = input.source.Length();
  if (RefuseTooLarge(isolate, length)) return {};
  v8::Local<v8::String> text =
      RefStringToEngineString(isolate, RefStringSpan::FromRefString(input.source));
  // Without a resource there is no handler, and then every cache option compiles without the
  // cache.
  CachedMetadataHandler* handler =
      input.resource != nullptr ? input.resource->cached_metadata_handler() : nullptr;
  // A source given no URL of its own is named by its resource's response URL.
  const std::string& file_name =
      input.url.empty() && input.resource != nullptr ? input.resource->url() : input.url;
  return CompileScriptCore(context, text, length, file_name, SourceMapUrlOf(input.resource),
                           input.line, input.column, input.streamer, handler, access_status,
                           cache_option);
}

v8::MaybeLocal<v8::Script> CompileScriptText(v8::Local<v8::Context> context,
                                             const RefString& source, const std::string& file_name,
                                             const std::string& source_map_url, int32_t line,
                                             int32_t column, CachedMetadataHandler* handler,
                                             int32_t cache_option) {
  v8::Isolate* isolate = context->GetIsolate();
  if (RefuseTooLarge(isolate, source.Length())) return {};
  v8::Local<v8::String> text =
      RefStringToEngineString(isolate, RefStringSpan::FromRefString(source));
  // There is no streamer here, so the choice rests on the handler and option alone; a null handler
  // compiles plainly. The text is marked sharable whatever its origin, as this form takes no
  // access status.
  return CompileScriptCore(context, text, source.Length(), file_name, source_map_url, line, column,
                           nullptr, handler, kSharableCrossOrigin, cache_option);
}

}  // namespace engine
