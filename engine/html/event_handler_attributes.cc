/*
 * Maps handler attributes such as `onclick` to event types and turns an attribute's text into a
 * listener. Two lists of names and types are built from the event arrays, and a hash table over
 * each serves the lookups; all are made on first use and kept. Setting an attribute creates a
 * listener that holds the source text and the element, and compiles when an event arrives or the
 * function is asked for. Compiling needs the main world context of the element's frame, and a text
 * that fails to compile is not tried again by that listener.
 */
#include "engine/html/event_handler_attributes.h"

#include <v8.h>

#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/bindings/callbacks/event_listener.h"
#include "engine/bindings/compilation/event_handler_compiler.h"
#include "engine/bindings/core/traced_script_handle.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/event_handler_invocation.h"
#include "engine/html/event_handler_listener.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/html_names.h"

namespace engine {
namespace {

// Event types of the handler attributes; "webkittransitionend" is the legacy alias of
// "transitionend".
constexpr const char* kHandlerEvents[] = {"abort",
                                          "auxclick",
                                          "beforeinput",
                                          "beforematch",
                                          "beforetoggle",
                                          "blur",
                                          "cancel",
                                          "canplay",
                                          "canplaythrough",
                                          "change",
                                          "click",
                                          "close",
                                          "contextlost",
                                          "contextmenu",
                                          "contextrestored",
                                          "copy",
                                          "cuechange",
                                          "cut",
                                          "dblclick",
                                          "drag",
                                          "dragend",
                                          "dragenter",
                                          "dragleave",
                                          "dragover",
                                          "dragstart",
                                          "drop",
                                          "durationchange",
                                          "emptied",
                                          "ended",
                                          "error",
                                          "focus",
                                          "focusin",
                                          "focusout",
                                          "formdata",
                                          "input",
                                          "invalid",
                                          "keydown",
                                          "keypress",
                                          "keyup",
                                          "load",
                                          "loadeddata",
                                          "loadedmetadata",
                                          "loadstart",
                                          "mousedown",
                                          "mouseenter",
                                          "mouseleave",
                                          "mousemove",
                                          "mouseout",
                                          "mouseover",
                                          "mouseup",
                                          "paste",
                                          "pause",
                                          "play",
                                          "playing",
                                          "progress",
                                          "ratechange",
                                          "reset",
                                          "resize",
                                          "scroll",
                                          "scrollend",
                                          "securitypolicyviolation",
                                          "seeked",
                                          "seeking",
                                          "select",
                                          "selectionchange",
                                          "selectstart",
                                          "slotchange",
                                          "stalled",
                                          "submit",
                                          "suspend",
                                          "timeupdate",
                                          "toggle",
                                          "volumechange",
                                          "waiting",
                                          "wheel",
                                          "animationstart",
                                          "animationiteration",
                                          "animationend",
                                          "animationcancel",
                                          "transitionrun",
                                          "transitionstart",
                                          "transitionend",
                                          "transitioncancel",
                                          "pointerdown",
                                          "pointerup",
                                          "pointermove",
                                          "pointerover",
                                          "pointerout",
                                          "pointerenter",
                                          "pointerleave",
                                          "pointercancel",
                                          "gotpointercapture",
                                          "lostpointercapture"};

// The handler attributes' table: the interned local-name record of each attribute to its event
// type, made and filled once per thread's first lookup and kept for the life of the process.
using HandlerAttributeTable = std::unordered_map<RefStringRecord*, InternedString>;

// Declared ahead because the tables are filled from these lists, which are defined further down.
const std::vector<HandlerAttributeEntry>& Entries();
const std::vector<HandlerAttributeEntry>& WindowEntries();

// Keys are record pointers, so a lookup compares identity and not characters; this works because
// interned strings of equal text share one record. The table is not freed: the callers keep it in
// a static. Were a name listed twice, the later entry would win.
HandlerAttributeTable* MakeTable(const std::vector<HandlerAttributeEntry>& entries) {
  auto* table = new HandlerAttributeTable();
  for (const HandlerAttributeEntry& entry : entries) (*table)[entry.name.record()] = entry.type;
  return table;
}

// The first call also builds `Entries()`; later calls return the same table.
const HandlerAttributeTable& Table() {
  static const HandlerAttributeTable* const kTable = MakeTable(Entries());
  return *kTable;
}

// Kept apart from `Table()` so that a name such as `onstorage` is not taken for a handler that
// every element has.
const HandlerAttributeTable& WindowTable() {
  static const HandlerAttributeTable* const kTable = MakeTable(WindowEntries());
  return *kTable;
}

// The window's own handlers, which the body and frameset elements forward to their window (beside
// the window-reflecting ones of the table above).
constexpr const char* kWindowHandlerEvents[] = {
    "afterprint",     "beforeprint",       "beforeunload", "hashchange",
    "languagechange", "message",           "messageerror", "offline",
    "online",         "orientationchange", "pagehide",     "pageshow",
    "popstate",       "rejectionhandled",  "storage",      "unhandledrejection",
    "unload"};

// The handler names in table order, "on" and the event type.
const std::vector<HandlerAttributeEntry>& Entries() {
  static const std::vector<HandlerAttributeEntry>* const kEntries = [] {
    auto* entries = new std::vector<HandlerAttributeEntry>();
    for (const char* event : kHandlerEvents) {
      // For example, "click" gives the name "onclick" with the type "click".
      entries->push_back(
          {InternedString((std::string("on") + event).c_str()), InternedString(event)});
    }
    // Added by hand because its type is not the name without "on". It shares the type
    // "transitionend" with `ontransitionend`, so the list has one more name than it has types.
    entries->push_back({InternedString("onwebkittransitionend"), InternedString("transitionend")});
    return entries;
  }();
  return *kEntries;
}

// No aliases here: each name is "on" followed by its type.
const std::vector<HandlerAttributeEntry>& WindowEntries() {
  static const std::vector<HandlerAttributeEntry>* const kEntries = [] {
    auto* entries = new std::vector<HandlerAttributeEntry>();
    for (const char* event : kWindowHandlerEvents) {
      entries->push_back(
          {InternedString((std::string("on") + event).c_str()), InternedString(event)});
    }
    return entries;
  }();
  return *kEntries;
}

// The lookups return references, so a miss needs an object that outlives the call; this one shared
// null string serves all misses.
const InternedString& NullType() {
  static const InternedString* const kNull = new InternedString();
  return *kNull;
}

// The listener of one handler attribute: its text, compiled on first use.
class AttributeEventHandler final : public EventHandlerListener {
 public:
  // Stores the text and its position without compiling, so an attribute whose event does not fire
  // costs no script work.
  AttributeEventHandler(Element* element, const RefString& body, int32_t line,
                        EventHandlerForm form)
      : element_(element), body_(body), line_(line), form_(form) {}

