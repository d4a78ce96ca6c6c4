/*
 * Turns attribute changes, insertion and removal of a link element into calls on one link
 * resource, and reports that resource's outcome as a load or error event. OnAttributeChanged
 * parses values into fields and then processes the resource, which is made on first need from the
 * parsed rel. Insertion into a connected tree registers the link with the style engine before
 * processing. When a load ends, the event is posted as a task that holds its own load-event delay,
 * so the document's load event waits for it. The free functions parse attribute text and know
 * nothing of the element.
 */
#include "engine/html/elements/link_element.h"

#include <limits>
#include <string>
#include <string_view>

#include "base/callback/bind.h"
#include "engine/css/style_engine_state.h"
#include "engine/dom/events/event.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/html/elements/link_relation_list.h"
#include "engine/html/elements/link_resource.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/html_names.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

// The attributes the element reads.
struct LinkNames {
  QualifiedName* link_tag = HtmlTagName("link");
  QualifiedName* rel_attr = AttributeName("rel");
  QualifiedName* href_attr = AttributeName("href");
  QualifiedName* referrerpolicy_attr = AttributeName("referrerpolicy");
  QualifiedName* sizes_attr = AttributeName("sizes");
  QualifiedName* crossorigin_attr = AttributeName("crossorigin");
  QualifiedName* as_attr = AttributeName("as");
  QualifiedName* disabled_attr = AttributeName("disabled");
  QualifiedName* title_attr = AttributeName("title");
};

// Built on first use and never freed, so the name pointers stay valid for the life of the process.
// OnAttributeChanged compares them by address, not by text.
const LinkNames& Names() {
  static const LinkNames* const names = new LinkNames();
  return *names;
}

constexpr const char* kShadowTreeWarning =
    "A <link> element inside a shadow tree loads nothing unless it names a style sheet.";

const char* EventTypeText(LinkLoaderEvent type) {
  switch (type) {
    case LinkLoaderEvent::kLoad:
      return "load";
    case LinkLoaderEvent::kError:
      return "error";
    case LinkLoaderEvent::kPrepareStart:
      return "preparestart";
    case LinkLoaderEvent::kPrepareStop:
      return "preparestop";
    case LinkLoaderEvent::kPrepareLoad:
      return "prepareload";
    case LinkLoaderEvent::kPrepareDocumentLoaded:
      return "preparedomcontentloaded";
  }
  return "error";
}

// Only `text` is folded, so `keyword` must be given in lower case: "ANY" matches the keyword
// "any", but a keyword "Any" would match nothing. The length test comes first and keeps keyword[i]
// in range. Bytes outside A-Z are compared as they are.
bool EqualsIgnoringCase(std::string_view text, std::string_view keyword) {
  if (text.size() != keyword.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != keyword[i]) return false;
  }
  return true;
}

}  // namespace

bool ParseReferrerPolicyKeyword(const RefString& value, uint8_t* policy) {
  static constexpr std::pair<const char*, uint8_t> kKeywords[] = {
      {"no-referrer", kLinkPolicyNoReferrer},
      {"no-referrer-when-downgrade", kLinkPolicyNoReferrerWhenDowngrade},
      {"origin", kLinkPolicyOrigin},
      {"origin-when-cross-origin", kLinkPolicyOriginWhenCrossOrigin},
      {"same-origin", kLinkPolicySameOrigin},
      {"strict-origin", kLinkPolicyStrictOrigin},
      {"strict-origin-when-cross-origin", kLinkPolicyStrictOriginWhenCrossOrigin},
      {"unsafe-url", kLinkPolicyUnsafeUrl},
  };
  // The whole value has to match. Nothing is trimmed, so " origin" with a leading space names no
  // policy.
  std::string text = Utf8Text(value);
  for (const auto& [keyword, named] : kKeywords) {
    if (EqualsIgnoringCase(text, keyword)) {
      *policy = named;
      return true;
    }
  }
  return false;
}

namespace {

LinkCorsSetting ParseCorsSetting(const RefString& value) {
  // Null means the attribute is absent, which differs from an empty value: a bare crossorigin
  // attribute falls through to kAnonymous.
  if (value.IsNull()) return LinkCorsSetting::kNone;
  return EqualsIgnoringCase(Utf8Text(value), "use-credentials") ? LinkCorsSetting::kUseCredentials
                                                                : LinkCorsSetting::kAnonymous;
}

// A decimal number of at most 31 bits, or -1.
int64_t ParseDimension(std::string_view digits) {
  // An empty side of a size is refused here: "x16" has no width, so ParseIconSizes drops the
  // token.
  if (digits.empty()) return -1;
  int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
    // Testing after every digit keeps `value` within 31 bits before the next multiplication, so
    // the 64-bit arithmetic can't overflow however long the text is. "2147483647" is accepted and
    // "2147483648" gives -1.
    if (value > std::numeric_limits<int32_t>::max()) return -1;
  }
  return value;
}

