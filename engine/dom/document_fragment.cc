/*
 * Builds fragments and shadow roots on the heap. A shadow root is a fragment that is also its own
 * scope: its constructor takes the document and the enclosing scope from the host, then makes
 * itself its scope and keeps the host in the parent field, which host() reads back.
 */
#include "engine/dom/document_fragment.h"

#include "engine/dom/document.h"
#include "engine/dom/element.h"
#include "engine/dom/node_allocation.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {

DocumentFragment* DocumentFragment::Create(Document* document) {
  return MakeNode<DocumentFragment>(document);
}

DocumentFragment::DocumentFragment(Document* document, uint32_t flags)
    : ParentNode(ScopeOf(document), flags) {}

RefString DocumentFragment::nodeName() const {
  return InternedString("#document-fragment").string();
}

Node* DocumentFragment::Clone(bool deep) {
  DocumentFragment* clone = Create(document());
  if (deep) CloneChildNodes(clone);
  return clone;
}

bool DocumentFragment::ChildTypeAllowed(NodeType type) const { return IsOrdinaryChildType(type); }

ShadowRoot* ShadowRoot::Create(Element* host, int32_t kind) {
  return MakeNode<ShadowRoot>(host, kind);
}

// Only the low two bits of kind survive, in bits 13 and 14: kind 3 gives 0x6000, kind 4 gives 0.
ShadowRoot::ShadowRoot(Element* host, int32_t kind)
    : DocumentFragment(host->document(), kShadowRootConstructionFlags),
      NodeScope(this, host->document(), host->scope()),
      kind_word_(static_cast<uint32_t>(kind & 0x3) << 13) {
  // The root belongs to its own scope; its parent field holds the host.
  set_scope(this);
  set_parent_field(host);
  if (host->IsConnected()) SetFlag(kNodeIsConnected);
}

void ShadowRoot::Trace(GcTracer* tracer) const {
  tracer->TraceMember(younger_);
  tracer->TraceMember(older_);
  TraceScope(tracer);
  DocumentFragment::Trace(tracer);
}

void ShadowRoot::SetYoungerShadowRoot(ShadowRoot* root) {
  younger_ = root;
  // The barrier follows the store and names both the holder and the new target.
  HeapWriteBarrier(this, root);
}

void ShadowRoot::SetOlderShadowRoot(ShadowRoot* root) {
  older_ = root;
  HeapWriteBarrier(this, root);
}

Element* ShadowRoot::host() const { return static_cast<Element*>(ParentOrShadowHostNode()); }

}  // namespace engine
