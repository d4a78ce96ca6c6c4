/*
 * Answers what the DOM, HTML and event code ask about frames, windows and pages, so that code need
 * not know how frames work. A question names a Document, a WindowObject or an event target; the
 * hook finds the InProcessFrame behind it, gives a neutral answer when there is none, and
 * otherwise acts through the frame, its client or its page's client. Scripts are fetched here,
 * through a per-document map of preloads, and also run here. InstallFrameHtmlHooks registers the
 * hook object, the event table and the lookups; UninstallFrameHtmlHooks takes the registrations
 * back.
 */
#include "engine/frame/page/frame_html_hooks.h"

#include <string>
#include <utility>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/bindings/compilation/script_compiler.h"
#include "engine/bindings/compilation/script_streamer.h"
#include "engine/bindings/contexts/script_source_location.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_world.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/dom/custom/custom_element_dom_hooks.h"
#include "engine/dom/events/event_hooks.h"
#include "engine/dom/hooks/base_url_policy_check.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/observers/mutation_observer_dom_hooks.h"
#include "engine/dom/parser/byte_stream_text_decoder.h"
#include "engine/frame/frame_script_controller.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/frame_view_layout_support.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/frame/page/engine_page.h"
#include "engine/frame/page/frame_dom_hooks.h"
#include "engine/frame/page/frame_font_hooks.h"
#include "engine/frame/page/frame_media_values.h"
#include "engine/frame/page/frame_style_images.h"
#include "engine/frame/page/frame_style_sheets.h"
#include "engine/frame/page/standalone_document_classes.h"
#include "engine/frame/page_client.h"
#include "engine/frame/proxy_frame.h"
#include "engine/frame/scaled_viewport.h"
#include "engine/frame/settings/page_settings.h"
#include "engine/frame/user_activation_scope.h"
#include "engine/frame/window_proxy.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/canvas/canvas_element.h"
#include "engine/html/console/origin_feature_reporter.h"
#include "engine/html/console/slow_event_handler_reports.h"
#include "engine/html/console/violation_monitor.h"
#include "engine/html/console/violation_probes.h"
#include "engine/html/csp/content_security_policy.h"
#include "engine/html/documents/html_parser_script_hook.h"
#include "engine/html/documents/standalone_media_document.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/events/html_event_classes.h"
#include "engine/html/forms/form_element_classes.h"
#include "engine/html/media/media_element.h"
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
  // V8 calls this for an import it meets while linking in InstantiateModule. A module with a
  // static import therefore fails before any of its code runs.
  v8::Isolate* isolate = context->GetIsolate();
  v8::String::Utf8Value name(isolate, specifier);
  // Utf8Value dereferences to null when the conversion failed, and a std::string must not be built
  // from null, so the message then shows an empty name.
  std::string message = std::string("Cannot import \"") + (*name != nullptr ? *name : "") +
                        "\": module scripts cannot import other modules yet";
  isolate->ThrowException(
      v8::Exception::TypeError(v8::String::NewFromUtf8(isolate, message.c_str()).ToLocalChecked()));
  // An empty handle tells V8 that resolution failed; it must come with a pending exception, which
  // is why the throw goes first.
  return {};
}

// Compiles, links and evaluates one module; false with the exception pending (a rejected
// evaluation's reason is thrown again, so the caller's TryCatch sees it).
bool EvaluateModule(v8::Isolate* isolate, v8::Local<v8::Context> context, const RefString& source,
                    const std::string& url, int32_t line, int32_t column) {
  // NewFromTwoByte reads one contiguous run of 16-bit units, so the source is copied unit by unit
  // into such a buffer. V8 copies it in turn, so the buffer need not outlive this function.
  std::u16string text;
  text.reserve(source.Length());
  for (uint32_t i = 0; i < source.Length(); ++i) text.push_back(source[i]);
  v8::Local<v8::String> code;
  v8::Local<v8::String> name;
  if (!v8::String::NewFromTwoByte(isolate, reinterpret_cast<const uint16_t*>(text.data()),
                                  v8::NewStringType::kNormal, static_cast<int>(text.size()))
           .ToLocal(&code) ||
      !v8::String::NewFromUtf8(isolate, url.c_str()).ToLocal(&name)) {
    return false;
  }
  // CompileModule insists on an origin flagged as a module, hence the long positional list that
  // leads to the last argument. Line and column place the source within its resource, so reported
  // positions match the page rather than the start of the text.
  v8::ScriptOrigin origin(isolate, name, line, column, false, -1, v8::Local<v8::Value>(), false,
                          false, /*is_module=*/true);
  v8::ScriptCompiler::Source compile_source(code, origin);
  v8::Local<v8::Module> module;
  if (!v8::ScriptCompiler::CompileModule(isolate, &compile_source).ToLocal(&module)) return false;
  if (!module->InstantiateModule(context, &RefuseImport).FromMaybe(false)) return false;
  v8::Local<v8::Value> result;
  if (!module->Evaluate(context).ToLocal(&result)) return false;
  // A module that throws while evaluating can still give a result: a rejected promise instead of
  // an empty handle. A promise still pending, as after a top-level await, counts as success here,
  // and a rejection that comes later is not seen by this function.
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
  // The decoder is run only for the encoding it settles on, and the decoded text is dropped. For a
  // script declared as windows-1252 whose bytes start with EF BB BF, the byte-order mark makes the
  // answer UTF-8.
  ByteStreamTextDecoder decoder(mime_type, runtime_base::FindTextEncoding(encoding_name),
                                kDetectNoContentDetection, std::string());
  (void)decoder.Decode(bytes, length);
  const char* name = decoder.encoding().name();
  return name != nullptr ? name : "";
}

std::u16string Utf16Of(const RefString& text) {
  std::u16string units(text.Length(), u'\0');
  for (uint32_t i = 0; i < text.Length(); ++i) units[i] = text[i];
  return units;
}

// The name a new window takes for a target: "_blank" names none.
std::u16string NewWindowName(const RefString& target) {
  // The keyword matches in any ASCII case, so "_BLANK" names no window either. An empty target
  // also comes out as an empty name, through the conversion below.
  if (target.IsNull() || EqualsIgnoringAsciiCase(target, "_blank")) return std::u16string();
  return Utf16Of(target);
}

