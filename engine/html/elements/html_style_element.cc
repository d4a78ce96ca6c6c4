#include "engine/html/elements/html_style_element.h"

#include <string>

#include "base/callback/bind.h"
#include "engine/css/cssom/style_sheet.h"
#include "engine/css/media/parsed_media_query_list.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/style_engine_state.h"
#include "engine/dom/events/event.h"
#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/parser/markup_document_parser.h"
#include "engine/heap/ascii_case.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/html_names.h"
#include "engine/html/load_event_delay_token.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

RefString ChildText(const Node& element) {
  Node* first = element.firstChild();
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

QualifiedName* TitleAttributeName() {
  static QualifiedName* const name = AttributeName("title");
  return name;
}

// A type attribute names a style language other than CSS: the element's text is no sheet.
bool NamesAnotherStyleLanguage(const RefString& type) {
  return !type.IsNull() && !type.IsEmpty() && !EqualsIgnoringAsciiCase(type, "text/css");
}

// Optimization: the sheet last parsed for a document without style bookkeeping, so that the
// document's next style element of the same text (the built-in shadow tree of every disclosure
// widget holds one) shows the same contents rather than parsing them again. Both handles are
// weak: the entry holds nothing alive. One per thread, left to the process at its end.
struct UnsharedDocumentSheet {
  GcWeakRootHandle<Document> document;
  // The document's address when the contents were parsed, against which they resolve.
  std::string url;
  RefString text;
  GcWeakRootHandle<ParsedStyleSheet> contents;
};

UnsharedDocumentSheet& LastUnsharedDocumentSheet() {
  thread_local UnsharedDocumentSheet* const entry = new UnsharedDocumentSheet();
  return *entry;
}

// The contents an inline sheet of `text` in `document` may show, parsed for an earlier element of
// the document, or null. The contents were parsed against the document's current address and
// mode, and nothing edited or imported into them since.
ParsedStyleSheet* ReusableUnsharedContents(Document& document, const RefString& text) {
  UnsharedDocumentSheet& entry = LastUnsharedDocumentSheet();
  ParsedStyleSheet* contents = entry.contents.Get();
  if (contents == nullptr || entry.document.Get() != &document || !(entry.text == text) ||
      entry.url != document.url()) {
    return nullptr;
  }
  const StyleParserContext* context = contents->context();
  if (context == nullptr || !StyleEngineState::IsShareableInlineContents(*contents) ||
      context->mode() != (document.InQuirksMode() ? kQuirksParserMode : kStandardParserMode)) {
    return nullptr;
  }
  return contents;
}

StyleEngineState* StyleStateOf(const Node& node) {
  Document* document = node.document();
  return document != nullptr ? document->style_engine() : nullptr;
}

// The sheet object's calls back into the element that owns it.
const StyleSheetOwnerCalls kStyleElementOwnerCalls = {
    .sheet_loaded = [](Node& owner) { return static_cast<StyleElement&>(owner).SheetLoaded(); },
    .notify_loaded_sheet =
        [](Node& owner, bool load_error) {
          static_cast<StyleElement&>(owner).NotifyLoadedSheet(load_error);
        },
    .start_loading_dynamic_sheet =
        [](Node& owner) { static_cast<StyleElement&>(owner).StartLoadingDynamicSheet(); },
};

}  // namespace

ParsedStyleSheet* StyleElement::SheetOfOwner(Node* node, const ParsedMediaQueryList** media) {
  *media = nullptr;
  if (!node->IsElementNode() ||
      !static_cast<Element*>(node)->HasHtmlTagName(GetHtmlNames().style_tag->local_name())) {
    return nullptr;
  }
  // A sheet that script disabled takes no part in style.
  StyleSheet* object = static_cast<StyleElement*>(node)->sheet_object();
  if (object == nullptr || object->disabled()) return nullptr;
  *media = object->media_queries();
  return object->contents();
}

StyleSheet* StyleElement::SheetObjectOfOwner(Node* node) {
  if (!node->IsElementNode() ||
      !static_cast<Element*>(node)->HasHtmlTagName(GetHtmlNames().style_tag->local_name())) {
    return nullptr;
  }
  return static_cast<StyleElement*>(node)->sheet_object();
}

ParsedStyleSheet* StyleElement::sheet() const {
  return sheet_object_ != nullptr ? sheet_object_->contents() : nullptr;
}

void StyleElement::DropSheetObject() {
  // A sheet that goes before its imports arrived loads no more.
  EndPendingSheet();
  if (sheet_object_ != nullptr) sheet_object_->ClearOwnerNode();
  sheet_object_ = nullptr;
}

StyleElement* StyleElement::Create(Document& document, int32_t flags) {
  return MakeNode<StyleElement>(&document, flags == kCreatedByParser);
}

