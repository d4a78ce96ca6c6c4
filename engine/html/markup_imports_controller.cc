#include "engine/html/markup_imports_controller.h"

#include <algorithm>
#include <utility>

#include "base/check/check.h"
#include "engine/css/style_engine_state.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/parser/markup_document_parser.h"

namespace engine {

bool IsSameImport(const runtime_base::ParsedUrl& a, const runtime_base::ParsedUrl& b) {
  return a.SpecWithoutFragment() == b.SpecWithoutFragment();
}

void MarkupImportResource::RemoveClient(ImportFetcher* loader) {
  clients_.erase(std::remove(clients_.begin(), clients_.end(), loader), clients_.end());
}

void ImportTreeNode::AppendChild(ImportTreeNode* child) {
  child->parent_ = this;
  if (last_child_ != nullptr) {
    child->previous_sibling_ = last_child_;
    last_child_->next_sibling_ = child;
  } else {
    first_child_ = child;
  }
  last_child_ = child;
}

void ImportTreeNode::RemoveChild(ImportTreeNode* child) {
  if (child->previous_sibling_ != nullptr) {
    child->previous_sibling_->next_sibling_ = child->next_sibling_;
  } else {
    first_child_ = child->next_sibling_;
  }
  if (child->next_sibling_ != nullptr) {
    child->next_sibling_->previous_sibling_ = child->previous_sibling_;
  } else {
    last_child_ = child->previous_sibling_;
  }
  child->parent_ = nullptr;
  child->previous_sibling_ = nullptr;
  child->next_sibling_ = nullptr;
}

void ImportTreeNode::TakeChildrenFrom(ImportTreeNode* other) {
  while (ImportTreeNode* child = other->first_child()) {
    other->RemoveChild(child);
    AppendChild(child);
  }
}

ImportTreeNode* ImportTreeNode::Root() {
  ImportTreeNode* import = this;
  while (import->parent_ != nullptr) import = import->parent_;
  return import;
}

void ImportTreeNode::BeforeStateChange() {
  ImportTreeNode* root = Root();
  if (root->IsRoot()) static_cast<ImportTreeRootNode*>(root)->RecomputeTreeState();
}

void ImportTreeRootNode::RecomputeTreeState() {
  ++recompute_count_;
  // An import stays blocked while one of its synchronous children has not finished loading.
  for (ImportTreeChild* child : all_children_) {
    bool blocked = false;
    for (ImportTreeNode* import = child->first_child(); import != nullptr;
         import = import->next_sibling()) {
      auto* grandchild = static_cast<ImportTreeChild*>(import);
      if (grandchild->IsSync() && !grandchild->finished_loading()) blocked = true;
    }
    // Not blocked: ready once its own loader finished, active while it still loads.
    MarkupImportState state = blocked                      ? MarkupImportState::kBlocked
                              : child->finished_loading() ? MarkupImportState::kReady
                                                          : MarkupImportState::kActive;
    if (state == child->state()) continue;
    child->set_state(state);
    child->AfterStateChange();
  }
}

void ImportTreeRootNode::Dispose() { all_children_.clear(); }

namespace {

// Counted on the master document when an imported document that has loaded holds style sheets.
constexpr uint16_t kFeatureImportedDocumentWithStyleSheets = 940;

}  // namespace

void ImportTreeChild::DidFinishLoading() {
  finished_loading_ = true;
  ImportTreeNode* root = Root();
  if (!root->IsRoot()) return;
  auto* tree_root = static_cast<ImportTreeRootNode*>(root);
  // The recompute makes the import ready unless a synchronous import of its own still loads;
  // its client hears of it then (AfterStateChange).
  BeforeStateChange();
  engine::Document* master = tree_root->document();
  if (master == nullptr) return;
  engine::Document* imported = loader_ != nullptr ? loader_->document() : nullptr;
  StyleEngineState* style = imported != nullptr ? imported->style_engine() : nullptr;
  if (style != nullptr) {
    ScopeStyleRecord* record = style->FindScopeStyleRecord(imported);
    if (record != nullptr && !record->candidates().empty()) {
      master->CountFeatureUse(kFeatureImportedDocumentWithStyleSheets);
    }
  }
  // Steps that waited for this import may be done now: they run at once, or, when their queues
  // are running already (this import finished inside a step), in a microtask.
  std::shared_ptr<LegacyCustomElementMicrotaskRunQueue> run_queue =
      master->legacy_microtask_run_queue();
  if (!run_queue) {
    run_queue = std::make_shared<LegacyCustomElementMicrotaskRunQueue>();
    master->set_legacy_microtask_run_queue(run_queue);
  }
  if (run_queue->synchronous().running() || run_queue->asynchronous().running()) {
    run_queue->ScheduleDispatch();
  } else {
    run_queue->Dispatch();
  }
}

void ImportTreeChild::AfterStateChange() {
  engine::Document* document = Document();
  if (state() != MarkupImportState::kBlocked && document != nullptr) document->DidLoadAllImports();
  // A ready import is reported once: a later child that blocks it again does not fire the
  // client's load a second time.
  if (state() == MarkupImportState::kReady && client_ != nullptr && !client_told_) {
    client_told_ = true;
    client_->ImportFinished();
  }
}

engine::Document* ImportTreeChild::Document() const {
  return loader_ != nullptr ? loader_->document() : nullptr;
}

bool ImportTreeChild::IsDone() const {
  return loader_ != nullptr && loader_->IsDone() && loader_->microtask_queue()->IsEmpty() &&
         task_step_ == nullptr;
}

bool ImportTreeChild::IsCycle() const {
  for (ImportTreeNode* ancestor = parent(); ancestor != nullptr && !ancestor->IsRoot();
       ancestor = ancestor->parent()) {
    if (static_cast<ImportTreeChild*>(ancestor)->loader() == loader_) return true;
  }
  return false;
}

void ImportTreeChild::MakeTaskStepIfNeeded(engine::Document* master) {
  if (task_step_ != nullptr || loader_ == nullptr || IsDone() || IsCycle()) return;
  // The parent's document: the master for the root's children, else the parent's imported
  // document (the master while that has not arrived).
  engine::Document* parent_document = master;
  if (parent() != nullptr && !parent()->IsRoot()) {
    ImportFetcher* parent_loader = static_cast<ImportTreeChild*>(parent())->loader();
    if (parent_loader != nullptr && parent_loader->document() != nullptr) {
      parent_document = parent_loader->document();
    }
  }
  if (parent_document == nullptr) return;
  auto step = std::make_unique<ImportTaskStep>(this, loader_->microtask_queue());
  task_step_ = step.get();
  engine::Document* queue_owner = parent_document->imports_master() != nullptr
                              ? parent_document->imports_master()
                              : parent_document;
  std::shared_ptr<LegacyCustomElementMicrotaskRunQueue> run_queue =
      queue_owner->legacy_microtask_run_queue();
  if (!run_queue) {
    run_queue = std::make_shared<LegacyCustomElementMicrotaskRunQueue>();
    queue_owner->set_legacy_microtask_run_queue(run_queue);
  }
  run_queue->Enqueue(parent_document->legacy_import_microtask_queue(), std::move(step), IsSync());
}

void ImportTreeChild::DropTaskStep() {
  if (task_step_ == nullptr) return;
  task_step_->Cancel();
  task_step_ = nullptr;
}

void ImportTreeChild::Normalize() {
  // An import earlier in tree order than its loader's first import takes its place: the first
  // import of a URL is the one that owns the imported document's own imports.
  if (loader_ != nullptr && !loader_->children().empty() && loader_->children()[0] != this) {
    ImportTreeChild* first = loader_->children()[0];
    bool precedes = false;
    for (ImportTreeNode* at = first; at != nullptr && !at->IsRoot();) {
      at = at->previous_sibling() != nullptr ? at->previous_sibling() : at->parent();
      if (at == this) {
        precedes = true;
        break;
      }
    }
    if (precedes) {
      loader_->MoveToFirst(this);
      TakeChildrenFrom(first);
    }
  }
  for (ImportTreeNode* child = first_child(); child != nullptr; child = child->next_sibling()) {
    auto* import = static_cast<ImportTreeChild*>(child);
    // An import that includes an ancestor's document never waits for it.
    if (import->IsCycle()) import->DropTaskStep();
    import->Normalize();
  }
}

ImportTaskStep::ImportTaskStep(ImportTreeChild* child,
                               std::shared_ptr<LegacyElementTaskQueue> loader_queue)
    : child_(child->weak()), loader_queue_(std::move(loader_queue)) {}

ImportTaskStep::~ImportTaskStep() {
  if (std::shared_ptr<ImportTreeChild*> child = child_.lock()) {
    if ((*child)->task_step() == this) (*child)->ClearTaskStep();
  }
}

bool ImportTaskStep::Run() {
  if (loader_queue_ == nullptr) return true;
  // The loader's own steps first (running it from inside itself traps).
  loader_queue_->RunInOrder();
  if (!loader_queue_->IsEmpty()) return false;
  std::shared_ptr<ImportTreeChild*> held = child_.lock();
  if (held == nullptr) return true;
  ImportTreeChild* child = *held;
  if (child->loader() == nullptr || !child->loader()->IsDone()) return false;
  ImportTreeNode* root = child->Root();
  if (root->IsRoot()) static_cast<ImportTreeRootNode*>(root)->RecomputeTreeState();
  child->ClearTaskStep();
  return true;
}

ImportFetcher::ImportFetcher(Document* master)
    : master_(master), microtask_queue_(std::make_shared<LegacyElementTaskQueue>()) {}

ImportFetcher::~ImportFetcher() {
  if (resource_ != nullptr) resource_->RemoveClient(this);
}

void ImportFetcher::ResponseReceived(bool ok, int32_t http_status, bool refused,
                                          const runtime_base::ParsedUrl& url) {
  if (!ok || http_status >= 400 || refused) {
    SetState(State::kError);
    return;
  }
  if (master_ == nullptr || document_.Get() != nullptr) return;
  SetState(BeginDocumentWrite(url));
}

ImportFetcher::State ImportFetcher::BeginDocumentWrite(const runtime_base::ParsedUrl& url) {
  // The imported document: a plain HTML document without a frame, whose window and registries
  // are its master's, written into by its own parser.
  HtmlDocument* document = HtmlDocument::Create(DocumentInit::Create(url.text(), nullptr));
  document_ = document;
  document->set_imports_master(master_);
  document->set_legacy_import_microtask_queue(microtask_queue_.get());
  if (master_->legacy_registration_context() != nullptr) {
    document->set_legacy_registration_context(master_->legacy_registration_context());
  }
  (void)document->ImplicitOpen();
  writing_ = true;
  return State::kLoading;
}

void ImportFetcher::DataReceived(const char* bytes, size_t length) {
  Document* document = document_.Get();
  if (!writing_ || document == nullptr || document->parser() == nullptr) return;
  document->parser()->AppendBytes(reinterpret_cast<const uint8_t*>(bytes), length);
}

void ImportFetcher::NotifyFinished(bool ok) {
  SetState(ok || writing_ ? State::kWaitingParser : State::kError);
}

void ImportFetcher::EndWriter() {
  if (!writing_) return;
  writing_ = false;
  Document* document = document_.Get();
  if (document == nullptr || document->parser() == nullptr) return;
  document->parser()->Finish();
  // FIXME: the parser's stop is taken to be the end of Finish; a parser that pauses (for a
  // script that waits for a sheet) does not report its later stop yet.
  ParserFinished();
}

void ImportFetcher::ParserFinished() {
  // A failure that ended the writer keeps its state.
  if (IsDone()) return;
  if (state_ != State::kParsing) {
    state_ = State::kParsing;
    EndWriter();
  }
  if (state_ != State::kParsing) return;
  Document* document = document_.Get();
  StyleEngineState* style = document != nullptr ? document->style_engine() : nullptr;
  if (style == nullptr || style->pending_sheets() < 1) SetState(State::kLoaded);
}

void ImportFetcher::DidRemoveAllPendingSheets() {
  if (state_ == State::kParsing) SetState(State::kLoaded);
}

void ImportFetcher::SetState(State state) {
  // Loaded and failed are final: the children have been told.
  if (state == state_ || IsDone()) return;
  state_ = state;
  if (state == State::kWaitingParser || state == State::kParsing || state == State::kError) {
    EndWriter();
    // Ending the writer may have moved the loader on already.
    if (state_ != state) return;
  }
  if (state == State::kLoaded) {
    Document* document = document_.Get();
    if (document != nullptr && !document->IsReadyStateComplete()) {
      document->SetReadyState(kReadyStateComplete);
    }
  }
  if (state == State::kLoaded || state == State::kError) {
    // Each child is told once, in order; a child added meanwhile is told as it is added.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->DidFinishLoading();
    if (resource_ != nullptr) resource_->RemoveClient(this);
    resource_ = nullptr;
  }
}

void ImportFetcher::MoveToFirst(ImportTreeChild* child) {
  auto found = std::find(children_.begin(), children_.end(), child);
  KILN_CHECK(found != children_.end(), "an import moved first that its loader does not have");
  children_.erase(found);
  children_.insert(children_.begin(), child);
}

void ImportFetcher::StartLoading(MarkupImportResource* resource) {
  if (resource_ != nullptr) resource_->RemoveClient(this);
  resource_ = resource;
  resource_->AddClient(this);
}

void ImportFetcher::AddChild(ImportTreeChild* child) { children_.push_back(child); }

void ImportFetcher::SetDone(bool failed) { SetState(failed ? State::kError : State::kLoaded); }

void ImportFetcher::Dispose() {
  disposed_ = true;
  children_.clear();
  if (resource_ != nullptr) resource_->RemoveClient(this);
  resource_ = nullptr;
}

ImportTreeRoot::ImportTreeRoot(Document* master, MarkupImportFetcher* fetcher)
    : master_(master), fetcher_(fetcher), root_(std::make_unique<ImportTreeRootNode>(master)) {}

ImportTreeRoot::~ImportTreeRoot() { Dispose(); }

ImportTreeChild* ImportTreeRoot::Load(Document* parent_document, ImportTreeNode* parent,
                                                 MarkupImportClient* client,
                                                 MarkupImportFetchParameters parameters) {
  if (root_ == nullptr || fetcher_ == nullptr) return nullptr;
  for (ImportTreeChild* existing : root_->all_children()) {
    if (!IsSameImport(existing->url(), parameters.url)) continue;
    ImportTreeChild* child = CreateChild(parameters.url, existing->loader(), parent, client);
    child->DidStartLoading();
    static_cast<ImportTreeRootNode*>(child->Root())->RecomputeTreeState();
    return child;
  }
  parameters.cross_origin = ImportCrossOriginMode::kAnonymous;
  parameters.origin = master_->origin_ref();
  MarkupImportResource* resource = fetcher_->FetchImport(parameters);
  if (resource == nullptr) return nullptr;
  ImportFetcher* loader = CreateLoader();
  // The tree is built before the loader starts: a cached resource may report at once.
  ImportTreeChild* child = CreateChild(parameters.url, loader, parent, client);
  loader->StartLoading(resource);
  child->DidStartLoading();
  return child;
}

ImportTreeChild* ImportTreeRoot::CreateChild(const runtime_base::ParsedUrl& url,
                                                        ImportFetcher* loader,
                                                        ImportTreeNode* parent,
                                                        MarkupImportClient* client) {
  bool cycle = false;
  for (ImportTreeNode* ancestor = parent; ancestor != nullptr && !ancestor->IsRoot();
       ancestor = ancestor->parent()) {
    if (IsSameImport(static_cast<ImportTreeChild*>(ancestor)->url(), url)) {
      cycle = true;
      break;
    }
  }
  bool asynchronous = !client->IsSync() || cycle;
  if (asynchronous) master_->CountFeatureUse(kFeatureAsyncMarkupImport);

  children_.push_back(std::make_unique<ImportTreeChild>(url, loader, client, asynchronous));
  ImportTreeChild* child = children_.back().get();
  parent->AppendChild(child);
  if (!asynchronous) {
    // The parent's parser must not run past a synchronous import before the tree state is
    // recomputed.
    parent->set_state(MarkupImportState::kBlocked);
    parent->BeforeStateChange();
  }
  loader->AddChild(child);
  // Listed first, so that the recompute of a child whose loader is done already sees it.
  root_->AddChildToList(child);
  if (loader->IsDone()) child->DidFinishLoading();
  child->Normalize();
  child->MakeTaskStepIfNeeded(master_);
  return root_->all_children().back();
}

ImportFetcher* ImportTreeRoot::CreateLoader() {
  loaders_.push_back(std::make_unique<ImportFetcher>(master_));
  return loaders_.back().get();
}

void ImportTreeRoot::Dispose() {
  // The clients forget their imports before those go.
  for (const std::unique_ptr<ImportTreeChild>& child : children_) {
    if (MarkupImportClient* client = child->client()) {
      child->ClearClient();
      client->ImportDisposed();
    }
  }
  if (root_ != nullptr) {
    root_->Dispose();
    root_.reset();
  }
  for (auto& loader : loaders_) loader->Dispose();
  loaders_.clear();
}

}  // namespace engine
