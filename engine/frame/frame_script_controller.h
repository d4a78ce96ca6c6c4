// FrameScriptController: the entry point through which the document engine runs script in one
// frame: source text in the frame's main world, a list of sources in an isolated world, and the
// script of a `javascript:` URL the frame navigates to. It also clears the frame's script
// contexts when the frame closes or navigates, can forbid evaluating strings as code, and
// registers script-engine extensions once per process. Contexts are made and kept by the frame's
// window proxies (window_proxy.h).
//
//   engine::ScriptSourceText source(text, "https://a.example/app.js", {0, 0});
//   v8::Local<v8::Value> result = frame->script().ExecuteScriptInMainWorldAndReturnValue(
//       source, engine::kDoNotExecuteWhenScriptsDisabled);
//   std::vector<v8::Local<v8::Value>> results;
//   frame->script().ExecuteScriptInIsolatedWorld(7, {first, second}, &results);
//
// Compilation uses the code cache of a fetched script's resource as the frame's settings say
// (script_compiler.h) and finishes a streamed script on its streamer.
// Exceptions are caught by a verbose try-catch (the engine's message listeners still see them)
// and give an empty result; refusals (scripts disabled, a policy, no context) give an empty
// result or a silent stop. While kScriptEvaluationTraceCategory is on, every evaluation is a
// complete trace event (kEvaluateScriptEvent) whose "data" argument gives the frame, the url and
// the start line and column. Main thread only. The controller belongs to its frame.

#ifndef ENGINE_FRAME_FRAME_SCRIPT_CONTROLLER_H_
#define ENGINE_FRAME_FRAME_SCRIPT_CONTROLLER_H_

#include <stdint.h>
#include <v8.h>

#include <string>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "engine/bindings/compilation/script_compiler.h"
#include "engine/frame/window_proxy.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/loader/script_resource.h"

namespace engine {

class InProcessFrame;
class StreamedScript;
class WrappableObject;

// Execution policies.
inline constexpr int32_t kExecuteWhenScriptsDisabled = 0;
inline constexpr int32_t kDoNotExecuteWhenScriptsDisabled = 1;

inline constexpr char kScriptEvaluationTraceCategory[] = "kiln.timeline";
inline constexpr char kEvaluateScriptEvent[] = "EvaluateScript";

struct TextPosition {
  int32_t line = 0;
  int32_t column = 0;
};

// A script's text with where it came from: its URL, its start position, the resource it was
// fetched as and a background streamer that parsed it (both may be null). A null text is the
// empty text; the URL's fragment is removed.
class ScriptSourceText {
 public:
  ScriptSourceText(RefString source, std::string url, TextPosition start = {});
  ScriptSourceText(const char* source, std::string url, TextPosition start = {});
  // A fetched script: the URL is the resource's, unless `url` names another. `streamer` (not
  // owned) must outlive the evaluation.
  ScriptSourceText(RefString source, base::RefPtr<runtime_base::ScriptResource> resource,
                   StreamedScript* streamer = nullptr, std::string url = {},
                   TextPosition start = {});

  const RefString& source() const { return source_; }
  // The URL, else the resource's URL (without its fragment).
  std::string Url() const;
  TextPosition start_position() const { return start_; }
  runtime_base::ScriptResource* resource() const { return resource_.get(); }
  StreamedScript* streamer() const { return streamer_; }

 private:
  RefString source_;
  std::string url_;
  TextPosition start_;
  base::RefPtr<runtime_base::ScriptResource> resource_;
  StreamedScript* streamer_ = nullptr;
};

// The cache option of a script evaluated in `frame`: the frame settings' option, or, for a
// resource served from a cache-storage cache, the one its cache-storage strategy gives (0 or 3:
// compiled code without the hot check; 1: none; 2: compiled code).
int32_t ScriptCacheOptionFor(const InProcessFrame* frame,
                             const runtime_base::ScriptResource* resource);

class FrameScriptController {
 public:
  explicit FrameScriptController(InProcessFrame* frame);
  ~FrameScriptController();
  FrameScriptController(const FrameScriptController&) = delete;
  FrameScriptController& operator=(const FrameScriptController&) = delete;

  FrameWindowProxies& window_proxies() { return window_proxies_; }

  // Compiles and runs `source` in `context` (entered by the caller); empty on an exception.
  v8::Local<v8::Value> ExecuteScriptAndReturnValue(v8::Local<v8::Context> context,
                                                   const ScriptSourceText& source,
                                                   int32_t access_status);
  // Runs `source` in the main world's context (made when needed); empty when refused or thrown.
  v8::Local<v8::Value> EvaluateScriptInMainWorld(const ScriptSourceText& source,
                                                 int32_t access_status, int32_t policy);
  void ExecuteScriptInMainWorld(const char* text, int32_t policy);
  void ExecuteScriptInMainWorld(const ScriptSourceText& source, int32_t access_status);
  v8::Local<v8::Value> ExecuteScriptInMainWorldAndReturnValue(const ScriptSourceText& source,
                                                              int32_t policy);
  // Runs each source in order in the isolated world `world_id`; a source that throws gives
  // undefined. With `results`, the values are appended to it (handles of the caller's scope).
  void ExecuteScriptInIsolatedWorld(int32_t world_id, const std::vector<ScriptSourceText>& sources,
                                    std::vector<v8::Local<v8::Value>>* results);
  // Runs the script of a `javascript:` URL for `element` (may be null). True when the URL was
  // handled (run, or stopped by the page or a policy); false for a URL of any other scheme, which
  // is refused without running anything.
  bool ExecuteScriptIfJavaScriptUrl(const std::string& url, WrappableObject* element);
  // Forbids evaluating strings as code in the main world's context, raising `message`.
  void DisableEval(const std::string& message);
  // Dispose of every context: closing drops the global proxies, navigating keeps them.
  void ClearForClose();
  void ClearForNavigation();
  // Every initialised context follows the frame's new document.
  void UpdateDocument() { window_proxies_.UpdateDocument(); }
  // Whether the engine stopped the frame's script while one of its listeners or event handlers
  // ran (set by MarkScriptTerminated; stays set).
  bool script_terminated() const { return script_terminated_; }
  void MarkScriptTerminated() { script_terminated_ = true; }

 private:
  InProcessFrame* frame_;
  FrameWindowProxies window_proxies_;
  bool script_terminated_ = false;
};

// Registers `extension` with the script engine unless it was registered already. The extension
// lives for the process.
void RegisterScriptExtensionIfNeeded(v8::Extension* extension);
// The names of the extensions registered so far, in order.
std::vector<const char*> RegisteredScriptExtensionNames();

}  // namespace engine

#endif  // ENGINE_FRAME_FRAME_SCRIPT_CONTROLLER_H_
