/*
 * Fetches the CSS of a style-sheet processing instruction and turns the response into a sheet
 * object for the style engine. The hook table leads the instruction to Start, which registers the
 * new load as a client of the fetched resource. When the resource finishes, OnSheetFinished holds
 * the response in fetched_ and calls the owner, and only during that call can CreateSheet build a
 * sheet and ParseFetchedText fill it from the response. The remaining hooks pass pending counts,
 * candidates and titles to the document's style engine state, and do nothing if it has none.
 */
#include "engine/html/elements/instruction_style_sheet.h"

#include "engine/css/cssom/style_sheet.h"
#include "engine/css/media/parsed_media_query_list.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/style_engine_state.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

ProcessingInstruction* ToInstruction(Node* node) {
  if (node == nullptr || node->nodeType() != Node::kProcessingInstructionNode) return nullptr;
  return static_cast<ProcessingInstruction*>(node);
}

InstructionStyleSheet* LoadOf(Node& owner) {
  ProcessingInstruction* instruction = ToInstruction(&owner);
  // Only this class is installed as the instructions' loads.
  return instruction != nullptr ? static_cast<InstructionStyleSheet*>(instruction->sheet())
                                : nullptr;
}

// What a sheet object of an instruction asks its owner while the sheet's imports load.
bool SheetLoaded(Node& owner) {
  // An owner that is not an instruction counts as loaded, so there is nothing to wait for.
  ProcessingInstruction* instruction = ToInstruction(&owner);
  return instruction == nullptr || instruction->OnSheetLoadFinished();
}

void NotifyLoadedSheet(Node&, bool) {}

void StartLoadingDynamicSheet(Node&) {}

constexpr StyleSheetOwnerCalls kInstructionOwnerCalls = {
    .sheet_loaded = &SheetLoaded,
    .notify_loaded_sheet = &NotifyLoadedSheet,
    .start_loading_dynamic_sheet = &StartLoadingDynamicSheet,
};

InstructionSheetLoad* StartCssFetch(ProcessingInstruction* owner,
                                    const runtime_base::ParsedUrl& url, const RefString& charset) {
  return InstructionStyleSheet::Start(owner, url, charset);
}

void AddPendingSheet(Document& document, uint8_t* flag) {
  if (StyleEngineState* state = document.style_engine()) state->AddPendingSheet(flag);
}

void RemovePendingSheet(Document& document, Node* owner, uint8_t flag) {
  if (StyleEngineState* state = document.style_engine()) state->RemovePendingSheet(owner, flag);
}

void AddStyleSheetCandidateNode(Node* node) {
  Document* document = node->document();
  if (StyleEngineState* state = document != nullptr ? document->style_engine() : nullptr) {
    state->AddCandidateNode(node);
  }
}

void RemoveCandidate(Node* node, NodeScope* former_scope) {
  Document* document = node->document();
  if (StyleEngineState* state = document != nullptr ? document->style_engine() : nullptr) {
    state->RemoveCandidateNode(node, former_scope);
  }
}

void OfferPreferredTitle(Document& document, const RefString& title) {
  if (StyleEngineState* state = document.style_engine()) state->SetPreferredSheetSetName(title);
}

constexpr InstructionSheetHooks kHooks = {
    .start_css_fetch = &StartCssFetch,
    .add_pending_sheet = &AddPendingSheet,
    .remove_pending_sheet = &RemovePendingSheet,
    .add_candidate = &AddStyleSheetCandidateNode,
    .remove_candidate = &RemoveCandidate,
    .offer_preferred_title = &OfferPreferredTitle,
};

}  // namespace

InstructionStyleSheet::~InstructionStyleSheet() = default;

InstructionStyleSheet* InstructionStyleSheet::Start(ProcessingInstruction* owner,
                                                    const runtime_base::ParsedUrl& url,
                                                    const RefString& charset) {
  Document* document = owner->document();
  StyleSheetFetcher* fetcher = GetStyleSheetFetcher();
  // Each refusal returns before a load exists, so a null result leaves no client registered
  // anywhere.
  if (document == nullptr || fetcher == nullptr || !fetcher->HasLoader(*document)) return nullptr;
  StyleSheetRequest request;
  request.url = url;
  MakeRefString(&request.url_text, url.text().c_str());
  request.initiator = "processing-instruction";
  request.charset = charset;
  StyleSheetResource* resource = fetcher->FetchStyleSheetResource(*document, request);
  if (resource == nullptr) return nullptr;
  auto* load = MakeGarbageCollected<InstructionStyleSheet>(owner);
  // Has the collector run PreFinalize on a dying load, which takes it off the resource's clients
  // through ReleaseFetch.
  RegisterPreFinalizer(load);
  // Must be set before AddClient: a finished resource reports from inside that call, and
  // OnSheetFinished ignores a resource that is not resource_.
  load->resource_ = resource;
  HeapWriteBarrier(load, resource);
  // A resource that has finished already reports at once.
  resource->AddClient(load);
  return load;
}

// The members are plain pointers, so the collector learns of them only here; a new heap member
// needs its own line.
void InstructionStyleSheet::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(owner_);
  tracer->TraceMember(resource_);
  tracer->TraceMember(fetched_);
  tracer->TraceMember(sheet_);
}