// Null for a node without a document as well as for a document without style state, so callers
// test the result and skip their style step.
StyleEngineState* StyleStateOf(const Node& node) {
  Document* document = node.document();
  return document != nullptr ? document->style_engine() : nullptr;
}

}  // namespace

uint8_t ParseReferrerPolicy(const RefString& value) {
  uint8_t policy = kLinkPolicyDefault;
  return ParseReferrerPolicyKeyword(value, &policy) ? policy : kLinkPolicyDefault;
}

// LinkLoadEventDelay. ---------------------------------------------------------------------------

LinkLoadEventDelay::LinkLoadEventDelay(Document& document) : document_(&document) {
  document.IncrementLoadEventDelayCount();
}

LinkLoadEventDelay::LinkLoadEventDelay(LinkLoadEventDelay&& other) noexcept
    : document_(other.document_) {
  // The count was raised once, so only one holder may lower it. If the source kept its document,
  // both destructors would decrement.
  other.document_ = nullptr;
}

LinkLoadEventDelay::~LinkLoadEventDelay() {
  // A moved-from holder has no document and holds nothing back.
  if (Document* document = document_.Get()) document->DecrementLoadEventDelayCount();
}

// For example, "16x16 any 32X48 big" gives (16, 16), (0, 0), (32, 48). A literal "0x0" gives the
// same pair as "any". Duplicates are not filtered here.
std::vector<std::pair<int32_t, int32_t>> ParseIconSizes(const DomTokenList& tokens) {
  std::vector<std::pair<int32_t, int32_t>> sizes;
  for (uint32_t i = 0; i < tokens.Length(); ++i) {
    std::string token = Utf8Text(tokens.Item(i));
    if (EqualsIgnoringCase(token, "any")) {
      sizes.emplace_back(0, 0);
      continue;
    }
    // The split is at the first x. In "16x16x16" the height text is therefore "16x16", which is
    // not a number, and the token is dropped.
    size_t x = token.find_first_of("xX");
    if (x == std::string::npos) continue;
    int64_t width = ParseDimension(std::string_view(token).substr(0, x));
    // When the x is the last character, x + 1 equals the token's size. That is still a valid start
    // for substr and yields an empty view, hence -1.
    int64_t height = ParseDimension(std::string_view(token).substr(x + 1));
    if (width < 0 || height < 0) continue;
    sizes.emplace_back(static_cast<int32_t>(width), static_cast<int32_t>(height));
  }
  return sizes;
}

// LinkElement. ----------------------------------------------------------------------------------

LinkElement* LinkElement::Create(Document& document, int32_t flags) {
  // Any flag value other than kCreatedByParser makes a link that doesn't count as parser-made.
  return MakeNode<LinkElement>(&document, flags == kCreatedByParser);
}

LinkElement::LinkElement(Document* document, bool created_by_parser)
    : HtmlElement(Names().link_tag, document),
      sizes_(MakeGarbageCollected<AttributeTokenList>(this, Names().sizes_attr)),
      rel_list_(MakeGarbageCollected<LinkRelationList>(this)),
      created_by_parser_(created_by_parser) {
  HeapWriteBarrier(this, sizes_);
  HeapWriteBarrier(this, rel_list_);
  // From here on a change of the sizes list calls TokenListValueChanged on this element, which is
  // how icon_sizes_ is kept in step with the attribute.
  sizes_->set_observer(this);
}

LinkElement* ToLinkElement(Node* node) {
  if (node == nullptr || !node->IsElementNode()) return nullptr;
  auto* element = static_cast<Element*>(node);
  // The class is final, so one record address identifies it exactly, and the downcast below is
  // valid only after this test.
  if (element->GetWrapperTypeRecord() != &LinkElement::kWrapperTypeRecord) return nullptr;
  return static_cast<LinkElement*>(element);
}

// These members are raw pointers into the collected heap. A new member of that sort must be traced
// here too, or the collector won't see that the element still uses its target.
void LinkElement::Trace(GcTracer* tracer) const {
  tracer->TraceMember(resource_);
  tracer->TraceMember(sizes_);
  tracer->TraceMember(rel_list_);
  HtmlElement::Trace(tracer);
}

