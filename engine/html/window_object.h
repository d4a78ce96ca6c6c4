// WindowObject: the window object of a frame in this process: the "Window" interface whose
// instance template is every window context's global template (its prototype chain runs through
// the named-properties object to EventTarget), the document it shows and the frame it belongs
// to, the event target of window-level events, its console, its timers, the messages posted to
// it and its load event. `window.document` answers from the global object's cached-document
// slot, which the window proxy fills; `window.location` gives the window's location object.
//
//   auto* window = engine::MakeGarbageCollected<engine::WindowObject>(frame, document);
//   window->SetTaskRunner(runner);                // where its timers and posted messages run
//   window->AddConsoleMessage({engine::kConsoleSourceScript, engine::kConsoleLevelError, "..."});
//
// Script sees setTimeout, setInterval, clearTimeout, clearInterval, postMessage and the event
// target operations. Tasks go to the window's task runner (the thread's current runner unless
// one was set); without any runner they run at once. Posted messages are delivered on a later
// task (type 11) and dropped, with a security error on the console, when the target origin given
// does not match the document's origin at delivery. The load event fires once, after
// DOMContentLoaded, once parsing finished and the document's load-event delay count is 0; while
// the deferred event queue is held it waits for a task. A window whose frame is gone answers
// neutral values and delivers nothing.
//
// The window's companions (location, navigator, screen, the bar objects, the visual viewport,
// history and the others) are made on first use and kept. Lives on the collected heap of the
// frame's thread.

#ifndef ENGINE_HTML_WINDOW_OBJECT_H_
#define ENGINE_HTML_WINDOW_OBJECT_H_

#include <stdint.h>
#include <v8.h>

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/callback/bound_callback.h"
#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"
#include "engine/bindings/serialization/cloned_value_data.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/events/input_device_capabilities.h"
#include "engine/dom/names/scroll_to_options.h"
#include "engine/html/console/console_message_backlog.h"
#include "engine/html/console/console_message_client.h"
#include "engine/html/console/frame_message_console.h"
#include "engine/html/timers/script_timer.h"
#include "runtime_base/ipc/message_channel_endpoint.h"

namespace runtime_base {
struct ScreenInfo;
}

namespace engine {

class CssRuleList;
class CustomElementRegistry;
class Element;
class Document;
class InProcessFrame;
class FrameMediaObject;
class History;
class BarProp;
class Location;
class Navigator;
class VisualViewport;
class Performance;
class Screen;
class ScriptTimerRegistry;
class IdleCallbackController;
class ScriptWorld;
class ScriptContextState;

// Features the window's tracked listeners count: an unload listener, a beforeunload listener,
// and a beforeunload listener of a child frame's window.
inline constexpr uint16_t kUnloadListenerFeature = 202;
inline constexpr uint16_t kBeforeUnloadListenerFeature = 200;
inline constexpr uint16_t kChildFrameBeforeUnloadListenerFeature = 97;

// Task types of the window's tasks.
inline constexpr int32_t kDomManipulationTaskType = 0;
inline constexpr int32_t kPostedMessageTaskType = 11;

// What a window asks of and tells the owner of its frame (the page's embedder): the page's
// console ring and client, and the dispatch of its load event. Not owned; it must outlive the
// windows it serves.
class WindowEmbedder {
 public:
  // The page's console ring and client; null for either: the window keeps its messages in a
  // ring of its own and tells no client.
  virtual ConsoleMessageBacklog* ConsoleRing() { return nullptr; }
  virtual ConsolePageClient* ConsoleClient() { return nullptr; }
  // The window's load event was dispatched (its listeners ran).
  virtual void DidDispatchLoadEvent() {}
  // The window made a table of WindowListenerCountTable of `kind` non-empty, or empty.
  virtual void TrackedListenersChanged(int32_t kind, bool present) {}

 protected:
  virtual ~WindowEmbedder() = default;
};

class FrameView;
class WindowObject;

// An object told about listener changes on a window (WindowObject::AddListenerObserver). Not
// owned; it removes itself before it goes.
class WindowListenerObserver {
 public:
  virtual void ListenerAdded(WindowObject* window, const InternedString& type) {}
  virtual void ListenerRemoved(WindowObject* window, const InternedString& type) {}
  virtual void AllListenersRemoved(WindowObject* window) {}

