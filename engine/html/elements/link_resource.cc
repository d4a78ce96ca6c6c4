/*
 * Implements what link resources share: tracing, the hold a style sheet puts on a document's load
 * event, and the choice of factory. A style-sheet resource has at most one hold, remembered in
 * load_delayed_document_, so each increment is paired with a single decrement when the hold moves
 * or ends.
 */
#include "engine/html/elements/link_resource.h"

#include "engine/dom/nodes/document.h"
#include "engine/html/elements/link_element.h"
#include "engine/html/elements/link_import_resource.h"
#include "engine/html/elements/link_style_resource.h"

namespace engine {
namespace {

// The stand-in resources: processing loads nothing, so no outcome is ever reported.
class InertNotifyResource final : public LinkResource {
 public:
  using LinkResource::LinkResource;
  LinkResourceKind Kind() const override { return LinkResourceKind::kOther; }
  void Process() override {}
  bool HasLoaded() const override { return false; }
};

class DefaultLinkResourceFactory final : public LinkResourceFactory {
 public:
  LinkStyleSheetResource* CreateStyleSheetResource(LinkElement& owner) override {
    return LinkStyleResource::Create(owner);
  }
  LinkImportResource* CreateImportResource(LinkElement& owner) override {
    return ImportLinkResource::Create(owner);
  }
  LinkResource* CreateNotifyResource(LinkElement& owner) override {
    return MakeGarbageCollected<InertNotifyResource>(&owner);
  }
};

// Not owned: whoever installs a factory keeps it alive until it is replaced. Null selects the
// default one.
LinkResourceFactory* g_factory = nullptr;

}  // namespace

void LinkResource::Trace(GcTracer* tracer) const { tracer->TraceMember(owner_); }

// Traces its own document and then calls the base, which traces the owner; without that call the
// owner would be missed.
void LinkStyleSheetResource::Trace(GcTracer* tracer) const {
  tracer->TraceMember(load_delayed_document_);
  LinkResource::Trace(tracer);
}

void LinkStyleSheetResource::DelayDocumentLoad(Document& document) {
  // The new delay is taken before the old one ends, so the count never passes through 0.
  document.IncrementLoadEventDelayCount();
  // Delaying the same document again takes its count from 1 to 2 and back to 1.
  EndDocumentLoadDelay();
  load_delayed_document_ = &document;
  HeapWriteBarrier(this, load_delayed_document_);
}

void LinkStyleSheetResource::EndDocumentLoadDelay() {
  Document* document = load_delayed_document_;
  if (document == nullptr) return;
  // Cleared before the decrement, so a nested call finds no hold and cannot decrement twice.
  load_delayed_document_ = nullptr;
  document->DecrementLoadEventDelayCount();
}

// Chooses on each call, so a newly installed factory serves the next resource made; existing
// resources are unaffected.
LinkResourceFactory& GetLinkResourceFactory() {
  static DefaultLinkResourceFactory* const inert = new DefaultLinkResourceFactory();
  return g_factory != nullptr ? *g_factory : *inert;
}

void SetLinkResourceFactory(LinkResourceFactory* factory) { g_factory = factory; }

}  // namespace engine
