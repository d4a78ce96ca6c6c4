#include "engine/html/elements/link_style_resource.h"

#include <string>

#include "engine/css/cssom/style_sheet.h"
#include "engine/css/media/parsed_media_query_list.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/style_engine_state.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/html/csp/document_integrity.h"
#include "engine/html/elements/link_element.h"
#include "engine/html/html_names.h"

namespace engine {
namespace {

StyleEngineState* StyleStateOf(const Node& node) {
  Document* document = node.document();
  return document != nullptr ? document->style_engine() : nullptr;
}

LinkStyleResource* ResourceOf(Node& owner) {
  LinkElement* link = ToLinkElement(&owner);
  if (link == nullptr) return nullptr;
  // Only this class hands its owner calls to the sheets it makes.
  return static_cast<LinkStyleResource*>(link->StylesheetResource());
}

// What a sheet object of a link asks its owner while the sheet's imports load.
bool SheetLoaded(Node& owner) {
  LinkStyleResource* resource = ResourceOf(owner);
  if (resource == nullptr) return true;
  if (resource->IsSheetParsing()) return false;
  resource->RemovePendingSheet();
  return true;
}

void NotifyLoadedSheet(Node& owner, bool load_error) {
  if (LinkElement* link = ToLinkElement(&owner)) link->NotifyLoadFinished(load_error ? 1 : 0);
}

void StartLoadingDynamicSheet(Node& owner) {
  if (LinkElement* link = ToLinkElement(&owner)) link->BlockRendering();
}

constexpr StyleSheetOwnerCalls kLinkOwnerCalls = {
    .sheet_loaded = &SheetLoaded,
    .notify_loaded_sheet = &NotifyLoadedSheet,
    .start_loading_dynamic_sheet = &StartLoadingDynamicSheet,
};

QualifiedName* TitleName() {
  static QualifiedName* const name = AttributeName("title");
  return name;
}

QualifiedName* IntegrityName() {
  static QualifiedName* const name = AttributeName("integrity");
  return name;
}

runtime_base::FetchCorsMode CorsModeOf(LinkCorsSetting setting) {
  switch (setting) {
    case LinkCorsSetting::kNone:
      return runtime_base::FetchCorsMode::kNoCors;
    case LinkCorsSetting::kAnonymous:
      return runtime_base::FetchCorsMode::kAnonymous;
    case LinkCorsSetting::kUseCredentials:
      return runtime_base::FetchCorsMode::kUseCredentials;
  }
  return runtime_base::FetchCorsMode::kNoCors;
}

std::string AsciiLowerTrimmed(std::string value) {
  const char* kSpace = " \t\n\f\r";
  size_t start = value.find_first_not_of(kSpace);
  if (start == std::string::npos) return std::string();
  size_t end = value.find_last_not_of(kSpace);
  value = value.substr(start, end - start + 1);
  for (char& c : value) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return value;
}

}  // namespace

bool IsAcceptableStyleSheetType(const RefString& type) {
  // The MIME type of the content type: what stands before its parameters.
  std::string text = Utf8Text(type);
  std::string lowered = AsciiLowerTrimmed(text.substr(0, text.find(';')));
  return lowered.empty() || lowered == "text/css";
}

LinkStyleResource* LinkStyleResource::Create(LinkElement& owner) {
  auto* resource = MakeGarbageCollected<LinkStyleResource>(&owner);
  RegisterPreFinalizer(resource);
  return resource;
}

LinkStyleResource::LinkStyleResource(LinkElement* owner) : LinkStyleSheetResource(owner) {}

LinkStyleResource::~LinkStyleResource() = default;

void LinkStyleResource::Trace(GcTracer* tracer) const {
  tracer->TraceMember(resource_);
  tracer->TraceMember(sheet_);
  LinkStyleSheetResource::Trace(tracer);
}

bool LinkStyleResource::IsSheetParsing() const {
  return sheet_ != nullptr && sheet_->contents()->IsLoadingImports();
}

bool LinkStyleResource::IsAlternate() const {
  return owner()->rel().IsAlternate() && disabled_state_ == kDisabledUnset;
}

void LinkStyleResource::Process() {
  // A disabled sheet is not loaded, and one the link no longer names goes.
  bool disabled = disabled_state_ == kExplicitlyDisabled;
  bool not_needed = disabled || StartSheetFetchIfNeeded() == kFetchNotNeeded;
  if (!not_needed || sheet_ == nullptr) return;
  ClearSheet();
}

int32_t LinkStyleResource::StartSheetFetchIfNeeded() {
  LinkElement* link = owner();
  if (!link->rel().IsStyleSheet() || !IsAcceptableStyleSheetType(link->type_value())) {
    return kFetchNotNeeded;
  }
  Document* document = link->document();
  StyleSheetFetcher* fetcher = GetStyleSheetFetcher();
  if (document == nullptr || fetcher == nullptr || !fetcher->HasLoader(*document)) {
    return kFetchNotNeeded;
  }
  runtime_base::ParsedUrl url = link->Href();
  if (!url.is_valid()) return kFetchNotNeeded;

  // A new load replaces the one under way.
  if (resource_ != nullptr) {
    RemovePendingSheet();
    ReleaseFetch();
    fetch_following_cors_ = false;
    EndDocumentLoadDelay();
  }
  if (!LinkMayLoad()) return kFetchBailed;

  BeginLoadCycle();
  error_reported_ = false;
  StyleEngineState* state = document->style_engine();
  RefString title = link->GetAttributeByQualifiedName(TitleName());
  if (state != nullptr && !title.IsNull() && !title.IsEmpty() && !IsAlternate() &&
      disabled_state_ != kEnabledByScript && !link->IsInShadowTree()) {
    state->SetPreferredSheetSetName(title);
    state->MarkDocumentScopeDirty();
  }

  // Only a sheet that applies now, was in the markup and is the page's own (not an alternate)
  // holds rendering back; any other counts as pending without blocking.
  bool media_matches = MediaMatches();
  bool blocking = media_matches && !IsAlternate() && link->created_by_parser();
  if (blocking) {
    link->BlockRendering();
  } else if (blocking_state() < 1) {
    set_blocking_state(1);
  }

  StyleSheetRequest request;
  request.url = url;
  MakeRefString(&request.url_text, url.text().c_str());
  request.initiator = "link";
  request.may_share = true;
  // A sheet that shows nothing now waits behind the page's other requests.
  request.deferred = !media_matches || IsAlternate();
  // A crossorigin attribute asks in a CORS mode, so a server that allows the document's origin
  // opens the sheet's rules to it.
  request.cors_mode = CorsModeOf(link->cors_setting());
  fetch_following_cors_ = request.cors_mode != runtime_base::FetchCorsMode::kNoCors;
  request.integrity = link->GetAttributeByQualifiedName(IntegrityName());
  StyleSheetResource* resource = fetcher->FetchStyleSheetResource(*document, request);
  if (resource == nullptr) {
    // Refused at once.
    set_loading(false);
    RemovePendingSheet();
    ReportLoadError();
    return kFetchStarted;
  }
  resource_ = resource;
  HeapWriteBarrier(this, resource_);
  // The document's load waits for the sheet (and the imports it names) to be reported.
  DelayDocumentLoad(*document);
  // A resource that has finished already reports at once.
  resource->AddClient(this);
  return kFetchStarted;
}

void LinkStyleResource::OnSheetFinished(const RefString& url,
                                        const runtime_base::ParsedUrl& base_url,
                                        int32_t /*referrer_policy*/, const RefString& charset,
                                        StyleSheetResource* resource) {
  // A resource this link let go of may still report; only the one it holds is taken in.
  if (resource != resource_) return;
  OnSheetFetched(url, base_url, charset, resource);
}

void LinkStyleResource::OnSheetFetched(const RefString& url,
                                       const runtime_base::ParsedUrl& base_url,
                                       const RefString& charset, StyleSheetResource* resource) {
  LinkElement* link = owner();
  Document* document = link->document();
  if (!link->IsConnected() || document == nullptr) {
    ReleaseFetch();
    set_loading(false);
    RemovePendingSheet();
    ClearSheet();
    EndDocumentLoadDelay();
    return;
  }

  // Bytes that do not match the integrity metadata the request carried (or that the page may
  // not read, so cannot vouch for) are no sheet: nothing applies and the owner hears of the
  // error. The check is made while the link still has the attribute.
  RefString integrity = link->GetAttributeByQualifiedName(IntegrityName());
  const RefString& metadata = resource->integrity();
  if (!resource->IsError() && !integrity.IsNull() && !integrity.IsEmpty() && !metadata.IsNull() &&
      !metadata.IsEmpty()) {
    if (resource->integrity_disposition() == StyleSheetResource::kIntegrityUnchecked) {
      const std::string& body = resource->body();
      bool passed = CheckIntegrityAttribute(Utf8Text(metadata), document, resource->response_type(),
                                            body.data(), body.size(), resource->url().text());
      resource->set_integrity_disposition(passed ? StyleSheetResource::kIntegrityPassed
                                                 : StyleSheetResource::kIntegrityFailed);
    }
    if (resource->integrity_disposition() == StyleSheetResource::kIntegrityFailed) {
      FailLoad();
      return;
    }
  }
  // A failed or refused fetch gives no sheet at all (none in the document's list, null from the
  // element), and the owner hears of the error.
  if (resource->IsError()) {
    FailLoad();
    return;
  }

  // The sheet's own URLs complete against the URL the response came from.
  const StyleParserContext* context =
      StyleParserContext::ForDocument(*document, base_url, charset, 0);
  // The resource outlives the load events below, after which it may keep the parse.
  GcRootHandle<StyleSheetResource> keep_resource(resource);
  // Another link that took the same resource parsed its text already: the rules are shared, and
  // the first change a script makes through either sheet copies them.
  ParsedStyleSheet* contents = resource->CachedSheetFor(*context);
  const bool restored = contents != nullptr;
  if (restored) {
    contents->SetFlag(ParsedStyleSheet::kTextCached, true);
  } else {
    contents = ParsedStyleSheet::Create(nullptr, url, context);
    contents->set_owner_document(document);
  }
  ClearSheet();
  if (!restored) contents->ParseResourceText(*resource);
  sheet_ = StyleSheet::CreateWithOwnerNode(contents, link);
  HeapWriteBarrier(this, sheet_);
  sheet_->set_owner_calls(&kLinkOwnerCalls);
  RefString media = link->media_value();
  if (!media.IsNull() && !media.IsEmpty()) {
    sheet_->SetMediaQueries(ParsedMediaQueryList::ParseText(media));
  }
  if (!link->IsInShadowTree()) {
    sheet_->set_title(link->GetAttributeByQualifiedName(TitleName()));
  }
  if (disabled_state_ == kExplicitlyDisabled) sheet_->SetDisabled(true);
  // The resource is held until here: rule access depends on how its fetch ended.
  if (resource_ == resource) {
    GrantCrossOriginRuleAccess(sheet_);
    ReleaseFetch();
  }
  set_loading(false);
  if (StyleEngineState* state = document->style_engine()) state->MarkNodeScopeDirty(link->scope());
  // Ends the pending state once the sheet's imports have arrived, and fires load or error.
  contents->NotifyLoadCompleted();
  // A parse that can be shared stays with the resource for the next sheet fetched through it.
  if (!restored) resource->SetCachedSheet(contents);
}

void LinkStyleResource::FailLoad() {
  ReleaseFetch();
  fetch_following_cors_ = false;
  set_loading(false);
  RemovePendingSheet();
  ClearSheet();
  ReportLoadError();
}

void LinkStyleResource::GrantCrossOriginRuleAccess(StyleSheet* sheet) {
  if (!fetch_following_cors_) return;
  fetch_following_cors_ = false;
  Document* document = owner()->document();
  if (sheet == nullptr || resource_ == nullptr || resource_->IsError() || document == nullptr) {
    return;
  }
  // The fetch layer failed a CORS-mode response the server did not allow, so one that came
  // through is the document's to read.
  sheet->SetAllowedRuleAccessOrigin(document->origin_ref());
}

void LinkStyleResource::ChangeDisabledState(bool disabled) {
  int32_t new_state = disabled ? kExplicitlyDisabled : kEnabledByScript;
  if (new_state == disabled_state_) return;
  int32_t old_state = disabled_state_;
  disabled_state_ = new_state;
  LinkElement* link = owner();
  if (loading() || IsSheetParsing()) {
    if (new_state == kExplicitlyDisabled) {
      RemovePendingSheet();
      return;
    }
    // Enabled while it loads: an alternate sheet script turned on, or a sheet that was disabled,
    // now holds rendering back.
    bool alternate = link->rel().IsAlternate();
    if ((alternate || old_state == kExplicitlyDisabled) && blocking_state() < 2) {
      link->BlockRendering();
    }
    return;
  }
  if (sheet_ != nullptr) {
    sheet_->SetDisabled(new_state == kExplicitlyDisabled);
    return;
  }
  if (new_state == kEnabledByScript && link->ShouldProcessResource()) Process();
}

void LinkStyleResource::ApplySheetTitle(const RefString& title) {
  LinkElement* link = owner();
  if (!link->IsConnected() || link->IsInShadowTree() || !link->rel().IsStyleSheet()) return;
  if (sheet_ != nullptr) sheet_->set_title(title);
  if (title.IsNull() || title.IsEmpty() || disabled_state_ != kDisabledUnset || IsAlternate()) {
    return;
  }
  // The href as the link would load it: stripped of markup spaces and completed; a blank one
  // names no sheet.
  static QualifiedName* const href_attr = AttributeName("href");
  runtime_base::ParsedUrl href = link->ResolvedUrlAttribute(href_attr);
  StyleEngineState* state = StyleStateOf(*link);
  if (state != nullptr && href.is_valid() && !href.is_empty()) {
    state->SetPreferredSheetSetName(title);
  }
}

void LinkStyleResource::RemovePendingSheet() {
  int32_t type = blocking_state();
  set_blocking_state(0);
  LinkElement* link = owner();
  StyleEngineState* state = StyleStateOf(*link);
  if (type == 0 || state == nullptr) return;
  if (type == 2) {
    state->RemovePendingSheet(link, *pending_sheet_flag());
    *pending_sheet_flag() = 0;
    return;
  }
  if (!link->IsConnected()) return;
  // Outside the lifecycle states where style is brought up to date (a document not yet
  // showing, or going away), a scope whose sheets the engine already keeps is left as it is.
  Document* document = link->document();
  if (!IsActiveLifecycleState(document->lifecycle_state()) &&
      state->FindScopeStyleRecord(link->scope()) != nullptr) {
    return;
  }
  state->MarkNodeScopeDirty(link->scope());
}

bool LinkStyleResource::LinkMayLoad() const {
  // A link in a shadow tree loads only a sheet.
  const LinkElement* link = owner();
  return link->IsConnected() && (!link->IsInShadowTree() || link->rel().IsStyleSheet());
}

void LinkStyleResource::DetachFromOwner() {
  ClearSheet();
  if (loading()) RemovePendingSheet();
  EndDocumentLoadDelay();
}

void LinkStyleResource::ClearSheet() {
  if (sheet_ == nullptr) return;
  sheet_->ClearOwnerNode();
  sheet_ = nullptr;
  LinkElement* link = owner();
  if (StyleEngineState* state = StyleStateOf(*link); state != nullptr && link->IsConnected()) {
    state->MarkNodeScopeDirty(link->scope());
  }
}

void LinkStyleResource::ReleaseFetch() {
  if (resource_ == nullptr) return;
  resource_->RemoveClient(this);
  resource_ = nullptr;
}

void LinkStyleResource::ReportLoadError() {
  if (error_reported_) return;
  error_reported_ = true;
  owner()->NotifyLoadFinished(1);
}

bool LinkStyleResource::MediaMatches() const {
  const RefString& media = owner()->media_value();
  if (media.IsNull() || media.IsEmpty()) return true;
  StyleEngineState* state = StyleStateOf(*owner());
  if (state == nullptr) return true;
  ParsedMediaQueryList* queries = ParsedMediaQueryList::ParseText(media);
  bool matches = queries->Evaluate(state->EnsureMediaQueryEvaluator());
  ParsedMediaQueryList::Release(queries);
  return matches;
}

ParsedStyleSheet* LinkStyleResource::SheetOfOwner(Node* node, const ParsedMediaQueryList** media) {
  *media = nullptr;
  LinkElement* link = ToLinkElement(node);
  LinkStyleSheetResource* held = link != nullptr ? link->StylesheetResource() : nullptr;
  StyleSheet* sheet = held != nullptr ? held->AttachedSheet() : nullptr;
  if (sheet == nullptr) return nullptr;
  // Only this class attaches sheets.
  auto* resource = static_cast<LinkStyleResource*>(held);
  // A disabled sheet, and an alternate one nobody selected, take no part in style.
  if (sheet->disabled() || resource->IsAlternate()) return nullptr;
  *media = sheet->media_queries();
  return sheet->contents();
}

StyleSheet* LinkStyleResource::SheetObjectOfOwner(Node* node) {
  LinkElement* link = ToLinkElement(node);
  if (link == nullptr || link->StylesheetResource() == nullptr) return nullptr;
  return link->StylesheetResource()->AttachedSheet();
}

}  // namespace engine
