// MarkupImportsController: the master document's tree of markup imports (documents pulled in by
// link elements) and the loaders that fetch them. Two imports of the same URL share one loader and
// one fetch; an import whose URL repeats one of its ancestors' is made asynchronous so that the
// cycle cannot block parsing.
//
//   MarkupImportsController controller(master, &fetcher);
//   MarkupImportChild* child = controller.Load(master, controller.root(), &link_client, params);
//
// The loader here keeps its children and its resource and tells children when it is done; the
// parsing of the imported document and the tree-state rules (which imports block which parsers)
// come with the media-support and import-loading layers, which extend `MarkupImportLoader` and
// `MarkupImportTreeRoot::RecomputeTreeState`.

#ifndef ENGINE_HTML_MARKUP_IMPORTS_CONTROLLER_H_
#define ENGINE_HTML_MARKUP_IMPORTS_CONTROLLER_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "runtime_base/url/parsed_url.h"
#include "runtime_base/url/security_origin.h"

namespace engine {

class Document;
class MarkupImportChild;
class MarkupImportLoader;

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
  void AddClient(MarkupImportLoader* loader) { clients_.push_back(loader); }
  void RemoveClient(MarkupImportLoader* loader);
  const std::vector<MarkupImportLoader*>& clients() const { return clients_; }

 private:
  std::vector<MarkupImportLoader*> clients_;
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
};

// Whether two URLs name the same import: equal once their fragments are dropped.
bool IsSameImport(const runtime_base::ParsedUrl& a, const runtime_base::ParsedUrl& b);

// A node of the import tree: the root (the master document) or an import.
class MarkupImport {
 public:
  virtual ~MarkupImport() = default;
  virtual bool IsRoot() const { return false; }
  // Runs before the import's state is changed.
  virtual void StateWillChange() {}

  MarkupImport* parent() const { return parent_; }
  MarkupImport* first_child() const { return first_child_; }
  MarkupImport* last_child() const { return last_child_; }
  MarkupImport* next_sibling() const { return next_sibling_; }
  MarkupImport* previous_sibling() const { return previous_sibling_; }
  MarkupImportState state() const { return state_; }
  void set_state(MarkupImportState state) { state_ = state; }
  void AppendChild(MarkupImport* child);
  MarkupImport* Root();

 private:
  MarkupImport* next_sibling_ = nullptr;
  MarkupImport* previous_sibling_ = nullptr;
  MarkupImport* parent_ = nullptr;
  MarkupImport* first_child_ = nullptr;
  MarkupImport* last_child_ = nullptr;
  MarkupImportState state_ = MarkupImportState::kBlocked;
};

class MarkupImportTreeRoot : public MarkupImport {
 public:
  explicit MarkupImportTreeRoot(Document* document) : document_(document) {}
  bool IsRoot() const override { return true; }
  Document* document() const { return document_; }
  const std::vector<MarkupImportChild*>& all_children() const { return all_children_; }
  void AddChildToList(MarkupImportChild* child) { all_children_.push_back(child); }
  // Imports whose state is not blocked by a pending synchronous child become active again.
  void RecomputeTreeState();
  void Dispose();
  uint32_t recompute_count() const { return recompute_count_; }

 private:
  Document* document_;
  std::vector<MarkupImportChild*> all_children_;
  uint32_t recompute_count_ = 0;
};

class MarkupImportChild : public MarkupImport {
 public:
  MarkupImportChild(const runtime_base::ParsedUrl& url, MarkupImportLoader* loader,
                    MarkupImportClient* client, bool asynchronous)
      : url_(url), loader_(loader), client_(client), asynchronous_(asynchronous) {}
  const runtime_base::ParsedUrl& url() const { return url_; }
  MarkupImportLoader* loader() const { return loader_; }
  MarkupImportClient* client() const { return client_; }
  bool IsAsync() const { return asynchronous_; }
  bool IsSync() const { return !asynchronous_; }
  bool loading_started() const { return loading_started_; }
  bool finished_loading() const { return finished_loading_; }

  void DidStartLoading() { loading_started_ = true; }
  void DidFinishLoading();

 private:
  runtime_base::ParsedUrl url_;
  MarkupImportLoader* loader_;
  MarkupImportClient* client_;
  bool asynchronous_;
  bool loading_started_ = false;
  bool finished_loading_ = false;
};

class MarkupImportLoader {
 public:
  enum class State : uint32_t {
    kLoading = 0,
    kWaitingParser = 1,
    kParsing = 2,
    kLoaded = 3,
    kError = 4
  };
  ~MarkupImportLoader();

  State state() const { return state_; }
  bool IsDone() const { return state_ == State::kLoaded || state_ == State::kError; }
  MarkupImportResource* resource() const { return resource_; }
  const std::vector<MarkupImportChild*>& children() const { return children_; }
  bool disposed() const { return disposed_; }

  // Starts on `resource`, leaving any resource held before.
  void StartLoading(MarkupImportResource* resource);
  void AddChild(MarkupImportChild* child);
  // The fetch ended (loaded or failed): every child finishes loading.
  void SetDone(bool failed);
  void Dispose();

 private:
  State state_ = State::kLoading;
  MarkupImportResource* resource_ = nullptr;
  std::vector<MarkupImportChild*> children_;
  bool disposed_ = false;
};

class MarkupImportsController {
 public:
  MarkupImportsController(Document* master, MarkupImportFetcher* fetcher);
  MarkupImportsController(const MarkupImportsController&) = delete;
  MarkupImportsController& operator=(const MarkupImportsController&) = delete;
  ~MarkupImportsController();

  // The new import of `parameters.url` under `parent`, or null when nothing could be fetched.
  MarkupImportChild* Load(Document* parent_document, MarkupImport* parent,
                          MarkupImportClient* client, MarkupImportFetchParameters parameters);
  MarkupImportChild* CreateChild(const runtime_base::ParsedUrl& url, MarkupImportLoader* loader,
                                 MarkupImport* parent, MarkupImportClient* client);
  MarkupImportLoader* CreateLoader();
  // The master document is torn down: the tree and the loaders are let go.
  void Dispose();

  MarkupImportTreeRoot* root() const { return root_.get(); }
  const std::vector<std::unique_ptr<MarkupImportLoader>>& loaders() const { return loaders_; }

 private:
  Document* master_;
  MarkupImportFetcher* fetcher_;
  std::unique_ptr<MarkupImportTreeRoot> root_;
  std::vector<std::unique_ptr<MarkupImportLoader>> loaders_;
  std::vector<std::unique_ptr<MarkupImportChild>> children_;
};

}  // namespace engine

#endif  // ENGINE_HTML_MARKUP_IMPORTS_CONTROLLER_H_