void LinkElement::OnAttributeChanged(const AttributeChange& change) {
  const LinkNames& names = Names();
  const QualifiedName* name = change.name;
  const RefString& value = change.new_value;
  if (name == names.rel_attr) {
    // Must come before ProcessResource: both the shadow-tree test and the choice of resource kind
    // read rel_.
    rel_ = ParseLinkRelTokens(value);
    rel_list_->UpdateTokens(value);
    ProcessResource();
  } else if (name == names.href_attr) {
    ReportToWorldActivityLog("link", change);
    ProcessResource();
  } else if (name == GetHtmlNames().type_attr) {
    type_ = value;
    ProcessResource();
  } else if (name == GetHtmlNames().media_attr) {
    media_ = value;
    ProcessResource();
  } else if (name == names.referrerpolicy_attr) {
    // The reset comes first so that removing or emptying the attribute returns to the default. The
    // feature is counted only for a non-empty value, whether or not it names a known policy.
    referrer_policy_ = kLinkPolicyDefault;
    if (!value.IsNull() && !value.IsEmpty()) {
      referrer_policy_ = ParseReferrerPolicy(value);
      if (Document* document = this->document()) {
        document->CountFeatureUse(kLinkReferrerPolicyAttributeFeature);
      }
    }
  } else if (name == names.sizes_attr) {
    // The list reports back through TokenListValueChanged.
    sizes_->DidUpdateValue(value);
  } else if (name == names.crossorigin_attr) {
    cors_setting_ = ParseCorsSetting(value);
    ProcessResource();
  } else if (name == names.as_attr) {
    as_ = value;
    ProcessResource();
  } else if (name == names.disabled_attr) {
    if (Document* document = this->document()) {
      document->CountFeatureUse(kLinkDisabledAttributeFeature);
    }
    // This doesn't make a resource. If the attribute is set before one exists, CreateLinkResource
    // looks at the attribute itself when it makes the style sheet.
    if (LinkStyleSheetResource* sheet = StylesheetResource()) {
      // A boolean attribute: present, whatever its value (script writes it empty), it disables.
      sheet->SetDisabledState(!value.IsNull());
    }
  } else if (name == names.title_attr) {
    if (LinkStyleSheetResource* sheet = StylesheetResource()) sheet->SetSheetTitle(value);
  }
  // Note: every attribute also takes the base's steps (tree version, style invalidation, the
  // shared HTML attributes): selectors over the link's attributes must see the change too.
  HtmlElement::OnAttributeChanged(change);
}

bool LinkElement::ShouldProcessResource() const {
  return IsConnected() && (!IsInShadowTree() || rel_.AllowedInShadowTree());
}

LinkResource* LinkElement::GetOrCreateLinkResource() {
  // Tested before the existing resource is returned, so a disconnected link gets null even if it
  // already has one. Attribute changes made meanwhile only update the fields, and ProcessResource
  // does nothing until the link is connected again.
  if (!ShouldProcessResource()) return nullptr;
  // Once made, the resource is kept, through removal and reinsertion as well. Later rel changes
  // process the same object and don't choose a kind again.
  if (resource_ != nullptr) return resource_;
  resource_ = CreateLinkResource();
  if (resource_ != nullptr) HeapWriteBarrier(this, resource_);
  return resource_;
}

// The order of the tests is the precedence: import, then notify, then client. A rel that sets both
// the import and the client flag gets an import resource, and one that sets none of the three gets
// a style-sheet resource.
LinkResource* LinkElement::CreateLinkResource() {
  LinkResourceFactory& factory = GetLinkResourceFactory();
  if ((rel_.kind_flags & kLinkKindImport) != 0) return factory.CreateImportResource(*this);
  if ((rel_.kind_flags & kLinkKindNotify) != 0) return factory.CreateNotifyResource(*this);
  if ((rel_.kind_flags & kLinkKindClient) != 0) {
    // The frame's client makes this kind, for documents it shows; none without a frame.
    Document* document = this->document();
    HtmlFrameHooks* frames = GetHtmlFrameHooks();
    // A null result isn't remembered: resource_ stays null, and the next GetOrCreateLinkResource
    // call tries again.
    if (document == nullptr || frames == nullptr) return nullptr;
    return frames->CreateClientLinkResource(*document, *this);
  }
  LinkStyleSheetResource* sheet = factory.CreateStyleSheetResource(*this);
  if (HasAttribute(Names().disabled_attr)) {
    if (Document* document = this->document()) {
      document->CountFeatureUse(kLinkDisabledAttributeFeature);
    }
    sheet->SetDisabledState(true);
  }
  return sheet;
}

