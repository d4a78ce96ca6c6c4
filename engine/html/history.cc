/*
 * Keeps a frame's list of session entries and runs the history object that script sees on top of
 * it. pushState and replaceState serialise their data, check the new URL and then change the entry
 * list and the document's URL without a load. Going back or forward is posted as a task, which
 * either switches entry and URL in place and fires events, or hands over to the frame hooks when
 * the target entry belongs to another document. Entries carry a document number, and equal numbers
 * are what makes a move one within the same document. The session is fetched through the hooks at
 * each use and may be null.
 */
#include "engine/html/history.h"

#include <string>
#include <string_view>
#include <utility>

#include "base/callback/bind.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/private_script_property.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/bindings/serialization/script_value_serializer.h"
#include "engine/dom/events/event.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/events/hash_change_event.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/window_object.h"
#include "runtime_base/url/parsed_url.h"
#include "runtime_base/url/security_origin.h"

namespace engine {

// The session. ----------------------------------------------------------------------------------

void SessionHistory::CommitDocument(const std::string& url, bool replace) {
  // Each committed document gets a fresh number, even when it loads a URL that is already in the
  // list.
  const uint64_t document = next_document_++;
  // A load that completes a traversal lands on the entry it was heading for. Only the URL and
  // document number are rewritten, so the entry's state, form state and scroll setting survive for
  // the page to pick up, and the entries after it stay.
  if (pending_traversal_ >= 0 && pending_traversal_ < length()) {
    current_ = pending_traversal_;
    pending_traversal_ = -1;
    entries_[current_].url = url;
    entries_[current_].document = document;
    return;
  }
  // A traversal index that no longer fits the list is dropped, and the load counts as an ordinary
  // one.
  pending_traversal_ = -1;
  SessionHistoryEntry entry;
  entry.url = url;
  entry.document = document;
  // With no current entry there is nothing to replace, so the first document is pushed whatever
  // `replace` says.
  if (replace && current_ >= 0) {
    entries_[current_] = std::move(entry);
  } else {
    Push(std::move(entry));
  }
}

// Adds an entry after the current one and drops what lay ahead. With 5 entries and current_ 2, the
// list is cut to 3, grows to 4, and current_ becomes 3. With current_ -1 the list is cut to
// nothing first. A document number of 0 means the entry belongs to the current entry's document.
void SessionHistory::Push(SessionHistoryEntry entry) {
  if (current_ >= 0 && entry.document == 0) entry.document = entries_[current_].document;
  entries_.resize(static_cast<size_t>(current_ + 1));
  entries_.push_back(std::move(entry));
  // Over the limit the oldest entry goes, which shifts the others down by one; current_ is
  // therefore taken from the length afterwards.
  if (entries_.size() > kMaxEntries) entries_.erase(entries_.begin());
  current_ = length() - 1;
  pending_traversal_ = -1;
}

void SessionHistory::Replace(SessionHistoryEntry entry) {
  if (current_ < 0) {
    Push(std::move(entry));
    return;
  }
  // Same rule as in Push: 0 takes over the number of the entry being replaced, so moves between it
  // and its neighbours stay within the document.
  if (entry.document == 0) entry.document = entries_[current_].document;
  entries_[current_] = std::move(entry);
}

// Changes the index alone; a bad index leaves the session as it was. URL, state and events are the
// caller's work.
bool SessionHistory::MoveTo(int32_t index) {
  if (index < 0 || index >= length()) return false;
  current_ = index;
  return true;
}

void SessionHistory::SaveFormState(const std::vector<RefString>& state) {
  if (current_ < 0) return;
  const uint64_t document = entries_[current_].document;
  for (SessionHistoryEntry& entry : entries_) {
    // Entries made by pushState share one document and thus one set of controls, so each gets the
    // form state, and returning to whichever of them can restore it.
    if (entry.document == document) entry.form_state = state;
  }
}

std::vector<RefString> SessionHistory::TakeFormStateOfCurrent() {
  if (current_ < 0) return {};
  // Taking empties the current entry's copy, so it is restored once; other entries of the document
  // keep theirs.
  return std::exchange(entries_[current_].form_state, {});
}

// The history. -----------------------------------------------------------------------------------

namespace {

// The text of `url` up to the end of its path (its query and fragment left out), and up to the
// start of its path (scheme, credentials, host and port).
std::string_view UpToPathEnd(const runtime_base::ParsedUrl& url) {
  // Cuts from the end, counting one more character each for the # and the ?. For a text ending in
  // /dir/page?q=1#top the cut is 4 + 4 = 8, which leaves /dir/page at the end. The result is a
  // view into the URL's text and must not outlive it.
  std::string_view text = url.text();
  size_t cut = 0;
  if (url.has_fragment()) cut += url.fragment().size() + 1;
  if (url.has_query()) cut += url.query().size() + 1;
  return cut <= text.size() ? text.substr(0, text.size() - cut) : std::string_view();
}

std::string_view UpToPathStart(const runtime_base::ParsedUrl& url) {
  std::string_view text = UpToPathEnd(url);
  // Takes the path off as well: in the example above another 9 characters go, and the text ends
  // with the host or port.
  const size_t path = url.path().size();
  return path <= text.size() ? text.substr(0, text.size() - path) : std::string_view();
}

// A long URL in a message: its start and its end with an ellipsis between.
std::string Elided(const std::string& url) {
  constexpr size_t kKeep = 80;
  // Up to 160 characters pass unchanged; 200 become 80 + 3 + 80 = 163.
  if (url.size() <= 2 * kKeep) return url;
  return url.substr(0, kKeep) + "..." + url.substr(url.size() - kKeep);
}

Document* FramedDocumentOf(WindowObject* window) {
  if (window == nullptr || window->frame() == nullptr) return nullptr;
  return window->document();
}

}  // namespace

History* History::Construct(WindowObject* window) { return MakeGarbageCollected<History>(window); }

void History::Trace(GcTracer* tracer) const { tracer->TraceMember(window_); }

// Null for a window without a frame and when no hooks are installed or they know no session, so
// callers have to check.
SessionHistory* History::Session() const {
  if (window_ == nullptr || window_->frame() == nullptr) return nullptr;
  HtmlFrameHooks* hooks = GetHtmlFrameHooks();
  return hooks != nullptr ? hooks->SessionHistoryOf(*window_) : nullptr;
}

// The pointer is borrowed from the entry or from own_state_; a caller that holds on to it needs a
// reference of its own.
ClonedValueData* History::current_entry_state() const {
  if (SessionHistory* session = Session()) {
    const SessionHistoryEntry* entry = session->current();
    return entry != nullptr ? entry->state.get() : nullptr;
  }
  return own_state_.get();
}

void History::SetCurrentEntryState(PlainRefPointer<ClonedValueData> state) {
  if (SessionHistory* session = Session()) {
    if (SessionHistoryEntry* entry = session->current()) {
      entry->state = std::move(state);
      return;
    }
  }
  own_state_ = std::move(state);
}

ClonedValueData* History::State() {
  // A detached window's history has no state, whatever it had before.
  ClonedValueData* state =
      (window_ != nullptr && window_->frame() == nullptr) ? nullptr : current_entry_state();
  // Records what was last handed out, so that a later change of the entry's state can be told from
  // it.
  last_state_requested_ = PlainRefPointer<ClonedValueData>(state);
  return state;
}

int32_t History::Length() const {
  SessionHistory* session = Session();
  return session != nullptr ? session->length() : 0;
}

int32_t History::ScrollRestoration() const {
  SessionHistory* session = Session();
  const SessionHistoryEntry* entry = session != nullptr ? session->current() : nullptr;
  return entry != nullptr ? entry->scroll_restoration : kScrollRestorationAuto;
}

void History::SetScrollRestoration(const RefString& value) {
  SessionHistory* session = Session();
  HtmlFrameHooks* hooks = GetHtmlFrameHooks();
  if (session == nullptr || hooks == nullptr) return;
  const int32_t type =
      value.EqualsCString("manual") ? kScrollRestorationManual : kScrollRestorationAuto;
  SessionHistoryEntry* entry = session->current();
  // Setting the value already in force stops here, so the hooks hear only about real changes.
  // Without an entry the value in force counts as auto.
  if (type == (entry != nullptr ? entry->scroll_restoration : kScrollRestorationAuto)) return;
  if (entry == nullptr) return;
  entry->scroll_restoration = type;
  hooks->CurrentHistoryEntryChanged(*window_);
}

void History::Go(WindowObject* current, int32_t delta) {
  HtmlFrameHooks* hooks = GetHtmlFrameHooks();
  SessionHistory* session = Session();
  if (hooks == nullptr || session == nullptr) return;
  // The calling script's document, which must be shown in a frame that may reach this one.
  if (FramedDocumentOf(current) == nullptr) return;
  // Access is checked now, while the calling window is known; the posted task carries only the
  // history and an index.
  if (!hooks->CanAccessWindow(*current, *window_)) return;
  // Added in 64 bits, since the index plus a delta near the 32-bit limit would overflow. A target
  // outside the list is ignored without an error: with 3 entries and current index 2, forward
  // gives 3 and nothing happens.
  const int64_t target = static_cast<int64_t>(session->current_index()) + delta;
  if (target < 0 || target >= session->length()) return;
  // The traversal (or the reload, for 0) runs on a task of its own; the script that asked for it
  // goes on first.
  GcRootHandle<History> self(this);
  // The root handle keeps this history from being collected until the task has run.
  window_->PostTask(kDomManipulationTaskType,
                    base::BindOnce([](GcRootHandle<History> history,
                                      int32_t index) { history->TraverseTo(index); },
                                   std::move(self), static_cast<int32_t>(target)));
}

// Runs as the task posted by Go, so the frame, document and session are looked up again: the
// window may have lost them in the meantime.
void History::TraverseTo(int32_t index) {
  SessionHistory* session = Session();
  Document* document = FramedDocumentOf(window_);
  HtmlFrameHooks* hooks = GetHtmlFrameHooks();
  if (session == nullptr || document == nullptr || hooks == nullptr) return;
  if (index == session->current_index()) {
    // go(0): the document loads again.
    hooks->ReloadFrameOf(*window_);
    return;
  }
  const SessionHistoryEntry* from = session->current();
  const SessionHistoryEntry* to = session->EntryAt(index);
  if (from == nullptr || to == nullptr || index == session->current_index()) return;
  // Different numbers mean the target needs a load. The index is not moved here; for a traversal
  // that is pending, CommitDocument moves it when the new document arrives.
  if (to->document != from->document) {
    hooks->TraverseToOtherDocument(*window_, index);
    return;
  }
  // The old URL is copied before SetUrl overwrites it, because the fragment comparison and the
  // event below both need it.
  const runtime_base::ParsedUrl old_url(document->url());
  const runtime_base::ParsedUrl new_url(to->url);
  PlainRefPointer<ClonedValueData> state = to->state;
  // Compares the objects and not their contents: two pushes with equal data still count as a
  // change. It must be worked out while `from` is the entry being left.
  const bool state_changed = state.get() != from->state.get();
  (void)session->MoveTo(index);
  document->SetUrl(new_url.text());
  // The state event first, then the fragment's.
  if (state_changed) window_->EnqueueHistoryStateEvent(std::move(state));
  // Going from a URL ending in #a to one ending in #b fires this event, even if the state stayed
  // the same. The frame is checked again after the state event has been passed on.
  if (old_url.fragment() != new_url.fragment() && window_->frame() != nullptr) {
    (void)window_->DispatchTrustedEvent(HashChangeEvent::Create(old_url.text(), new_url.text()));
  }
}

void History::StateObjectAdded(PlainRefPointer<ClonedValueData> data, const RefString& /*title*/,
                               const RefString& url, int32_t scroll_restoration,
                               int32_t frame_load_type, BindingErrorState* errors) {
  SessionHistory* session = Session();
  Document* document = FramedDocumentOf(window_);
  if (session == nullptr || document == nullptr) return;
  runtime_base::ParsedUrl full_url;
  // Null and empty differ: null keeps the document's URL, fragment included, while an empty string
  // gives the base URL, which can be another one. Other text is resolved against the base.
  if (url.IsNull()) {
    full_url = runtime_base::ParsedUrl(document->url());
  } else if (url.Length() == 0) {
    full_url = document->base_url();
  } else {
    full_url = document->base_url().Resolve(RefStringToUtf8(url));
  }
  const runtime_base::ParsedUrl document_url(document->url());
  // Nothing has been changed up to this point, so a refused URL leaves the entry list and the
  // document untouched.
  if (!full_url.is_valid() || !CanChangeToUrl(full_url, document->origin(), document_url)) {
    if (errors != nullptr) {
      const std::string message =
          "The session history entry's URL '" + Elided(full_url.text()) +
          "' is not one this page may move to: it must be of the page's own "
          "origin '" +
          document->origin().ToString() + "'.";
      errors->ThrowSecurityError(message.c_str(), message.c_str());
    }
    return;
  }
  // A change of URL without a load: the entry and the document move to the new URL.
  SessionHistoryEntry entry;
  // The document number is not set here; Push or Replace fills in the current one, which later
  // lets TraverseTo move without a load.
  entry.url = full_url.text();
  entry.state = std::move(data);
  entry.scroll_restoration = scroll_restoration;
  if (frame_load_type == kFrameLoadReplaceCurrentItem) {
    session->Replace(std::move(entry));
  } else {
    session->Push(std::move(entry));
  }
  // Follows the entry, so that the document's URL and the current entry agree again when script
  // goes on.
  document->SetUrl(full_url.text());
}

bool History::CanChangeToUrl(const runtime_base::ParsedUrl& url,
                             const runtime_base::SecurityOrigin& origin,
                             const runtime_base::ParsedUrl& document_url) {
  // An opaque or local origin stays on its own path.
  if (origin.IsUnique() || document_url.SchemeIs("file")) {
    // Query and fragment may still differ: from /dir/page?a a move to /dir/page?b#c is allowed and
    // one to /dir/other is not.
    return UpToPathEnd(url) == UpToPathEnd(document_url);
  }
  // This text includes any user name and password, which the origin comparison below does not
  // cover. A different path is fine here, a different port is not.
  if (UpToPathStart(url) != UpToPathStart(document_url)) return false;
  base::RefPtr<runtime_base::SecurityOrigin> url_origin = runtime_base::SecurityOrigin::ForUrl(url);
  return url_origin != nullptr && !url_origin->IsUnique() &&
         url_origin->IsSameSchemeHostPort(origin);
}

// The script interface. --------------------------------------------------------------------------

namespace {

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

History* HistoryOf(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Unchecked cast, resting on the signature that InstallHistory passes on with the members.
  return static_cast<History*>(NativeOfWrapper(info.Holder()));
}

// The window whose script is running, which can differ from the one that owns the history object;
// Go checks access between the two.
WindowObject* CallingWindow(v8::Isolate* isolate) {
  WrappableObject* current = CurrentWindowObject(isolate);
  return current != nullptr && IsWindowObject(current) ? static_cast<WindowObject*>(current)
                                                       : nullptr;
}

// history.state: the current entry's state, read back once per change and then kept.
void StateGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Object> holder = info.Holder();
  History* history = HistoryOf(info);
  // While the state is unchanged, the value kept on the wrapper is returned, so repeated reads
  // give script the same object and its edits to that object stay visible.
  if (!history->IsStateChanged()) {
    v8::Local<v8::Value> kept =
        PrivatePropertyKey(HistoryStateKey(isolate), isolate).GetFrom(holder);
    if (!kept.IsEmpty()) {
      info.GetReturnValue().Set(kept);
      return;
    }
  }
  // State also records what it returns, so this has to come before the value is kept.
  ClonedValueData* state = history->State();
  v8::Local<v8::Value> value;
  if (state != nullptr) value = DeserializeIntoContext(state, isolate);
  // No state and a failed read both appear to script as null.
  if (value.IsEmpty()) value = v8::Null(isolate);
  // Kept as a private property, which script cannot list or overwrite. If storing fails, the
  // getter returns without setting a value.
  if (!holder->SetPrivate(isolate->GetCurrentContext(), HistoryStateKey(isolate), value)
           .FromMaybe(false)) {
    return;
  }
  info.GetReturnValue().Set(value);
}

void LengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HistoryOf(info)->Length());
}

void ScrollRestorationGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  const bool manual = HistoryOf(info)->ScrollRestoration() == kScrollRestorationManual;
  info.GetReturnValue().Set(manual ? v8::String::NewFromUtf8Literal(info.GetIsolate(), "manual")
                                   : v8::String::NewFromUtf8Literal(info.GetIsolate(), "auto"));
}

void ScrollRestorationSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kSetterContext, "History", "scrollRestoration");
  if (info.Length() < 1) return;
  RefString value = ConvertToRefString(isolate, info[0], errors);
  if (errors.HadError()) return;
  HistoryOf(info)->SetScrollRestoration(value);
}

template <int32_t kDelta>
void StepMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  HistoryOf(info)->Go(CallingWindow(info.GetIsolate()), kDelta);
}

void GoMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "History", "go");
  int32_t delta = 0;
  // go() without an argument keeps the delta 0, which ends in a reload.
  if (info.Length() > 0 && !info[0]->IsUndefined()) {
    delta = ConvertToInt32(isolate, info[0], kWrapConversion, errors);
    if (errors.HadError()) return;
  }
  HistoryOf(info)->Go(CallingWindow(isolate), delta);
}

template <bool kReplace>
void StateObjectMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "History",
                           kReplace ? "replaceState" : "pushState");
  if (info.Length() < 2) {
    errors.ThrowTypeError(BuildArgumentCountMessage(2, info.Length()));
    return;
  }
  ScriptContextState* state = ScriptContextState::FromContext(isolate->GetCurrentContext());
  if (state == nullptr) return;
  // Serialising and converting can run script or throw, so the three arguments are all dealt with,
  // in order, before the history is touched.
  PlainRefPointer<ClonedValueData> data = SerializeScriptValue(state, info[0], nullptr, errors);
  if (!data) return;
  RefString title = ConvertToRefString(isolate, info[1], errors);
  if (errors.HadError()) return;
  RefString url;
  // A missing, undefined or null URL leaves `url` null, which StateObjectAdded reads as staying at
  // the present URL.
  if (info.Length() > 2 && !IsUndefinedOrNull(info[2])) {
    url = ConvertToUsvString(isolate, info[2], errors);
    if (errors.HadError()) return;
  }
  History* history = HistoryOf(info);
  // The new entry takes over the present scroll setting, so a page that chose manual keeps it
  // across pushState and replaceState.
  history->StateObjectAdded(std::move(data), title, url, history->ScrollRestoration(),
                            kReplace ? kFrameLoadReplaceCurrentItem : kFrameLoadStandard, &errors);
}

