// LinkResource: what a link element loads, one object per element, made the first time a
// connected link is processed and kept until the element dies: a style sheet (kind 0), an
// imported document (kind 1), or a further kind (a resource that only tells the frame's client,
// or one the client made). The element keeps each informed of attribute changes (Process) and
// of insertion and removal; a style-sheet resource reports its outcome back through
// LinkElement::NotifyLoadFinished, which fires the element's load or error event on a later
// task.
//
//   engine::LinkResource* resource = link->GetOrCreateLinkResource();
//   if (resource != nullptr && resource->Kind() == engine::LinkResourceKind::kStyleSheet) ...
//
// The resources are made by the installed LinkResourceFactory; the default one makes the real
// style-sheet resource (LinkStyleResource: it fetches, parses and attaches the sheet) and import
// resource (ImportLinkResource: it loads the document into the import tree). Stand-in: its
// notifying resource does nothing, until the frame's client hears of notifying links. Tests may
// install a factory of their own. Collected; main thread only.

#ifndef ENGINE_HTML_ELEMENTS_LINK_RESOURCE_H_
#define ENGINE_HTML_ELEMENTS_LINK_RESOURCE_H_

#include <stdint.h>

#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string.h"

namespace engine {

class Document;
class LinkElement;
class StyleSheet;

enum class LinkResourceKind : int32_t { kStyleSheet = 0, kImport = 1, kOther = 2 };

// Fetch states of an imported document's loader; kImportFailed: it could not be loaded.
inline constexpr int32_t kImportLoaded = 3;
inline constexpr int32_t kImportFailed = 4;

class LinkResource {
 public:
  explicit LinkResource(LinkElement* owner) : owner_(owner) {}
  virtual ~LinkResource() = default;
  LinkResource(const LinkResource&) = delete;
  LinkResource& operator=(const LinkResource&) = delete;

  // Fixed at creation.
  virtual LinkResourceKind Kind() const = 0;
  // The owner's attributes may have changed what to load: load, reload or release.
  virtual void Process() = 0;
  // The owner was connected to, or removed from, its document.
  virtual void OwnerInserted() {}
  virtual void OwnerRemoved() {}
  // Whether what was loaded succeeded (the load event, not the error event, is fired).
  virtual bool HasLoaded() const = 0;
  virtual void Trace(GcTracer* tracer) const;

  LinkElement* owner() const { return owner_; }

 private:
  LinkElement* owner_;
};

// The style-sheet kind. Its load state is the element's to step (StartStylesheetLoad,
// NotifyLoadFinished, BlockRendering): not loading, loading, finished, once per load; a new load
// (the href changed) starts the cycle again, so its outcome fires its own event.
class LinkStyleSheetResource : public LinkResource {
 public:
  using LinkResource::LinkResource;
  LinkResourceKind Kind() const final { return LinkResourceKind::kStyleSheet; }
  void Trace(GcTracer* tracer) const override;
  bool HasLoaded() const override { return load_succeeded_; }

  // The disabled attribute changed (`disabled`: it is present and not empty).
  virtual void SetDisabledState(bool disabled) {}
  // The title attribute changed.
  virtual void SetSheetTitle(const RefString& title) {}
  // Whether a sheet already loaded is still being parsed (its imports are loading).
  virtual bool IsSheetParsing() const { return false; }
  // Begins fetching the sheet; told by StartStylesheetLoad.
  virtual void StartLoad() {}
  // The attached sheet object, or null.
  virtual StyleSheet* AttachedSheet() const { return nullptr; }
  // 0 untouched, 1 enabled by script (the disabled attribute went away), 2 disabled.
  virtual int32_t DisabledState() const { return 0; }
  bool HasSheet() const { return AttachedSheet() != nullptr; }

  bool loading() const { return loading_; }
  void set_loading(bool loading) { loading_ = loading; }
  bool finished() const { return finished_; }
  void set_finished() { finished_ = true; }
  // A new load begins: it is loading and its outcome has not been reported yet.
  void BeginLoadCycle() {
    loading_ = true;
    finished_ = false;
  }
  void set_load_succeeded(bool succeeded) { load_succeeded_ = succeeded; }
  // 0 not pending, 1 pending without blocking rendering, 2 blocking rendering.
  int32_t blocking_state() const { return blocking_state_; }
  void set_blocking_state(int32_t state) { blocking_state_ = state; }
  // The record the style engine keeps of the pending sheet.
  uint8_t* pending_sheet_flag() { return &pending_sheet_flag_; }
  // The load event of `document` waits while the sheet loads: from the start of its fetch until
  // its outcome is reported or the fetch is dropped. Delaying again moves the one delay;
  // ending it without one does nothing.
  void DelayDocumentLoad(Document& document);
  void EndDocumentLoadDelay();

 private:
  Document* load_delayed_document_ = nullptr;
  bool loading_ = false;
  bool finished_ = false;
  bool load_succeeded_ = false;
  int32_t blocking_state_ = 0;
  uint8_t pending_sheet_flag_ = 0;
};

// The import kind: its target is the loader of the imported document, once the load started.
class LinkImportResource : public LinkResource {
 public:
  using LinkResource::LinkResource;
  LinkResourceKind Kind() const final { return LinkResourceKind::kImport; }
  // Whether the load started; then the loader's state and the document it holds (or null).
  virtual bool HasTarget() const = 0;
  virtual int32_t TargetState() const = 0;
  virtual Document* TargetDocument() const = 0;
};

class LinkResourceFactory {
 public:
  virtual ~LinkResourceFactory() = default;
  virtual LinkStyleSheetResource* CreateStyleSheetResource(LinkElement& owner) = 0;
  virtual LinkImportResource* CreateImportResource(LinkElement& owner) = 0;
  // The resource that only tells the frame's client that the link was processed.
  virtual LinkResource* CreateNotifyResource(LinkElement& owner) = 0;
};

// The installed factory (the stand-in until one is installed); null restores the stand-in.
LinkResourceFactory& GetLinkResourceFactory();
void SetLinkResourceFactory(LinkResourceFactory* factory);

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_LINK_RESOURCE_H_
