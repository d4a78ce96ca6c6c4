/*
 * Runs script for one frame, in the main world or an isolated one, and runs the text of script
 * URLs. Each run ends in ExecuteScriptAndReturnValue, which compiles, runs and gives an empty
 * handle on failure. Main-world runs first pass through EvaluateScriptInMainWorld, which checks
 * the document and prepares the context; the script URL path adds a policy check before it and may
 * replace the document with a string result. The contexts belong to window_proxies_ until
 * ClearForClose or ClearForNavigation disposes of them. A process-wide list of registered script
 * extensions is kept here too.
 */
#include "engine/frame/frame_script_controller.h"

#include <inttypes.h>
#include <stdio.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "base/trace/trace_argument.h"
#include "base/trace/trace_category.h"
#include "base/trace/trace_recorder.h"
#include "base/trace/traced_value.h"
#include "engine/bindings/contexts/engine_debugger_link.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/in_process_frame.h"

namespace engine {
namespace {

constexpr char kJavaScriptScheme[] = "javascript:";
constexpr size_t kJavaScriptSchemeLength = sizeof(kJavaScriptScheme) - 1;

// Cuts at the first '#', so "a.js#x#y" becomes "a.js"; a URL without one comes back unchanged.
std::string WithoutFragment(std::string url) {
  size_t hash = url.find('#');
  if (hash != std::string::npos) url.resize(hash);
  return url;
}

// Gives -1 for a character that is no hex digit, which PercentDecode uses as its test.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// `%XX` escapes decoded into bytes; a '%' not followed by two hex digits stays as it is.
std::string PercentDecode(const std::string& text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // The bound leaves room for both digits: in "%41" i is 0 and 2 < 3 holds, giving 4 * 16 + 1 =
    // 65, 'A', while a trailing "%4" is copied as it stands. Skipping two here and one in the loop
    // header passes the whole escape, so decoded output is not decoded again.
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      decoded.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      i += 2;
      continue;
    }
    decoded.push_back(text[i]);
  }
  return decoded;
}

