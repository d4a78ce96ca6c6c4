/*
 * Answers what the HTML, DOM and event code asks about frames: windows and their relatives, script
 * contexts, running and fetching scripts. One stateless hooks object per thread does most of this
 * by finding the frame from the document or window at each call, so a detached or navigated frame
 * shows up as a null or false answer. Scripts may be preloaded: the records live in the frame's
 * map by URL, and a later fetch takes its record out. Installing registers these hooks along with
 * those of style, layout, fonts and media values; uninstalling puts null or inert ones back.
 */
#include "engine/frame/frame_html_hooks.h"

#include <string>
#include <utility>

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/bindings/compilation/script_compiler.h"
#include "engine/bindings/compilation/script_streamer.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_world.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/dom/custom/custom_element_dom_hooks.h"
#include "engine/dom/events/event_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/observers/mutation_observer_dom_hooks.h"
#include "engine/dom/parser/byte_stream_text_decoder.h"
#include "engine/frame/frame_dom_hooks.h"
#include "engine/frame/frame_font_hooks.h"
#include "engine/frame/frame_media_values.h"
#include "engine/frame/frame_script_controller.h"
#include "engine/frame/frame_style_images.h"
#include "engine/frame/frame_view_layout_support.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page_settings.h"
#include "engine/frame/window_proxy.h"
#include "engine/html/forms/form_element_classes.h"
#include "engine/html/html_element_classes.h"
#include "engine/html/html_parser_script_hook.h"
#include "engine/html/performance.h"
#include "engine/html/script_exception_report.h"
#include "engine/html/window_object.h"
#include "engine/layout/layout_dom_hooks.h"
#include "engine/layout/layout_invalidation.h"

