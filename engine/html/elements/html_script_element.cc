#include "engine/html/elements/html_script_element.h"

#include <string>
#include <string_view>
#include <utility>

#include "base/callback/bind.h"
#include "engine/dom/events/event.h"
#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/names/document_mime_types.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/html/console/console_message_client.h"
#include "engine/html/csp/document_integrity.h"
#include "engine/html/elements/script_execution_queue.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/html_names.h"
#include "engine/html/window_object.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {
namespace {

bool g_nonce_hiding = true;

std::string LowerTrimmed(const RefString& text) {
  std::string out = Utf8Text(text);
  size_t begin = out.find_first_not_of(" \t\n\f\r");
  if (begin == std::string::npos) return {};
  size_t end = out.find_last_not_of(" \t\n\f\r");
  out = out.substr(begin, end - begin + 1);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

// `src` resolved against the document's URL; empty when it does not parse.
std::string ResolveUrl(const Document& document, const std::string& src) {
  runtime_base::ParsedUrl absolute(src);
  if (absolute.is_valid()) return absolute.text();
  runtime_base::ParsedUrl base(document.url());
  if (!base.is_valid()) return {};
  runtime_base::ParsedUrl resolved = base.Resolve(src);
  return resolved.is_valid() ? resolved.text() : std::string();
}

void FireSimpleEvent(Element& element, const char* type) {
  Event* event = Event::CreateWithCurrentTime(InternedString(type).string(), false, false);
  (void)element.DispatchTrustedEvent(event);
}

}  // namespace

void SetNonceHidingEnabled(bool enabled) { g_nonce_hiding = enabled; }
bool NonceHidingEnabled() { return g_nonce_hiding; }

// Pending scripts. --------------------------------------------------------------------------------

PendingClassicScript* PendingClassicScript::CreateInline(ScriptElement* element, int32_t line,
                                                         int32_t column) {
  return MakeGarbageCollected<PendingClassicScript>(element, line, column);
}

PendingClassicScript* PendingClassicScript::CreateForResource(ScriptElement* element,
                                                              std::string url) {
  return MakeGarbageCollected<PendingClassicScript>(element, std::move(url));
}

PendingClassicScript::PendingClassicScript(ScriptElement* element, int32_t line, int32_t column)
    : element_(element), line_(line), column_(column), ready_(true) {
  CheckState();
  ListenToMemoryPressure();
}

PendingClassicScript::PendingClassicScript(ScriptElement* element, std::string url)
    : element_(element), url_(std::move(url)) {
  resource_ = runtime_base::ScriptResource::Create(url_);
  resource_->set_load_status(runtime_base::kResourcePending);
  CheckState();
  ListenToMemoryPressure();
}

void PendingClassicScript::ListenToMemoryPressure() {
  RegisterPreFinalizer(this);
  memory_pressure_listener_ = base::MemoryPressureRegistry::AddListener(
      base::BindRepeating(&PendingClassicScript::OnMemoryPressure, this));
}

PendingClassicScript::~PendingClassicScript() {
  // Note: collected objects may already be swept here; only the listener (not collected) is let
  // go, for a record whose pre-finalizer could not run.
  if (memory_pressure_listener_ != nullptr) {
    base::MemoryPressureRegistry::RemoveListener(memory_pressure_listener_);
  }
}

void PendingClassicScript::Trace(GcTracer* tracer) const {
  tracer->TraceMember(element_);
  tracer->TraceMember(delaying_document_);
  tracer->TraceLeafMember(streamer_);
}

void PendingClassicScript::CheckState() const {
  KILN_CHECK(element_ != nullptr, "a pending script has its element until disposed");
  KILN_CHECK(streamer_ == nullptr || resource_ != nullptr,
             "only a pending script with a resource has a streamer");
  CheckInvariants();
}

void PendingClassicScript::OnMemoryPressure(int32_t /*level*/) {
  if (streamer_ == nullptr) return;
  CheckState();
  TakeStreamer().Get()->Cancel();
  // A cancelled streamer tells nobody: a script whose bytes are all here and that waited only for
  // its background parse is ready now, compiled from its text on the main thread. (Still loading,
  // it becomes ready when its fetch ends.) The client may delete the record: nothing follows.
  if (!ready_ && resource_ != nullptr &&
      resource_->load_status() > runtime_base::kResourcePending) {
    BecomeReady();
  }
}

ScriptSourceRecord PendingClassicScript::GetSource(const std::string& document_url,
                                                   bool* error) const {
  CheckState();
  if (error != nullptr) *error = ErrorOccurred();
  ScriptSourceRecord record;
  if (!is_inline()) {
    record.source_text = text_;
    record.resource = resource_;
    ScriptStreamer* streamer = streamer_;
    if (streamer != nullptr && !streamer->suppressed()) record.streamer = streamer;
    record.url = url_;
    return record;
  }
  record.source_text = element_->ScriptText();
  record.url = document_url;
  record.line = line_;
  record.column = column_;
  return record;
}

GcRootHandle<ScriptStreamer> PendingClassicScript::TakeStreamer() {
  GcRootHandle<ScriptStreamer> taken(streamer_);
  streamer_ = nullptr;
  return taken;
}

void PendingClassicScript::CheckInvariants() const {
  ScriptStreamer* streamer = streamer_;
  KILN_CHECK(streamer == nullptr || streamer->detached() || streamer->resource() == resource_.get(),
             "a pending script's streamer reads the pending script's own resource");
}

void PendingClassicScript::StreamingFinished() { BecomeReady(); }

void PendingClassicScript::WatchForLoad(std::function<void(PendingClassicScript*)> client) {
  CheckState();
  if (ready_) {
    client(this);
    return;
  }
  client_ = std::move(client);
}

void PendingClassicScript::NotifyFinished(bool ok, const std::string& text,
                                          runtime_base::FetchResponseType type) {
  // Note: every script checks its own element's metadata against the bytes; a verdict is never
  // shared with another element that fetched the same URL under other metadata.
  integrity_failed_ = ok && element_ != nullptr && !PassesIntegrityCheck(text, type);
  error_ = !ok || integrity_failed_;
  if (!error_) MakeRefStringFromUtf8(&text_, text.data(), text.size());
  if (resource_ != nullptr) {
    resource_->set_load_status(ok ? runtime_base::kResourceCached
                                  : runtime_base::kResourceLoadError);
  }
  ScriptStreamer* streamer = streamer_;
  if (streamer == nullptr || error_) {
    // Nothing to parse in the background: a streamer stops reading, and the script is ready.
    if (streamer != nullptr) TakeStreamer().Get()->Cancel();
    BecomeReady();
    return;
  }
  // The loader hands the whole body over at once; the streamer sees it arrive, then end, and
  // makes the script ready once its background parse (if any) came back.
  resource_->AppendData(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  streamer->NotifyAppendData(resource_.get());
  streamer->NotifyFinished(resource_.get());
}

void PendingClassicScript::BecomeReady() {
  ready_ = true;
  if (client_) {
    std::function<void(PendingClassicScript*)> client = std::move(client_);
    client_ = nullptr;
    client(this);
  }
}

bool PendingClassicScript::PassesIntegrityCheck(const std::string& bytes,
                                                runtime_base::FetchResponseType type) const {
  if (integrity_.IsNull() || integrity_.IsEmpty()) return true;
  Document* document = element_->document();
  if (document == nullptr) return true;
  return CheckIntegrityAttribute(Utf8Text(integrity_), document, type, bytes.data(), bytes.size(),
                                 url_);
}

void PendingClassicScript::Dispose() {
  // Note: this also runs as the pre-finalizer, which may not allocate on the collected heap: the
  // streamer is cancelled in place rather than handed out through a root.
  client_ = nullptr;
  if (memory_pressure_listener_ != nullptr) {
    base::MemoryPressureRegistry::RemoveListener(memory_pressure_listener_);
    memory_pressure_listener_ = nullptr;
  }
  if (streamer_ != nullptr) {
    streamer_->Cancel();
    streamer_ = nullptr;
  }
  resource_ = nullptr;
  line_ = -1;
  integrity_failed_ = false;
  element_ = nullptr;
  // The caller that ran the script released the load event's hold already; a record disposed
  // unrun never releases it (its document's load event waited for a fetch that never ended).
  delaying_document_ = nullptr;
}

// The element. ------------------------------------------------------------------------------------

ScriptElement* ScriptElement::Create(Document& document, int32_t flags) {
  return MakeNode<ScriptElement>(&document, flags == kCreatedByParser);
}

ScriptElement::ScriptElement(Document* document, bool parser_inserted)
    : HtmlElement(GetHtmlNames().script_tag, document),
      parser_inserted_(parser_inserted),
      force_async_(!parser_inserted) {}

Element* ScriptElement::CreateBareClone() {
  Document* document = this->document();
  auto* clone = MakeNode<ScriptElement>(document, false);
  // A clone of a started script never runs (the HTML Standard's already-started copy).
  clone->already_started_ = already_started_;
  return clone;
}

void ScriptElement::OnAttributeChanged(const AttributeChange& change) {
  if (change.name == GetHtmlNames().nonce_attr) {
    Element::OnAttributeChanged(change);
    if (change.new_value.EqualsCString(kNonceReplacementText)) return;
    nonce_ = Utf8Text(change.new_value);
    // Hidden from attribute readers (selectors, getAttribute): only the policy sees it.
    if (g_nonce_hiding && !change.new_value.IsEmpty()) {
      RefString replacement;
      MakeRefString(&replacement, kNonceReplacementText);
      SetAttribute(GetHtmlNames().nonce_attr, replacement);
    }
    return;
  }
  if (change.name == GetHtmlNames().async_attr) force_async_ = false;
  if (change.name == GetHtmlNames().src_attr) ReportToWorldActivityLog("script", change);
  HtmlElement::OnAttributeChanged(change);
}

int32_t ScriptElement::InsertedInto(ParentNode* insertion_point) {
  HtmlElement::InsertedInto(insertion_point);
  Document* document = this->document();
  if (insertion_point->IsConnected() && document != nullptr && document->frame() != nullptr &&
      !GetStoredAttribute(GetHtmlNames().src_attr).IsNull()) {
    document->CountFeatureUse(kExternalScriptFeature);
  }
  ReportToActivityLogWithAttribute("script", GetHtmlNames().src_attr);
  return 1;
}

void ScriptElement::DidNotifySubtreeInsertions() {
  if (parser_inserted_) return;
  // Script-inserted scripts are never the parser's: nothing comes back to run here.
  (void)PrepareScript(0, 0);
}

void ScriptElement::ChildrenChanged(const ChildrenChangeRecord& change) {
  HtmlElement::ChildrenChanged(change);
  // A script that script inserted empty runs once it is given text.
  if (!parser_inserted_ && IsConnected() && !already_started_) (void)PrepareScript(0, 0);
}

std::string ScriptElement::Src() const {
  RefString src = GetStoredAttribute(GetHtmlNames().src_attr);
  Document* document = this->document();
  if (src.IsNull() || document == nullptr) return {};
  return ResolveUrl(*document, Utf8Text(src));
}

bool ScriptElement::IsAsync() const {
  return force_async_ || !GetStoredAttribute(GetHtmlNames().async_attr).IsNull();
}

void ScriptElement::SetAsync(bool async) {
  force_async_ = false;
  if (async) {
    RefString empty;
    MakeRefString(&empty, "");
    SetAttribute(GetHtmlNames().async_attr, empty);
  } else {
    (void)RemoveAttribute(GetHtmlNames().async_attr);
  }
}

RefString ScriptElement::ScriptText() const {
  // Optimization: the usual single text child is shared, not copied.
  Node* first = firstChild();
  if (first != nullptr && first->IsTextNode() && first->nextSibling() == nullptr) {
    return static_cast<CharacterData*>(first)->data();
  }
  std::u16string text;
  for (Node* child = first; child != nullptr; child = child->nextSibling()) {
    if (!child->IsTextNode()) continue;
    const RefString& data = static_cast<CharacterData*>(child)->data();
    for (uint32_t i = 0; i < data.Length(); ++i) text.push_back(data[i]);
  }
  return MakeRefString16(text.data(), static_cast<uint32_t>(text.size()));
}

bool ScriptElement::IsModuleScriptType() const {
  return LowerTrimmed(GetStoredAttribute(GetHtmlNames().type_attr)) == "module";
}

bool ScriptElement::IsClassicScriptType() const {
  const HtmlNames& names = GetHtmlNames();
  RefString type = GetStoredAttribute(names.type_attr);
  RefString language = GetStoredAttribute(AttributeName("language"));
  if (type.IsNull() || type.IsEmpty()) {
    if (!type.IsNull() || language.IsNull() || language.IsEmpty()) return true;
    return IsJavaScriptMimeType("text/" + LowerTrimmed(language));
  }
  return IsJavaScriptMimeType(LowerTrimmed(type));
}

PendingClassicScript* ScriptElement::PrepareScript(int32_t line, int32_t column) {
  if (already_started_) return nullptr;
  Document* document = this->document();
  if (document == nullptr || !IsConnected()) return nullptr;
  RefString src = GetStoredAttribute(GetHtmlNames().src_attr);
  if (src.IsNull() && ScriptText().IsEmpty()) return nullptr;
  bool module = IsModuleScriptType();
  if (!module && !IsClassicScriptType()) return nullptr;
  already_started_ = true;
  HtmlFrameHooks* frames = GetHtmlFrameHooks();
  if (frames == nullptr || document->frame() == nullptr) return nullptr;

  PendingClassicScript* pending = nullptr;
  // Held until a fetch, the queue or the caller keeps it.
  GcRootHandle<PendingClassicScript> hold;
  if (src.IsNull()) {
    // Inline: the policy sees the element's nonce and whether the parser inserted it.
    if (!document->policy().AllowsInlineScriptElement(document->url(), line, nonce_,
                                                      parser_inserted_, this, ScriptText())) {
      return nullptr;
    }
    // A classic script the parser reached while a sheet that blocks scripts still loads waits
    // for it, and the parser with it (the script may read the styles); any other runs now.
    if (!module && (!parser_inserted_ || document->HaveScriptBlockingSheetsLoaded())) {
      (void)frames->RunClassicScript(*document, ScriptText(), document->url(), line, column);
      return nullptr;
    }
    // An inline module script is ready at once, and waits where an external one would.
    pending = PendingClassicScript::CreateInline(this, line, column);
    hold = pending;
  } else {
    std::string url = ResolveUrl(*document, Utf8Text(src));
    if (url.empty()) {
      // A src that does not resolve fires error at once; parsing goes on.
      GcRootHandle<ScriptElement> keep(this);
      FireSimpleEvent(*this, "error");
      return nullptr;
    }
    // A URL the document's policies refuse fails like a failed fetch.
    if (!document->policy().AllowsScriptFromUrl(url, nonce_, parser_inserted_)) {
      GcRootHandle<ScriptElement> keep(this);
      FireSimpleEvent(*this, "error");
      return nullptr;
    }
    pending = PendingClassicScript::CreateForResource(this, url);
    hold = pending;
    pending->set_integrity(GetStoredAttribute(AttributeName("integrity")));
    const RefString cross_origin = GetStoredAttribute(AttributeName("crossorigin"));
    const std::string cross_origin_text = Utf8Text(cross_origin);
    pending->set_cors_mode(runtime_base::FetchCorsModeOfAttribute(
        cross_origin.IsNull() ? nullptr : &cross_origin_text));
    // The fetch holds the load event back until the script ran or failed.
    document->IncrementLoadEventDelayCount();
    pending->set_delaying_document(document);
  }
  pending->set_module(module);
  // An inline classic script waits only here: for the sheets, holding the parser.
  pending->set_disposition(pending->is_inline() && !module ? ScriptDisposition::kParserBlocking
                                                           : WaitingDisposition(module));
  bool queued = pending->disposition() == ScriptDisposition::kAsync ||
                pending->disposition() == ScriptDisposition::kInOrder;
  if (queued) {
    int32_t kind =
        pending->disposition() == ScriptDisposition::kAsync ? kAsyncScriptKind : kInOrderScriptKind;
    ScriptExecutionQueue::ForDocument(*document).AddPendingScript(pending, kind);
    queued_script_ = pending;
    pending->WatchForLoad([kind](PendingClassicScript* ready) {
      // The queue of the element's document now: a move took the waiting script along.
      ScriptExecutionQueue& queue =
          ScriptExecutionQueue::ForDocument(*ready->element()->document());
      if (!ready->ErrorOccurred()) {
        queue.MarkReady(ready, kind);
        return;
      }
      // A failed fetch leaves the queue (which lets go of it); its element gets `error` now.
      GcRootHandle<PendingClassicScript> keep(ready);
      queue.MarkFailed(ready, kind);
      ExecutePendingScript(ready);
    });
  }
  if (!pending->is_inline() && !module && parser_inserted_) {
    // The parser's classic scripts may be parsed in the background while they load.
    int32_t kind = pending->disposition() == ScriptDisposition::kParserBlocking
                       ? kStreamingParsingBlocking
                   : pending->disposition() == ScriptDisposition::kDeferred ? kStreamingDeferred
                                                                            : kStreamingAsync;
    (void)frames->StartScriptStreaming(*document, pending, kind);
  }
  if (!pending->is_inline()) {
    // The fetch keeps the record while it is out; a fetch dropped unanswered lets it go.
    frames->FetchScriptResponse(
        *document, pending->url(), pending->cors_mode(),
        [keep = GcRootHandle<PendingClassicScript>(pending)](bool ok, const std::string& text,
                                                             runtime_base::FetchResponseType type) {
          keep.Get()->NotifyFinished(ok, text, type);
        });
  }
  return queued ? nullptr : pending;
}

ScriptDisposition ScriptElement::WaitingDisposition(bool module) const {
  const HtmlNames& names = GetHtmlNames();
  if (!GetStoredAttribute(names.async_attr).IsNull()) return ScriptDisposition::kAsync;
  if (parser_inserted_) {
    // Module scripts of the parser always wait for the end of parsing.
    if (module) return ScriptDisposition::kDeferred;
    return GetStoredAttribute(names.defer_attr).IsNull() ? ScriptDisposition::kParserBlocking
                                                         : ScriptDisposition::kDeferred;
  }
  return force_async_ ? ScriptDisposition::kAsync : ScriptDisposition::kInOrder;
}

void ScriptElement::ExecutePendingScript(PendingClassicScript* pending) {
  GcRootHandle<PendingClassicScript> keep(pending);
  GcRootHandle<ScriptElement> element(pending->element());
  bool error = pending->ErrorOccurred();
  bool external = !pending->is_inline();
  bool module = pending->is_module();
  ScriptSourceRecord record;
  if (element.Get() != nullptr) {
    Document* document = element.Get()->document();
    record = pending->GetSource(document != nullptr ? document->url() : std::string(), &error);
  }
  // The streamer outlives the record: compilation may take its background parse (a suppressed
  // one is let go below).
  GcRootHandle<ScriptStreamer> streamer = pending->TakeStreamer();
  // The fetch raised this document's delay count, even if the element moved since.
  GcRootHandle<Document> delaying(pending->delaying_document());
  if (element.Get() != nullptr && element.Get()->queued_script_ == pending) {
    element.Get()->queued_script_ = nullptr;
  }
  pending->Dispose();
  if (element.Get() == nullptr) {
    if (streamer.Get() != nullptr) streamer.Get()->Cancel();
    if (delaying.Get() != nullptr) delaying.Get()->DecrementLoadEventDelayCount();
    return;
  }
  Document* document = element.Get()->document();
  if (error) {
    FireSimpleEvent(*element.Get(), "error");
  } else if (HtmlFrameHooks* frames = GetHtmlFrameHooks();
             frames != nullptr && document != nullptr) {
    if (!module) {
      (void)frames->RunClassicScript(*document, record.source_text, record.url, record.line,
                                     record.column, record.streamer);
    } else {
      (void)frames->RunModuleScript(*document, record.source_text, record.url, record.line,
                                    record.column);
    }
    if (external) FireSimpleEvent(*element.Get(), "load");
  }
  // A parse that was not compiled from is let go now rather than by the collector.
  if (streamer.Get() != nullptr) streamer.Get()->Cancel();
  if (delaying.Get() != nullptr) delaying.Get()->DecrementLoadEventDelayCount();
}

void ScriptElement::DidMoveToNewDocument(Document* old_document) {
  HtmlElement::DidMoveToNewDocument(old_document);
  // A queued script that has not loaded yet waits in its new document's queue instead.
  Document* document = this->document();
  if (queued_script_ == nullptr || old_document == nullptr || document == nullptr ||
      old_document == document) {
    return;
  }
  ScriptExecutionQueue* from = ScriptExecutionQueue::ExistingForDocument(*old_document);
  if (from == nullptr || !from->IsWaiting(queued_script_)) return;
  from->TransferWaitingScript(ScriptExecutionQueue::ForDocument(*document), queued_script_);
}

}  // namespace engine