void LinkElement::ProcessResource() {
  if (LinkResource* resource = GetOrCreateLinkResource()) resource->Process();
}

LinkStyleSheetResource* LinkElement::StylesheetResource() const {
  if (resource_ == nullptr || resource_->Kind() != LinkResourceKind::kStyleSheet) return nullptr;
  return static_cast<LinkStyleSheetResource*>(resource_);
}

bool LinkElement::HasStyleSheetResource() {
  LinkResource* resource = GetOrCreateLinkResource();
  return resource != nullptr && resource->Kind() == LinkResourceKind::kStyleSheet;
}

// False when no resource has been made, and false after ClearCreatedByParser even if the sheet is
// still missing.
bool LinkElement::IsWaitingForSheet() const {
  LinkStyleSheetResource* sheet = StylesheetResource();
  return sheet != nullptr && !sheet->HasSheet() && created_by_parser_;
}

Document* LinkElement::ImportedDocument() const {
  if (resource_ == nullptr || resource_->Kind() != LinkResourceKind::kImport) return nullptr;
  auto* import = static_cast<LinkImportResource*>(resource_);
  // The resource outlives removal from the tree, so the connection has to be checked separately.
  if (!import->HasTarget() || !IsConnected()) return nullptr;
  if (import->TargetState() == kImportFailed) return nullptr;
  return import->TargetDocument();
}

int32_t LinkElement::InsertedInto(ParentNode* insertion_point) {
  HtmlElement::InsertedInto(insertion_point);
  ReportToActivityLogWithTwoAttributes("link", Names().rel_attr, Names().href_attr);
  if (!insertion_point->IsConnected()) return 0;
  if (!ShouldProcessResource()) {
    if (Document* document = this->document()) {
      // Placed where the parser is, or on no line for script's insertions.
      document->AddConsoleMessage({.source = kConsoleSourceRendering,
                                   .level = kConsoleLevelWarning,
                                   .text = kShadowTreeWarning});
    }
    return 0;
  }
  // Registered before processing, so the style engine already lists the link as a candidate when
  // its resource starts work.
  if (StyleEngineState* state = StyleStateOf(*this)) state->AddCandidateNode(this);
  ProcessResource();
  // Tested again because ProcessResource may have made nothing, for instance when the frame's
  // client supplied no resource.
  if (resource_ != nullptr) resource_->OwnerInserted();
  return 0;
}

void LinkElement::RemovedFrom(ParentNode* insertion_point) {
  HtmlElement::RemovedFrom(insertion_point);
  // Cleans up only when the link has really left a connected tree: the place it was removed from
  // was connected and the link no longer is.
  if (!insertion_point->IsConnected() || IsConnected()) return;
  // The style state and the scope come from the insertion point, which still belongs to the tree
  // the link was registered in.
  if (StyleEngineState* state = StyleStateOf(*insertion_point)) {
    state->RemoveCandidateNode(this, insertion_point->scope());
  }
  // The resource is told but not dropped, so reinsertion finds it and calls OwnerInserted on the
  // same object.
  if (resource_ != nullptr) resource_->OwnerRemoved();
}

// Compares local names only, so a namespace on the entry makes no difference. IsUrlAttributeName
// instead accepts just the one href name, by address.
bool LinkElement::IsUrlAttribute(const AttributeEntry& entry) const {
  return entry.name->local_name() == Names().href_attr->local_name();
}

bool LinkElement::IsUrlAttributeName(const QualifiedName* name) {
  return name == Names().href_attr;
}

const QualifiedName* LinkElement::SubresourceAttributeName() const {
  // Relies on type_ as last stored by OnAttributeChanged. The match covers the whole value, so
  // "text/css; charset=utf-8" gives null.
  return EqualsIgnoringCase(Utf8Text(type_), "text/css") ? Names().href_attr : nullptr;
}

runtime_base::ParsedUrl LinkElement::Href() {
  RefString href = GetAttributeByQualifiedName(Names().href_attr);
  Document* document = this->document();
  if (href.IsNull() || href.IsEmpty() || document == nullptr) return runtime_base::ParsedUrl();
  return document->ResolveUrl(href);
}

