// The document's parser life: opening it for new content, script's writes, closing, the end of
// a load, and the events of leaving the page.

#include <string>
#include <vector>

#include "base/time/time_values.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/support/console_source_codes.h"
#include "engine/dom/documents/xml_document_parser.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/events/page_transition_event.h"
#include "engine/dom/hooks/dom_editing_hooks.h"
#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/names/parser_timing_record.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_observer_cache.h"
#include "engine/dom/parser/markup_document_parser.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

constexpr int32_t kSynchronousParsing = 1;
// Writes nested deeper than this are ignored.
constexpr int32_t kMaxWriteNestingDepth = 21;

RefString EventType(const char* name) { return InternedString(name).string(); }

// Adds the entry document's origin and URL to this document when script of it opens this one.
bool AdoptEntryDocument(Document* document, Document* entry, BindingErrorState* errors) {
  // Without an entry document there is no origin to compare, and the call goes ahead. This
  // function only checks access; Open copies the origin and the URL afterwards.
  if (entry == nullptr) return true;
  if (!entry->origin().CanAccess(document->origin())) {
    errors->ThrowSecurityError("open() may be called only on a document of the caller's origin.",
                               "open() may be called only on a document of the caller's origin.");
    return false;
  }
  return true;
}

}  // namespace

// When this returns true the exception has already been put on errors, so the caller has only to
// return. The first condition that applies decides the message.
bool Document::DynamicMarkupInsertionRefused(BindingErrorState* errors) const {
  if (imports_master_ != nullptr && imports_master_ != this) {
    errors->ThrowDomException(kInvalidStateErrorCode, "An imported document cannot be written to.");
    return true;
  }
  if (!IsHtmlDocument()) {
    errors->ThrowDomException(kInvalidStateErrorCode,
                              "Only HTML documents can be opened, written and closed.");
    return true;
  }
  if (throw_on_dynamic_markup_insertion_count_ > 0) {
    errors->ThrowDomException(kInvalidStateErrorCode,
                              "Custom element constructor running: markup may not be inserted.");
    return true;
  }
  return false;
}

// This form keeps the existing children and sets the ready state directly. The overload with a
// policy empties the document and goes through SetReadyState.
MarkupDocumentParser* Document::ImplicitOpen() {
  DetachParser();
  ready_state_ = kReadyStateLoading;
  parsing_state_ = kParsingStateParsing;
  timing_marks_.MarkDomLoading();
  // Microseconds divided by 1e6 give seconds: 2,500,000 becomes 2.5.
  EnsureParserTimingRecord().MarkParserStart(
      static_cast<double>(base::MonotonicTime::Now().ToMicroseconds()) / 1e6);
  MarkupDocumentParser* parser = MarkupDocumentParser::Create(this);
  parser_ = parser;
  HeapWriteBarrier(this, parser);
  return parser;
}

// The kind of document decides the parser. The markup parser is given parser_sync_policy_, so that
// field must be set before this is called.
DocumentParser* Document::CreateParser() {
  if (!IsHtmlDocument()) {
    return CreateXmlDocumentParser(
        this, frame_ != nullptr ? DomServices::Current().frame->ViewOf(frame_) : nullptr);
  }
  return CreateMarkupDocumentParserForDocument(this, parser_sync_policy_);
}

DocumentParser* Document::ImplicitOpen(int32_t policy) {
  DetachParser();
  // The old parser is detached first, so it is no longer attached when the content it built is
  // removed.
  RemoveChildren(/*flag=*/1);
  // A document in another mode returns to no-quirks unless its mode is locked. The compiled
  // selectors are dropped along with the old mode, so none made under it are used again.
  if (!compatibility_mode_locked_ && compatibility_mode_ != kNoQuirksMode) {
    compatibility_mode_ = kNoQuirksMode;
    compiled_selector_cache_.reset();
  }
  // The page's choice is synchronous parsing for a document whose page asks for it.
  if (policy == 0 && PageSupplementFlag()) policy = kSynchronousParsing;
  // Stored before CreateParser runs, which reads it.
  parser_sync_policy_ = policy;
  timing_marks_.MarkDomLoading();
  EnsureParserTimingRecord().MarkParserStart(
      static_cast<double>(base::MonotonicTime::Now().ToMicroseconds()) / 1e6);
  DocumentParser* parser = CreateParser();
  parser_ = parser;
  HeapWriteBarrier(this, parser);
  parsing_state_ = kParsingStateParsing;
  // The new parser is already in place here, so whatever reacts to the change of state finds it.
  if (ready_state_ != kReadyStateLoading) SetReadyState(kReadyStateLoading);
  return parser;
}