namespace engine {
namespace {

// Module scripts may not import yet: there is no module map to fetch and keep them in.
v8::MaybeLocal<v8::Module> RefuseImport(v8::Local<v8::Context> context,
                                        v8::Local<v8::String> specifier,
                                        v8::Local<v8::FixedArray> import_assertions,
                                        v8::Local<v8::Module> referrer) {
  v8::Isolate* isolate = context->GetIsolate();
  // Converting to UTF-8 can fail and leave a null pointer, so the message falls back to an empty
  // name rather than building a string from null.
  v8::String::Utf8Value name(isolate, specifier);
  std::string message = std::string("Cannot import \"") + (*name != nullptr ? *name : "") +
                        "\": module scripts cannot import other modules yet";
  isolate->ThrowException(
      v8::Exception::TypeError(v8::String::NewFromUtf8(isolate, message.c_str()).ToLocalChecked()));
  // The empty handle together with the pending TypeError makes InstantiateModule fail, so a module
  // with any import statement stops in EvaluateModule before its body runs.
  return {};
}

// Compiles, links and evaluates one module; false with the exception pending (a rejected
// evaluation's reason is thrown again, so the caller's TryCatch sees it).
bool EvaluateModule(v8::Isolate* isolate, v8::Local<v8::Context> context, const RefString& source,
                    const std::string& url, int32_t line, int32_t column) {
  std::u16string text;
  text.reserve(source.Length());
  // Copied unit by unit into one UTF-16 buffer, because NewFromTwoByte needs contiguous two-byte
  // text. V8 copies from it, so the buffer need not outlive this call.
  for (uint32_t i = 0; i < source.Length(); ++i) text.push_back(source[i]);
  v8::Local<v8::String> code;
  v8::Local<v8::String> name;
  if (!v8::String::NewFromTwoByte(isolate, reinterpret_cast<const uint16_t*>(text.data()),
                                  v8::NewStringType::kNormal, static_cast<int>(text.size()))
           .ToLocal(&code) ||
      !v8::String::NewFromUtf8(isolate, url.c_str()).ToLocal(&name)) {
    return false;
  }
  // V8 compiles a module only from an origin marked as one. The line and column are where the
  // source starts in its document, so that errors in an inline script point at the right place.
  v8::ScriptOrigin origin(isolate, name, line, column, false, -1, v8::Local<v8::Value>(), false,
                          false, /*is_module=*/true);
  v8::ScriptCompiler::Source compile_source(code, origin);
  v8::Local<v8::Module> module;
  if (!v8::ScriptCompiler::CompileModule(isolate, &compile_source).ToLocal(&module)) return false;
  // An empty result (an exception was thrown) and a plain false are both taken as failure.
  if (!module->InstantiateModule(context, &RefuseImport).FromMaybe(false)) return false;
  v8::Local<v8::Value> result;
  if (!module->Evaluate(context).ToLocal(&result)) return false;
  // When V8 evaluates a module to a promise, a throw in the body does not make Evaluate fail:
  // `throw new Error('x')` gives a rejected promise. Without this step such a script would count
  // as run and its error would not reach the caller's TryCatch. A promise still pending, as after
  // a top-level await, counts as success.
  if (result->IsPromise()) {
    v8::Local<v8::Promise> promise = result.As<v8::Promise>();
    if (promise->State() == v8::Promise::kRejected) {
      isolate->ThrowException(promise->Result());
      return false;
    }
  }
  return true;
}

// The encoding a new decoder settles on for the first bytes of a script declared as
// `encoding_name`: a byte-order mark wins over the declaration.
std::string SniffScriptEncoding(const char* mime_type, const std::string& encoding_name,
                                const uint8_t* bytes, size_t length) {
  // A decoder of its own, used for the sniff and then dropped: the decoded text is ignored, only
  // the encoding it settled on matters. Bytes EF BB BF at the start thus give UTF-8 even for a
  // script declared as windows-1251.
  ByteStreamTextDecoder decoder(mime_type, runtime_base::FindTextEncoding(encoding_name),
                                kDetectNoContentDetection, std::string());
  (void)decoder.Decode(bytes, length);
  const char* name = decoder.encoding().name();
  // An encoding without a name answers an empty string, since a std::string may not be made from
  // null.
  return name != nullptr ? name : "";
}

// The frame only while it is attached and still shows this very document. The comparison matters
// after a navigation: the old document may still hold the frame pointer, and without it a hook
// would act on the new document's window or scripts.
InProcessFrame* FrameShowing(const Document& document) {
  InProcessFrame* frame = document.frame();
  if (frame == nullptr || frame->document() != &document || frame->is_detached()) return nullptr;
  return frame;
}

class FrameHtmlHooks final : public HtmlFrameHooks {
 public:
  WindowObject* WindowOf(const Document& document) override {
    InProcessFrame* frame = FrameShowing(document);
    return frame != nullptr ? frame->window() : nullptr;
  }

  void DisableEval(Document& document, const std::string& message) override {
    if (InProcessFrame* frame = FrameShowing(document)) frame->script().DisableEval(message);
  }

  // Makes the context when there is none yet, so merely asking can start the window's script
  // environment. The handle returned lives in the caller's handle scope, which must be open before
  // the call. Empty when the document is not shown, initialization fails or the context can no
  // longer be used.
  v8::Local<v8::Context> MainWorldContextOf(Document& document) override {
    InProcessFrame* frame = FrameShowing(document);
    if (frame == nullptr) return {};
    WindowProxy* proxy = frame->script().window_proxies().ForWorld(MainScriptWorld());
    if (!proxy->InitializeIfNeeded()) return {};
    ScriptContextState* state = proxy->script_context();
    if (state == nullptr || !state->IsUsable()) return {};
    return state->GetContext();
  }

