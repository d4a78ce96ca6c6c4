/*
 * Loads the documents that import links name and connects them to the links that asked for them.
 * Each master document shown in a frame has one import tree, kept in a process-wide list and made
 * when first needed. A link's resource finds the tree of its master, works out its parent import
 * and asks the tree to load the URL; the fetcher then passes the frame's answer to the waiting
 * loaders. Links inside an imported document use the tree of the master, not one of their own. The
 * resource may outlive its tie to the link, so its methods check has_owner_ before they use the
 * owner.
 */
#include "engine/html/elements/link_import_resource.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/css/style_engine_state.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/html/elements/link_element.h"
#include "engine/html/html_frame_hooks.h"
#include "runtime_base/loader/cross_origin_fetch.h"

namespace engine {
namespace {

// Fetches imports for one master document through its frame's resource fetcher and reports each
// answer to the loaders of its resource: the response, the bytes, the end.
class FrameImportFetcher final : public MarkupImportFetcher {
 public:
  // The master is held weakly, so the fetcher does not keep a closed document alive.
  explicit FrameImportFetcher(Document& master) : master_(&master) {}

  MarkupImportResource* FetchImport(const MarkupImportFetchParameters& parameters) override {
    Document* master = master_.Get();
    HtmlFrameHooks* frames = GetHtmlFrameHooks();
    if (master == nullptr || frames == nullptr || !parameters.url.is_valid()) return nullptr;
    // Each resource is held through its own pointer, so its address stays good as the list grows;
    // the callback below relies on that address.
    resources_.push_back(std::make_unique<MarkupImportResource>());
    MarkupImportResource* resource = resources_.back().get();
    // The answer may come after the fetcher is gone, and resource with it. The weak pointer
    // expires with the fetcher, so the callback can tell before it touches the resource.
    std::weak_ptr<bool> alive = alive_;
    runtime_base::ParsedUrl url = parameters.url;
    frames->FetchResourceResponse(
        *master, url.text(), runtime_base::FetchCorsMode::kAnonymous,
        [alive, resource, url](bool fetched, const std::string& bytes,
                               runtime_base::FetchResponseType type,
                               const FetchedResponseFacts& facts) {
          if (alive.expired()) return;
          // An import is fetched with CORS: another origin's answer that does not let the page
          // read it is refused, never a document the page can see.
          bool refused = fetched && type == runtime_base::FetchResponseType::kOpaque;
          bool ok = fetched && !refused;
          // The status the server gave (0 when none came or the page may not learn it); a
          // fetch that succeeded without one (a file, a resource of the application) stands
          // as a plain success.
          int32_t status = facts.status_code != 0 ? facts.status_code : (ok ? 200 : 0);
          // A loader may leave the resource while an earlier one is told.
          std::vector<ImportFetcher*> loaders = resource->clients();
          for (ImportFetcher* loader : loaders) {
            loader->ResponseReceived(ok, status, refused, url);
            if (ok) loader->DataReceived(bytes.data(), bytes.size());
            loader->NotifyFinished(ok);
          }
        });
    return resource;
  }