  // Both the raw element pointer and the function handle must be reported here. Without that, the
  // collector could free either while the handler still refers to it.
  void Trace(GcTracer* tracer) const override {
    tracer->TraceMember(element_);
    function_.Trace(tracer);
  }

  // Finds the context, enters it, gets the function (compiling it if this is the first use) and
  // runs it with the same form that chose its parameter names. Without a context or a function,
  // the event passes and nothing runs.
  void HandleEvent(ExecutionContext*, Event* event) override {
    v8::Isolate* isolate = v8::Isolate::GetCurrent();
    v8::HandleScope handles(isolate);
    v8::Local<v8::Context> context = Context();
    if (context.IsEmpty()) return;
    v8::Context::Scope in_context(context);
    v8::Local<v8::Function> function = CompiledFunction(isolate, context);
    if (function.IsEmpty()) return;
    (void)RunEventHandlerFunction(context, function, event, form_);
  }

  // Takes the same path as HandleEvent but hands the function out instead of running it, so merely
  // asking for the handler can compile the text. Empty without a context or after a failed
  // compile.
  v8::Local<v8::Value> HandlerFunction(v8::Isolate* isolate) override {
    v8::EscapableHandleScope handles(isolate);
    v8::Local<v8::Context> context = Context();
    if (context.IsEmpty()) return {};
    v8::Context::Scope in_context(context);
    v8::Local<v8::Function> function = CompiledFunction(isolate, context);
    if (function.IsEmpty()) return {};
    // The local handle dies with this scope, so it has to be escaped to stay valid for the caller.
    return handles.Escape(function);
  }

