// ImportTreeRoot: the master document's tree of markup imports (documents pulled in by
// link elements) and the loaders that fetch them. Two imports of the same URL share one loader and
// one fetch; an import whose URL repeats one of its ancestors' is made asynchronous so that the
// cycle cannot block parsing.
//
//   ImportTreeRoot controller(master, &fetcher);
//   ImportTreeChild* child = controller.Load(master, controller.root(), &link_client, params);
//   loader->ResponseReceived(true, 200, false);      // the fetch layer reports to the loader
//   loader->DataReceived(bytes, size);               // written into the imported document
//   loader->NotifyFinished(true);                    // written, parsed, then loaded (state 3)
//
// A loader steps through its states 0 loading, 1 written, 2 parsed, 3 loaded or 4 error; it makes
// the imported document when the response arrives and writes the bytes into that document's
// parser. The first import of a URL in tree order owns the imported document's own imports; each
// import that is not done and closes no cycle has a task step on its parent document's legacy
// element queue that waits for its loader. Link elements load their imports through it
// (link_import_resource.h). Main thread only.

#ifndef ENGINE_HTML_MARKUP_IMPORTS_CONTROLLER_H_
#define ENGINE_HTML_MARKUP_IMPORTS_CONTROLLER_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "engine/dom/custom/legacy_custom_element_registration.h"
#include "engine/heap/gc_root_handle.h"
#include "runtime_base/url/parsed_url.h"
#include "runtime_base/url/security_origin.h"

namespace engine {

class Document;
class Element;
class ImportTaskStep;
class ImportTreeChild;
class ImportFetcher;

// The feature counted for every asynchronous import (asked for, or made so to break a cycle).
inline constexpr uint16_t kFeatureAsyncMarkupImport = 463;

enum class MarkupImportState : uint32_t { kBlocked = 0, kActive = 1, kReady = 2 };

enum class ImportCrossOriginMode : uint32_t { kNone = 0, kAnonymous = 1 };

struct MarkupImportFetchParameters {
  runtime_base::ParsedUrl url;
  ImportCrossOriginMode cross_origin = ImportCrossOriginMode::kNone;
  base::RefPtr<runtime_base::SecurityOrigin> origin;
};

// A fetched import resource: its loaders are its clients.
class MarkupImportResource {
 public:
  void AddClient(ImportFetcher* loader) { clients_.push_back(loader); }
  void RemoveClient(ImportFetcher* loader);
  const std::vector<ImportFetcher*>& clients() const { return clients_; }

 private:
  std::vector<ImportFetcher*> clients_;
};

// Fetches import resources for a document; null when nothing can be fetched.
class MarkupImportFetcher {
 public:
  virtual ~MarkupImportFetcher() = default;
  virtual MarkupImportResource* FetchImport(const MarkupImportFetchParameters& parameters) = 0;
};

// The link element's side of an import.
class MarkupImportClient {
 public:
  virtual ~MarkupImportClient() = default;
  virtual bool IsSync() const = 0;
  // The import's loader loaded or failed.
  virtual void ImportFinished() {}
  // The tree let the import go: the client forgets it.
  virtual void ImportDisposed() {}
  // The element that asked for the import (a link), or null.
  virtual Element* LinkingElement() const { return nullptr; }
};

// Whether two URLs name the same import: equal once their fragments are dropped.
bool IsSameImport(const runtime_base::ParsedUrl& a, const runtime_base::ParsedUrl& b);

// A node of the import tree: the root (the master document) or an import.
class ImportTreeNode {
 public:
  virtual ~ImportTreeNode() = default;
  virtual bool IsRoot() const { return false; }
  // Runs before the import's state is changed: the tree's root recomputes every import's state.
  void BeforeStateChange();
  // Moves every child of `other`, in order, to the end of this import's children.
  void TakeChildrenFrom(ImportTreeNode* other);

  ImportTreeNode* parent() const { return parent_; }
  ImportTreeNode* first_child() const { return first_child_; }
  ImportTreeNode* last_child() const { return last_child_; }
  ImportTreeNode* next_sibling() const { return next_sibling_; }
  ImportTreeNode* previous_sibling() const { return previous_sibling_; }
  MarkupImportState state() const { return state_; }
  void set_state(MarkupImportState state) { state_ = state; }
  void AppendChild(ImportTreeNode* child);
  ImportTreeNode* Root();

 private:
  void RemoveChild(ImportTreeNode* child);