 private:
  GcWeakRootHandle<Document> master_;
  std::vector<std::unique_ptr<MarkupImportResource>> resources_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The controller uses the fetcher through a plain pointer. Members are destroyed in reverse order,
// so the controller must stay declared after the fetcher.
struct ImportTree {
  GcWeakRootHandle<Document> master;
  std::unique_ptr<FrameImportFetcher> fetcher;
  std::unique_ptr<ImportTreeRoot> controller;
};

std::vector<std::unique_ptr<ImportTree>>& ImportTrees() {
  // Allocated once and never destroyed, so no tree is torn down while the process exits.
  static auto* trees = new std::vector<std::unique_ptr<ImportTree>>();
  return *trees;
}

QualifiedName* AsyncName() {
  static QualifiedName* const name = AttributeName("async");
  return name;
}

}  // namespace

// The returned pointer belongs to the list and holds only while the master lives, since a later
// call drops the trees of documents that are gone. The result is null when there is no tree and
// either create is false or the master has no frame.
ImportTreeRoot* ImportsControllerOf(Document& master, bool create) {
  std::vector<std::unique_ptr<ImportTree>>& trees = ImportTrees();
  // The trees of documents that are gone go first (a new document may have the old address).
  std::erase_if(trees, [](const std::unique_ptr<ImportTree>& tree) {
    if (tree->master.Get() != nullptr) return false;
    tree->controller->Dispose();
    return true;
  });
  for (const std::unique_ptr<ImportTree>& tree : trees) {
    if (tree->master.Get() == &master) return tree->controller.get();
  }
  if (!create || master.frame() == nullptr) return nullptr;
  auto tree = std::make_unique<ImportTree>();
  tree->master = GcWeakRootHandle<Document>(&master);
  // The fetcher comes first because the controller is given its address.
  tree->fetcher = std::make_unique<FrameImportFetcher>(master);
  tree->controller = std::make_unique<ImportTreeRoot>(&master, tree->fetcher.get());
  trees.push_back(std::move(tree));
  return trees.back()->controller.get();
}

Element* LinkingElementOfImport(Document* document) {
  if (document == nullptr || document->imports_master() == nullptr) return nullptr;
  // Does not create a tree: a document that was imported already has one, and a mere question
  // should not start it.
  ImportTreeRoot* controller = ImportsControllerOf(*document->imports_master(), /*create=*/false);
  if (controller == nullptr) return nullptr;
  for (const std::unique_ptr<ImportFetcher>& loader : controller->loaders()) {
    // Several links may share one loader; its first import stands for the document, and the
    // linking element is that import's client.
    if (loader->document() != document || loader->children().empty()) continue;
    MarkupImportClient* client = loader->children()[0]->client();
    return client != nullptr ? client->LinkingElement() : nullptr;
  }
  return nullptr;
}

ImportLinkResource* ImportLinkResource::Create(LinkElement& owner) {
  auto* resource = MakeGarbageCollected<ImportLinkResource>(&owner);
  RegisterPreFinalizer(resource);
  return resource;
}

// Can be called again at any time: once a child exists, or the owner is gone, it does nothing. A
// document without an import tree ends it silently, whereas a URL that is not valid or a load that
// does not start tells the owner.
void ImportLinkResource::Process() {
  if (child_ != nullptr || !has_owner_) return;
  LinkElement* link = owner();
  Document* document = link->document();
  if (document == nullptr) return;
  Document* master = document->imports_master() != nullptr ? document->imports_master() : document;
  ImportTreeRoot* controller = ImportsControllerOf(*master, /*create=*/true);
  if (controller == nullptr || controller->root() == nullptr) return;

  runtime_base::ParsedUrl url = link->Href();
  // For a link in the master itself the parent is the root. For a link in an imported document it
  // is the first import of the loader that holds that document, so nested imports hang below the
  // one that brought them in.
  if (url.is_valid()) {
    // The parent import: the first import of the document holding the link, or the root.
    ImportTreeNode* parent = controller->root();
    if (document != master) {
      for (const std::unique_ptr<ImportFetcher>& loader : controller->loaders()) {
        if (loader->document() == document && !loader->children().empty()) {
          parent = loader->children()[0];
          break;
        }
      }
    }
    MarkupImportFetchParameters parameters;
    parameters.url = url;
    child_ = controller->Load(document, parent, this, parameters);
    if (child_ != nullptr) return;
  }
  NotifyOwner();
}

// The document is reached through the import node and its loader, so it is reported to the
// collector from here.
void ImportLinkResource::Trace(GcTracer* tracer) const {
  tracer->TraceMember(TargetDocument());
  LinkImportResource::Trace(tracer);
}

// A loaded state is not enough: the loader's microtask queue must be empty and the import must
// have no step pending, so the answer can still be false after the last byte.
bool ImportLinkResource::HasLoaded() const {
  if (!has_owner_ || child_ == nullptr || child_->loader() == nullptr) return false;
  ImportFetcher* loader = child_->loader();
  return loader->state() == ImportFetcher::State::kLoaded && loader->microtask_queue()->IsEmpty() &&
         child_->task_step() == nullptr;
}

int32_t ImportLinkResource::TargetState() const {
  if (child_ == nullptr || child_->loader() == nullptr) return 0;
  return static_cast<int32_t>(child_->loader()->state());
}

Document* ImportLinkResource::TargetDocument() const {
  if (child_ == nullptr || child_->loader() == nullptr) return nullptr;
  return child_->loader()->document();
}

// An import is synchronous unless the link carries async; without an owner the answer is false.
bool ImportLinkResource::IsSync() const {
  return has_owner_ && !owner()->HasAttribute(AsyncName());
}

Element* ImportLinkResource::LinkingElement() const { return has_owner_ ? owner() : nullptr; }

void ImportLinkResource::NotifyOwner() {
  if (!has_owner_) return;
  LinkElement* link = owner();
  // A link taken out of the document in the meantime is not told, so it gets no event for this
  // import.
  if (link->IsConnected()) link->NotifyImportFinished();
}

void ImportLinkResource::ClearChildAndOwner() {
  // The node is told to forget this resource while child_ still points to it; after the next line
  // it could no longer be reached from here.
  if (child_ != nullptr) child_->ClearClient();
  child_ = nullptr;
  has_owner_ = false;
}

// Tells the style engine of the root's document, and only once this import's loader is done, since
// its style sheets may now count there.
void ImportLinkResource::NotifyRootStyleEngine() {
  if (child_ == nullptr || child_->loader() == nullptr || !child_->loader()->IsDone()) return;
  ImportTreeNode* root = child_->Root();
  // Checked before the cast below, which is valid only for a root node.
  if (!root->IsRoot()) return;
  Document* document = static_cast<ImportTreeRootNode*>(root)->document();
  StyleEngineState* style = document != nullptr ? document->style_engine() : nullptr;
  if (style != nullptr) style->ImportsChanged();
}

// Goes to the document that holds the link, which for a nested import is not the master, and does
// not wait for the import to be done.
void ImportLinkResource::NotifyOwnerStyleEngine() {
  if (!has_owner_) return;
  Document* document = owner()->document();
  StyleEngineState* style = document != nullptr ? document->style_engine() : nullptr;
  if (style != nullptr) style->ImportsChanged();
}

}  // namespace engine