void LinkElement::ClearCreatedByParser() {
  SetFlag(kNodeChildrenFinishedParsing);
  created_by_parser_ = false;
  // What matched the parser's element (and its later siblings) may match differently now.
  MarkForStyleRecalc(kNodeLocalStyleChange, "link no longer parser-made");
  if (Node* parent = parentNode(); parent != nullptr && !parent->IsDocumentNode()) {
    // The parent's whole subtree is marked because the link's later siblings lie outside the
    // link's own mark. When the parent is the document node, only the link's mark is made.
    parent->MarkForStyleRecalc(kNodeSubtreeStyleChange, "link no longer parser-made");
  }
}

void LinkElement::TokenListValueChanged() { DidChangeSizesTokens(); }

void LinkElement::DidChangeSizesTokens() {
  icon_sizes_ = ParseIconSizes(*sizes_);
  // Uses the existing resource directly rather than ProcessResource, so a change of sizes never
  // makes a resource.
  if (resource_ != nullptr) resource_->Process();
}

void LinkElement::DispatchLinkEvent(LinkLoaderEvent type) {
  Event* event = Event::CreateWithCurrentTime(InternedString(EventTypeText(type)).string(),
                                              /*bubbles=*/false, /*cancelable=*/false);
  (void)DispatchTrustedEvent(event);
}

bool LinkElement::StartStylesheetLoad() {
  LinkStyleSheetResource* sheet = StylesheetResource();
  if (sheet == nullptr || sheet->loading() || sheet->IsSheetParsing()) return false;
  // Set before StartLoad: if the load ended inside that call and reported through
  // NotifyLoadFinished, setting the flag afterwards would undo the cleared state.
  sheet->set_loading(true);
  sheet->StartLoad();
  return true;
}

void LinkElement::NotifyLoadFinished(int32_t status) {
  LinkStyleSheetResource* sheet = StylesheetResource();
  if (sheet == nullptr || sheet->finished()) return;
  // The outcome is recorded before the task is posted, since DispatchLoadOutcome asks the resource
  // for it only when the task runs.
  sheet->set_load_succeeded(status == 0);
  sheet->set_loading(false);
  PostLoadEventTask(*sheet->owner());
  sheet->set_finished();
  // The posted event delays the document's load from here on.
  sheet->EndDocumentLoadDelay();
}

void LinkElement::BlockRendering() {
  LinkStyleSheetResource* sheet = StylesheetResource();
  // The state doubles as the guard against counting twice: a second call finds 2 and leaves. It is
  // set even when there is no style engine to tell.
  if (sheet == nullptr || sheet->blocking_state() >= 2) return;
  sheet->set_blocking_state(2);
  if (StyleEngineState* state = StyleStateOf(*this)) {
    state->AddPendingSheet(sheet->pending_sheet_flag());
  }
}

void LinkElement::PostLoadEventTask(LinkElement& element) {
  Document* document = element.document();
  if (document == nullptr) return;
  // Taken now, not when the task runs, so there is no gap in which the document could complete. It
  // moves into the callback together with a root handle that keeps the element alive until then. A
  // link without a document posts nothing.
  LinkLoadEventDelay delay(*document);
  GcRootHandle<LinkElement> target(&element);
  PostTaskForDocument(*document, kDomManipulationTaskType,
                      base::BindOnce(
                          [](GcRootHandle<LinkElement> target, LinkLoadEventDelay delay) {
                            target.Get()->DispatchLoadOutcome();
                            // The delay is released as the call returns, after the event.
                          },
                          std::move(target), std::move(delay)));
}

void LinkElement::DispatchLoadOutcome() {
  // Read when the task runs, so it reflects the resource at that moment. An element without a
  // resource reports an error.
  bool loaded = resource_ != nullptr && resource_->HasLoaded();
  DispatchLinkEvent(loaded ? LinkLoaderEvent::kLoad : LinkLoaderEvent::kError);
}

LinkDeclaration LinkElement::Describe() const {
  LinkDeclaration declared;
  declared.icon_kind = rel_.icon_kind;
  declared.rel_flags = rel_.type_flags;
  // Pairs are flattened to width then height: (16, 16), (32, 48) become 16, 16, 32, 48. The list
  // therefore has an even length, and readers must step through it two at a time.
  for (const auto& [width, height] : icon_sizes_) {
    declared.icon_sizes.push_back(width);
    declared.icon_sizes.push_back(height);
  }
  return declared;
}

}  // namespace engine