StyleElement::StyleElement(Document* document, bool created_by_parser)
    : HtmlElement(GetHtmlNames().style_tag, document), created_by_parser_(created_by_parser) {
  // Only the document's own parser makes an element flagged as the parser's; its tree builder
  // stands at the element's start tag.
  MarkupDocumentParser* parser =
      created_by_parser && document != nullptr ? document->parser() : nullptr;
  if (parser != nullptr && parser->document() == document) {
    (void)parser->CurrentTokenPosition(&start_line_, &start_column_);
  }
}

void StyleElement::Trace(GcTracer* tracer) const {
  tracer->TraceMember(sheet_object_);
  tracer->TraceMember(delaying_document_);
  HtmlElement::Trace(tracer);
}

int32_t StyleElement::InsertedInto(ParentNode* insertion_point) {
  HtmlElement::InsertedInto(insertion_point);
  if (StyleEngineState* state = StyleStateOf(*this); state != nullptr && IsConnected()) {
    state->AddCandidateNode(this);
  }
  return 1;
}

void StyleElement::DidNotifySubtreeInsertions() {
  // The parser's element is processed once its children are complete.
  if (created_by_parser_ && !HasFlag(kNodeChildrenFinishedParsing)) return;
  ProcessAndNotify();
}

void StyleElement::RemovedFrom(ParentNode* insertion_point) {
  HtmlElement::RemovedFrom(insertion_point);
  if (insertion_point->IsConnected() && !IsConnected()) {
    DropSheetObject();
    if (StyleEngineState* state = StyleStateOf(*insertion_point)) {
      state->RemoveCandidateNode(this, insertion_point->scope());
    }
  }
}

void StyleElement::ChildrenChanged(const ChildrenChangeRecord& change) {
  HtmlElement::ChildrenChanged(change);
  // While the parser is still adding children it processes once, at the end.
  if (created_by_parser_ && !HasFlag(kNodeChildrenFinishedParsing)) return;
  if (!IsConnected()) return;
  ProcessAndNotify();
}

void StyleElement::FinishParsingChildren() {
  if (!IsConnected()) return;
  ProcessAndNotify();
}

RefString StyleElement::Media() { return GetAttributeByQualifiedName(GetHtmlNames().media_attr); }

RefString StyleElement::Type() { return GetAttributeByQualifiedName(GetHtmlNames().type_attr); }

void StyleElement::OnAttributeChanged(const AttributeChange& change) {
  Document* document = this->document();
  const bool retitles = change.name == TitleAttributeName() && sheet_object_ != nullptr &&
                        IsConnected() && !IsInShadowTree();
  const bool replaces_media =
      change.name == GetHtmlNames().media_attr && IsConnected() && document != nullptr &&
      IsActiveLifecycleState(document->lifecycle_state()) && sheet_object_ != nullptr;
  if (!retitles && !replaces_media) {
    HtmlElement::OnAttributeChanged(change);
    return;
  }
  // Note: the node tree's own bookkeeping of the change (tree version, attribute selectors)
  // still runs; only the HTML layer's shared handling is passed over.
  Element::OnAttributeChanged(change);
  // A new title retitles the sheet of a connected element outside shadow trees.
  if (retitles) {
    sheet_object_->set_title(change.new_value);
    return;
  }
  // New media replace the sheet's queries (empty text: every medium); the scope's active sheets
  // are recomputed with them at the next style update.
  sheet_object_->SetMediaQueries(ParsedMediaQueryList::ParseText(change.new_value));
  if (StyleEngineState* state = document->style_engine()) state->MarkNodeScopeDirty(scope());
}

void StyleElement::ProcessAndNotify() {
  if (Process() == 1) {
    NotifySheetLoaded(1);
    return;
  }
  if (ParsedStyleSheet* sheet = this->sheet()) sheet->NotifyLoadCompleted();
}

bool StyleElement::SheetLoaded() {
  ParsedStyleSheet* sheet = this->sheet();
  if (sheet != nullptr && sheet->IsLoadingImports()) return false;
  EndPendingSheet();
  return true;
}

void StyleElement::NotifyLoadedSheet(bool load_error) { NotifySheetLoaded(load_error ? 1 : 0); }

void StyleElement::StartLoadingDynamicSheet() {
  if (!pending_sheet_counted_) {
    StyleEngineState* state = StyleStateOf(*this);
    if (state == nullptr) return;
    state->AddPendingSheet(&pending_sheet_flag_);
    pending_sheet_counted_ = true;
  }
  DelayLoadEventForImports();
}

void StyleElement::DelayLoadEventForImports() {
  // The document's load event waits for the imports as it waits for every other download.
  if (delaying_document_ != nullptr) return;
  delaying_document_ = document();
  delaying_document_->IncrementLoadEventDelayCount();
}

