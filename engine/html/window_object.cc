/*
 * Implements the script-visible window of a frame: it makes the page's helper objects on first
 * use, answers frame-tree questions through the installed frame hooks, and carries events, timers,
 * console messages and posted messages to their receivers. Most operations test frame_ first,
 * because a window can outlive its frame and must then answer with null, zero or nothing. Work
 * left for later holds only a weak pointer made from alive_, or sits in a timer the window owns.
 * Loading runs from a finished parse to the ready state, then the load event, then a history state
 * that was kept waiting. Detaching closes the event queue and stops timers and idle callbacks.
 */
#include "engine/html/window_object.h"

#include <memory>
#include <string>
#include <utility>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/check/check.h"
#include "base/tasks/task_runner_handle.h"
#include "base/time/time_values.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/contexts/script_source_location.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/bindings/startup/script_engine_startup.h"
#include "engine/dom/custom/script_custom_element_definition.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/message_event.h"
#include "engine/dom/events/user_gesture_token.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/deferred_event_queue.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/event_handler_class_registry.h"
#include "engine/dom/scheduling/idle_callback_controller.h"
#include "engine/dom/workers/message_port.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/bar_prop.h"
#include "engine/html/frame_media_object.h"
#include "engine/html/history.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/location.h"
#include "engine/html/navigator.h"
#include "engine/html/performance.h"
#include "engine/html/pop_state_event.h"
#include "engine/html/screen.h"
#include "engine/html/timers/pausable_context_timer.h"
#include "engine/html/timers/script_timer.h"
#include "engine/html/visual_viewport.h"
#include "engine/html/window_listener_counts.h"