InProcessFrame* FrameShowing(const Document& document) {
  InProcessFrame* frame = document.frame();
  // A document's frame pointer alone does not prove that the document is on show. If the frame has
  // moved from document A to B while A still points at it, frame->document() is B and A gets null.
  // Callers take null as nothing to act on, which keeps a replaced document from running scripts
  // or navigating in the frame's name.
  if (frame == nullptr || frame->document() != &document || frame->is_detached()) return nullptr;
  return frame;
}

// A content security policy's report, posted by the frame showing `document`.
void SendPolicyReport(Document& document, const std::string& url, const std::string& body,
                      bool cross_origin) {
  (void)cross_origin;
  InProcessFrame* frame = FrameShowing(document);
  if (frame == nullptr) return;
  // A callback set on the client takes the report alone; without one the report is kept in the
  // client's list, in the order of sending. DownloadFromHyperlink and SendHyperlinkPing follow the
  // same rule with their own callbacks and lists.
  if (frame->client().policy_report) return frame->client().policy_report(url, body);
  frame->client().policy_reports.emplace_back(url, body);
}

// The frame a link of `frame`'s document targets: the frame itself for no name or "_self", its
// parent or top for "_parent" and "_top", else the frame of that name it may reach (null: none).
Frame* HyperlinkTarget(InProcessFrame* frame, const RefString& name) {
  // Keywords are tested before names and in any ASCII case, so a frame that happens to be named
  // "_top" cannot be reached by that name.
  if (name.IsNull() || name.IsEmpty() || EqualsIgnoringAsciiCase(name, "_self")) return frame;
  if (EqualsIgnoringAsciiCase(name, "_parent")) {
    // In a frame without a parent "_parent" means the frame itself. The parent may live in another
    // process, so the result is a plain Frame and callers must ask IsInProcess() before they cast
    // it.
    return frame->Parent() != nullptr ? frame->Parent() : frame;
  }
  if (EqualsIgnoringAsciiCase(name, "_top")) return frame->Top();
  if (EqualsIgnoringAsciiCase(name, "_blank")) return nullptr;
  return frame->FindNavigationTarget(name, frame);
}

// The frame a form of `frame`'s document submits into: the one its target names as seen from
// `frame` (the keywords included), or null when it names none (a new window would be needed).
Frame* FindFrameForNavigation(InProcessFrame* frame, const RefString& target) {
  // Null covers both "_blank" and a name that matches nothing, so NavigateForFormSubmission treats
  // the two alike.
  return HyperlinkTarget(frame, target);
}

// Has no fields: its answers come from the frame behind the argument. Hooks that take a window
// differ in how strict they are. Some need only window.frame(); some also need frame->window() to
// be that same window, which shuts out a window the frame has since replaced; and those that use
// the page or its client go through FrameOnPage.
class FrameHtmlHooks final : public HtmlFrameHooks {
 public:
  WindowObject* WindowOf(const Document& document) override {
    InProcessFrame* frame = FrameShowing(document);
    return frame != nullptr ? frame->window() : nullptr;
  }

  void DisableEval(Document& document, const std::string& message) override {
    if (InProcessFrame* frame = FrameShowing(document)) frame->script().DisableEval(message);
  }

  // Creates the main world's context on first use, so a mere question can have that effect;
  // StartScriptStreaming avoids this method for that reason. The handle belongs to the caller's
  // HandleScope, which must be open. An empty one means no shown frame, a failed set-up or a
  // context no longer usable.
  v8::Local<v8::Context> MainWorldContextOf(Document& document) override {
    InProcessFrame* frame = FrameShowing(document);
    if (frame == nullptr) return {};
    WindowProxy* proxy = frame->script().window_proxies().ForWorld(MainScriptWorld());
    if (!proxy->InitializeIfNeeded()) return {};
    ScriptContextState* state = proxy->script_context();
    if (state == nullptr || !state->IsUsable()) return {};
    return state->GetContext();
  }