void StyleElement::EndPendingSheet() {
  if (!pending_sheet_counted_) return;
  pending_sheet_counted_ = false;
  if (StyleEngineState* state = StyleStateOf(*this)) {
    state->RemovePendingSheet(this, pending_sheet_flag_);
  }
  pending_sheet_flag_ = 0;
  // The document the wait was counted on, even if the element moved since.
  if (Document* delaying = delaying_document_) {
    delaying_document_ = nullptr;
    delaying->DecrementLoadEventDelayCount();
  }
}

int32_t StyleElement::Process() {
  Document* document = this->document();
  if (document == nullptr || !IsConnected()) {
    DropSheetObject();
    return 0;
  }
  StyleEngineState* state = document->style_engine();
  // A new text makes a new sheet object; the old one keeps its rules, detached.
  DropSheetObject();
  if (NamesAnotherStyleLanguage(Type())) {
    if (state != nullptr) state->MarkNodeScopeDirty(scope());
    return 0;
  }
  if (state != nullptr) {
    // The new sheet is pending until it has loaded: at once without imports (the processing's
    // load notification ends it), else once they arrived.
    pending_sheet_flag_ = 0;
    sheet_object_ = state->CreateSheetForInlineElement(this, ChildText(*this), start_line_,
                                                       start_column_, &pending_sheet_flag_);
    pending_sheet_counted_ = true;
  } else {
    // A document without style bookkeeping: the sheet is this element's own, over the contents
    // of the document's last one when it had the same text (an edit through either copies them).
    RefString text = ChildText(*this);
    if (ParsedStyleSheet* shared = ReusableUnsharedContents(*document, text)) {
      shared->SetFlag(ParsedStyleSheet::kTextCached, true);
      sheet_object_ =
          StyleSheet::CreateForElementOverContents(shared, this, start_line_, start_column_);
    } else {
      ParsedStyleSheet* contents =
          ParsedStyleSheet::Create(nullptr, InternedString(document->url().c_str()).string(),
                                   StyleParserContext::ForDocument(*document));
      contents->set_owner_document(document);
      contents->ParseText(text, /*defer_declarations=*/true);
      sheet_object_ = StyleSheet::CreateInline(contents, this, start_line_, start_column_);
      UnsharedDocumentSheet& entry = LastUnsharedDocumentSheet();
      entry.document = document;
      entry.url = document->url();
      entry.text = text;
      entry.contents = contents;
    }
  }
  HeapWriteBarrier(this, sheet_object_);
  sheet_object_->set_owner_calls(&kStyleElementOwnerCalls);
  ParsedStyleSheet* sheet = sheet_object_->contents();
  if (sheet->IsLoadingImports()) DelayLoadEventForImports();
  // The media attribute's queries (a later change follows in OnAttributeChanged), and the
  // title of a sheet outside shadow trees.
  if (HasAttribute(GetHtmlNames().media_attr)) {
    sheet_object_->SetMediaQueries(ParsedMediaQueryList::ParseText(Media()));
  }
  if (!IsInShadowTree())
    sheet_object_->set_title(GetAttributeByQualifiedName(TitleAttributeName()));
  // The scope's active sheets are recomputed at the next style update.
  if (state != nullptr) state->MarkNodeScopeDirty(scope());
  return 0;
}

void StyleElement::NotifySheetLoaded(int32_t status) {
  // A second success while a task was posted is ignored; every failure posts another task.
  if (load_event_scheduled_ && status == 0) return;
  // The task reads this when it runs: the last notification before it decides the event.
  sheet_loaded_successfully_ = status == 0;
  Document* document = this->document();
  if (document == nullptr) return;
  // The document's load waits until the task ran (or was dropped unrun).
  auto token = std::make_unique<LoadEventDelayToken>(*document);
  // Never cleared: after the first task only failures post more. Note: set before posting, since
  // without any task runner the task runs at once, and a handler that changes the text again
  // must not post another load.
  load_event_scheduled_ = true;
  PostTaskForDocument(*document, kDomManipulationTaskType,
                      BindLoadEventTask(GcRootHandle<StyleElement>(this), std::move(token)));
}

base::BoundCallback StyleElement::BindLoadEventTask(GcRootHandle<StyleElement> element,
                                                    std::unique_ptr<LoadEventDelayToken> token) {
  return base::BindOnce(
      [](GcRootHandle<StyleElement> element, std::unique_ptr<LoadEventDelayToken> token) {
        element.Get()->DispatchLoadOrErrorEvent(*token);
      },
      std::move(element), std::move(token));
}

void StyleElement::DispatchLoadOrErrorEvent(LoadEventDelayToken& token) {
  Event* event = Event::CreateWithCurrentTime(
      InternedString(sheet_loaded_successfully_ ? "load" : "error").string(), false, false);
  (void)DispatchTrustedEvent(event);
  token.Release();
}

}  // namespace engine