  ImportTreeNode* next_sibling_ = nullptr;
  ImportTreeNode* previous_sibling_ = nullptr;
  ImportTreeNode* parent_ = nullptr;
  ImportTreeNode* first_child_ = nullptr;
  ImportTreeNode* last_child_ = nullptr;
  MarkupImportState state_ = MarkupImportState::kBlocked;
};

class ImportTreeRootNode : public ImportTreeNode {
 public:
  explicit ImportTreeRootNode(Document* document) : document_(document) {}
  bool IsRoot() const override { return true; }
  Document* document() const { return document_; }
  const std::vector<ImportTreeChild*>& all_children() const { return all_children_; }
  void AddChildToList(ImportTreeChild* child) { all_children_.push_back(child); }
  // Each import is blocked while a synchronous child of it still loads, else ready once its own
  // loader finished (active before); an import whose state changes runs its AfterStateChange.
  void RecomputeTreeState();
  void Dispose();
  uint32_t recompute_count() const { return recompute_count_; }

 private:
  Document* document_;
  std::vector<ImportTreeChild*> all_children_;
  uint32_t recompute_count_ = 0;
};

class ImportTreeChild : public ImportTreeNode {
 public:
  ImportTreeChild(const runtime_base::ParsedUrl& url, ImportFetcher* loader,
                    MarkupImportClient* client, bool asynchronous)
      : url_(url), loader_(loader), client_(client), asynchronous_(asynchronous) {}
  const runtime_base::ParsedUrl& url() const { return url_; }
  ImportFetcher* loader() const { return loader_; }
  MarkupImportClient* client() const { return client_; }
  bool IsAsync() const { return asynchronous_; }
  bool IsSync() const { return !asynchronous_; }
  bool loading_started() const { return loading_started_; }
  bool finished_loading() const { return finished_loading_; }

  void DidStartLoading() { loading_started_ = true; }
  // The loader reached state 3 or 4: the tree's states are recomputed and the master document's
  // legacy element queues run.
  void DidFinishLoading();
  // Run after the tree gave the import a new state: an import that no longer blocks tells its
  // document that its imports are loaded; a ready import tells its client that it finished.
  void AfterStateChange();
  // The loader's document (null before the response and after a failure).
  engine::Document* Document() const;

  // The loader is done (3 or 4), its element queue is empty and the import has no task step.
  bool IsDone() const;
  // Whether an ancestor import is loaded by this import's loader (the import includes itself).
  bool IsCycle() const;
  // Unless the import is done or closes a cycle: a task step that waits for the loader, queued on
  // the parent document's legacy element queue (synchronous for a synchronous import).
  void MakeTaskStepIfNeeded(engine::Document* master);
  // Run after the import is added: an import standing before its loader's first import in tree
  // order becomes the first and takes over the old first's children; children that close a cycle
  // lose their task step; then the same for each child.
  void Normalize();
  ImportTaskStep* task_step() const { return task_step_; }
  // The task step ran to its end, or went.
  void ClearTaskStep() { task_step_ = nullptr; }
  // Cancels the task step (it then does nothing when it runs) and forgets it.
  void DropTaskStep();
  // The client went (a link element collected): it is told nothing more.
  void ClearClient() { client_ = nullptr; }
  // What task steps hold of the import: empty once it is gone.
  std::weak_ptr<ImportTreeChild*> weak() const { return self_; }

 private:
  runtime_base::ParsedUrl url_;
  ImportFetcher* loader_;
  MarkupImportClient* client_;
  bool asynchronous_;
  bool loading_started_ = false;
  bool finished_loading_ = false;
  bool client_told_ = false;
  ImportTaskStep* task_step_ = nullptr;
  std::shared_ptr<ImportTreeChild*> self_ = std::make_shared<ImportTreeChild*>(this);
};

// The step an import keeps on its parent document's legacy element queue: it runs the loader's
// own queue and is done once that is empty and the loader has loaded or failed (then the tree's
// states are recomputed). An import that goes first makes it do nothing.
class ImportTaskStep final : public ElementTaskStep {
 public:
  ImportTaskStep(ImportTreeChild* child,
                 std::shared_ptr<LegacyElementTaskQueue> loader_queue);
  ~ImportTaskStep() override;
  bool Run() override;
  // Detaches the step: it is done at once when it runs.
  void Cancel() {
    child_.reset();
    loader_queue_.reset();
  }

 private:
  std::weak_ptr<ImportTreeChild*> child_;
  std::shared_ptr<LegacyElementTaskQueue> loader_queue_;
};

class ImportFetcher {
 public:
  enum class State : uint32_t {
    kLoading = 0,
    kWaitingParser = 1,
    kParsing = 2,
    kLoaded = 3,
    kError = 4
  };
  // `master`: the master document the imported document belongs to (null: none is made).
  explicit ImportFetcher(Document* master = nullptr);
  ~ImportFetcher();