namespace engine {
namespace {

// One client serves the windows of the whole process. AddConsoleMessage calls it before the
// message goes to the window's own console; null means that nobody is told.
ConsoleMessageClient g_console_client = nullptr;

RefString TextOf(const char* text) { return InternedString(text).string(); }

// The string is made on the first call and is never deleted, so the reference stays valid for the
// rest of the process, even while other static objects are being destroyed.
const InternedString& UnloadType() {
  static const InternedString* const kType = new InternedString("unload");
  return *kType;
}

const InternedString& BeforeUnloadType() {
  static const InternedString* const kType = new InternedString("beforeunload");
  return *kType;
}

}  // namespace

void SetConsoleMessageClient(ConsoleMessageClient client) { g_console_client = client; }
ConsoleMessageClient GetConsoleMessageClient() { return g_console_client; }

// alive_ owns only a heap cell with this window's address, not the window itself. Tasks keep a
// weak pointer to that cell and lock it when they run; a failed lock tells them that the window is
// gone.
WindowObject::WindowObject(InProcessFrame* frame, Document* document)
    : frame_(frame), document_(document), alive_(std::make_shared<WindowObject*>(this)) {}

WindowObject::~WindowObject() {
  // A window that goes leaves the listener counts, whatever they were.
  WindowListenerCountTable::RemoveWindow(this);
  // Members are destroyed only after this body ends. Dropping the cell here makes each weak
  // pointer fail from now on, so nothing that runs while the members go can reach a half-destroyed
  // window through one.
  alive_.reset();
}

// The collector learns of the window's references from this method, so a new collected member
// needs a line here or its object may be freed while the window still points to it. Members that
// are made on first use are handed over as null until then; idle_callbacks_ is dereferenced and so
// has to be tested.
void WindowObject::Trace(GcTracer* tracer) const {
  tracer->TraceMember(document_);
  tracer->TraceMember(location_);
  tracer->TraceMember(performance_);
  tracer->TraceMember(history_);
  tracer->TraceMember(style_media_);
  tracer->TraceMember(screen_);
  tracer->TraceMember(navigator_);
  for (BarProp* bar : bar_props_) tracer->TraceMember(bar);
  tracer->TraceMember(visual_viewport_);
  tracer->TraceMember(custom_elements_);
  input_capabilities_.Trace(tracer);
  for (Event* event : queued_events_) tracer->TraceMember(event);
  TracePostedMessages(tracer);
  if (idle_callbacks_ != nullptr) idle_callbacks_->Trace(tracer);
  EventTargetWithStore::Trace(tracer);
}

ExecutionContext* WindowObject::ExecutionContextPart() const { return document_; }

ExecutionContext* WindowObject::GetExecutionContext() const { return ExecutionContextPart(); }

// The result is null while the window is not displayed in a page, so a caller has to test it.
// AddConsoleMessage uses console_ directly and is not bound by this condition.
FrameMessageConsole* WindowObject::FrameConsole() {
  HtmlFrameHooks* frames = GetHtmlFrameHooks();
  return frame_ != nullptr && frames != nullptr && frames->IsDisplayedInPage(*this) ? &console_
                                                                                    : nullptr;
}

CustomElementRegistry* WindowObject::GetScopedRegistryMember() {
  // Without a document nothing is made and the result is null; a later call can still make the
  // registry once there is a document.
  if (custom_elements_ == nullptr && document_ != nullptr) {
    custom_elements_ = MakeGarbageCollected<CustomElementRegistry>();
    // The barrier tells the collector about a reference stored into an object that it may already
    // have visited in a marking pass under way. Without it the new object could be taken for
    // unreachable and freed.
    HeapWriteBarrier(this, custom_elements_);
    // A document that registered legacy custom elements before the registry was made.
    custom_elements_->Entangle(document_->legacy_registration_context());
  }
  return custom_elements_;
}

Performance* WindowObject::performance() {
  if (performance_ == nullptr) {
    // With a document, the time origin is the document's creation time, however late the first
    // call comes. Without one it is the moment of this call, turned from microseconds into
    // seconds: 2,500,000 becomes 2.5. The value is fixed once the object exists.
    double origin = document_ != nullptr
                        ? document_->creation_time()
                        : static_cast<double>(base::MonotonicTime::Now().ToMicroseconds()) / 1e6;
    performance_ = MakeGarbageCollected<Performance>(origin);
    HeapWriteBarrier(this, performance_);
  }
  return performance_;
}

FrameMediaObject* WindowObject::GetStyleMember() {
  if (style_media_ == nullptr) {
    style_media_ = MakeGarbageCollected<FrameMediaObject>(this);
    HeapWriteBarrier(this, style_media_);
  }
  return style_media_;
}

Screen* WindowObject::screen() {
  if (screen_ == nullptr) {
    screen_ = MakeGarbageCollected<engine::Screen>(this);
    HeapWriteBarrier(this, screen_);
  }
  return screen_;
}

Navigator* WindowObject::navigator() {
  if (navigator_ == nullptr) {
    navigator_ = MakeGarbageCollected<Navigator>(this);
    HeapWriteBarrier(this, navigator_);
  }
  return navigator_;
}

BarProp* WindowObject::bar_prop(int32_t type) {
  // The type indexes the array directly, so this check has to come before the first access: -1 or
  // kBarPropCount itself would read and write outside bar_props_.
  KILN_CHECK(type >= 0 && type < kBarPropCount, "a bar type beyond the window's six");
  if (bar_props_[type] == nullptr) {
    bar_props_[type] = MakeGarbageCollected<BarProp>(this, type);
    HeapWriteBarrier(this, bar_props_[type]);
  }
  return bar_props_[type];
}

VisualViewport* WindowObject::visual_viewport() {
  if (visual_viewport_ == nullptr) {
    visual_viewport_ = MakeGarbageCollected<VisualViewport>(this);
    HeapWriteBarrier(this, visual_viewport_);
  }
  return visual_viewport_;
}

History* WindowObject::GetHistory() {
  if (history_ == nullptr) {
    history_ = History::Construct(this);
    HeapWriteBarrier(this, history_);
  }
  return history_;
}

Location* WindowObject::GetLocationLikeMember() {
  if (location_ == nullptr) location_ = MakeGarbageCollected<Location>(this);
  return location_;
}

// Messages already posted are not touched here. DeliverPostedMessage finds frame_ null once the
// frame is gone and drops them.
void WindowObject::ResetForDetach() {
  CloseEventQueue();
  StopTimers();
}

void WindowObject::StopTimers() {
  // The members are read directly, not through timers() and idle_callbacks(), which would make a
  // registry or controller just to stop it.
  if (timers_) timers_->StopAll();
  // A closing frame's idle callbacks never run.
  if (idle_callbacks_) idle_callbacks_->DropAllCallbacks();
}

namespace {

// The calling document, when the access messages may name it: it has a URL, and the accessed
// window has a frame.
const Document* MessageCallerDocument(const WindowObject* accessing, bool has_frame) {
  // A null result means that there is no caller to name, and both message builders then fall back
  // to a sentence without origins. An accessed window without a frame counts as such a case too,
  // even if the caller has a URL.
  if (accessing == nullptr || !has_frame) return nullptr;
  const Document* document = accessing->document();
  return document != nullptr && !document->url().empty() ? document : nullptr;
}

// Why the access was refused, for the console: origin sandboxing of either side first, then the
// schemes, then document.domain.
std::string AccessRefusalReason(const runtime_base::SecurityOrigin& from,
                                const runtime_base::SecurityOrigin& to, bool from_sandboxed,
                                bool to_sandboxed) {
  // The first matching reason wins, so the case of both frames has to come before the two single
  // ones. Otherwise a pair of sandboxed frames would be reported as if only one of them were.
  if (from_sandboxed && to_sandboxed) {
    return " Both frames are sandboxed and lack the 'allow-same-origin' flag.";
  }
  if (to_sandboxed) {
    return " The other frame is sandboxed and lacks the 'allow-same-origin' flag.";
  }
  if (from_sandboxed) {
    return " The script's frame is sandboxed and lacks the 'allow-same-origin' flag.";
  }
  // A page on http that reaches for one on https ends here, whatever either did with
  // document.domain, so the texts below are about frames with equal schemes.
  if (from.scheme() != to.scheme()) {
    return " Their schemes differ: the script's frame uses " + from.scheme() +
           " and the other frame " + to.scheme() + ".";
  }
  constexpr char kSameDomainNeeded[] =
      " Access needs both frames to set document.domain to one value.";
  // Both values are printed because they may differ, or be equal while the access was refused for
  // another reason. The next two cases are reached only when exactly one side set its domain.
  if (from.domain_was_set() && to.domain_was_set()) {
    return " The script's frame set document.domain to " + from.domain() +
           " and the other frame set it to " + to.domain() + "." + kSameDomainNeeded;
  }
  if (from.domain_was_set()) {
    return " The script's frame set document.domain to " + from.domain() +
           " and the other frame did not set it." + kSameDomainNeeded;
  }
  if (to.domain_was_set()) {
    return " The other frame set document.domain to " + to.domain() +
           " and the script's frame did not set it." + kSameDomainNeeded;
  }
  return " Their schemes, hosts or ports differ.";
}

}  // namespace

// This text names the caller's origin at most and says nothing about the origin of the accessed
// document. CrossDomainAccessErrorMessage is the one that names both sides and the reason.
std::string WindowObject::SanitizedCrossDomainAccessErrorMessage(
    const WindowObject* accessing) const {
  const Document* caller = MessageCallerDocument(accessing, frame_ != nullptr);
  // Note: callers always throw with a text; without a caller to name, a fixed sentence.
  if (caller == nullptr) return "A script may not reach into a frame of another origin.";
  return "A script of the origin " + caller->origin().ToString() +
         " may not reach into a frame of another origin.";
}

std::string WindowObject::CrossDomainAccessErrorMessage(const WindowObject* accessing) const {
  const Document* caller = MessageCallerDocument(accessing, frame_ != nullptr);
  // The full text needs an origin from each side. If either is lacking, the shorter message stands
  // in, which copes with a null caller itself.
  if (caller == nullptr || document_ == nullptr) {
    return SanitizedCrossDomainAccessErrorMessage(accessing);
  }
  return "A script of the origin " + caller->origin().ToString() +
         " may not reach into a frame of the origin " + document_->origin().ToString() + "." +
         AccessRefusalReason(caller->origin(), document_->origin(),
                             (caller->sandbox_flags() & kSandboxOrigin) != 0,
                             (document_->sandbox_flags() & kSandboxOrigin) != 0);
}

bool WindowObject::IsCurrentlyDisplayedInFrame() const {
  HtmlFrameHooks* frames = GetHtmlFrameHooks();
  if (frame_ == nullptr || frames == nullptr) return false;
  // A frame shows one window at a time: a frame of this window that shows another one means the
  // window was not cut from its frame when the frame moved on.
  WindowObject* shown = frames->FrameWindowOf(*this);
  // A null answer from the hooks passes the check; the result then depends on the page test alone.
  KILN_CHECK(shown == nullptr || shown == this, "a frame of the window shows another window");
  return frames->FrameHasPage(*this);
}

// True means that the access is refused. The test for the same window lies inside the displayed
// test, so a window that is no longer shown refuses even its own scripts. A refusal is also
// written to the console of the calling window, not of this one, since the text names both
// origins.
bool WindowObject::IsInsecureScriptAccess(WindowObject& calling) {
  if (IsCurrentlyDisplayedInFrame()) {
    if (&calling == this) return false;
    const Document* caller = calling.document();
    if (caller != nullptr && document_ != nullptr &&
        caller->origin().CanAccess(document_->origin())) {
      return false;
    }
  }
  calling.AddConsoleError(CrossDomainAccessErrorMessage(&calling));
  return true;
}

// The frame tree. --------------------------------------------------------------------------------

bool WindowObject::Closed() const {
  HtmlFrameHooks* frames = GetHtmlFrameHooks();
  // closing_ makes this true as soon as Close has been accepted, although the page may still be
  // displayed until it really goes.
  return closing_ || frame_ == nullptr || frames == nullptr || !frames->IsDisplayedInPage(*this);
}

// There are three outcomes: null without a frame, the parent's window for a child frame, and the
// window itself when the hooks know no parent. The listener counting relies on the last one and
// takes Parent() == this as its test for a main frame.
WindowObject* WindowObject::Parent() {
  if (frame_ == nullptr) return nullptr;
  HtmlFrameHooks* frames = GetHtmlFrameHooks();
  WindowObject* parent = frames != nullptr ? frames->ParentWindowOf(*this) : nullptr;
  return parent != nullptr ? parent : this;
}

WindowObject* WindowObject::Top() {
  if (frame_ == nullptr) return nullptr;
  HtmlFrameHooks* frames = GetHtmlFrameHooks();
  WindowObject* top = frames != nullptr ? frames->TopWindowOf(*this) : nullptr;
  return top != nullptr ? top : this;
}

// Requests for a window that is not displayed, for a child frame, or from a document without
// access end without any message. A null entered document skips the access test, so such a caller
// is not checked.
void WindowObject::Close(Document* entered) {
  HtmlFrameHooks* frames = GetHtmlFrameHooks();
  if (frame_ == nullptr || frames == nullptr || !frames->IsDisplayedInPage(*this)) return;
  if (frames->ParentWindowOf(*this) != nullptr) return;
  if (entered != nullptr && !frames->FrameCanAccess(*entered, *this)) return;
  // A window the user opened keeps its history: a script may close it only while it shows its
  // first page, unless the page's settings let scripts close any window.
  if (!frames->PageOpenedByScript(*this) && frames->BackForwardLengthOf(*this) > 1 &&
      !frames->ScriptsMayCloseAnyWindow(*this)) {
    // The warning belongs to the console of the script that asked, so it goes to the entered
    // document's window. Without such a window the refusal is silent.
    WindowObject* console_window = entered != nullptr ? frames->WindowOf(*entered) : nullptr;
    if (console_window != nullptr) {
      ConsoleMessage message;
      message.source = kConsoleSourceScript;
      message.level = kConsoleLevelWarning;
      message.text = "A script may close only a window that a script opened.";
      if (std::unique_ptr<ScriptSourceLocation> where =
              CaptureSourceLocation(console_window->GetExecutionContext())) {
        message.url = RefStringToUtf8(where->url());
        message.line = where->line_number();
      }
      console_window->AddConsoleMessage(std::move(message));
    }
    return;
  }
  // The flag is set only after the hooks accept the request. Setting it earlier would make
  // Closed() report true for a window that stays open.
  if (!frames->ClosePageSoon(*this)) return;
  closing_ = true;
}

uint32_t WindowObject::Length() const {
  HtmlFrameHooks* frames = GetHtmlFrameHooks();
  if (frame_ == nullptr || frames == nullptr) return 0;
  return frames->ChildWindowCountOf(*this);
}

void WindowObject::ForgetOpener() {
  HtmlFrameHooks* frames = GetHtmlFrameHooks();
  if (frame_ != nullptr && frames != nullptr) frames->ForgetOpenerOf(*this);
}

WindowObject* WindowObject::AnonymousIndexedGetter(uint32_t index) const {
  HtmlFrameHooks* frames = GetHtmlFrameHooks();
  if (frame_ == nullptr || frames == nullptr) return nullptr;
  return frames->ChildWindowOf(*this, index);
}

WindowObject* WindowObject::Opener() const {
  HtmlFrameHooks* frames = GetHtmlFrameHooks();
  if (frame_ == nullptr || frames == nullptr) return nullptr;
  return frames->OpenerWindowOf(*this);
}

void WindowObject::Focus(Document* incumbent) {
  HtmlFrameHooks* frames = GetHtmlFrameHooks();
  if (frame_ == nullptr || frames == nullptr || !frames->IsDisplayedInPage(*this)) return;
  // A window-interaction token of the calling document allows raising the window (one is used
  // up); else its opener's scripts may.
  bool allowed = false;
  if (incumbent != nullptr && incumbent->HasWindowInteractionToken()) {
    incumbent->TakeWindowInteractionToken();
    allowed = true;
  } else {
    // Without a token, the caller must be the very window that opened this one. A window that is
    // its own opener does not count, or it could raise itself at will.
    WindowObject* opener = frames->OpenerWindowOf(*this);
    allowed = opener != nullptr && opener != this && incumbent != nullptr &&
              WindowOfDocument(*incumbent) == opener;
  }
  bool top_level = frames->ParentWindowOf(*this) == nullptr;
  // The hook is called even when raising is not allowed; the flag only tells it whether it may
  // raise. For a child frame the flag is false, even if a token was just used up.
  frames->FocusWindow(*this, allowed && top_level);
}

// The console. ------------------------------------------------------------------------------------

void WindowObject::AddConsoleMessage(ConsoleMessage message) {
  // Zero stands for a message without a time yet. The clock gives microseconds since the Unix
  // epoch and the field holds milliseconds with a fraction: 1,500,250 becomes 1500.25. A time the
  // sender filled in is kept.
  if (message.timestamp == 0) {
    message.timestamp =
        static_cast<double>(
            (base::WallTime::Now() - base::WallTime::UnixEpoch()).ToMicroseconds()) /
        1000.0;
  }
  // The client must be called first, because the next line moves the message away and leaves its
  // strings in an unspecified state.
  if (g_console_client != nullptr) g_console_client(message);
  console_.AddMessage(std::move(message));
}

const std::deque<ConsoleMessage>& WindowObject::console_messages() const {
  // This has to choose the same ring as PageConsoleStorage, or messages would be read from a place
  // they are not written to. The choice is made anew on each call, so it changes when the embedder
  // starts or stops offering a ring.
  ConsoleMessageBacklog* ring = embedder_ != nullptr ? embedder_->ConsoleRing() : nullptr;
  return (ring != nullptr ? *ring : own_console_ring_).messages();
}

ConsoleMessageBacklog* WindowObject::ConsoleLinks::PageConsoleStorage() {
  ConsoleMessageBacklog* ring =
      window_->embedder_ != nullptr ? window_->embedder_->ConsoleRing() : nullptr;
  return ring != nullptr ? ring : &window_->own_console_ring_;
}

ConsolePageClient* WindowObject::ConsoleLinks::PageClient() {
  return window_->embedder_ != nullptr ? window_->embedder_->ConsoleClient() : nullptr;
}

ExecutionContext* WindowObject::ConsoleLinks::ConsoleDocumentContext() {
  return window_->GetExecutionContext();
}

void WindowObject::AddConsoleError(std::string message) {
  AddConsoleMessage({kConsoleSourceScript, kConsoleLevelError, std::move(message)});
}

std::vector<std::string> WindowObject::console_errors() const {
  std::vector<std::string> errors;
  // Only the texts are copied, in the order in which the ring holds them, so the result stays
  // valid when the ring changes later.
  for (const ConsoleMessage& message : console_messages()) {
    if (message.level == kConsoleLevelError) errors.push_back(message.text);
  }
  return errors;
}

// Tasks. ------------------------------------------------------------------------------------------

void WindowObject::SetTaskRunner(base::RefPtr<base::TaskRunner> runner) {
  runner_ = std::move(runner);
  // A registry that already exists got its runner when it was made and has to be told of the new
  // one. One made later asks task_runner() itself.
  if (timers_) timers_->SetTimerTaskRunner(runner_);
}

// The runner that was set wins over the one of the current thread. The result can be null, and
// PostTask and PostMessage then do their work at once instead of later.
base::RefPtr<base::TaskRunner> WindowObject::task_runner() const {
  if (runner_ != nullptr) return runner_;
  if (base::HasCurrentTaskRunner()) return base::GetCurrentTaskRunner();
  return nullptr;
}

void WindowObject::OnEventListenerAdded(const InternedString& type,
                                        const RegisteredListener& entry) {
  CountListenerTypeFeature(this, type);
  EventHandlerClassRegistry* registry =
      IsHandlerRegistryEventType(type) ? EventHandlerClassRegistry::ForTarget(this) : nullptr;
  // A target can be registered under several handler classes, and which one applies depends on the
  // listener entry as well as the type. The removal below computes the class in the same way, so
  // that the two cancel out.
  if (registry != nullptr) registry->AddTarget(this, HandlerClassOfListener(type, entry));
  if (document_ != nullptr) document_->AddListenerTypeIfNeeded(type);
  // Note: a copy, since an observer may remove itself while it is told.
  std::vector<WindowListenerObserver*> observers = listener_observers_;
  for (WindowListenerObserver* observer : observers) observer->ListenerAdded(this, type);
  if (type == UnloadType()) {
    CountWindowFeature(kUnloadListenerFeature);
    WindowListenerCountTable::Unload().AddOne(this);
  } else if (type == BeforeUnloadType()) {
    CountWindowFeature(kBeforeUnloadListenerFeature);
    // Only a main frame's window enters this table. A child frame's listener is recorded as a
    // feature use and leaves the counts alone.
    if (Parent() == this) {
      WindowListenerCountTable::MainFrameBeforeUnload().AddOne(this);
    } else {
      CountWindowFeature(kChildFrameBeforeUnloadListenerFeature);
    }
  }
}

void WindowObject::OnEventListenerRemoved(const InternedString& type,
                                          const RegisteredListener& entry) {
  EventHandlerClassRegistry* registry =
      IsHandlerRegistryEventType(type) ? EventHandlerClassRegistry::ForTarget(this) : nullptr;
  if (registry != nullptr)
    registry->RemoveTargetFromClass(this, HandlerClassOfListener(type, entry));
  // The list is copied here for the same reason as on adding: an observer that takes itself off
  // while it is told would otherwise invalidate the running loop.
  std::vector<WindowListenerObserver*> observers = listener_observers_;
  for (WindowListenerObserver* observer : observers) observer->ListenerRemoved(this, type);
  // This undoes the counting done on adding. Parent() is null once the frame is gone, so a
  // beforeunload entry still there at that point is cleared by RemoveWindow, from
  // RemoveAllEventListeners or the destructor.
  if (type == UnloadType()) {
    WindowListenerCountTable::Unload().RemoveOne(this);
  } else if (type == BeforeUnloadType() && frame_ != nullptr && Parent() == this) {
    WindowListenerCountTable::MainFrameBeforeUnload().RemoveOne(this);
  }
}

void WindowObject::AddListenerObserver(WindowListenerObserver* observer) {
  // Adding an observer twice has no effect, so it is told once per change and one removal is
  // enough. The list holds plain pointers, so an observer has to take itself off before it is
  // destroyed.
  for (WindowListenerObserver* known : listener_observers_) {
    if (known == observer) return;
  }
  listener_observers_.push_back(observer);
}

void WindowObject::RemoveListenerObserver(WindowListenerObserver* observer) {
  std::erase(listener_observers_, observer);
}

void WindowObject::RemoveAllEventListeners() {
  RemoveAllListeners();
  std::vector<WindowListenerObserver*> observers = listener_observers_;
  for (WindowListenerObserver* observer : observers) observer->AllListenersRemoved(this);
  if (EventHandlerClassRegistry* registry = EventHandlerClassRegistry::ForTarget(this)) {
    registry->RemoveTarget(this);
  }
  // Both entries go whole, whatever number they held, instead of being counted down listener by
  // listener. A later RemoveOne finds no entry and changes nothing.
  WindowListenerCountTable::RemoveWindow(this);
}

void WindowObject::CountWindowFeature(uint16_t feature) {
  if (document_ != nullptr) document_->CountFeatureUse(feature);
}

void WindowObject::TrackedListenersChanged(int32_t kind, bool present) {
  if (embedder_ != nullptr) embedder_->TrackedListenersChanged(kind, present);
}

// The task may run inside this call when there is no runner, so a caller has to bring its own
// state in order before it posts.
void WindowObject::PostTask(int32_t type, base::BoundCallback task) {
  base::RefPtr<base::TaskRunner> runner = task_runner();
  if (runner == nullptr) {
    // Note: without any runner (a bare test thread) the task runs at once.
    task.RunOnce();
    return;
  }
  (void)type;
  (void)runner->PostTask(KILN_FROM_HERE, std::move(task));
}

void WindowObject::PauseTimers() {
  // The flag is kept besides the calls below because the idle controller may not exist yet.
  // idle_callbacks() passes it on, so a controller made during a pause starts out paused.
  timers_paused_ = true;
  timers().PauseAll();
  if (idle_callbacks_ != nullptr) idle_callbacks_->Pause();
}

void WindowObject::ResumeTimers() {
  timers_paused_ = false;
  timers().ResumeAll();
  if (idle_callbacks_ != nullptr) idle_callbacks_->Unpause();
}

// The first call decides which runner the controller is made with, so the window's runner should
// be in place by then.
IdleCallbackController& WindowObject::idle_callbacks() {
  if (!idle_callbacks_)
    idle_callbacks_ = std::make_unique<IdleCallbackController>(task_runner(), timers_paused_);
  return *idle_callbacks_;
}

ScriptTimerRegistry& WindowObject::timers() {
  if (!timers_) {
    timers_ = std::make_unique<ScriptTimerRegistry>(task_runner(), GetExecutionContext());
  }
  return *timers_;
}

// Loading. ----------------------------------------------------------------------------------------

void WindowObject::DocumentFinishedParsing() { CheckLoadCompleted(); }

void WindowObject::ScheduleLoadCompletionCheck() {
  // Many calls lead to one check: three calls before the task runs post a single task. After the
  // load event has been set going there is nothing left to check.
  if (load_check_posted_ || load_event_dispatched_) return;
  // The flag has to be set before PostTask. If the task ran inside that call, it would clear the
  // flag first, and a later assignment would leave it set and block further checks.
  load_check_posted_ = true;
  std::weak_ptr<WindowObject*> weak = alive_;
  PostTask(kDomManipulationTaskType, base::BindOnce(
                                         [](std::weak_ptr<WindowObject*> weak) {
                                           std::shared_ptr<WindowObject*> alive = weak.lock();
                                           if (!alive) return;
                                           (*alive)->load_check_posted_ = false;
                                           (*alive)->CheckLoadCompleted();
                                         },
                                         std::move(weak)));
}

// Each condition that fails simply returns, and nothing here waits for it. With parsing finished
// and a delay count of 2, the load needs another call to this method or to
// ScheduleLoadCompletionCheck once the count is 0.
void WindowObject::CheckLoadCompleted() {
  if (load_event_dispatched_ || document_ == nullptr) return;
  if (document_->parsing_state() != kParsingStateFinished) return;
  if (document_->load_event_delay_count() > 0) return;
  DocumentWasClosed();
  DispatchLoadEventWhenSafe();
}

void WindowObject::DocumentWasClosed() {
  // The flag is set before the ready state changes, and well before the event itself. Anything the
  // change sets off that comes back to CheckLoadCompleted then stops at its first test, so the
  // load event is not started twice.
  load_event_dispatched_ = true;
  document_->SetReadyState(kReadyStateComplete);
}

void WindowObject::DispatchLoadEventWhenSafe() {
  // A depth of zero means that no scope is holding events back, so listeners may run within this
  // call.
  if (DeferredEventQueue::Get()->depth() == 0) {
    DispatchLoadEvent();
    return;
  }
  // Inside a held event scope the load waits for a task of its own.
  std::weak_ptr<WindowObject*> weak = alive_;
  PostTask(kDomManipulationTaskType, base::BindOnce(
                                         [](std::weak_ptr<WindowObject*> weak) {
                                           if (std::shared_ptr<WindowObject*> alive = weak.lock())
                                             (*alive)->DispatchLoadEvent();
                                         },
                                         std::move(weak)));
}

void WindowObject::DispatchPageEventWhenSafe() {
  Event* event = Event::CreateWithCurrentTime(TextOf("pagestatechange"), true, true);
  if (DeferredEventQueue::Get()->depth() > 0 && document_ != nullptr) {
    EnqueueWindowEvent(event);
    return;
  }
  (void)DispatchEventWithTarget(event, document_);
}

// The event queue. --------------------------------------------------------------------------------

void WindowObject::EnqueueWindowEvent(Event* event) { Enqueue(event, this); }

void WindowObject::EnqueueDocumentEvent(Event* event) {
  if (document_ != nullptr) Enqueue(event, document_);
}

void WindowObject::Enqueue(Event* event, EventTarget* target) {
  // Events for a closed queue or a window without frame or document are dropped without notice, so
  // callers cannot count on delivery.
  if (event_queue_closed_ || frame_ == nullptr || document_ == nullptr) return;
  if (event->target() != target) event->SetTarget(target);
  queued_events_.push_back(event);
  HeapWriteBarrier(this, event);
  // One task empties the whole queue, so only the first event posts it; five events queued in a
  // row share one task. The flag is set before posting, since the task may run at once.
  if (queue_task_posted_) return;
  queue_task_posted_ = true;
  std::weak_ptr<WindowObject*> weak = alive_;
  PostTask(kDomManipulationTaskType, base::BindOnce(
                                         [](std::weak_ptr<WindowObject*> weak) {
                                           if (std::shared_ptr<WindowObject*> alive = weak.lock())
                                             (*alive)->DispatchQueuedEvents();
                                         },
                                         std::move(weak)));
}

void WindowObject::DispatchQueuedEvents() {
  // The flag is cleared before any listener runs. An event that a listener queues then posts a new
  // task; with the flag still set it would wait in the queue with no task to fetch it.
  queue_task_posted_ = false;
  // Events queued while these run wait for the next task.
  std::vector<Event*> events = std::move(queued_events_);
  // A moved-from vector is valid but its content is unspecified, so it is emptied explicitly
  // before listeners can add to it.
  queued_events_.clear();
  for (Event* event : events) {
    // A listener may detach the window halfway. If the second of three events does so, the third
    // is dropped, although it is already in the local list and out of reach of CloseEventQueue.
    if (event_queue_closed_) return;
    EventTarget* target = event->target();
    // An event for the window itself goes straight to the window's listeners, while one for the
    // document goes through that target's own dispatch.
    if (target == this) {
      (void)DispatchEventWithTarget(event, nullptr);
    } else {
      (void)target->DispatchTrustedEvent(event);
    }
  }
}

void WindowObject::CloseEventQueue() {
  // Nothing in this class's code here opens the queue again, so later calls of Enqueue have no
  // effect.
  event_queue_closed_ = true;
  queued_events_.clear();
}

DispatchResult WindowObject::DispatchEventWithTarget(Event* event, EventTarget* target) {
  event->SetTrusted();
  // The reported target can differ from the object whose listeners run: the load event names the
  // document as its target but fires only the window's listeners. Phase and current target are
  // reset afterwards, so an event kept by a listener no longer looks as if it were being
  // dispatched.
  event->SetTarget(target != nullptr ? target : this);
  event->SetCurrentTarget(this);
  event->set_event_phase(kEventPhaseAtTarget);
  DispatchResult result = FireListeners(event);
  event->set_event_phase(kEventPhaseNone);
  event->SetCurrentTarget(nullptr);
  return result;
}

void WindowObject::DispatchLoadEvent() {
  Event* event = Event::CreateWithCurrentTime(TextOf("load"), false, false);
  (void)DispatchEventWithTarget(event, document_);
  // The embedder hears only after the load listeners have run. One of them may have removed the
  // frame, which is why RunPostLoadWork tests frame_ again for each of its steps.
  if (embedder_ != nullptr) embedder_->DidDispatchLoadEvent();
  RunPostLoadWork();
}

void WindowObject::RunPostLoadWork() {
  // A history state that came before the load arrives now.
  if (has_pending_state_ && frame_ != nullptr) {
    // The flag is cleared before the event goes out, so a listener that gets back here does not
    // deliver the same state a second time.
    has_pending_state_ = false;
    DispatchHistoryStateEvent(std::move(pending_state_));
  }
  // A loaded document's view renders, even one held back until now.
  if (frame_ != nullptr) {
    DomFrameHooks& frames = *DomServices::Current().frame;
    if (FrameView* view = frames.ViewOf(frame_)) frames.EndForcedThrottling(view);
  }
}

// Posted messages. --------------------------------------------------------------------------------

// What a posted message carries until its delivery.
struct WindowObject::PostedMessage {
  PlainRefPointer<ClonedValueData> data;
  MessageChannelEndpointVector ports;
  // Empty means that any origin may receive the message. Otherwise the text must equal the
  // recipient's origin exactly at the time of delivery, not of posting.
  std::string target_origin;
  std::string source_origin;
  std::string url;
  int32_t line = 0;
  // The user's gesture current at posting (null: none).
  base::RefPtr<UserGestureToken> gesture;
  // The posting window (null: none), traced by the recipient while the message waits.
  WindowObject* source = nullptr;
};

// One posted message waiting in a timer of the document's context: a paused context holds it
// back, a destroyed one drops it.
class WindowObject::PostedMessageTimer {
 public:
  // The callbacks may capture the bare window pointer because the window owns this object through
  // posted_messages_, so the timer goes no later than the window does.
  PostedMessageTimer(WindowObject* window, PostedMessage message)
      : message_(std::move(message)),
        timer_(window->document_, kPostedMessageTaskType,
               [window, this] { window->DeliverPostedMessage(this); }) {
    std::weak_ptr<WindowObject*> weak = window->alive_;
    // The runner is asked for through the window and not copied at posting time, so the answer
    // follows SetTaskRunner. Once the window is gone the answer is null.
    timer_.SetTaskRunnerSource([weak]() -> base::RefPtr<base::TaskRunner> {
      std::shared_ptr<WindowObject*> alive = weak.lock();
      return alive ? (*alive)->task_runner() : nullptr;
    });
    timer_.SetContextDestroyedCallback([window, this] { window->ForgetPostedMessage(this); });
  }