// True when `url` starts with the script scheme, in any case.
bool HasJavaScriptScheme(const std::string& url) {
  if (url.size() < kJavaScriptSchemeLength) return false;
  return std::equal(kJavaScriptScheme, kJavaScriptScheme + kJavaScriptSchemeLength, url.begin(),
                    [](char scheme, char c) {
                      // Folds ASCII capitals only, so 'J' (74) becomes 'j' (106). The scheme is
                      // already lower case, and the size check above keeps std::equal within
                      // `url`.
                      return scheme == (c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
                    });
}

std::vector<v8::Extension*>& RegisteredExtensions() {
  // Allocated once and not deleted, so the list stays usable during static destruction at exit.
  static std::vector<v8::Extension*>* extensions = new std::vector<v8::Extension*>();
  return *extensions;
}

// A complete trace event around one evaluation, with the frame, url and start position.
class EvaluateTraceEvent {
 public:
  EvaluateTraceEvent(const InProcessFrame* frame, const ScriptSourceText& source)
      : category_(base::GetCategoryEnabled(kScriptEvaluationTraceCategory)) {
    // With the category off nothing is built, and active_ stays false so the destructor does
    // nothing either.
    if (!category_->IsEnabled()) return;
    auto data = std::make_unique<base::TracedValue>();
    data->SetString("frame", base::StringSpan(FrameTraceId(frame)));
    data->SetString("url", base::StringSpan(source.Url()));
    data->SetInt("lineNumber", source.start_position().line);
    data->SetInt("columnNumber", source.start_position().column);
    const char* names[] = {"data"};
    uint8_t types[] = {base::kTraceArgObject};
    // The argument is of object type, so its content travels in `objects`; this entry just fills
    // the matching slot.
    base::TraceArgumentValue values[] = {base::TraceArgumentValue::FromUint(0)};
    std::unique_ptr<base::TraceArgumentObject> objects[] = {std::move(data)};
    handle_ = base::GetTraceRecorder()->AddTraceEventNow(
        'X', category_, kEvaluateScriptEvent, nullptr, 0, 1, names, types, values, objects, 0);
    active_ = true;
  }
  EvaluateTraceEvent(const EvaluateTraceEvent&) = delete;
  EvaluateTraceEvent& operator=(const EvaluateTraceEvent&) = delete;
  ~EvaluateTraceEvent() {
    // active_ says that handle_ names an event that was really added; the category alone can't,
    // since tracing may be switched on while the script runs.
    if (active_ && category_->IsEnabled()) {
      base::GetTraceRecorder()->SetTraceEventDuration(category_, kEvaluateScriptEvent, handle_);
    }
  }

 private:
  static std::string FrameTraceId(const InProcessFrame* frame) {
    char text[32];
    snprintf(text, sizeof(text), "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(frame));
    return text;
  }

  const base::TraceCategory* category_;
  base::RecordedEventHandle handle_;
  bool active_ = false;
};

}  // namespace

ScriptSourceText::ScriptSourceText(RefString source, std::string url, TextPosition start)
    : source_(std::move(source)), url_(WithoutFragment(std::move(url))), start_(start) {
  // A null source becomes the empty string, so both forms of "no text" reach the compiler alike.
  if (source_.IsNull()) MakeRefString(&source_, "");
}

ScriptSourceText::ScriptSourceText(const char* source, std::string url, TextPosition start)
    : url_(WithoutFragment(std::move(url))), start_(start) {
  MakeRefString(&source_, source != nullptr ? source : "");
}

ScriptSourceText::ScriptSourceText(RefString source,
                                   base::RefPtr<runtime_base::ScriptResource> resource,
                                   StreamedScript* streamer, std::string url, TextPosition start)
    : ScriptSourceText(std::move(source), std::move(url), start) {
  resource_ = std::move(resource);
  streamer_ = streamer;
}

// The URL given at construction wins, and the resource's is used only when that is empty. It is
// cut at the fragment here because the constructor's cut covers url_ alone.
std::string ScriptSourceText::Url() const {
  if (!url_.empty() || resource_ == nullptr) return url_;
  return WithoutFragment(resource_->url());
}

// The frame's own option applies unless the resource came with a cache storage name; then the
// frame's cache storage strategy decides. Without a frame there is nothing to ask, so the default
// is used.
int32_t ScriptCacheOptionFor(const InProcessFrame* frame,
                             const runtime_base::ScriptResource* resource) {
  if (frame == nullptr) return kScriptCacheDefault;
  if (resource == nullptr || resource->cache_storage_cache_name().empty()) {
    return frame->cache_options();
  }
  switch (frame->cache_storage_strategy()) {
    case kCacheStorageStrategyNone:
      return kScriptCacheNone;
    case kCacheStorageStrategyNormal:
      return kScriptCacheCode;
    default:
      return kScriptCacheCodeWithoutHotCheck;
  }
}

FrameScriptController::FrameScriptController(InProcessFrame* frame)
    : frame_(frame), window_proxies_(frame->isolate(), frame) {}

FrameScriptController::~FrameScriptController() = default;

v8::Local<v8::Value> FrameScriptController::ExecuteScriptAndReturnValue(
    v8::Local<v8::Context> context, const ScriptSourceText& source, int32_t access_status) {
  EvaluateTraceEvent trace_event(frame_, source);
  v8::Isolate* isolate = context->GetIsolate();
  v8::EscapableHandleScope handle_scope(isolate);
  v8::TryCatch try_catch(isolate);
  // A verbose TryCatch still reports the exception to the isolate's message listeners; without
  // this, errors would be swallowed here and the caller would see just an empty handle.
  try_catch.SetVerbose(true);

  ScriptCompileInput input{source.source(),
                           source.Url(),
                           source.start_position().line,
                           source.start_position().column,
                           source.resource(),
                           source.streamer()};
  v8::Local<v8::Script> script;
  if (!CompileScript(context, input, access_status, ScriptCacheOptionFor(frame_, source.resource()))
           .ToLocal(&script)) {
    return {};
  }
  v8::Local<v8::Value> result;
  if (!script->Run(context).ToLocal(&result)) return {};
  // The result's handle dies with this scope unless it is escaped into the caller's, so callers
  // need a handle scope of their own open.
  return handle_scope.Escape(result);
}

v8::Local<v8::Value> FrameScriptController::EvaluateScriptInMainWorld(
    const ScriptSourceText& source, int32_t access_status, int32_t policy) {
  Document* document = frame_->document();
  if (document == nullptr) return {};
  if (policy == kDoNotExecuteWhenScriptsDisabled &&
      !document->CanExecuteScripts(kAboutToExecuteScript)) {
    return {};
  }
  v8::Isolate* isolate = frame_->isolate();
  v8::EscapableHandleScope escapable(isolate);
  WindowProxy* proxy = window_proxies_.ForWorld(MainScriptWorld());
  // Initialization has to come before script_context() is read, as the context may not have been
  // made yet; when it fails, nothing runs.
  if (!proxy->InitializeIfNeeded()) return {};
  ScriptContextState* state = proxy->script_context();
  if (state == nullptr || !state->IsUsable()) return {};
  v8::Local<v8::Context> context = state->GetContext();
  v8::Context::Scope context_scope(context);

  // Marked before the run, so that the script itself already sees the initial empty document
  // counted as accessed.
  if (frame_->loader().showing_initial_empty_document) {
    frame_->loader().initial_document_accessed = true;
  }
  v8::Local<v8::Value> result = ExecuteScriptAndReturnValue(context, source, access_status);
  if (result.IsEmpty()) return {};
  return escapable.Escape(result);
}

void FrameScriptController::ExecuteScriptInMainWorld(const char* text, int32_t policy) {
  // The result is dropped, so this scope frees the handle that the evaluation escapes.
  v8::HandleScope handle_scope(frame_->isolate());
  EvaluateScriptInMainWorld(ScriptSourceText(text, std::string()), kNotSharableCrossOrigin, policy);
}

void FrameScriptController::ExecuteScriptInMainWorld(const ScriptSourceText& source,
                                                     int32_t access_status) {
  v8::HandleScope handle_scope(frame_->isolate());
  EvaluateScriptInMainWorld(source, access_status, kDoNotExecuteWhenScriptsDisabled);
}

// Opens no handle scope: the returned handle lives in the caller's, which must be open before the
// call.
v8::Local<v8::Value> FrameScriptController::ExecuteScriptInMainWorldAndReturnValue(
    const ScriptSourceText& source, int32_t policy) {
  return EvaluateScriptInMainWorld(source, kNotSharableCrossOrigin, policy);
}

// Runs the sources in order in one context, so later ones see what earlier ones left there. A
// source that fails counts as undefined and does not stop the rest: with three sources of which
// the second throws, `results` gains value, undefined, value. Results are appended, and the
// caller's handle scope must be open to hold them.
void FrameScriptController::ExecuteScriptInIsolatedWorld(
    int32_t world_id, const std::vector<ScriptSourceText>& sources,
    std::vector<v8::Local<v8::Value>>* results) {
  v8::Isolate* isolate = frame_->isolate();
  PlainRefPointer<ScriptWorld> world = EnsureIsolatedWorld(isolate, world_id);
  WindowProxy* proxy = window_proxies_.ForWorld(*world);
  if (!proxy->InitializeIfNeeded()) return;

  v8::Local<v8::Context> context = proxy->script_context()->GetContext();
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Array> values = v8::Array::New(isolate, static_cast<int>(sources.size()));
  for (size_t i = 0; i < sources.size(); ++i) {
    v8::Local<v8::Value> value =
        ExecuteScriptAndReturnValue(context, sources[i], kNotSharableCrossOrigin);
    if (value.IsEmpty()) value = v8::Undefined(isolate);
    // Defines an own element directly, so setters that a script put on the array prototype are not
    // run.
    if (!values->CreateDataProperty(context, static_cast<uint32_t>(i), value).FromMaybe(false)) {
      break;
    }
  }
  if (results == nullptr) return;
  for (uint32_t i = 0; i < values->Length(); ++i) {
    v8::Local<v8::Value> value;
    if (!values->Get(context, i).ToLocal(&value)) break;
    results->push_back(value);
  }
}

// Returns true whenever the URL has the script scheme, even if a missing document or page, or the
// policy, kept it from running; false tells the caller that the URL is of another kind.
bool FrameScriptController::ExecuteScriptIfJavaScriptUrl(const std::string& url, WrappableObject*) {
  // Note: only a URL of the script scheme carries script; any other is refused before its text
  // is cut, so its characters never run.
  if (!HasJavaScriptScheme(url)) return false;
  std::string text = PercentDecode(url.substr(kJavaScriptSchemeLength));
  Document* document = frame_->document();
  if (document == nullptr) return true;

  v8::Isolate* isolate = frame_->isolate();
  // When the call comes from script in an isolated world, the document's policy on script URLs is
  // not consulted. InContext is tested first because the world is looked up from the running
  // context.
  bool bypass = false;
  if (document->frame() != nullptr && isolate->InContext()) {
    bypass = CurrentIsolatedWorldFlag(isolate) != 0;
  }
  if (!frame_->has_page()) return true;
  if (!bypass) {
    // A negative parser line means no line is known, and 0 is passed instead.
    int32_t line = document->parser_line() >= 0 ? document->parser_line() : 0;
    RefString source;
    MakeRefStringFromUtf8(&source, text.data(), text.size());
    if (!document->policy().AllowsJavaScriptUrl(document->url(), line, nullptr, source)) {
      return true;
    }
  }

  FrameLoaderRecord& loader = frame_->loader();
  bool progress_started = false;
  // Only an idle initial empty document gets a progress step of its own; the flag remembers it for
  // the matching completion below.
  if (loader.showing_initial_empty_document && !loader.loading) {
    ++loader.progress_started;
    progress_started = true;
  }
  // Read before the script runs, so that a location change already pending is not taken for one
  // the script began.
  bool change_was_pending = loader.location_change_pending;

  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Value> result =
      EvaluateScriptInMainWorld(ScriptSourceText(text.c_str(), std::string()),
                                kNotSharableCrossOrigin, kDoNotExecuteWhenScriptsDisabled);
  // The script may have taken the frame off its page, and then there is no document to replace.
  if (!frame_->has_page()) return true;

  bool navigation_began = !change_was_pending && loader.location_change_pending;
  // A string result becomes the new document, unless the script itself began a navigation, which
  // then takes precedence. Other results, such as undefined, leave the document as it is.
  if (!result.IsEmpty() && result->IsString() && !navigation_began) {
    v8::String::Utf8Value replacement(isolate, result);
    // The length is passed explicitly, so a NUL character inside the string does not cut it short.
    frame_->ReplaceDocumentWhileRunningScriptUrl(std::string(*replacement, replacement.length()),
                                                 document);
    return true;
  }
  if (progress_started) ++loader.progress_completed;
  return true;
}

// Reaches only a main-world context that is already initialized; at any other time the call
// changes nothing and is not remembered here. `message` becomes the text of the error that eval
// then throws.
void FrameScriptController::DisableEval(const std::string& message) {
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  WindowProxy* proxy = window_proxies_.MainWorldProxy();
  if (proxy == nullptr || proxy->lifecycle() != kContextInitialized) return;
  v8::Local<v8::Context> context = proxy->script_context()->GetContext();
  context->AllowCodeGenerationFromStrings(false);
  context->SetErrorMessageForCodeGenerationFromStrings(
      v8::String::NewFromUtf8(isolate, message.data(), v8::NewStringType::kNormal,
                              static_cast<int>(message.size()))
          .ToLocalChecked());
}

// Disposes of the contexts before the debugger group is reset, and tells the proxies that the
// frame itself is going, unlike ClearForNavigation, after which the frame lives on.
void FrameScriptController::ClearForClose() {
  window_proxies_.DisposeContexts(kFrameIsDetached);
  // A closing local root takes its debugger context group with it.
  if (!frame_->IsMainFrame()) return;
  v8::Isolate* main = MainEngineInstance();
  if (EngineDebuggerLink* debugger = main != nullptr ? EngineDebuggerLink::From(main) : nullptr) {
    debugger->ResetContextGroup(frame_->id());
  }
}

void FrameScriptController::ClearForNavigation() {
  window_proxies_.DisposeContexts(kGlobalObjectIsDetached);
}

// V8 takes ownership of the extension, while the list keeps a plain pointer to recognise it by
// address. Returning early on a repeat matters: a second unique_ptr for the same object would give
// it two owners.
void RegisterScriptExtensionIfNeeded(v8::Extension* extension) {
  std::vector<v8::Extension*>& extensions = RegisteredExtensions();
  if (std::find(extensions.begin(), extensions.end(), extension) != extensions.end()) return;
  v8::RegisterExtension(std::unique_ptr<v8::Extension>(extension));
  extensions.push_back(extension);
}

// Names come in registration order and point into the extensions, so callers must not free them.
std::vector<const char*> RegisteredScriptExtensionNames() {
  std::vector<const char*> names;
  for (v8::Extension* extension : RegisteredExtensions()) names.push_back(extension->name());
  return names;
}

}  // namespace engine