 private:
  // The main world context of the element's frame, where the text compiles and runs; empty
  // without one or once the text failed to compile.
  v8::Local<v8::Context> Context() const {
    // Looked up on each call from the element's present document, so a handler without a frame at
    // first can still compile once its element has one.
    HtmlFrameHooks* frames = GetHtmlFrameHooks();
    Document* document = element_->document();
    // Both public paths start here, so a set `compile_failed_` stops them before a second compile
    // and the error is not reported for every event.
    if (frames == nullptr || document == nullptr || compile_failed_) return {};
    return frames->MainWorldContextOf(*document);
  }

  // The compiled function, compiling the text on first use. Verbose: a text that does not compile
  // is reported as the page's uncaught errors are.
  v8::Local<v8::Function> CompiledFunction(v8::Isolate* isolate, v8::Local<v8::Context> context) {
    // Once a compile has succeeded, the held function is returned whatever context is passed, and
    // the text is not read again.
    v8::Local<v8::Value> held = function_.Get(isolate);
    if (!held.IsEmpty() && held->IsFunction()) return held.As<v8::Function>();
    // Covers the wrapping and the compiling, so an exception thrown there does not stay pending in
    // the caller.
    v8::TryCatch try_catch(isolate);
    try_catch.SetVerbose(true);
    Document* document = element_->document();
    v8::Local<v8::Value> document_wrapper = WrapNative(document, context->Global(), isolate);
    v8::Local<v8::Value> element_wrapper = WrapNative(element_, context->Global(), isolate);
    // A failed wrap does not set `compile_failed_`, so a later call tries again; only a failed
    // compile is final.
    if (document_wrapper.IsEmpty() || element_wrapper.IsEmpty()) return {};
    // Objects whose properties the text can name directly. The order is document, then element,
    // from the outer scope to the inner one as the HTML standard nests them.
    v8::Local<v8::Object> scopes[] = {document_wrapper.As<v8::Object>(),
                                      element_wrapper.As<v8::Object>()};
    v8::Local<v8::Function> function;
    // A named local because the array below holds a pointer into its characters, which must live
    // until the compile call is done.
    const std::string parameter = RefStringToUtf8(EventHandlerParameterName());
    const char* const one_parameter[] = {parameter.c_str()};
    const bool error_form = form_ == kErrorEventHandlerForm;
    // One flag picks both the names and their count, so the two agree. Line numbers below 1 are
    // passed as 0: -1 becomes 0, and 12 stays 12.
    if (!CompileEventHandlerFunction(context, body_,
                                     error_form ? kErrorHandlerParameterNames : one_parameter,
                                     error_form ? std::size(kErrorHandlerParameterNames) : 1,
                                     scopes, 2, document->url(), line_ > 0 ? line_ : 0)
             .ToLocal(&function)) {
      // Nothing resets this flag. Setting the attribute again makes a new handler, which starts
      // with a clear one.
      compile_failed_ = true;
      return {};
    }
    function_.Set(isolate, function);
    return function;
  }