void Document::DetachParserAndComplete() {
  DetachParser();
  parsing_state_ = kParsingStateFinished;
  if (ready_state_ != kReadyStateComplete) SetReadyState(kReadyStateComplete);
}

void Document::Open(Document* entry, BindingErrorState* errors) {
  // Both checks come before any change, so a refused call leaves the document as it was.
  if (DynamicMarkupInsertionRefused(errors)) return;
  if (!AdoptEntryDocument(this, entry, errors)) return;
  if (entry != nullptr && entry != this) {
    security_state_.SetOriginAndPolicySelf(entry->security_state_.origin_ref());
    // The URL without its fragment, through the URL update so that the base URL follows it;
    // cookies are then those of the entry document's URL.
    std::string url = entry->url();
    size_t hash = url.find('#');
    if (hash != std::string::npos) url.resize(hash);
    SetUrl(url);
    cookie_url_ = entry->cookie_url();
  }
  OpenSteps();
}

void Document::OpenSteps() {
  // Opening during the unload events does nothing.
  if (ignore_opens_during_unload_count_ > 0) return;
  MarkupDocumentParser* current = parser();
  if (frame_ != nullptr && current != nullptr && !current->IsStopped()) {
    // A parser that is running a script, or a loading parser in the middle of its input, keeps
    // the document.
    if (current->IsExecutingScript() ||
        (!current->created_by_script() && current->HasInsertionPoint())) {
      return;
    }
  }
  RemoveAllEventListenersRecursively();
  if (frame_ != nullptr) DomServices::Current().editing->ClearFrameSelection(*this);
  ImplicitOpen(kSynchronousParsing);
  // Close finishes only a parser that carries this mark.
  if (MarkupDocumentParser* opened = parser()) opened->set_created_by_script();
  // The window's load comes again once the new parse finishes (a frameless document completes
  // in Close instead).
  if (frame_ != nullptr) DomServices::Current().html->DocumentOpenedByScript(*this);
  // A load that had completed counts as not run again, so the new content can have its own. A load
  // in progress, or a page being left, keeps its progress.
  if (load_event_progress_ != kLoadEventInProgress && PageDismissalType() == 0) {
    load_event_progress_ = kLoadEventNotRun;
  }
}

// Goes straight to OpenSteps, without the checks Open makes, as there is no error state to report
// them on.
void Document::SetContent(const RefString& text) {
  OpenSteps();
  if (MarkupDocumentParser* opened = parser()) opened->Insert(text);
  Close();
}

void Document::CloseForBinding(BindingErrorState* errors) {
  if (DynamicMarkupInsertionRefused(errors)) return;
  Close();
}

void Document::Close() {
  MarkupDocumentParser* parser = this->parser();
  // A parser that script did not create is left to finish by itself, and one that is running a
  // script is not ended from inside that script.
  if (parser == nullptr || !parser->created_by_script() || parser->IsExecutingScript()) return;
  parser->Finish();
  // A framed document completes through its window's load check once parsing finished; a
  // frameless one has nobody else to finish it.
  if (frame_ == nullptr) ImplicitClose();
}

void Document::ImplicitClose() {
  // The progress value set next also stops a nested call that arrives while the ready state
  // changes. Without a parser there is nothing to close.
  if (load_event_progress_ == kLoadEventInProgress || parser_ == nullptr) return;
  load_event_progress_ = kLoadEventInProgress;
  // Only the XML parser reports well-formed input; the markup parser never does.
  well_formed_ =
      parser_->IsXmlDocumentParser() && static_cast<XmlDocumentParser*>(parser_)->well_formed();
  // The well-formed flag is read above because the parser is gone after this.
  DetachParser();
  // The window's load event and its post-load work belong to the window's own load check.
  if (DomServices::Current().html->WindowOf(*this) == nullptr) {
    if (ready_state_ != kReadyStateComplete) SetReadyState(kReadyStateComplete);
  }
  load_event_progress_ = kLoadEventCompleted;
  if (frame_ != nullptr && layout_view_ != nullptr) {
    if (NodeObserverCache* cache = GetNodeObserverCache()) {
      cache->DidCompleteLoad(this, TopDocument() == this);
    }
  }
}