 protected:
  virtual ~WindowListenerObserver() = default;
};

class WindowObject : public EventTargetWithStore {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  WindowObject(InProcessFrame* frame, Document* document);
  ~WindowObject() override;

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;
  const char* InterfaceName() const override { return "Window"; }
  ExecutionContext* GetExecutionContext() const override;
  // The window's shared input capabilities.
  InputDeviceCapabilitiesPair* GetInputCapabilities() override { return &input_capabilities_; }
  // The window's two input-device capability objects (input that fires touch events and input
  // that does not), each made on first use.
  InputDeviceCapabilitiesPair& InputDeviceCapabilitiesCache() { return input_capabilities_; }
  // Told by the event-target machinery after a listener was added to or removed from the window:
  // the page's handler-class registry learns of its scroll, wheel, touch and pointer listeners,
  // the listener observers are told, and the unload counts follow.
  void OnEventListenerAdded(const InternedString& type, const RegisteredListener& entry);
  void OnEventListenerRemoved(const InternedString& type, const RegisteredListener& entry);
  void AddedEventListener(const InternedString& type, const RegisteredListener& entry) override {
    OnEventListenerAdded(type, entry);
  }
  void RemovedEventListener(const InternedString& type, const RegisteredListener& entry) override {
    OnEventListenerRemoved(type, entry);
  }
  bool IsWindow() const override { return true; }
  // Dispatches `event` trusted at the window's own listeners with `target` (the window when null)
  // as its target: the document's load event reaches the window's listeners targeted at the
  // document.
  DispatchResult DispatchEventWithTarget(Event* event, EventTarget* target);
  // Listener observers hear of every listener added to or removed from the window, in the order
  // they were added; adding one twice keeps one entry.
  void AddListenerObserver(WindowListenerObserver* observer);
  void RemoveListenerObserver(WindowListenerObserver* observer);
  // Drops every listener of the window; the observers, the page's handler-class registry and
  // the listener count tables forget the window.
  void RemoveAllEventListeners();
  // The window's event queue: events queued for the window (or its document) are dispatched on
  // a later task, in order. A window that lost its frame or document queues nothing, and what
  // it had queued is dropped.
  void EnqueueWindowEvent(Event* event);
  void EnqueueDocumentEvent(Event* event);
  size_t queued_event_count() const { return queued_events_.size(); }
  // The page-state event: a bubbling, cancelable "pagestatechange" targeted at the document.
  // Inside a held event scope it waits in the event queue, else it is dispatched at once.
  void DispatchPageEventWhenSafe();
  // Tells the embedder (when there is one) that this window made a listener count table of
  // `kind` non-empty or empty.
  void TrackedListenersChanged(int32_t kind, bool present);