  bool RunClassicScript(Document& document, const RefString& source, const std::string& url,
                        int32_t line, int32_t column, StreamedScript* streamed) override {
    InProcessFrame* frame = FrameShowing(document);
    // Permission is asked before the context is, so a document that may not run scripts does not
    // get a context made by this call.
    if (frame == nullptr || !document.CanExecuteScripts(kAboutToExecuteScript)) return false;
    v8::Isolate* isolate = frame->isolate();
    v8::HandleScope handles(isolate);
    v8::Local<v8::Context> context = MainWorldContextOf(document);
    if (context.IsEmpty()) return false;
    v8::Context::Scope in_context(context);
    // The scopes nest in this order on purpose: the HandleScope must exist before the context
    // handle, the context must be entered before code is compiled in it, and the TryCatch must
    // stand before compiling so that it also hears of syntax errors.
    v8::TryCatch try_catch(isolate);
    ScriptCompileInput input{source, url, line, column, nullptr, streamed};
    v8::Local<v8::Script> script;
    v8::Local<v8::Value> result;
    if (CompileScript(context, input, kNotSharableCrossOrigin, ScriptCacheOptionFor(frame, nullptr))
            .ToLocal(&script) &&
        script->Run(context).ToLocal(&result)) {
      // True means the script ran to its end without an uncaught exception; its value is dropped.
      return true;
    }
    // Errors of compiling and of running both end here. They are reported against the document and
    // stop at the TryCatch, so the caller learns no more than false, the same answer it gets when
    // the script was not allowed to run.
    if (try_catch.HasCaught()) ReportScriptException(document, isolate, try_catch);
    return false;
  }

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
    // Linking errors, such as an import turned down by RefuseImport, reach the TryCatch like
    // errors thrown by the module's own code. Unlike RunClassicScript, this path takes no streamed
    // script and no cache option.
    if (EvaluateModule(isolate, context, source, url, line, column)) return true;
    if (try_catch.HasCaught()) ReportScriptException(document, isolate, try_catch);
    return false;
  }

  WindowObject* ParentWindowOf(const WindowObject& window) override {
    InProcessFrame* frame = window.frame();
    return frame != nullptr && frame->parent() != nullptr ? frame->parent()->window() : nullptr;
  }

  WindowObject* TopWindowOf(const WindowObject& window) override {
    InProcessFrame* frame = window.frame();
    if (frame == nullptr) return nullptr;
    while (frame->parent() != nullptr) frame = frame->parent();
    // The walk follows parents in this process only. When the page's main frame lives in another
    // process, the result is the window of the topmost ancestor reached here.
    return frame->window();
  }

  bool IsDisplayedInPage(const WindowObject& window) override {
    InProcessFrame* frame = window.frame();
    // The last test refuses a window that still points at its frame after the frame took a new
    // window.
    return frame != nullptr && frame->has_page() && !frame->is_detached() &&
           frame->window() == &window;
  }

  // A window's length and indices count the child frames whose owner element is in the
  // document's own tree: frames owned from inside shadow trees are not among them.
  static bool CountsAsChildWindow(InProcessFrame* child) {
    // A child without an owner element counts; only an owner inside a shadow tree leaves the frame
    // out.
    const Element* owner = child->OwnerElement();
    return owner == nullptr || !owner->IsInShadowTree();
  }

  uint32_t ChildWindowCountOf(const WindowObject& window) override {
    InProcessFrame* frame = window.frame();
    uint32_t count = 0;
    if (frame == nullptr || frame->is_detached()) return 0;
    // The filter must stay the same as in ChildWindowOf, so that each index below the count finds
    // a window. The count is taken afresh on each call, in sibling order.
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
      // The filter comes first so that skipped frames use up no index. With children A, S (owned
      // from a shadow tree) and B, index 1 goes: A compares 1 and leaves 0, S is skipped without a
      // decrement, B compares 0 and is returned.
      if (CountsAsChildWindow(child) && index-- == 0) return child->window();
    }
    return nullptr;
  }

  WindowObject* ChildWindowNamed(const WindowObject& window, const RefString& name) override {
    InProcessFrame* frame = window.frame();
    // Empty names are turned away here, since the comparison below could otherwise match a child
    // whose own name is empty.
    if (frame == nullptr || frame->is_detached() || name.IsNull() || name.IsEmpty()) {
      return nullptr;
    }
    for (InProcessFrame* child = frame->first_child(); child != nullptr;
         child = child->next_sibling()) {
      // Only direct children are looked at, and of several with the same name the first in sibling
      // order wins. FindWindowByName does the deep search.
      if (CountsAsChildWindow(child) && child->tree().name == name) return child->window();
    }
    return nullptr;
  }

  WindowObject* OpenerWindowOf(const WindowObject& window) override {
    InProcessFrame* frame = window.frame();
    // An opener that has been detached counts as none, though the frame may still point at it.
    if (frame == nullptr || frame->opener() == nullptr || frame->opener()->is_detached()) {
      return nullptr;
    }
    return frame->opener()->window();
  }

  WindowObject* FrameWindowOf(const WindowObject& window) override {
    InProcessFrame* frame = window.frame();
    // This is the window the frame has now, which can be another than the one asked about; a
    // caller can compare the two to learn whether its window is still current.
    return frame != nullptr ? frame->window() : nullptr;
  }
  bool FrameHasPage(const WindowObject& window) override {
    InProcessFrame* frame = window.frame();
    return frame != nullptr && frame->has_page();
  }
  bool FrameCanAccess(const Document& entered, const WindowObject& window) override {
    // The accessing side is given as a document, and one its frame no longer shows has no access
    // at all. CanAccessWindow asks the same of two windows and makes no such test.
    InProcessFrame* accessor = FrameShowing(entered);
    return accessor != nullptr && window.frame() != nullptr &&
           Frame::CanAccess(accessor, window.frame());
  }
  bool PageOpenedByScript(const WindowObject& window) override {
    InProcessFrame* frame = FrameOnPage(window);
    return frame != nullptr && frame->page()->opened_by_script();
  }
  int32_t BackForwardLengthOf(const WindowObject& window) override {
    InProcessFrame* frame = window.frame();
    return frame != nullptr ? frame->client().back_forward_length : 0;
  }
  SessionHistory* SessionHistoryOf(const WindowObject& window) override {
    InProcessFrame* frame = window.frame();
    // The history belongs to the frame and outlives its windows, so a replaced window must not
    // reach what its successor now uses. TraverseToOtherDocument and ReloadFrameOf test the same
    // before they act. The caller does not own the returned object.
    if (frame == nullptr || frame->window() != &window) return nullptr;
    return &frame->session_history();
  }
  void TraverseToOtherDocument(WindowObject& window, int32_t index) override {
    InProcessFrame* frame = window.frame();
    if (frame != nullptr && frame->window() == &window) frame->TraverseToOtherDocument(index);
  }
  void ReloadFrameOf(WindowObject& window) override {
    InProcessFrame* frame = window.frame();
    if (frame != nullptr && frame->window() == &window) frame->Reload();
  }
  void CurrentHistoryEntryChanged(WindowObject& window) override {
    if (InProcessFrame* frame = window.frame()) ++frame->client().history_entry_change_notices;
  }
  bool ScriptsMayCloseAnyWindow(const WindowObject& window) override {
    // FIXME: answers from the page's settings once they hold the switch.
    return false;
  }
  bool ClosePageSoon(WindowObject& window) override {
    InProcessFrame* frame = FrameOnPage(window);
    if (frame == nullptr) return false;
    Page* page = frame->page();
    // The page is marked before its client hears of the closing, so whatever the client runs in
    // CloseWindowSoon already finds it closing. True says that closing was asked for, not that it
    // has happened.
    page->set_closing();
    // The loading of the page's main frame stops when that frame is in this process.
    InProcessFrame* main = frame;
    while (main->parent() != nullptr) main = main->parent();
    // The walk ends at the topmost frame of this process, which need not be the main frame, hence
    // the test: a mere subtree root keeps its loading state.
    if (main->IsMainFrame()) main->loader().loading = false;
    frame->GetPageClient().CloseWindowSoon();
    return true;
  }

  void ForgetOpenerOf(WindowObject& window) override {
    if (InProcessFrame* frame = window.frame()) frame->set_opener(nullptr);
  }

  RefString FrameNameOf(const WindowObject& window) override {
    InProcessFrame* frame = window.frame();
    return frame != nullptr ? frame->tree().name : RefString();
  }

  void SetFrameNameOf(WindowObject& window, const RefString& name) override {
    if (InProcessFrame* frame = window.frame()) frame->tree().name = name;
  }

  void NotifyUserActivation(Document& document) override {
    if (InProcessFrame* frame = FrameShowing(document)) frame->NotifyUserActivation();
  }

  void FocusWindow(WindowObject& window, bool raise_window) override {
    InProcessFrame* frame = window.frame();
    if (frame == nullptr) return;
    // A call with `raise_window` raises both counters, one without it only the view's.
    if (raise_window) ++frame->client().window_focus_requests;
    ++frame->client().view_focus_count;
  }

  // The host window and the dialogs: through the client of the frame's page.
  bool HostWindowRectOf(const WindowObject& window, runtime_base::HostWindowRect* rect) override {
    // Without a page `rect` stays unwritten, so the caller must look at the result before using
    // it.
    InProcessFrame* frame = FrameOnPage(window);
    if (frame == nullptr) return false;
    *rect = frame->GetPageClient().WindowRect();
    return true;
  }
  void SetHostWindowRect(WindowObject& window, const runtime_base::HostWindowRect& rect) override {
    if (InProcessFrame* frame = FrameOnPage(window))
      frame->GetPageClient().SetWindowRect(rect, *frame);
  }
  bool ScreenOf(const WindowObject& window, runtime_base::ScreenInfo* info) override {
    InProcessFrame* frame = FrameOnPage(window);
    return frame != nullptr && frame->GetPageClient().GetScreenInfo(*frame, info);
  }
  uint32_t WindowSettingsOf(const WindowObject& window) override {
    InProcessFrame* frame = FrameOnPage(window);
    const PageSettings* settings = frame != nullptr ? frame->GetSettings() : nullptr;
    // Zero stands both for a window without settings and for settings with neither switch on;
    // callers cannot tell these apart and treat both as off. NavigateForFormSubmission reads the
    // pop-up bit from here.
    if (settings == nullptr) return 0;
    uint32_t bits = 0;
    if (settings->PopUpsAllowed()) bits |= kWindowSettingPopUpsAllowed;
    if (settings->ScreenReportedInDevicePixels()) bits |= kWindowSettingScreenInDevicePixels;
    return bits;
  }
  bool IsLoading(const WindowObject& window) override {
    InProcessFrame* frame = window.frame();
    if (frame == nullptr) return false;
    // A frame run by an EnginePageFrame takes its answer from there; the loader's own flag, which
    // ClosePageSoon clears, decides only for other frames.
    if (EnginePageFrame* page_frame = EnginePageFrame::FromInProcessFrame(frame)) {
      return page_frame->IsLoading();
    }
    return frame->loader().loading;
  }
  bool IsCrossOriginToParent(const WindowObject& window) override {
    return window.frame() != nullptr && window.frame()->IsCrossOriginToParent();
  }
  bool IsProcessingUserGesture(const WindowObject& window) override {
    // The activation scope is asked without naming the window, so at a given moment all windows
    // that have a frame get the same answer.
    return window.frame() != nullptr && UserActivationScope::IsProcessingUserGesture();
  }
  // Tells the probes of a dialog about to block the page's thread.
  static void WillRunModalDialog(InProcessFrame* frame, const std::u16string& message,
                                 int32_t kind) {
    // The kinds passed are 0 for an alert, 1 for a confirm and 2 for a prompt. Callers must do
    // this before the client's dialog call, which may return only once the dialog is closed.
    DomServices::Current().probes->WillRunModalDialog(
        frame, MakeRefString16(message.data(), static_cast<uint32_t>(message.size())), kind);
  }
  void RunAlert(WindowObject& window, const std::u16string& message) override {
    if (InProcessFrame* frame = FrameOnPage(window)) {
      WillRunModalDialog(frame, message, 0);
      frame->GetPageClient().RunAlert(*frame, message);
    }
  }
  bool RunConfirm(WindowObject& window, const std::u16string& message) override {
    InProcessFrame* frame = FrameOnPage(window);
    // A window off its page gets the answer of a cancelled dialog, and the probes hear nothing, as
    // no dialog will block the thread.
    if (frame == nullptr) return false;
    WillRunModalDialog(frame, message, 1);
    return frame->GetPageClient().RunConfirm(*frame, message);
  }
  bool CanOpenModalDialog(WindowObject& window, int32_t kind,
                          const std::u16string& message) override {
    InProcessFrame* frame = FrameOnPage(window);
    if (frame == nullptr) return false;
    // The client is asked about the top frame, as a dialog concerns the whole page. When the top
    // lives in another process there is no such object here, and the asking frame stands in for
    // it.
    auto* top = static_cast<InProcessFrame*>(InProcessFrame::InProcessOrNull(frame->Top()));
    return frame->GetPageClient().CanOpenModalDialog(top != nullptr ? *top : *frame, kind, message);
  }
  bool RunPrompt(WindowObject& window, const std::u16string& message,
                 const std::u16string& default_value, std::u16string* result) override {
    InProcessFrame* frame = FrameOnPage(window);
    if (frame == nullptr) return false;
    // The client alone writes `result`; on the early return above it is left as the caller had it.
    WillRunModalDialog(frame, message, 2);
    return frame->GetPageClient().RunPrompt(*frame, message, default_value, result);
  }
  void Print(WindowObject& window) override {
    if (InProcessFrame* frame = FrameOnPage(window)) frame->GetPageClient().Print(*frame);
  }
  WindowObject* FindWindowByName(const WindowObject& window, const RefString& name) override {
    InProcessFrame* frame = window.frame();
    if (frame == nullptr || frame->is_detached() || name.IsNull() || name.IsEmpty()) return nullptr;
    // The frame itself and its descendants first, then each ancestor's tree outward.
    if (InProcessFrame* found = FindNamedIn(frame, name)) return found->window();
    // Each step searches the ancestor's whole tree, including the branch already searched, so the
    // nearest match wins. If a child of this frame and a sibling of this frame share a name, the
    // child is found first, before the parent's tree is tried.
    for (InProcessFrame* ancestor = frame->parent(); ancestor != nullptr;
         ancestor = ancestor->parent()) {
      if (InProcessFrame* found = FindNamedIn(ancestor, name)) return found->window();
    }
    return nullptr;
  }
  bool CanAccessWindow(WindowObject& accessing, WindowObject& target) override {
    return accessing.frame() != nullptr && target.frame() != nullptr &&
           Frame::CanAccess(accessing.frame(), target.frame());
  }
  void NavigateWindow(WindowObject& target, Document& requester, const std::string& url) override {
    // The requester goes along so that the frame can tell who asked. The last argument is the
    // replace flag, fixed at false here, while NavigateLocation leaves it to its caller.
    if (InProcessFrame* frame = target.frame()) frame->NavigateTo(&requester, url, false);
  }
  void NavigateLocation(WindowObject& target, Document& requester, const std::string& url,
                        bool replace) override {
    if (InProcessFrame* frame = target.frame()) frame->NavigateTo(&requester, url, replace);
  }
  std::vector<std::string> AncestorOriginsOf(const WindowObject& window) override {
    std::vector<std::string> origins;
    InProcessFrame* frame = window.frame();
    if (frame == nullptr) return origins;
    // Ancestors in other processes count too: each frame knows its own origin.
    for (Frame* ancestor = frame->Parent(); ancestor != nullptr; ancestor = ancestor->Parent()) {
      const SecurityState* state = ancestor->GetSecurityContext();
      // An ancestor without a known origin still gets an entry, "null", so positions keep matching
      // depth. A frame two levels down gets two entries, its parent's first and the top's second.
      origins.push_back(state != nullptr && state->security_origin() != nullptr
                            ? state->security_origin()->ToString()
                            : std::string("null"));
    }
    return origins;
  }
  bool BarVisibleOf(const WindowObject& window, int32_t bar) override {
    InProcessFrame* frame = FrameOnPage(window);
    return frame != nullptr && frame->GetPageClient().IsBarVisible(bar);
  }
  bool PageVisualViewportOf(WindowObject& window, double* width, double* height,
                            double* scale) override {
    InProcessFrame* frame = FrameOnPage(window);
    // Only the main frame has the page's visual viewport; a subframe gets false, with none of the
    // three results written.
    if (frame == nullptr || !frame->IsMainFrame() || frame->page() == nullptr) return false;
    ScaledViewport& viewport = frame->page()->scaled_viewport();
    // Until the page's owner sized the page, the frame's own viewport is all there is to see.
    if (viewport.width() <= 0 || viewport.height() <= 0) return false;
    *width = viewport.ScriptWidth();
    *height = viewport.ScriptHeight();
    // Bringing style and layout up to date can change the viewport, so the scale is read after it,
    // while width and height were read before. Moving a read across this call may change what
    // script sees.
    viewport.UpdateMainDocumentStyleAndLayout();
    *scale = viewport.scale();
    return true;
  }
  WindowObject* CreateWindow(WindowObject& opener, const std::string& url, const RefString& name,
                             bool no_opener) override {
    InProcessFrame* frame = FrameOnPage(opener);
    if (frame == nullptr) return nullptr;
    InProcessFrame* created =
        frame->GetPageClient().CreateWindow(*frame, url, NewWindowName(name), no_opener);
    // The client may decline to open a window; nothing has been changed by then, so null can be
    // returned straight away.
    if (created == nullptr) return nullptr;
    if (!name.IsNull()) created->tree().name = name;
    // With `no_opener` the new window gets no link back, and OpenerWindowOf does not lead to this
    // frame. The window is returned all the same, so withholding it from script is up to the
    // caller.
    if (!no_opener) created->set_opener(frame);
    // PageOpenedByScript reads this mark back.
    if (created->page() != nullptr) created->page()->set_opened_by_script(true);
    return created->window();
  }

  LinkResource* CreateClientLinkResource(Document& document, LinkElement& link) override {
    InProcessFrame* frame = document.frame();
    FrameClient* client = frame != nullptr ? frame->frame_client() : nullptr;
    return client != nullptr ? client->CreateLinkResource(link) : nullptr;
  }

  bool HyperlinkAuditingEnabled(const Document& document) override {
    InProcessFrame* frame = FrameShowing(document);
    const PageSettings* settings = frame != nullptr ? frame->GetSettings() : nullptr;
    return settings != nullptr && settings->HyperlinkAuditingEnabled();
  }

  void NavigateFromHyperlink(Document& document, const HyperlinkLoadRequest& request) override {
    InProcessFrame* frame = FrameShowing(document);
    if (frame == nullptr) return;
    // From here there are three ways on: no frame found leads to a new window, a frame of another
    // process gets a bare URL, and a frame of this process gets the whole request.
    Frame* target = HyperlinkTarget(frame, request.target);
    if (target == nullptr) {
      // A target that names no frame (and "_blank") asks the embedder for a new window, which
      // shows the link's document in a page of its own, unless the document's sandbox refuses.
      if (std::string refusal = SandboxedPopupRefusal(document); !refusal.empty()) {
        // The two ways a new window can fail both leave a warning, while a target refused by the
        // access test further down is dropped without one.
        frame->ReportNavigationWarning("The link's new window was blocked: " + refusal);
        return;
      }
      if (!frame->GetPageClient().OpenLinkInNewWindow(*frame, request.request.url,
                                                      NewWindowName(request.target))) {
        frame->ReportNavigationWarning("The link's target names no frame it may navigate.");
      }
      return;
    }
    // The test covers the keywords too, as "_parent" and "_top" can lead to frames this one may
    // not navigate.
    if (!Frame::CanAccess(frame, target)) return;
    if (!target->IsInProcess()) {
      target->NavigateTo(&document, request.request.url, false);
      return;
    }
    // The cast holds because IsInProcess() was tested just above. The full request goes along, not
    // only its URL, as the frame is at hand to use it.
    static_cast<InProcessFrame*>(target)->NavigateForHyperlink(&document, request);
  }

  void NavigateForFormSubmission(Document& document,
                                 const FormSubmissionLoadRequest& request) override {
    InProcessFrame* frame = FrameShowing(document);
    if (frame == nullptr || frame->page() == nullptr) return;
    Frame* target = FindFrameForNavigation(frame, request.target);
    if (target == nullptr) {
      // A target that names no frame is the form's own frame when a new window could open.
      const bool pop_ups_allowed =
          UserActivationScope::IsProcessingUserGesture() ||
          (frame->window() != nullptr &&
           (WindowSettingsOf(*frame->window()) & kWindowSettingPopUpsAllowed) != 0);
      // Take a form whose target matches no frame. During a user gesture, or with the pop-up
      // setting on, it submits into its own frame; otherwise the submission is dropped without a
      // warning.
      if (!pop_ups_allowed) return;
      target = frame;
    }
    if (!Frame::CanAccess(frame, target)) return;
    // A frame of another process gets the whole request, body and all, through its client.
    if (!target->IsInProcess()) {
      FrameLoadRequest load;
      load.url = request.url;
      // A frame of this process is handed the requesting document itself; across processes only
      // its origin, written out as a string, can go along.
      load.requestor_origin = document.origin().ToString();
      // Method 0 is GET and any other value is sent as POST, the same split that the test for
      // in-process targets makes below.
      load.method = request.method == 0 ? "GET" : "POST";
      load.body = request.body;
      load.content_type = request.content_type;
      static_cast<ProxyFrame*>(target)->NavigateWithRequest(load);
      return;
    }
    if (request.method != 0) {
      // FIXME: navigations of this process carry no request body yet; a POST submission is
      // refused with a warning rather than sent as a GET that would lose its entries.
      frame->ReportNavigationWarning(
          "The form was not submitted: POST submissions are not "
          "supported yet.");
      return;
    }
    // Only GET gets this far, and body and content type are not passed on, so the URL must already
    // hold the form's entries. From here the submission runs as a link's navigation does, with the
    // event that set it off.
    HyperlinkLoadRequest load;
    load.request.url = request.url;
    load.triggering_event = request.triggering_event;
    static_cast<InProcessFrame*>(target)->NavigateForHyperlink(&document, load);
  }

  void DownloadFromHyperlink(Document& document, const HyperlinkResourceRequest& request,
                             const RefString& suggested_name) override {
    InProcessFrame* frame = FrameShowing(document);
    if (frame == nullptr) return;
    if (frame->client().download) return frame->client().download(request, suggested_name);
    frame->client().downloads.push_back({request, suggested_name});
  }

  void SendHyperlinkPing(Document& document, const std::string& ping_url,
                         const std::string& destination_url) override {
    InProcessFrame* frame = FrameShowing(document);
    if (frame == nullptr) return;
    if (frame->client().ping) return frame->client().ping(ping_url, destination_url);
    frame->client().pings.emplace_back(ping_url, destination_url);
  }

  bool StartScriptStreaming(Document& document, StreamingPendingScript* pending,
                            int32_t kind) override {
    InProcessFrame* frame = FrameShowing(document);
    // The streamer is handed the current task runner below, so a thread without one cannot stream.
    // False tells the caller that no streaming was started.
    if (frame == nullptr || !base::HasCurrentTaskRunner()) return false;
    // The main world's context as it stands: the fetch of a script makes no context (without
    // one the streamer gives up at its first-data checks).
    WindowProxy* proxy = frame->script().window_proxies().ForWorld(MainScriptWorld());
    ScriptContextState* state =
        proxy->lifecycle() == kContextInitialized ? proxy->script_context() : nullptr;
    return ScriptStreamer::StartStreaming(pending, kind, frame->cache_options(), state,
                                          base::GetCurrentTaskRunner());
  }

  void PreloadScript(Document& document, const std::string& url) override {
    InProcessFrame* frame = FrameShowing(document);
    // One of the two fetchers must be set before FetchThroughFrame is called, since it falls back
    // on the script fetcher without testing it.
    if (frame == nullptr || (!frame->script_fetcher() && !frame->script_response_fetcher())) {
      return;
    }
    InProcessFrame::ScriptPreloads& preloads = frame->script_preloads_for(&document);
    // A URL already waiting in the map is not fetched twice. Once FetchScriptResponse has taken
    // the entry out, a further preload of the same URL starts a new fetch.
    if (preloads.count(url) != 0) return;
    // The map and the fetch callback share the preload. The map may drop its entry while the fetch
    // is under way, and the callback still writes into a live object. The entry goes into the map
    // before the fetch starts, so that even an answer given at once finds it in place.
    auto preload = std::make_shared<InProcessFrame::PreloadedScript>();
    preloads[url] = preload;
    // Fetched ahead without CORS: only an element without a CORS setting takes it.
    FetchThroughFrame(
        *frame, document, url, runtime_base::FetchCorsMode::kNoCors,
        [preload](bool ok, const std::string& text, runtime_base::FetchResponseType type) {
          // The outcome is stored before any waiting callback runs, so code called from one of
          // them sees a finished preload.
          preload->done = true;
          preload->ok = ok;
          preload->text = text;
          preload->type = type;
          // The list is moved to a local first, so that nothing a callback does can change the
          // list being walked.
          std::vector<ScriptResponseCallback> waiting = std::move(preload->waiting);
          for (ScriptResponseCallback& done : waiting) done(ok, text, type);
        });
  }

  void ClearScriptPreloads(Document& document) override {
    InProcessFrame* frame = FrameShowing(document);
    // Fetches under way are not stopped: an untaken result is simply dropped when it arrives. A
    // script that already took its preload is still answered, because the fetch callback holds the
    // preload and its waiting list.
    if (frame != nullptr) frame->script_preloads_for(&document).clear();
  }

  void FetchScript(Document& document, const std::string& url, ScriptFetchCallback done) override {
    // Goes through FetchScriptResponse in the mode preloads are made in, so that it can use one
    // too, and drops the response type its callback has no room for.
    FetchScriptResponse(
        document, url, runtime_base::FetchCorsMode::kNoCors,
        [done = std::move(done)](bool ok, const std::string& text,
                                 runtime_base::FetchResponseType) { done(ok, text); });
  }

  void FetchScriptResponse(Document& document, const std::string& url,
                           runtime_base::FetchCorsMode mode, ScriptResponseCallback done) override {
    InProcessFrame* frame = FrameShowing(document);
    // Preloads are fetched without CORS, so their responses cannot serve a request that asks for
    // it; such a request goes past the map and leaves the entry for another.
    if (frame != nullptr && mode == runtime_base::FetchCorsMode::kNoCors) {
      // A preload of the URL answers one fetch: the response when it came, else when it comes.
      InProcessFrame::ScriptPreloads& preloads = frame->script_preloads_for(&document);
      auto found = preloads.find(url);
      if (found != preloads.end()) {
        // The pointer is moved out before the erase, which makes `found` invalid. As the entry is
        // gone afterwards, two scripts with the same URL behave differently: the first takes the
        // preload, the second starts a fetch of its own.
        std::shared_ptr<InProcessFrame::PreloadedScript> preload = std::move(found->second);
        preloads.erase(found);
        if (!preload->done) {
          // The callback made in PreloadScript will call this one when the bytes arrive, with
          // success or failure alike.
          preload->waiting.push_back(std::move(done));
          return;
        }
        // The answer is ready but is posted, so `done` does not run before this method has
        // returned and the caller can finish its own set-up first. A preload that failed is
        // delivered as a failure; it is not tried again.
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
                              // This too is posted rather than called in place, so callers meet a
                              // single order of events whether or not the frame can fetch.
                              done(false, {}, runtime_base::FetchResponseType::kOpaque);
                            },
                            std::move(done)));
  }

  void FetchResourceResponse(Document& document, const std::string& url,
                             runtime_base::FetchCorsMode mode,
                             ResourceResponseCallback done) override {
    InProcessFrame* frame = FrameShowing(document);
    if (frame != nullptr && frame->resource_response_fetcher()) {
      frame->resource_response_fetcher()(url, mode, std::move(done));
      return;
    }
    // Documents not on show and frames without this fetcher are left to the base class. `done` is
    // moved on exactly one of the two paths, so it is handed over once.
    HtmlFrameHooks::FetchResourceResponse(document, url, mode, std::move(done));
  }

  void FetchScriptRequest(Document& document, const ScriptFetchRequest& request,
                          ResourceResponseCallback done) override {
    // A plain request goes as a resource's fetch does.
    if (request.IsPlain()) {
      return FetchResourceResponse(document, request.url, request.mode, std::move(done));
    }
    InProcessFrame* frame = FrameShowing(document);
    if (frame != nullptr && frame->script_request_fetcher()) {
      // A request that is not plain is not cut down to a plain fetch here: it goes whole either to
      // this fetcher or to the base class.
      frame->script_request_fetcher()(request, std::move(done));
      return;
    }
    HtmlFrameHooks::FetchScriptRequest(document, request, std::move(done));
  }

 private:
  // The window's frame while it is on a page, else null.
  static InProcessFrame* FrameOnPage(const WindowObject& window) {
    InProcessFrame* frame = window.frame();
    // Callers use the frame's page and page client without further tests, so the three conditions
    // must stay together here. A window whose frame was detached gets null even if it still points
    // at that frame.
    return frame != nullptr && frame->has_page() && !frame->is_detached() ? frame : nullptr;
  }
  // `root` or the first frame below it, in tree order, named `name`.
  static InProcessFrame* FindNamedIn(InProcessFrame* root, const RefString& name) {
    // The search is depth first and a parent comes before its children. With children A and B
    // under the root, a match below A is found before B itself. Frames owned from shadow trees are
    // searched too, unlike in the child window hooks. The name must not be empty, which
    // FindWindowByName sees to.
    if (root->tree().name == name) return root;
    for (InProcessFrame* child = root->first_child(); child != nullptr;
         child = child->next_sibling()) {
      if (InProcessFrame* found = FindNamedIn(child, name)) return found;
    }
    return nullptr;
  }

  // Through the frame's response fetcher when it has one; else through its script fetcher, the
  // response typed by its URL.
  static void FetchThroughFrame(InProcessFrame& frame, Document& document, const std::string& url,
                                runtime_base::FetchCorsMode mode, ScriptResponseCallback done) {
    if (frame.script_response_fetcher()) {
      frame.script_response_fetcher()(url, mode, std::move(done));
      return;
    }
    // The script fetcher answers with success and bytes only, so the type is worked out from the
    // requested URL: basic when it shares the document's origin, opaque otherwise. This is done
    // before the fetch, so the callback needs just the value and not the document, which may be
    // gone by then.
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
  // A document the frame no longer shows is passed over, as the window proxies now serve its
  // successor.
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
  // One object for each thread that asks. InstallFrameHtmlHooks registers the one of the thread it
  // runs on, and that pointer is good only while the thread lives.
  static thread_local FrameHtmlHooks hooks;
  return &hooks;
}