const MemberEntry kAccessors[] = {
    {"length", &LengthGetter, nullptr, nullptr, nullptr, kReader},
    {"scrollRestoration", &ScrollRestorationGetter, &ScrollRestorationSetter, nullptr, nullptr,
     kReader},
    {"state", &StateGetter, nullptr, nullptr, nullptr, kReader},
};

// back and forward are go with a fixed delta of -1 and 1, and the two state methods share one
// template that differs only in the load type and the name in error messages.
const MethodEntry kMethods[] = {
    {"go", &GoMethod, 0, kReader},
    {"back", &StepMethod<-1>, 0, kReader},
    {"forward", &StepMethod<1>, 0, kReader},
    {"pushState", &StateObjectMethod<false>, 2, kReader},
    {"replaceState", &StateObjectMethod<true>, 2, kReader},
};

void InstallHistory(v8::Isolate* isolate, const ScriptWorld& world,
                    v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "History", {}, 2);
  // Ties the members to objects made from this template, which the casts in the callbacks depend
  // on.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kMethods, std::size(kMethods));
}

v8::Local<v8::FunctionTemplate> HistoryTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &History::kWrapperTypeRecord,
                                       &InstallHistory);
}

}  // namespace

const WrapperTypeRecord History::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &HistoryTemplate, nullptr, nullptr, nullptr, "History",
    kWrapperClassIdOther << 1};

v8::Local<v8::Private> HistoryStateKey(v8::Isolate* isolate) {
  // The name identifies the symbol, so StateGetter finds the value it stored under the same key on
  // an earlier read.
  return CreateRegisteredPrivateSymbol(isolate, "History#state");
}

}  // namespace engine