void InstructionStyleSheet::OnSheetFinished(const RefString& url,
                                            const runtime_base::ParsedUrl& base_url,
                                            int32_t /*referrer_policy*/, const RefString& charset,
                                            StyleSheetResource* resource) {
  // After ReleaseFetch resource_ is null, so a late report from the old resource ends here.
  if (resource != resource_) return;
  // Traced apart from resource_, so the response stays reachable even if the owner calls
  // ReleaseFetch during the call below.
  fetched_ = resource;
  HeapWriteBarrier(this, fetched_);
  // The load passes itself along because Start may not have returned yet: with a resource that was
  // already finished, the owner has no other pointer to it.
  owner_->OnCssSheetFetched(url, base_url, charset, this);
  fetched_ = nullptr;
}

// Does nothing outside OnSheetFinished, where fetched_ is null; a sheet made earlier then stays in
// place. The new sheet has no rules until ParseFetchedText runs.
void InstructionStyleSheet::CreateSheet(const runtime_base::ParsedUrl& base_url,
                                        const RefString& charset, const RefString& title,
                                        const RefString& media, bool alternate) {
  Document* document = owner_->document();
  if (document == nullptr || fetched_ == nullptr) return;
  // The earlier sheet must give up its owner link before sheet_ is overwritten, or it would still
  // point at the instruction.
  DetachSheet();
  const StyleParserContext* context =
      StyleParserContext::ForDocument(*document, base_url, charset, 0);
  RefString url_text;
  MakeRefString(&url_text, fetched_->url().text().c_str());
  ParsedStyleSheet* contents = ParsedStyleSheet::Create(nullptr, url_text, context);
  contents->set_owner_document(document);
  sheet_ = StyleSheet::CreateWithOwnerNode(contents, owner_);
  HeapWriteBarrier(this, sheet_);
  // Set before any text is parsed, so the sheet can reach its owner as soon as its imports matter.
  sheet_->set_owner_calls(&kInstructionOwnerCalls);
  alternate_ = alternate;
  sheet_->set_title(title);
  if (!media.IsNull() && !media.IsEmpty()) {
    sheet_->SetMediaQueries(ParsedMediaQueryList::ParseText(media));
  }
}

// Needs the sheet CreateSheet made and works in a fixed order: parse, mark the scope for a style
// update, then report completion, so the contents are filled before anyone is told.
void InstructionStyleSheet::ParseFetchedText() {
  if (sheet_ == nullptr) return;
  ParsedStyleSheet* contents = sheet_->contents();
  // An error response is no sheet: the sheet stays empty.
  if (fetched_ != nullptr && !fetched_->IsError()) contents->ParseResourceText(*fetched_);
  // A missing response is flagged like a failed one, so a call made outside OnSheetFinished yields
  // an empty sheet with a load error.
  if (fetched_ == nullptr || fetched_->IsError()) {
    contents->SetFlag(ParsedStyleSheet::kLoadError, true);
  }
  if (Document* document = owner_->document()) {
    if (StyleEngineState* state = document->style_engine()) {
      if (owner_->IsConnected()) state->MarkNodeScopeDirty(owner_->scope());
    }
  }
  // Ends the pending count once the sheet's imports have arrived.
  contents->NotifyLoadCompleted();
}

// Covers only the imports of an existing sheet; while the instruction's own text is still being
// fetched for the first time, the answer is false.
bool InstructionStyleSheet::SheetIsLoading() const {
  return sheet_ != nullptr && sheet_->contents()->IsLoadingImports();
}

// Can be called repeatedly, since the second call finds resource_ null. It leaves sheet_ alone, so
// a sheet already built outlives the fetch.
void InstructionStyleSheet::ReleaseFetch() {
  if (resource_ == nullptr) return;
  resource_->RemoveClient(this);
  resource_ = nullptr;
}

// sheet_ is cleared before the scope is marked, so a style update finds no sheet here. Marking
// needs only a scope, whereas ParseFetchedText also asks for a connected owner.
void InstructionStyleSheet::DetachSheet() {
  if (sheet_ == nullptr) return;
  sheet_->ClearOwnerNode();
  sheet_ = nullptr;
  Document* document = owner_->document();
  if (StyleEngineState* state = document != nullptr ? document->style_engine() : nullptr) {
    if (owner_->scope() != nullptr) state->MarkNodeScopeDirty(owner_->scope());
  }
}

// `media` must not be null: it is written first and stays null whenever no rules are returned. A
// sheet made with alternate = true therefore gives null for both, though SheetObjectOfOwner still
// returns it.
ParsedStyleSheet* InstructionStyleSheet::SheetOfOwner(Node* node,
                                                      const ParsedMediaQueryList** media) {
  *media = nullptr;
  InstructionStyleSheet* load = node != nullptr ? LoadOf(*node) : nullptr;
  // A non-null sheet implies a non-null load, which is why the test below may read
  // load->alternate_ after checking only the sheet.
  StyleSheet* sheet = load != nullptr ? load->sheet_ : nullptr;
  // An alternate sheet nobody selected, and a disabled one, take no part in style.
  if (sheet == nullptr || sheet->disabled() || load->alternate_) return nullptr;
  *media = sheet->media_queries();
  return sheet->contents();
}

// Applies no disabled or alternate test, so scripts can still reach a sheet that takes no part in
// style.
StyleSheet* InstructionStyleSheet::SheetObjectOfOwner(Node* node) {
  InstructionStyleSheet* load = node != nullptr ? LoadOf(*node) : nullptr;
  return load != nullptr ? load->sheet_ : nullptr;
}

// kHooks has static storage, so the installed pointer stays valid for as long as the program runs.
void InstallInstructionStyleSheets() { SetInstructionSheetHooks(&kHooks); }

}  // namespace engine