  // False covers both a script that was not allowed to start and one that failed to compile or
  // threw; only the latter can lead to a report.
  bool RunClassicScript(Document& document, const RefString& source, const std::string& url,
                        int32_t line, int32_t column, StreamedScript* streamed) override {
    InProcessFrame* frame = FrameShowing(document);
    if (frame == nullptr || !document.CanExecuteScripts(kAboutToExecuteScript)) return false;
    v8::Isolate* isolate = frame->isolate();
    // Opened before the context is asked for, as the handle that comes back is stored in this
    // scope.
    v8::HandleScope handles(isolate);
    v8::Local<v8::Context> context = MainWorldContextOf(document);
    if (context.IsEmpty()) return false;
    v8::Context::Scope in_context(context);
    v8::TryCatch try_catch(isolate);
    ScriptCompileInput input{source, url, line, column, nullptr, streamed};
    v8::Local<v8::Script> script;
    v8::Local<v8::Value> result;
    // Compiling and running share one condition: a syntax error skips the run, and both kinds of
    // failure end in the one report below.
    if (CompileScript(context, input, kNotSharableCrossOrigin, ScriptCacheOptionFor(frame, nullptr))
            .ToLocal(&script) &&
        script->Run(context).ToLocal(&result)) {
      return true;
    }
    // Must happen while `try_catch` is alive, as it holds the exception and its message. A failure
    // that left no exception is answered with false alone.
    if (try_catch.HasCaught()) ReportScriptException(document, isolate, try_catch);
    return false;
  }

  // Goes through the same gates as a classic script, in the same order, but takes no streamed
  // source and no cache option. EvaluateModule rethrows a rejected evaluation, so it is reported
  // here like any other throw.
  bool RunModuleScript(Document& document, const RefString& source, const std::string& url,
                       int32_t line, int32_t column) override {
    InProcessFrame* frame = FrameShowing(document);
    if (frame == nullptr || !document.CanExecuteScripts(kAboutToExecuteScript)) return false;
    v8::Isolate* isolate = frame->isolate();
    v8::HandleScope handles(isolate);
    v8::Local<v8::Context> context = MainWorldContextOf(document);
    if (context.IsEmpty()) return false;
    v8::Context::Scope in_context(context);
    v8::TryCatch try_catch(isolate);
    if (EvaluateModule(isolate, context, source, url, line, column)) return true;
    if (try_catch.HasCaught()) ReportScriptException(document, isolate, try_catch);
    return false;
  }

  WindowObject* ParentWindowOf(const WindowObject& window) override {
    InProcessFrame* frame = window.frame();
    return frame != nullptr && frame->parent() != nullptr ? frame->parent()->window() : nullptr;
  }

  // Climbs until a frame has no parent: from c in a > b > c it goes to b, then a. For a top frame
  // the loop does not run and its own window comes back, whereas ParentWindowOf gives null there.
  WindowObject* TopWindowOf(const WindowObject& window) override {
    InProcessFrame* frame = window.frame();
    if (frame == nullptr) return nullptr;
    while (frame->parent() != nullptr) frame = frame->parent();
    return frame->window();
  }

  bool IsDisplayedInPage(const WindowObject& window) override {
    InProcessFrame* frame = window.frame();
    // A window can outlast its time in the frame; once the frame has another window, the older one
    // is no longer displayed even though its frame pointer is set.
    return frame != nullptr && frame->has_page() && !frame->is_detached() &&
           frame->window() == &window;
  }

  // A window's length and indices count the child frames whose owner element is in the
  // document's own tree: frames owned from inside shadow trees are not among them.
  static bool CountsAsChildWindow(InProcessFrame* child) {
    const Element* owner = child->OwnerElement();
    // A child without an owner element counts too.
    return owner == nullptr || !owner->IsInShadowTree();
  }

  // Uses the same filter and the same walk as ChildWindowOf, so that with a count of n exactly the
  // indices 0 to n-1 find a child. Change both together.
  uint32_t ChildWindowCountOf(const WindowObject& window) override {
    InProcessFrame* frame = window.frame();
    uint32_t count = 0;
    if (frame == nullptr || frame->is_detached()) return 0;
    for (InProcessFrame* child = frame->first_child(); child != nullptr;
         child = child->next_sibling()) {
      if (CountsAsChildWindow(child)) ++count;
    }
    return count;
  }

  WindowObject* ChildWindowOf(const WindowObject& window, uint32_t index) override {
    InProcessFrame* frame = window.frame();
    if (frame == nullptr || frame->is_detached()) return nullptr;
    for (InProcessFrame* child = frame->first_child(); child != nullptr;
         child = child->next_sibling()) {
      // The filter comes first so that a skipped child uses up no index. With children A, S (owned
      // in a shadow tree) and B, index 1 drops to 0 at A, stays at S and matches at B. The loop
      // returns on the match, so the decrement past zero is not used again.
      if (CountsAsChildWindow(child) && index-- == 0) return child->window();
    }
    return nullptr;
  }