// Opens the document if no parser can take input, then inserts the text. Each way out after the
// depth has been raised must lower it again, as the two early returns do; otherwise later writes
// would count as nested.
void Document::Write(const RefString& text, Document* entry, BindingErrorState* errors) {
  if (DynamicMarkupInsertionRefused(errors)) return;
  if (entry != nullptr && !entry->origin().CanAccess(origin())) {
    errors->ThrowSecurityError("write() may be called only on a document of the caller's origin.",
                               "write() may be called only on a document of the caller's origin.");
    return;
  }
  ++write_nesting_depth_;
  // The outermost write has depth 1, so depth 21 still runs and depth 22 is ignored. From then on
  // the flag stays set for nested writes: one at depth 15 is ignored too, and only a write at
  // depth 1 clears it.
  write_recursion_exceeded_ = write_nesting_depth_ > kMaxWriteNestingDepth ||
                              (write_nesting_depth_ > 1 && write_recursion_exceeded_);
  if (write_recursion_exceeded_) {
    --write_nesting_depth_;
    return;
  }
  // Without an insertion point the write would open the document anew and replace its content.
  // While ignore_destructive_write_count_ is above 0 it is dropped with a warning instead.
  if (parser() == nullptr || !parser()->HasInsertionPoint()) {
    if (ignore_destructive_write_count_ > 0) {
      ++ignored_write_warnings_;
      AddConsoleMessage({kConsoleSourceScript, kConsoleLevelWarning,
                         "document.write() was ignored: a script that loaded "
                         "asynchronously may not replace the document."});
      --write_nesting_depth_;
      return;
    }
    // The refusal and origin checks have already reported to the caller's error state, so Open
    // repeats them on a silent one.
    NonThrowingErrorState silent;
    Open(entry, &silent);
  }
  CountFeatureUse(kDocumentWriteFeature);
  // The parser is fetched again because Open may have put a new one in place.
  if (MarkupDocumentParser* parser = this->parser()) parser->Insert(text);
  --write_nesting_depth_;
}

void Document::WriteText(const RefString& text, Document* entry, BindingErrorState* errors) {
  Write(text, entry, errors);
}

// The line feed is a second write of its own and is left out if the first one threw. A write that
// was merely ignored is no error, so the line feed is still attempted.
void Document::WriteLine(const RefString& text, Document* entry, BindingErrorState* errors) {
  WriteText(text, entry, errors);
  if (errors->HadError()) return;
  static const RefString* const kLineFeed = new RefString(InternedString("\n").string());
  WriteText(*kLineFeed, entry, errors);
}

namespace {

// A single text is returned unchanged. Several are joined in 8 bits only if each of them is 8-bit;
// one 16-bit text makes the whole result 16-bit. An empty list gives an 8-bit string of length 0.
RefString Concatenate(const std::vector<RefString>& texts) {
  if (texts.size() == 1) return texts[0];
  bool all_8bit = true;
  for (const RefString& text : texts) all_8bit = all_8bit && text.Is8Bit();
  if (all_8bit) {
    std::string joined;
    for (const RefString& text : texts) {
      // The cast to char loses nothing, as each text here is known to be 8-bit.
      for (uint32_t i = 0; i < text.Length(); ++i) joined.push_back(static_cast<char>(text[i]));
    }
    return RefString::Adopt(runtime_base::MakeStringRecord8(
        reinterpret_cast<const uint8_t*>(joined.data()), static_cast<uint32_t>(joined.size())));
  }
  std::u16string joined;
  for (const RefString& text : texts) {
    for (uint32_t i = 0; i < text.Length(); ++i) joined.push_back(text[i]);
  }
  return MakeRefString16(joined.data(), static_cast<uint32_t>(joined.size()));
}

}  // namespace

// The texts are joined first, so the whole call is one write: one round of checks, one nesting
// level and one insert.
void Document::WriteStrings(const std::vector<RefString>& texts, Document* entry,
                            BindingErrorState* errors) {
  WriteText(Concatenate(texts), entry, errors);
}

void Document::WriteLineStrings(const std::vector<RefString>& texts, Document* entry,
                                BindingErrorState* errors) {
  WriteLine(Concatenate(texts), entry, errors);
}