  PostedMessage& message() { return message_; }
  PausableContextTimer& timer() { return timer_; }

 private:
  PostedMessage message_;
  PausableContextTimer timer_;
};

void WindowObject::TracePostedMessages(GcTracer* tracer) const {
  for (const std::unique_ptr<PostedMessageTimer>& posted : posted_messages_)
    tracer->TraceMember(posted->message().source);
}

void WindowObject::PostMessage(PlainRefPointer<ClonedValueData> data,
                               MessageChannelEndpointVector ports, std::string target_origin,
                               std::string source_origin, std::string url, int32_t line,
                               WindowObject* source) {
  // The gesture token is taken now because it belongs to the script that is posting; by the time
  // of delivery that script has ended and its token is no longer current.
  PostedMessage message{std::move(data),
                        std::move(ports),
                        std::move(target_origin),
                        std::move(source_origin),
                        std::move(url),
                        line,
                        GestureTokenScope::CurrentToken(),
                        source};
  HeapWriteBarrier(this, source);
  if (task_runner() == nullptr || document_ == nullptr) {
    // Note: without any runner (a bare test thread) the message arrives at once.
    DispatchMessageWithOriginCheck(message);
    return;
  }
  auto timer = std::make_unique<PostedMessageTimer>(this, std::move(message));
  // The plain pointer is taken first because the next line moves the ownership into the list. The
  // timer has to be in that list before it starts, since DeliverPostedMessage looks it up there
  // and does nothing if it is missing.
  PostedMessageTimer* started = timer.get();
  posted_messages_.push_back(std::move(timer));
  started->timer().Start(base::Duration(), base::Duration());
  // A context paused already holds the message back until it resumes.
  if (document_->IsContextPaused()) started->timer().Suspend();
}

void WindowObject::DeliverPostedMessage(PostedMessageTimer* timer) {
  // The timer goes once the message is out; it is kept alive for the delivery itself.
  std::unique_ptr<PostedMessageTimer> owned;
  for (auto it = posted_messages_.begin(); it != posted_messages_.end(); ++it) {
    if (it->get() != timer) continue;
    owned = std::move(*it);
    // The entry leaves the list before any listener runs. A listener that posts to this same
    // window can then grow the list without disturbing a loop or the message being delivered.
    posted_messages_.erase(it);
    break;
  }
  // A window that lost its frame while the message waited drops it here, together with its timer.
  if (!owned || frame_ == nullptr) return;
  PostedMessage& message = owned->message();
  // A gesture that came with the message is the recipient's activation too.
  if (message.gesture != nullptr && document_ != nullptr) NotifyUserActivation(*document_);
  // The scope lasts to the end of the method, so the promise reactions run below still see the
  // poster's gesture, as the listeners do.
  GestureTokenScope gesture(message.gesture);
  DispatchMessageWithOriginCheck(message);
  // The delivery is a task of its own: the promise reactions its listeners queued run now.
  if (v8::Isolate* isolate = MainEngineInstance()) PerformMicrotaskCheckpoint(isolate);
}

void WindowObject::ForgetPostedMessage(PostedMessageTimer* timer) {
  // Note: the timer is inside its own context-destroyed callback, which allows it to go.
  std::erase_if(posted_messages_, [timer](const std::unique_ptr<PostedMessageTimer>& pending) {
    return pending.get() == timer;
  });
}

void WindowObject::DispatchMessageWithOriginCheck(PostedMessage& message) {
  if (frame_ == nullptr || document_ == nullptr) return;
  if (!message.target_origin.empty()) {
    // The recipient must still be of the origin the poster named.
    const runtime_base::SecurityOrigin& origin = document_->origin();
    // A unique origin never matches, not even if its text equals the one named. If the poster
    // named origin A and the window has since moved to a document of origin B, the console gets an
    // error with the poster's URL and line, and no event is fired.
    if (origin.IsUnique() || origin.ToString() != message.target_origin) {
      ConsoleMessage refusal;
      refusal.source = kConsoleSourceSecurity;
      refusal.level = kConsoleLevelError;
      refusal.text = "postMessage did not deliver a message: it was meant for the origin " +
                     message.target_origin + ", but the window's document is now of the origin " +
                     origin.ToString() + ".";
      refusal.url = message.url;
      refusal.line = message.line;
      AddConsoleMessage(std::move(refusal));
      return;
    }
  }
  // The ports are connected only after the origin check, so a refused message does not attach them
  // to the wrong document. The data and ports are moved out, so one message can be dispatched only
  // once.
  std::vector<MessagePort*> received =
      MessagePort::EntanglePorts(document_, std::move(message.ports));
  MessageEvent* event = MessageEvent::Create(std::move(message.data), message.source_origin,
                                             std::move(received), message.source);
  (void)DispatchTrustedEvent(event);
}

// History-state events.
// ----------------------------------------------------------------------------

void WindowObject::DispatchHistoryStateEvent(PlainRefPointer<ClonedValueData> state) {
  PopStateEvent* event = PopStateEvent::Create(std::move(state));
  event->set_history(GetHistory());
  event->SetTrusted();
  (void)DispatchTrustedEvent(event);
}

void WindowObject::EnqueueHistoryStateEvent(PlainRefPointer<ClonedValueData> state) {
  if (frame_ == nullptr) return;
  // Once the document is complete the event fires inside this call; before that only one state is
  // kept. If states A and B both come before the load, only B is delivered.
  if (document_ != nullptr && document_->ready_state() == kReadyStateComplete) {
    DispatchHistoryStateEvent(std::move(state));
    return;
  }
  // The newest state waits for the load; an older one is let go.
  pending_state_ = std::move(state);
  // A flag of its own marks the waiting state, so that a null state is still delivered after the
  // load.
  has_pending_state_ = true;
}

// The frame tree. ----------------------------------------------------------------------------

void WindowObject::BroadcastEventToFrameTree() {
  HtmlFrameHooks* frames = GetHtmlFrameHooks();
  if (frame_ == nullptr || frames == nullptr) return;
  // The windows of the subtree in tree order (each window before its children's), gathered
  // before any listener runs.
  std::vector<WindowObject*> windows;
  std::vector<WindowObject*> pending = {this};
  while (!pending.empty()) {
    WindowObject* window = pending.back();
    pending.pop_back();
    windows.push_back(window);
    // Children are pushed from last to first because the list is used as a stack. For a window A
    // with children B and C, where B has the child D, the stack yields A, B, D, C.
    for (uint32_t i = frames->ChildWindowCountOf(*window); i > 0; --i) {
      if (WindowObject* child = frames->ChildWindowOf(*window, i - 1)) pending.push_back(child);
    }
  }
  for (WindowObject* window : windows) {
    // Listeners of windows earlier in the list may have removed this window's frame since the list
    // was made, so the frame is tested again just before the dispatch.
    if (window->frame_ == nullptr || !window->IsLocalWindow()) continue;
    Event* event = Event::CreateWithCurrentTime(TextOf("orientationchange"), false, false);
    (void)window->DispatchEventWithTarget(event, nullptr);
  }
  // The orientation objects are told in a second pass, after the listeners of the whole subtree
  // have run. screen_ is read directly because screen() would make an object that no script has
  // asked for.
  for (WindowObject* window : windows) {
    if (window->screen_ == nullptr) continue;
    if (ScreenOrientation* orientation = window->screen_->orientation_if_made())
      orientation->DispatchChange();
  }
}

void NotifyUserActivation(Document& document) {
  if (HtmlFrameHooks* frames = GetHtmlFrameHooks()) frames->NotifyUserActivation(document);
}

namespace {

WindowTemplateMaker g_template_maker = nullptr;

// The maker is looked up on each call. The constant type record below can therefore name this
// function before a maker is installed; until then the result is an empty handle.
v8::Local<v8::FunctionTemplate> InstalledWindowTemplate(v8::Isolate* isolate,
                                                        const ScriptWorld& world) {
  return g_template_maker != nullptr ? g_template_maker(isolate, world)
                                     : v8::Local<v8::FunctionTemplate>();
}

}  // namespace

const WrapperTypeRecord WindowObject::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &InstalledWindowTemplate, nullptr, nullptr, nullptr, "Window",
    kWrapperClassIdOther << 1};

void InstallWindowTemplateMaker(WindowTemplateMaker maker) { g_template_maker = maker; }

WindowObject* WindowObjectOfScriptState(ScriptContextState* state) {
  if (state == nullptr || !state->IsUsable()) return nullptr;
  // The local handle to the context needs an open handle scope, so the scope comes before
  // GetContext. The returned pointer is a plain object pointer and outlives the scope.
  v8::HandleScope scope(state->isolate());
  v8::Local<v8::Context> context = state->GetContext();
  if (context.IsEmpty()) return nullptr;
  WrappableObject* object = WindowObjectOfContext(context);
  // The cast is unchecked, so the type test must come first; a context whose global object is of
  // another kind gives null.
  return object != nullptr && IsWindowObject(object) ? static_cast<WindowObject*>(object) : nullptr;
}

}  // namespace engine