// The last step of an event path at a frame's document: its window.
EventTarget* WindowTargetOfDocument(Document* document) {
  // Null, for no document or one without a window on show, ends the event path at the document.
  return document != nullptr ? WindowOfDocument(*document) : nullptr;
}

InProcessFrame* ParentFrameOf(InProcessFrame* frame) { return frame->parent(); }

void AddWindowConsoleError(EventTarget* window, const char* text) {
  // The IsWindow() test is what makes the cast valid; other targets are ignored, here and in the
  // window functions below.
  if (window->IsWindow()) static_cast<WindowObject*>(window)->AddConsoleError(text);
}

// What touch events ask of their window's frame and page.
void CountFeatureForWindow(EventTarget* window, uint16_t feature) {
  if (!window->IsWindow()) return;
  InProcessFrame* frame = static_cast<WindowObject*>(window)->frame();
  CountFeatureForFrame(frame, feature);
}

void AddWindowConsoleMessage(EventTarget* window, int32_t source, int32_t level, const char* text) {
  if (!window->IsWindow()) return;
  auto* local = static_cast<WindowObject*>(window);
  // A window without a frame has nowhere to show a message, so it is dropped before the cost of
  // capturing a source location.
  if (local->frame() == nullptr) return;
  ConsoleMessage message{source, level, text};
  std::unique_ptr<ScriptSourceLocation> where = CaptureSourceLocation(local->document());
  if (where != nullptr) {
    message.url = RefStringToUtf8(where->url());
    message.line = where->line_number() > 0 ? where->line_number() - 1 : -1;
    message.column = where->column_number() > 0 ? where->column_number() - 1 : -1;
  }
  local->AddConsoleMessage(std::move(message));
}