  WindowObject* ChildWindowNamed(const WindowObject& window, const RefString& name) override {
    InProcessFrame* frame = window.frame();
    // Frames without a name must not be found by an empty one, so such a lookup ends before the
    // walk.
    if (frame == nullptr || frame->is_detached() || name.IsNull() || name.IsEmpty()) {
      return nullptr;
    }
    for (InProcessFrame* child = frame->first_child(); child != nullptr;
         child = child->next_sibling()) {
      // When several children share a name, the first in sibling order wins.
      if (CountsAsChildWindow(child) && child->tree().name == name) return child->window();
    }
    return nullptr;
  }

  WindowObject* OpenerWindowOf(const WindowObject& window) override {
    InProcessFrame* frame = window.frame();
    // The opener link may still be set after the opener detached; it is then treated as no opener.
    if (frame == nullptr || frame->opener() == nullptr || frame->opener()->is_detached()) {
      return nullptr;
    }
    return frame->opener()->window();
  }

  void ForgetOpenerOf(WindowObject& window) override {
    if (InProcessFrame* frame = window.frame()) frame->set_opener(nullptr);
  }

  // Moves no focus itself: it raises counters on the frame's client. The view focus is counted at
  // each call that has a frame, the window request only when the window is to be raised.
  void FocusWindow(WindowObject& window, bool raise_window) override {
    InProcessFrame* frame = window.frame();
    if (frame == nullptr) return;
    if (raise_window) ++frame->client().window_focus_requests;
    ++frame->client().view_focus_count;
  }

  // Asks whatever frame the document points at, without the check that the frame still shows it.
  // Null when there is no frame or no client.
  LinkResource* CreateClientLinkResource(Document& document, LinkElement& link) override {
    InProcessFrame* frame = document.frame();
    FrameClient* client = frame != nullptr ? frame->frame_client() : nullptr;
    return client != nullptr ? client->CreateLinkResource(link) : nullptr;
  }

  bool StartScriptStreaming(Document& document, StreamingPendingScript* pending,
                            int32_t kind) override {
    InProcessFrame* frame = FrameShowing(document);
    if (frame == nullptr || !base::HasCurrentTaskRunner()) return false;
    // The main world's context as it stands: the fetch of a script makes no context (without
    // one the streamer gives up at its first-data checks).
    WindowProxy* proxy = frame->script().window_proxies().ForWorld(MainScriptWorld());
    // The proxy's context is read only in the initialized state; in any other the streamer is
    // given null.
    ScriptContextState* state =
        proxy->lifecycle() == kContextInitialized ? proxy->script_context() : nullptr;
    return ScriptStreamer::StartStreaming(pending, kind, frame->cache_options(), state,
                                          base::GetCurrentTaskRunner());
  }

  // Starts a fetch whose answer waits in a record for the first matching FetchScriptResponse. Does
  // nothing without a fetcher, as FetchThroughFrame needs one of the two.
  void PreloadScript(Document& document, const std::string& url) override {
    InProcessFrame* frame = FrameShowing(document);
    if (frame == nullptr || (!frame->script_fetcher() && !frame->script_response_fetcher())) {
      return;
    }
    InProcessFrame::ScriptPreloads& preloads = frame->script_preloads_for(&document);
    // A second hint for the same URL keeps the first fetch rather than starting another.
    if (preloads.count(url) != 0) return;
    auto preload = std::make_shared<InProcessFrame::PreloadedScript>();
    // Stored before the fetch starts, so the record is in place even if the fetcher answers at
    // once. The map and the callback share ownership: a consumer may take the entry out of the map
    // while the response is still on its way.
    preloads[url] = preload;
    // Fetched ahead without CORS: only an element without a CORS setting takes it.
    FetchThroughFrame(
        *frame, document, url, runtime_base::FetchCorsMode::kNoCors,
        [preload](bool ok, const std::string& text, runtime_base::FetchResponseType type) {
          // The result is filled in before the waiting callbacks run, so code they call sees a
          // finished record.
          preload->done = true;
          preload->ok = ok;
          preload->text = text;
          preload->type = type;
          // Moved out first, so a callback cannot change the list while it is being walked.
          std::vector<ScriptResponseCallback> waiting = std::move(preload->waiting);
          for (ScriptResponseCallback& done : waiting) done(ok, text, type);
        });
  }