  State state() const { return state_; }
  bool IsDone() const { return state_ == State::kLoaded || state_ == State::kError; }
  MarkupImportResource* resource() const { return resource_; }
  const std::vector<ImportTreeChild*>& children() const { return children_; }
  bool disposed() const { return disposed_; }
  // The imported document (null until the response arrived and after a failure).
  Document* document() const { return document_.Get(); }
  // The loader's legacy element queue; task steps hold it too.
  const std::shared_ptr<LegacyElementTaskQueue>& microtask_queue() const {
    return microtask_queue_;
  }

  // Starts on `resource`, leaving any resource held before.
  void StartLoading(MarkupImportResource* resource);
  void AddChild(ImportTreeChild* child);
  // The fetch ended (loaded or failed): every child finishes loading.
  void SetDone(bool failed);
  void Dispose();

  // The response arrived. A failed fetch, a status of 400 or more or a response that refuses to be
  // imported (`refused`, the fetch layer's header check) ends in state 4 without a document;
  // otherwise the imported document is made, with `url`, and opened for writing.
  void ResponseReceived(bool ok, int32_t http_status, bool refused,
                        const runtime_base::ParsedUrl& url);
  // Makes the imported document at `url` and opens it for writing; the state it leaves is 0.
  State BeginDocumentWrite(const runtime_base::ParsedUrl& url);
  // The name the loader gives itself as a resource client.
  static const char* ClientName() { return "ImportFetcher"; }
  // Bytes of the body, written into the imported document in order.
  void DataReceived(const char* bytes, size_t length);
  // The body ended: state 1 when it succeeded or a document is being written (a partly written
  // document counts as loaded), else 4.
  void NotifyFinished(bool ok);
  // The imported document's parser stopped: state 2, then 3 unless style sheets that block its
  // scripts are still pending.
  void ParserFinished();
  // The imported document's last pending sheet arrived: a parsed import is loaded.
  void DidRemoveAllPendingSheets();
  // Moves to `state`: ending the writer for 1, 2 and 4; completing the document's ready state for
  // 3; telling every child, in order, that loading finished for 3 and 4. The same state again, and
  // any state after 3 or 4, does nothing.
  void SetState(State state);
  // Makes `child` (one of this loader's) the first import.
  void MoveToFirst(ImportTreeChild* child);

 private:
  void EndWriter();

  Document* master_;
  State state_ = State::kLoading;
  MarkupImportResource* resource_ = nullptr;
  std::vector<ImportTreeChild*> children_;
  bool disposed_ = false;
  // Weak: the client that started the import keeps the document alive (a link element traces it
  // through its resource), so the master, which the imported document points to, can go.
  GcWeakRootHandle<Document> document_;
  // Bytes are being written into the imported document's parser.
  bool writing_ = false;
  std::shared_ptr<LegacyElementTaskQueue> microtask_queue_;
};

class ImportTreeRoot {
 public:
  ImportTreeRoot(Document* master, MarkupImportFetcher* fetcher);
  ImportTreeRoot(const ImportTreeRoot&) = delete;
  ImportTreeRoot& operator=(const ImportTreeRoot&) = delete;
  ~ImportTreeRoot();

  // The new import of `parameters.url` under `parent`, or null when nothing could be fetched.
  ImportTreeChild* Load(Document* parent_document, ImportTreeNode* parent,
                          MarkupImportClient* client, MarkupImportFetchParameters parameters);
  ImportTreeChild* CreateChild(const runtime_base::ParsedUrl& url, ImportFetcher* loader,
                                 ImportTreeNode* parent, MarkupImportClient* client);
  ImportFetcher* CreateLoader();
  // The master document is torn down: the tree and the loaders are let go.
  void Dispose();

  ImportTreeRootNode* root() const { return root_.get(); }
  const std::vector<std::unique_ptr<ImportFetcher>>& loaders() const { return loaders_; }

 private:
  Document* master_;
  MarkupImportFetcher* fetcher_;
  std::unique_ptr<ImportTreeRootNode> root_;
  std::vector<std::unique_ptr<ImportFetcher>> loaders_;
  std::vector<std::unique_ptr<ImportTreeChild>> children_;
};

}  // namespace engine

#endif  // ENGINE_HTML_MARKUP_IMPORTS_CONTROLLER_H_