bool WindowFrameIsMain(EventTarget* window) {
  if (!window->IsWindow()) return false;
  InProcessFrame* frame = static_cast<WindowObject*>(window)->frame();
  return frame != nullptr && frame->IsMainFrame();
}

bool DocumentViewMayScroll(EventTarget* target) {
  // Both kinds of target are reduced to a document first: a window gives its own, a node the one
  // it belongs to. Any other target leaves this null and the answer is false.
  Document* document = nullptr;
  if (target->IsWindow()) {
    document = static_cast<WindowObject*>(target)->document();
  } else if (Node* node = target->ToNode()) {
    document = node->document();
  }
  InProcessFrame* frame = document != nullptr ? document->frame() : nullptr;
  FrameView* view = frame != nullptr ? DomServices::Current().frame->ViewOf(frame) : nullptr;
  // Only state 0 counts as scrollable; any other state, like a missing view, gives false.
  return view != nullptr && view->ScrollableState() == 0;
}

bool IsRootLevelNode(EventTarget* target) {
  Node* node = target->ToNode();
  if (node != nullptr && node->IsDocumentNode()) return true;
  Document* document = node != nullptr ? node->document() : nullptr;
  // A document without a root element or body yields null for it, which cannot match, as `node` is
  // not null once `document` is set. A window is not a node and so gets false.
  return document != nullptr &&
         (node == document || node == document->documentElement() || node == document->Body());
}