// The result is above 0 only while one of the leaving steps is in progress. Completed steps fall
// to the default, which OpenSteps relies on when it resets the load progress.
int32_t Document::PageDismissalType() const {
  switch (load_event_progress_) {
    case kBeforeUnloadInProgress:
      return 1;
    case kPageHideInProgress:
      return 2;
    case kUnloadVisibilityChangeInProgress:
      return 3;
    case kUnloadInProgress:
      return 4;
    default:
      return 0;
  }
}

// Returns true when the page may be left. did_ask carries the answer from one call to the next
// within a navigation and must not be null when confirm is given. Without a window or a body no
// event is sent.
bool Document::DispatchBeforeUnloadEvent(const std::function<bool(bool is_reload)>& confirm,
                                         bool is_reload, bool* did_ask) {
  EventTarget* window = DomServices::Current().html->WindowOf(*this);
  if (window == nullptr || Body() == nullptr) return true;
  // A call made from inside a beforeunload handler is refused instead of sending the event again.
  if (load_event_progress_ == kBeforeUnloadInProgress) return false;
  Event* event = Event::CreateCancelableNonBubbling(EventType("beforeunload"));
  load_event_progress_ = kBeforeUnloadInProgress;
  // The hook may take over the dispatch; the window gets the event directly only if the hook
  // returns false.
  if (!DomServices::Current().html->DispatchEventAt(*this, event)) {
    (void)window->DispatchTrustedEvent(event);
  }
  // Set before the user is asked, so PageDismissalType is already 0 again while confirm runs.
  load_event_progress_ = kBeforeUnloadCompleted;
  // An event no handler cancelled gets the document's own default handling.
  if (!event->DefaultPrevented()) DefaultEventHandler(event);
  // A handler asks the user by cancelling the event (or by giving it a return value, which
  // the window's event class turns into the same).
  if (frame_ == nullptr || !event->DefaultPrevented() || !confirm) return true;
  // Only a yes sets did_ask. After it, another document in the same navigation that cancels its
  // event is refused without a question.
  if (!*did_ask) {
    bool confirmed = confirm(is_reload);
    if (!confirmed) return false;
    *did_ask = true;
    return true;
  }
  // Asking twice in one navigation is refused, and the page's author is told why.
  AddConsoleMessage({kConsoleSourceScript, kConsoleLevelError,
                     "Blocked confirmation of leaving the page: the user was already asked "
                     "during this navigation."});
  return false;
}

void Document::DispatchUnloadEvents(const std::function<void(Event*)>& dispatch_at_window) {
  // Raised for the whole method, so open() called from one of the handlers returns at once in
  // OpenSteps.
  ++ignore_opens_during_unload_count_;
  // Parsing stops before the first handler runs.
  if (MarkupDocumentParser* parser = this->parser()) parser->StopParsing();
  EventTarget* window = DomServices::Current().html->WindowOf(*this);
  // Without a window the events are dropped, but the progress below still advances. A given
  // callback replaces the direct dispatch.
  auto dispatch = [&](Event* event) {
    if (window == nullptr) return;
    if (dispatch_at_window) {
      dispatch_at_window(event);
    } else {
      (void)window->DispatchTrustedEvent(event);
    }
  };
  // The order of the progress values carries the logic: beyond kUnloadInProgress no event is sent,
  // and from kPageHideInProgress on the pagehide event is not sent again.
  if (load_event_progress_ <= kUnloadInProgress) {
    if (load_event_progress_ < kPageHideInProgress) {
      load_event_progress_ = kPageHideInProgress;
      dispatch(CreatePageTransitionEvent(EventType("pagehide"), /*persisted=*/false));
    }
    // Tested only after pagehide, whose handlers may have changed the frame. Without one, no
    // unload event is sent and the progress still ends as completed.
    if (frame_ != nullptr) {
      // Read before the progress moves on, so a page that was already hidden gets no further
      // visibility change.
      int32_t visibility = PageVisibilityState();
      load_event_progress_ = kUnloadVisibilityChangeInProgress;
      if (visibility != kPageVisibilityHidden) DidChangeVisibilityState();
      load_event_progress_ = kUnloadInProgress;
      dispatch(Event::CreateWithCurrentTime(EventType("unload"), false, false));
    }
    load_event_progress_ = kUnloadCompleted;
  }
  // The listeners go last, as the events above still need them.
  RemoveAllEventListenersRecursively();
  --ignore_opens_during_unload_count_;
}

}  // namespace engine
