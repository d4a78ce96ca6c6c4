#include "engine/html/markup_imports_controller.h"

#include <algorithm>
#include <utility>

#include "engine/dom/nodes/document.h"

namespace engine {

bool IsSameImport(const runtime_base::ParsedUrl& a, const runtime_base::ParsedUrl& b) {
  return a.SpecWithoutFragment() == b.SpecWithoutFragment();
}

void MarkupImportResource::RemoveClient(MarkupImportLoader* loader) {
  clients_.erase(std::remove(clients_.begin(), clients_.end(), loader), clients_.end());
}

void MarkupImport::AppendChild(MarkupImport* child) {
  child->parent_ = this;
  if (last_child_ != nullptr) {
    child->previous_sibling_ = last_child_;
    last_child_->next_sibling_ = child;
  } else {
    first_child_ = child;
  }
  last_child_ = child;
}

MarkupImport* MarkupImport::Root() {
  MarkupImport* import = this;
  while (import->parent_ != nullptr) import = import->parent_;
  return import;
}

void MarkupImportTreeRoot::RecomputeTreeState() {
  ++recompute_count_;
  // An import stays blocked while one of its synchronous children has not finished loading.
  for (MarkupImportChild* child : all_children_) {
    bool blocked = false;
    for (MarkupImport* import = child->first_child(); import != nullptr;
         import = import->next_sibling()) {
      auto* grandchild = static_cast<MarkupImportChild*>(import);
      if (grandchild->IsSync() && !grandchild->finished_loading()) blocked = true;
    }
    child->set_state(blocked ? MarkupImportState::kBlocked : MarkupImportState::kReady);
  }
}

void MarkupImportTreeRoot::Dispose() { all_children_.clear(); }

void MarkupImportChild::DidFinishLoading() {
  finished_loading_ = true;
  MarkupImport* root = Root();
  if (root->IsRoot()) static_cast<MarkupImportTreeRoot*>(root)->RecomputeTreeState();
}

MarkupImportLoader::~MarkupImportLoader() {
  if (resource_ != nullptr) resource_->RemoveClient(this);
}

void MarkupImportLoader::StartLoading(MarkupImportResource* resource) {
  if (resource_ != nullptr) resource_->RemoveClient(this);
  resource_ = resource;
  resource_->AddClient(this);
}

void MarkupImportLoader::AddChild(MarkupImportChild* child) { children_.push_back(child); }

void MarkupImportLoader::SetDone(bool failed) {
  state_ = failed ? State::kError : State::kLoaded;
  for (MarkupImportChild* child : children_) child->DidFinishLoading();
}

void MarkupImportLoader::Dispose() {
  disposed_ = true;
  children_.clear();
  if (resource_ != nullptr) resource_->RemoveClient(this);
  resource_ = nullptr;
}

MarkupImportsController::MarkupImportsController(Document* master, MarkupImportFetcher* fetcher)
    : master_(master), fetcher_(fetcher), root_(std::make_unique<MarkupImportTreeRoot>(master)) {}

MarkupImportsController::~MarkupImportsController() = default;

MarkupImportChild* MarkupImportsController::Load(Document* parent_document, MarkupImport* parent,
                                                 MarkupImportClient* client,
                                                 MarkupImportFetchParameters parameters) {
  if (root_ == nullptr || fetcher_ == nullptr) return nullptr;
  for (MarkupImportChild* existing : root_->all_children()) {
    if (!IsSameImport(existing->url(), parameters.url)) continue;
    MarkupImportChild* child = CreateChild(parameters.url, existing->loader(), parent, client);
    child->DidStartLoading();
    static_cast<MarkupImportTreeRoot*>(child->Root())->RecomputeTreeState();
    return child;
  }
  parameters.cross_origin = ImportCrossOriginMode::kAnonymous;
  parameters.origin = master_->origin_ref();
  MarkupImportResource* resource = fetcher_->FetchImport(parameters);
  if (resource == nullptr) return nullptr;
  MarkupImportLoader* loader = CreateLoader();
  // The tree is built before the loader starts: a cached resource may report at once.
  MarkupImportChild* child = CreateChild(parameters.url, loader, parent, client);
  loader->StartLoading(resource);
  child->DidStartLoading();
  return child;
}

MarkupImportChild* MarkupImportsController::CreateChild(const runtime_base::ParsedUrl& url,
                                                        MarkupImportLoader* loader,
                                                        MarkupImport* parent,
                                                        MarkupImportClient* client) {
  bool cycle = false;
  for (MarkupImport* ancestor = parent; ancestor != nullptr && !ancestor->IsRoot();
       ancestor = ancestor->parent()) {
    if (IsSameImport(static_cast<MarkupImportChild*>(ancestor)->url(), url)) {
      cycle = true;
      break;
    }
  }
  bool asynchronous = !client->IsSync() || cycle;
  if (asynchronous) master_->CountFeatureUse(kFeatureAsyncMarkupImport);

  children_.push_back(std::make_unique<MarkupImportChild>(url, loader, client, asynchronous));
  MarkupImportChild* child = children_.back().get();
  parent->AppendChild(child);
  if (!asynchronous) {
    // The parent's parser must not run past a synchronous import before the tree state is
    // recomputed.
    parent->set_state(MarkupImportState::kBlocked);
    parent->StateWillChange();
  }
  loader->AddChild(child);
  if (loader->IsDone()) child->DidFinishLoading();
  root_->AddChildToList(child);
  return root_->all_children().back();
}

MarkupImportLoader* MarkupImportsController::CreateLoader() {
  loaders_.push_back(std::make_unique<MarkupImportLoader>());
  return loaders_.back().get();
}

void MarkupImportsController::Dispose() {
  if (root_ != nullptr) {
    root_->Dispose();
    root_.reset();
  }
  for (auto& loader : loaders_) loader->Dispose();
  loaders_.clear();
}

}  // namespace engine