double WindowTimeOrigin(ExecutionContext* context) {
  // The test must precede the cast below, since a context need not be a document. Zero also stands
  // for a document without a window on show.
  if (!context->IsDocument()) return 0;
  WindowObject* window = WindowOfDocument(*static_cast<Document*>(context));
  return window != nullptr ? window->performance()->time_origin() : 0;
}

// The page's default passive mode for scroll-blocking listeners of a document's targets (0
// without a frame on a page).
int32_t PassiveListenerSetting(ExecutionContext* context) {
  if (!context->IsDocument()) return 0;
  InProcessFrame* frame = static_cast<Document*>(context)->frame();
  const PageSettings* settings = frame != nullptr ? frame->GetSettings() : nullptr;
  return settings != nullptr ? settings->PassiveListenerDefault() : 0;
}

// The violation monitor a frame reaches: its local root's.
ViolationMonitor* ViolationMonitorOfFrame(InProcessFrame* frame) {
  return frame->violation_monitor();
}

OriginFeatureReporter* OriginFeatureReporterOfFrame(InProcessFrame* frame) {
  // The frame itself must not be null. The reporter is part of the page, so the pointer must not
  // be kept beyond the page's life.
  Page* page = frame->page();
  return page != nullptr ? &page->origin_feature_reporter() : nullptr;
}