  InProcessFrame* frame() const { return frame_; }
  Document* document() const { return document_; }
  // Scrolling the window's viewport, in CSS pixels. Each needs the window's frame, its page and
  // its view, and does nothing without them. Non-finite coordinates count as 0. Only a scroll
  // away from the origin brings style and layout up to date first; scrolling to (0, 0) needs
  // no layout. The dictionary form keeps an absent coordinate where the view stands.
  void ScrollTo(double x, double y);
  void ScrollToWithOptions(const ScrollToOptions& options);
  // Scrolls by (dx, dy) from where the view stands, after bringing style and layout up to date.
  // A smooth scroll (asked for, or auto under a viewport whose scroll-behavior is smooth) moves
  // over the page's next animation frames, each frame a step on an eased curve; it starts
  // from where the view stands, so a new one takes over from the one under way, and an instant
  // scroll of the window ends it.
  void ScrollBy(double dx, double dy, ScrollBehavior behavior);
  // Whether a smooth scroll of the window is under way.
  bool SmoothScrollInProgress() const { return smooth_scroll_.active; }
  // The view's scroll offset in CSS pixels (style and layout brought up to date first); 0
  // without a frame, page or view.
  double ScrollX();
  double ScrollY();
  // The viewport's size in CSS pixels (the view's layout size: scrollbars take no room from
  // it here); (0, 0) without a frame, page or view. A child frame's parent document is laid
  // out first, since it decides the child view's size.
  void ViewportSize(bool include_scrollbars, float* width, float* height);
  // The viewport's size rounded up to whole pixels and unzoomed; 0 without a frame.
  int32_t InnerWidth();
  int32_t InnerHeight();
  // The window that shows the page, as the page client reports it: its position on the screen
  // (also screenLeft and screenTop) and its outer size; in device pixels when the page's settings
  // say so. 0 without a frame on a page.
  int32_t ScreenX();
  int32_t ScreenY();
  int32_t OuterWidth();
  int32_t OuterHeight();
  // Moving and sizing the host window: only a main frame's window on a page asks the page
  // client; a child frame's never moves it. The sums saturate at the int32 range.
  void MoveBy(int32_t dx, int32_t dy);
  void MoveTo(int32_t x, int32_t y);
  void ResizeBy(int32_t dw, int32_t dh);
  void ResizeTo(int32_t width, int32_t height);
  // The screen's orientation angle in degrees (0, 90, 180, with 270 read as -90); 0 without a
  // frame on a page.
  int32_t Orientation();
  // The screen the window is shown on, as the page client describes it (the screen object's
  // members read it); false, with `screen` left alone, without a frame on a page or without a
  // description.
  bool Screen(runtime_base::ScreenInfo* screen);
  // The screen as the window's scripts read it (the screen object's members): the description
  // above with its sizes and places in device pixels where the page's settings say so.
  bool ReportedScreen(runtime_base::ScreenInfo* screen);
  // Device pixels per CSS pixel of the window's document (the screen's scale times the page's
  // zoom); 1 without a document in a frame.
  double DevicePixelRatio();

  // The modal dialogs, shown by the page client. A document sandboxed against modals shows
  // none: the refusal is counted and written to the console. The neutral answers (nothing,
  // false, null) also come without a frame or page. A prompt the user accepted gives true and
  // its text in `result`. `in_microtask` says the calling script runs inside a microtask.
  void Alert(const std::u16string& message, bool in_microtask);
  bool Confirm(const std::u16string& message, bool in_microtask);
  bool Prompt(const std::u16string& message, const std::u16string& default_value, bool in_microtask,
              std::u16string* result);
  // Asks the page client to print the frame; while the frame still loads the print waits for
  // PrintIfDeferred at the end of loading.
  void Print(bool in_microtask);
  void PrintIfDeferred();
  bool print_deferred() const { return print_deferred_; }
  // window.open on this window from a script of `entered` (the calling context's window), whose
  // URLs resolve against `first`'s document. "_top" and "_parent" (any case) name this window's
  // top and parent frames, which navigate unless `url` is empty; any other target needs a user
  // gesture or the pop-ups setting unless it names an existing frame. The window opened or
  // navigated, or null (refused, none opened, or asked for without an opener).
  WindowObject* Open(const RefString& url, const RefString& target, const RefString& features,
                     WindowObject* entered, WindowObject* first);

  // getMatchedCSSRules: the author style rules matching `element` (for the pseudo-element that
  // `pseudo` names with one or two colons, or the element itself for "" and pseudo-class names),
  // in cascade order. Null for a name that is none of those, and for a window that is not shown
  // in a page.
  CssRuleList* MatchedStyleRules(Element* element, const RefString& pseudo);

  // The window's location object, made on first use.
  Location* GetLocationLikeMember();
  // The window's clock, made on first use; its time origin is the document's creation (now
  // without a document).
  Performance* performance();
  // The window's session history, made on first use.
  History* GetHistory();
  // The window's styleMedia object, made on first use.
  FrameMediaObject* GetStyleMember();
  // The window's screen object, made on first use.
  engine::Screen* screen();
  // The window's navigator, made on first use.
  Navigator* navigator();
  // The window's bar object of `type` (kLocationBarProp to kToolBarProp), made on first use.
  BarProp* bar_prop(int32_t type);
  // The window's visual viewport, made on first use.
  VisualViewport* visual_viewport();
  // The window's custom element registry, made on first use while the window has a document
  // (null without one); it lives as long as the window.
  CustomElementRegistry* GetScopedRegistryMember();
  // The execution-context part of the current document, or null.
  ExecutionContext* ExecutionContextPart() const;
  // Drops what ties the window to its frame when the frame detaches or replaces it: the event
  // queue closes (queued events are never dispatched) and every timer and idle callback stops.
  void ResetForDetach();
  // The window no longer names a frame (its frame went, or holds another window now).
  void ClearFrameLink() { frame_ = nullptr; }
  // Stops every timer, dropping what their actions hold of the script engine (the frame closes).
  void StopTimers();
  // The window's context is paused (its timers keep the rest of their delays) or resumes.
  // Idle callbacks are held back the same way.
  void PauseTimers();
  void ResumeTimers();
  // True for a window whose document lives in this process.
  virtual bool IsLocalWindow() const { return true; }