  Element* element_;
  RefString body_;
  int32_t line_;
  EventHandlerForm form_;
  // Empty until the first successful compile; `CompiledFunction` is the one place that sets it.
  TracedScriptHandle function_{this};
  bool compile_failed_ = false;
};

// The listener of a handler attribute's source text, compiled on first use as a function of the
// one parameter named by EventHandlerParameterName(); null for a null text (nothing to install).
EventListener* CreateAttributeEventListener(Element& element, const RefString& source, int32_t line,
                                            EventHandlerForm form) {
  // Only a null text stops here. An empty text that is not null goes on to the policy check and
  // can get a handler.
  if (source.IsNull()) return nullptr;
  // A handler the document's policies refuse is not installed (each refusing policy reports).
  Document* document = element.document();
  // Asked once, when the attribute is set; running the handler later does not ask again.
  if (document != nullptr && !document->policy().AllowsInlineEventHandler(
                                 document->url(), line > 0 ? line : 0, &element, source)) {
    return nullptr;
  }
  return MakeGarbageCollected<AttributeEventHandler>(&element, source, line, form);
}

}  // namespace

// Counts attribute names and not types, so the webkit alias is included, while the window's own
// handlers are not.
size_t HandlerAttributeCount() { return Table().size(); }

// The span views a list that is not changed after it is built or freed, so callers may keep it.
std::span<const HandlerAttributeEntry> HandlerAttributes() { return Entries(); }

// Leaves out reflecting handlers such as `onblur`, which are in `HandlerAttributes()`.
std::span<const HandlerAttributeEntry> WindowOnlyHandlers() { return WindowEntries(); }

namespace {

const InternedString& Lookup(const HandlerAttributeTable& table, const QualifiedName& name) {
  // Handler attributes have no namespace, so a prefixed attribute with a matching local name is no
  // handler.
  if (!name.namespace_uri().IsNull()) return NullType();
  const RefString& local = name.local_name().string();
  // Turns away most attributes before hashing: "class" fails on its first letter and "o" on its
  // length, while "one" passes and then misses in the table. The length test must come first, as
  // it guards the two index reads. The comparison is case-sensitive.
  if (local.Length() < 2 || local[0] != 'o' || local[1] != 'n') return NullType();
  auto found = table.find(name.local_name().record());
  return found != table.end() ? found->second : NullType();
}

}  // namespace

// The null type means that the name is no handler attribute: `onclick` gives "click" and
// `onstorage` gives the null type.
const InternedString& EventTypeForHandlerAttribute(const QualifiedName& name) {
  return Lookup(Table(), name);
}

// Answers for the other table: `onunload` gives "unload", but `onload` gives the null type because
// "load" is in the general list.
const InternedString& EventTypeForWindowOnlyHandler(const QualifiedName& name) {
  return Lookup(WindowTable(), name);
}

// Expects an event type and not an attribute name: "storage" is true, "onstorage" is false. A
// plain scan does for so short a list.
bool IsWindowOnlyHandler(const InternedString& type) {
  for (const HandlerAttributeEntry& entry : WindowEntries()) {
    if (entry.type == type) return true;
  }
  return false;
}

// These types are in the general list too, so a true result alone does not mean that the window is
// the target; the element must also be one that forwards. Only a key's presence counts, not its
// mapped value.
bool IsWindowReflectingHandler(const InternedString& type) {
  static const auto* const kTypes = new std::unordered_map<RefStringRecord*, bool>{
      {InternedString("blur").record(), true},   {InternedString("error").record(), true},
      {InternedString("focus").record(), true},  {InternedString("load").record(), true},
      {InternedString("resize").record(), true}, {InternedString("scroll").record(), true}};
  return kTypes->count(type.record()) != 0;
}

// Looks at the element alone; whether a given type is forwarded is for the two type checks above
// to say.
bool ForwardsWindowHandlers(const Element& element) {
  const HtmlNames& names = GetHtmlNames();
  return element.HasHtmlTagName(names.body_tag->local_name()) ||
         element.HasHtmlTagName(names.frameset_tag->local_name());
}

const RefString& EventHandlerParameterName() {
  static const RefString* const kName = [] {
    auto* name = new RefString();
    MakeRefString(name, "event");
    return name;
  }();
  return *kName;
}

// Built from the string above, so the interned name and the compiled parameter cannot drift apart.
const InternedString& AttributeEventParameterName() {
  static const InternedString* const kName = new InternedString(EventHandlerParameterName());
  return *kName;
}

// The listener is tied to `element` even when `target` is the window, so a body attribute's text
// compiles with the body and its document in scope. A null value or a refused text still reaches
// `SetAttributeListener`, as a null listener.
void SetEventHandlerAttribute(Element& element, const InternedString& type, const RefString& value,
                              EventTarget* target, int32_t line) {
  // Must come before the form is chosen. With null left in place, `target != &element` would hold,
  // and an image's own `onerror` would get the window's five-argument form.
  if (target == nullptr) target = &element;
  // The window's error handler, set through the body's attribute, has the five-argument form.
  const EventHandlerForm form = target != &element && type == InternedString("error")
                                    ? kErrorEventHandlerForm
                                    : kEventHandlerForm;
  (void)target->SetAttributeListener(type,
                                     CreateAttributeEventListener(element, value, line, form));
}

}  // namespace engine