// Script of the isolate's current context read an event's composed path.
void CountEventPathUse(v8::Isolate* isolate, EventTarget* target) {
  // Asking for the current context makes a handle, so a scope has to be open first. Without a
  // current context no script is running, and there is no use to count.
  v8::HandleScope handles(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (context.IsEmpty()) return;
  OriginFeatureReporter::CountEventPathUse(ScriptContextState::FromContextIfAny(context), target);
}

// A violation the event code found, for the monitor of the context's frame; the monitor takes the
// source location where script is.
void ReportEventViolation(ExecutionContext* context, int32_t kind, const RefString& message,
                          double seconds) {
  ReportPerformanceViolation(context, kind, RefStringToUtf8(message), seconds, nullptr);
}

void InstallFrameHtmlHooks() {
  // The table is static because its address is what gets registered; a local one would be gone
  // when this function returns.
  static const EventHooks kEventHooks = {.window_of_document = &WindowTargetOfDocument,
                                         .parent_frame_of = &ParentFrameOf,
                                         .passive_listener_setting = &PassiveListenerSetting,
                                         .blocked_event_threshold = &HandlerDurationThreshold,
                                         .report_performance_violation = &ReportEventViolation,
                                         .window_time_origin = &WindowTimeOrigin,
                                         .add_window_console_error = &AddWindowConsoleError,
                                         .count_feature_for_window = &CountFeatureForWindow,
                                         .add_window_console_message = &AddWindowConsoleMessage,
                                         .window_frame_is_main = &WindowFrameIsMain,
                                         .document_view_may_scroll = &DocumentViewMayScroll,
                                         .is_root_level_node = &IsRootLevelNode,
                                         .count_event_path_use = &CountEventPathUse};
  SetEventHooks(&kEventHooks);
  SetViolationMonitorLookup(&ViolationMonitorOfFrame);
  SetOriginFeatureReporterLookup(&OriginFeatureReporterOfFrame);
  InstallViolationProbes();
  // From here on HTML code on this thread reaches frames through FrameHtmlHooks, including the
  // fetches and script runs above.
  SetHtmlFrameHooks(GetFrameHtmlHooks());
  SetCspReportSender(&SendPolicyReport);
  SetBaseUrlPolicyCheck(&ContentSecurityPolicy::CheckBaseUrlOfDocument);
  (void)SetStreamingEncodingSniffer(&SniffScriptEncoding);
  SetNamedItemObserver(&NamedItemChanged);
  InstallMutationObserverDomHooks();
  InstallCustomElementDomHooks();
  InstallHtmlElementClasses();
  InstallFormElementClasses();
  InstallCanvasElementClass();
  InstallMediaElementClasses();
  InstallStandaloneDocumentClasses();
  InstallStandaloneDocumentFactory();
  InstallHtmlEventClasses();
  InstallStyleDomHooks();
  InstallLayoutDomHooks();
  InstallFrameDomHooks();
  InstallFrameFontHooks();
  InstallFrameStyleImages();
  InstallFrameStyleSheets();
  InstallLayoutInvalidationTracing();
  InstallFrameMediaValues();
  (void)InstallHtmlParserScriptHook();
}

void UninstallFrameHtmlHooks() {
  // Null means that nothing is registered, which is the state before installing. A registration
  // added to InstallFrameHtmlHooks needs its counterpart here, or callers would still reach it
  // after the rest is gone.
  SetEventHooks(nullptr);
  SetViolationMonitorLookup(nullptr);
  SetOriginFeatureReporterLookup(nullptr);
  UninstallViolationProbes();
  SetHtmlFrameHooks(nullptr);
  SetCspReportSender(nullptr);
  SetBaseUrlPolicyCheck(nullptr);
  (void)SetStreamingEncodingSniffer(nullptr);
  SetNamedItemObserver(nullptr);
  // Puts the inert set back as a whole, so that later calls through these services meet the inert
  // versions instead of installed ones.
  DomServices::Current().html = DomServices::Inert().html;
  UninstallStyleDomHooks();
  UninstallLayoutDomHooks();
  UninstallFrameDomHooks();
  UninstallFrameFontHooks();
  UninstallFrameStyleImages();
  UninstallFrameStyleSheets();
  (void)SetLayoutInvalidationTracer(nullptr);
  UninstallFrameMediaValues();
  (void)runtime_base::SetParserScriptHook(nullptr);
}

}  // namespace engine