  // The messages of a refused access from `accessing`: the one script sees, which names no
  // origin, and the detailed one for the console.
  std::string SanitizedCrossDomainAccessErrorMessage(const WindowObject* accessing) const;
  std::string CrossDomainAccessErrorMessage(const WindowObject* accessing) const;

  // The frame tree (the window base): `closed` once close() ran or the frame left its page; the
  // parent's and the top frame's windows (this one for a frame without them; null without a
  // frame).
  bool Closed() const;
  WindowObject* Parent();
  WindowObject* Top();
  // Script's close(), called from `entered`'s scripts (may be null): only a top-level window
  // shown in a page closes, and only for a caller whose frame may reach it. A page the user
  // opened that has more than one history entry stays open (a warning goes to the caller's
  // console) unless its settings let scripts close any window. Otherwise, when the frame agrees,
  // the page client is asked to close the window soon and the window is marked closing.
  void Close(Document* entered = nullptr);
  // Whether the window's frame is on a page. The frame of a window shows that window; finding
  // another one there is a broken invariant and ends the process.
  bool IsCurrentlyDisplayedInFrame() const;
  // Whether `calling`'s access to this window is refused: access is allowed while the window is
  // shown in its frame, to itself and to a caller whose origin may reach this document's. A
  // refusal writes the detailed access message to the caller's console.
  bool IsInsecureScriptAccess(WindowObject& calling);
  // `length`: the number of child frames (0 without a frame); the index-th one's window, null
  // past the end; the opener's window, or null.
  uint32_t Length() const;
  WindowObject* AnonymousIndexedGetter(uint32_t index) const;
  WindowObject* Opener() const;
  // The frame forgets its opener (window.opener = null).
  void ForgetOpener();
  // Script's focus(), called from `incumbent`'s scripts (may be null): a window shown in a page
  // always focuses its frame's view; a top-level one asks the page client to raise the window
  // too when the calling document holds a window-interaction token (it uses one up) or when its
  // opener's window is the caller's.
  void Focus(Document* incumbent);
  bool closing() const { return closing_; }

  // The console: messages go to the frame's console, which keeps them in the page's ring (the
  // window's own without an embedder's) and tells the page client of all but the network's.
  void AddConsoleMessage(ConsoleMessage message);
  // The frame's console while the window's frame is in a page, else null.
  FrameMessageConsole* FrameConsole();
  // The messages of the ring the console keeps them in.
  const std::deque<ConsoleMessage>& console_messages() const;
  // That ring itself: the page's, or the window's own without a page.
  ConsoleMessageBacklog* console_ring() { return console_links_.PageConsoleStorage(); }
  // A console error of script (source 1, level 3).
  void AddConsoleError(std::string message);
  // The texts of the console's errors, in order.
  std::vector<std::string> console_errors() const;

  // Tasks. `type` names the task source (kept for tracing).
  void SetTaskRunner(base::RefPtr<base::TaskRunner> runner);
  base::RefPtr<base::TaskRunner> task_runner() const;
  void PostTask(int32_t type, base::BoundCallback task);
  ScriptTimerRegistry& timers();
  // The window's idle callbacks (requestIdleCallback), made on first use.
  IdleCallbackController& idle_callbacks();

  // Loading.
  // The document dispatched DOMContentLoaded: the load follows when nothing delays it.
  void DocumentFinishedParsing();
  // A script opened the document again: the load of the new parse is still to come.
  void DocumentOpenedByScript() { load_event_dispatched_ = false; }
  // The delay count fell to 0: the load is checked on a task.
  void ScheduleLoadCompletionCheck();
  void CheckLoadCompleted();
  bool load_event_dispatched() const { return load_event_dispatched_; }
  // The embedder told of the window's console and load (null: none).
  void set_embedder(WindowEmbedder* embedder) { embedder_ = embedder; }