  void ClearScriptPreloads(Document& document) override {
    InProcessFrame* frame = FrameShowing(document);
    // Only unclaimed records go. A fetch already waiting on one is still answered, because the
    // preload's callback holds the record.
    if (frame != nullptr) frame->script_preloads_for(&document).clear();
  }

  void FetchScript(Document& document, const std::string& url, ScriptFetchCallback done) override {
    FetchScriptResponse(
        document, url, runtime_base::FetchCorsMode::kNoCors,
        [done = std::move(done)](bool ok, const std::string& text,
                                 runtime_base::FetchResponseType) { done(ok, text); });
  }

  void FetchScriptResponse(Document& document, const std::string& url,
                           runtime_base::FetchCorsMode mode, ScriptResponseCallback done) override {
    InProcessFrame* frame = FrameShowing(document);
    // Preloads were fetched without CORS, so a request in another mode skips them and leaves the
    // record for a later match.
    if (frame != nullptr && mode == runtime_base::FetchCorsMode::kNoCors) {
      // A preload of the URL answers one fetch: the response when it came, else when it comes.
      InProcessFrame::ScriptPreloads& preloads = frame->script_preloads_for(&document);
      auto found = preloads.find(url);
      if (found != preloads.end()) {
        // Taken over before the erase, which destroys the map's pointer. As the entry is gone, a
        // second fetch of the same URL goes to the fetcher again.
        std::shared_ptr<InProcessFrame::PreloadedScript> preload = std::move(found->second);
        preloads.erase(found);
        if (!preload->done) {
          // Example: a preload of u starts, then u is requested before the response. The request
          // is queued here, no second fetch begins, and the preload's callback answers it, with
          // failure too if the preload failed.
          preload->waiting.push_back(std::move(done));
          return;
        }
        // The response is already here, but the callback runs from a task: callers are not called
        // back before their own call returns. The text is copied into the task, so the record may
        // go when this function ends.
        PostTaskForDocument(
            document, kDomManipulationTaskType,
            base::BindOnce([](ScriptResponseCallback done, bool ok, std::string text,
                              runtime_base::FetchResponseType type) { done(ok, text, type); },
                           std::move(done), preload->ok, preload->text, preload->type));
        return;
      }
    }
    if (frame != nullptr && (frame->script_fetcher() || frame->script_response_fetcher())) {
      FetchThroughFrame(*frame, document, url, mode, std::move(done));
      return;
    }
    // No loader: the fetch fails, later.
    PostTaskForDocument(document, kDomManipulationTaskType,
                        base::BindOnce(
                            [](ScriptResponseCallback done) {
                              done(false, {}, runtime_base::FetchResponseType::kOpaque);
                            },
                            std::move(done)));
  }

