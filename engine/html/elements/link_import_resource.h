// ImportLinkResource: the resource of a `<link rel=import>` element. Processing asks the master
// document's import tree to load the linked document (through the frame's resource fetcher) as a
// child of the import whose document holds the link; when the import's loader has loaded or
// failed, the link fires load or error on a later task.
//
//   link->SetAttribute(rel, text("import")); link->SetAttribute(href, text("part.html"));
//   head->AppendChild(link, &errors);      // the import starts
//   link->ImportedDocument();               // the imported document, once its load started
//
// One import tree per master document, made on first use for a document shown in a frame and
// kept while the document lives. Collected with its link element; main thread only.

#ifndef ENGINE_HTML_ELEMENTS_LINK_IMPORT_RESOURCE_H_
#define ENGINE_HTML_ELEMENTS_LINK_IMPORT_RESOURCE_H_

#include <stdint.h>

#include "engine/html/elements/link_resource.h"
#include "engine/html/markup_imports_controller.h"

namespace engine {

// The import tree of `master`, made when `create` and the document has a frame; else null.
ImportTreeRoot* ImportsControllerOf(Document& master, bool create);
// The link element that imported `document` (its loader's first import's), or null for a document
// that is no import. Upgrade candidates are ordered through it.
Element* LinkingElementOfImport(Document* document);

class ImportLinkResource final : public LinkImportResource, public MarkupImportClient {
 public:
  static ImportLinkResource* Create(LinkElement& owner);
  using LinkImportResource::LinkImportResource;

  // Starts the import once: nothing without a document in a frame or an import tree; a link
  // whose href is no valid URL, or whose load could not start, only fires its event.
  void Process() override;
  // The loader loaded (not failed), its element queue is empty and the import has no task step.
  bool HasLoaded() const override;
  bool HasTarget() const override { return child_ != nullptr; }
  int32_t TargetState() const override;
  Document* TargetDocument() const override;

  // Without the async attribute, while the link is there.
  bool IsSync() const override;
  // The import loaded or failed: the link fires its event and the master's style takes the
  // imported sheets in.
  void ImportFinished() override {
    NotifyOwner();
    NotifyRootStyleEngine();
  }
  // The link left its document: the imports it brought no longer apply there.
  void OwnerRemoved() override { NotifyOwnerStyleEngine(); }
  void ImportDisposed() override { ClearChildAndOwner(); }
  Element* LinkingElement() const override;
  // Asks a connected link to fire its load or error event.
  void NotifyOwner();
  // Forgets the import and the link (the tree let the import go, or the link is collected).
  void ClearChildAndOwner();
  // Once the import's loader loaded or failed: the tree root's document's style engine hears
  // that its imports changed.
  void NotifyRootStyleEngine();
  // With the link still there: its document's style engine hears that its imports changed.
  void NotifyOwnerStyleEngine();
  // Run by the collector when the resource dies: the import stops telling it.
  void PreFinalize() { ClearChildAndOwner(); }
  // Keeps the imported document alive while the link holds the resource.
  void Trace(GcTracer* tracer) const override;

 private:
  ImportTreeChild* child_ = nullptr;
  bool has_owner_ = true;
};

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_LINK_IMPORT_RESOURCE_H_