  // Posted messages: `data` arrives as a message event of `source_origin` whose source is
  // `source` (the posting window, kept alive until the delivery; may be null), with a new port of
  // this window's document for each of `ports` (the endpoints taken from the transferred ports,
  // in transfer-list order). An empty `target_origin` accepts any recipient; a message refused
  // for its origin drops its ports.
  // Each message waits in a timer bound to the document's context (task type 11): while the
  // context is paused the timer is suspended, and a context paused already suspends it at once.
  // The user's gesture current at posting goes with the message: its delivery marks the frame
  // activated and runs inside that gesture.
  void PostMessage(PlainRefPointer<ClonedValueData> data,
                   runtime_base::MessageChannelEndpointVector ports, std::string target_origin,
                   std::string source_origin, std::string url, int32_t line,
                   WindowObject* source = nullptr);
  // Messages posted and not yet delivered.
  size_t pending_posted_message_count() const { return posted_messages_.size(); }

  // History-state events: the state (may be null) arrives as a trusted popstate event at the
  // window, carrying the window's history. Enqueued before the document is complete, the state
  // waits (a later one replaces it) and is dispatched once the load event has been; without a
  // frame it is dropped.
  void DispatchHistoryStateEvent(PlainRefPointer<ClonedValueData> state);
  void EnqueueHistoryStateEvent(PlainRefPointer<ClonedValueData> state);
  bool has_pending_history_state() const { return has_pending_state_; }

  // The screen turned: a trusted orientationchange (neither bubbling nor cancelable) at the
  // window of each frame of this window's frame tree in this process, in tree order (the frames
  // are gathered first, so listeners that add or remove frames change no one's turn), then a
  // change event at each of those windows' screen orientation objects that scripts made. Nothing
  // without a frame.
  void BroadcastEventToFrameTree();

 private:
  // Counts `feature` for the window's document (none without one).
  void CountWindowFeature(uint16_t feature);
  // The steps the three dialogs share before the page client is asked: false when the window
  // has no frame or its document's sandbox refuses modals (counted and logged).
  bool PrepareModalDialog(int32_t dialog, bool in_microtask);
  // Counts `feature` when the window's frame is cross-origin to its parent.
  void CountCrossOriginChildFrameFeature(uint16_t feature);
  // Counts the cross-origin print feature and asks the page client to print.
  void PrintNow();
  // The host window's rectangle changed by `change`, for a main frame's window on a page.
  template <typename Change>
  void ChangeHostWindowRect(Change change);
  // The document's load completed: it is complete, and the window's load is dispatched once.
  void DocumentWasClosed();
  void DispatchLoadEventWhenSafe();
  void DispatchLoadEvent();
  // What follows the window's load event: a history state that came before it, and the
  // rendering of a view held back until the load.
  void RunPostLoadWork();
  void Enqueue(Event* event, EventTarget* target);
  void DispatchQueuedEvents();
  void CloseEventQueue();
  struct PostedMessage;
  class PostedMessageTimer;
  // The timer fired: the message is delivered and the timer goes.
  void DeliverPostedMessage(PostedMessageTimer* timer);
  void DispatchMessageWithOriginCheck(PostedMessage& message);
  void ForgetPostedMessage(PostedMessageTimer* timer);
  void TracePostedMessages(GcTracer* tracer) const;
  // Sets the root scroll offset to (x, y) in zoomed pixels: smoothly when `behavior` resolves so,
  // else at once (ending a smooth scroll under way).
  void ScrollRootTo(FrameView* view, float x, float y, ScrollBehavior behavior);
  // One animation frame of the smooth scroll of `generation` (an older one does nothing).
  void StepSmoothScroll(uint64_t generation);

  // A smooth scroll under way: from and to (zoomed pixels), when it started, how long it takes,
  // how far it got (0 to 1) and which scroll it is.
  struct SmoothScroll {
    bool active = false;
    float from_x = 0;
    float from_y = 0;
    float to_x = 0;
    float to_y = 0;
    int64_t start_us = 0;
    double duration_s = 0;
    double progress = 0;
    uint64_t generation = 0;
  };
  SmoothScroll smooth_scroll_;