 private:
  // Through the frame's response fetcher when it has one; else through its script fetcher, the
  // response typed by its URL.
  static void FetchThroughFrame(InProcessFrame& frame, Document& document, const std::string& url,
                                runtime_base::FetchCorsMode mode, ScriptResponseCallback done) {
    // Callers must have checked that at least one of the two fetchers is set; the fall-through
    // calls the script fetcher without looking.
    if (frame.script_response_fetcher()) {
      frame.script_response_fetcher()(url, mode, std::move(done));
      return;
    }
    const runtime_base::FetchResponseType type =
        runtime_base::IsSameOriginResource(document.origin(), runtime_base::ParsedUrl(url))
            ? runtime_base::FetchResponseType::kBasic
            : runtime_base::FetchResponseType::kOpaque;
    frame.script_fetcher()(url, [done = std::move(done), type](bool ok, const std::string& text) {
      done(ok, text, type);
    });
  }
};

// The main world's proxy of the document's frame adds or drops the document's named accessor.
void NamedItemChanged(HtmlDocument* document, const std::string& name, bool added) {
  // A change in a document the frame no longer shows is ignored, so it cannot add names to the
  // window of the document that replaced it.
  InProcessFrame* frame = FrameShowing(*document);
  if (frame == nullptr) return;
  if (added) {
    frame->script().window_proxies().NamedItemAdded(document, name);
  } else {
    frame->script().window_proxies().NamedItemRemoved(document, name);
  }
}

}  // namespace

HtmlFrameHooks* GetFrameHtmlHooks() {
  // One object per thread with static lifetime: callers do not own it, and the pointer stays good
  // until the thread ends.
  static thread_local FrameHtmlHooks hooks;
  return &hooks;
}

// The last step of an event path at a frame's document: its window.
EventTarget* WindowTargetOfDocument(Document* document) {
  return document != nullptr ? WindowOfDocument(*document) : nullptr;
}

InProcessFrame* ParentFrameOf(InProcessFrame* frame) { return frame->parent(); }

void AddWindowConsoleError(EventTarget* window, const char* text) {
  // The type check is what makes the cast valid; a target that is not a window is skipped
  // silently.
  if (window->IsWindow()) static_cast<WindowObject*>(window)->AddConsoleError(text);
}

double WindowTimeOrigin(ExecutionContext* context) {
  // Zero stands for no origin: a context that is not a document, or a document without a window.
  if (!context->IsDocument()) return 0;
  WindowObject* window = WindowOfDocument(*static_cast<Document*>(context));
  return window != nullptr ? window->performance()->time_origin() : 0;
}

// The page's default passive mode for scroll-blocking listeners of a document's targets (0
// without a frame on a page).
int32_t PassiveListenerSetting(ExecutionContext* context) {
  // The context must be known to be a document before the cast.
  if (!context->IsDocument()) return 0;
  InProcessFrame* frame = static_cast<Document*>(context)->frame();
  const PageSettings* settings = frame != nullptr ? frame->GetSettings() : nullptr;
  return settings != nullptr ? settings->PassiveListenerDefault() : 0;
}

void InstallFrameHtmlHooks() {
  // Static because it is registered by address and must stay valid after this function returns.
  static const EventHooks kEventHooks = {.window_of_document = &WindowTargetOfDocument,
                                         .parent_frame_of = &ParentFrameOf,
                                         .passive_listener_setting = &PassiveListenerSetting,
                                         .window_time_origin = &WindowTimeOrigin,
                                         .add_window_console_error = &AddWindowConsoleError};
  SetEventHooks(&kEventHooks);
  SetHtmlFrameHooks(GetFrameHtmlHooks());
  (void)SetStreamingEncodingSniffer(&SniffScriptEncoding);
  SetNamedItemObserver(&NamedItemChanged);
  InstallMutationObserverDomHooks();
  InstallCustomElementDomHooks();
  InstallHtmlElementClasses();
  InstallFormElementClasses();
  InstallStyleDomHooks();
  InstallLayoutDomHooks();
  InstallFrameDomHooks();
  InstallFrameFontHooks();
  InstallFrameStyleImages();
  InstallLayoutInvalidationTracing();
  InstallFrameMediaValues();
  (void)InstallHtmlParserScriptHook();
}

void UninstallFrameHtmlHooks() {
  SetEventHooks(nullptr);
  SetHtmlFrameHooks(nullptr);
  (void)SetStreamingEncodingSniffer(nullptr);
  SetNamedItemObserver(nullptr);
  // The services slot is refilled from the inert set instead of being nulled like the hooks around
  // it.
  DomServices::Current().html = DomServices::Inert().html;
  UninstallStyleDomHooks();
  UninstallLayoutDomHooks();
  UninstallFrameDomHooks();
  UninstallFrameFontHooks();
  UninstallFrameStyleImages();
  (void)SetLayoutInvalidationTracer(nullptr);
  UninstallFrameMediaValues();
  (void)runtime_base::SetParserScriptHook(nullptr);
}

}  // namespace engine