  InProcessFrame* frame_;
  Document* document_;
  Location* location_ = nullptr;
  Performance* performance_ = nullptr;
  History* history_ = nullptr;
  FrameMediaObject* style_media_ = nullptr;
  engine::Screen* screen_ = nullptr;
  Navigator* navigator_ = nullptr;
  BarProp* bar_props_[6] = {};
  VisualViewport* visual_viewport_ = nullptr;
  CustomElementRegistry* custom_elements_ = nullptr;
  InputDeviceCapabilitiesPair input_capabilities_;
  // What the console reaches: the embedder's ring and client, the document.
  class ConsoleLinks final : public FrameConsoleLinks {
   public:
    explicit ConsoleLinks(WindowObject* window) : window_(window) {}
    ConsoleMessageBacklog* PageConsoleStorage() override;
    ConsolePageClient* PageClient() override;
    ExecutionContext* ConsoleDocumentContext() override;

   private:
    WindowObject* window_;
  };
  ConsoleMessageBacklog own_console_ring_;
  ConsoleLinks console_links_{this};
  FrameMessageConsole console_{&console_links_};
  WindowEmbedder* embedder_ = nullptr;
  base::RefPtr<base::TaskRunner> runner_;
  std::unique_ptr<ScriptTimerRegistry> timers_;
  std::unique_ptr<IdleCallbackController> idle_callbacks_;
  bool timers_paused_ = false;
  bool load_event_dispatched_ = false;
  bool closing_ = false;
  bool load_check_posted_ = false;
  // A print asked for while the frame loaded, run at the end of loading.
  bool print_deferred_ = false;
  std::vector<WindowListenerObserver*> listener_observers_;
  // Events waiting for the queue's task, with their targets set.
  std::vector<Event*> queued_events_;
  bool queue_task_posted_ = false;
  bool event_queue_closed_ = false;
  // Messages waiting for delivery, in posting order.
  std::vector<std::unique_ptr<PostedMessageTimer>> posted_messages_;
  // The history state waiting for the document to complete.
  PlainRefPointer<ClonedValueData> pending_state_;
  bool has_pending_state_ = false;
  // Tasks hold the window through this: they do nothing once it is gone.
  std::shared_ptr<WindowObject*> alive_;
};

// Whether scripts of `window`'s frame may open a window now: while a user gesture is processed,
// else when the page's settings allow pop-ups.
bool WindowObjectAllowsPopUp(WindowObject& window);
// Why `opener`'s sandbox refuses it a new window (the end of a console message), or the empty
// text when it does not: a sandbox without allow-popups refuses, and so does one without
// allow-popups-to-escape-sandbox, since the new window is a page the sandbox cannot follow.
std::string SandboxedPopupRefusal(const Document& opener);

// The user's activation reached `document`: when its frame had not been activated, the frame
// and every ancestor are marked (once; later activations change nothing there). Nothing without
// a frame.
void NotifyUserActivation(Document& document);

// The interface template of windows for `world`'s class (made and cached on first use).
v8::Local<v8::FunctionTemplate> WindowInterfaceTemplate(v8::Isolate* isolate,
                                                        const ScriptWorld& world);
// The window record's template getter asks the maker the window's script interfaces
// (engine/html/window/) install when the program starts, as they sit above this folder.
using WindowTemplateMaker = v8::Local<v8::FunctionTemplate> (*)(v8::Isolate* isolate,
                                                                const ScriptWorld& world);
void InstallWindowTemplateMaker(WindowTemplateMaker maker);

// The check of script in `accessing` reaching `target` when their contexts' security tokens
// differ. The frame layer installs its cross-origin check; without one only windows whose
// documents have the same origin pass. Set once at start-up, before the first window context.
using WindowAccessCheck = bool (*)(WindowObject* accessing, const WindowObject* target);
void SetWindowAccessCheck(WindowAccessCheck check);

// The private key of the global object's cached-document slot.
v8::Local<v8::Private> CachedDocumentKey(v8::Isolate* isolate);

// The window behind the global object of `state`'s context; null without a usable context or
// when the global is not a window's (a worker's).
WindowObject* WindowObjectOfScriptState(ScriptContextState* state);

}  // namespace engine

#endif  // ENGINE_HTML_WINDOW_OBJECT_H_
