// DocumentFragment and ShadowRoot: parent nodes that are no element. A fragment inserted into a
// tree gives up its children (the fragment itself is never linked); a shadow root is a fragment
// that roots its own scope, hangs off its host (its parent field holds the host while its parent
// node is null) and is never a child of it.
//
//   engine::DocumentFragment* fragment = document->CreateDocumentFragment();
//   fragment->AppendChild(a, &errors);
//   parent->AppendChild(fragment, &errors);              // a's siblings follow it in order
//
// Shadow-root kinds: 0 built-in, 1 legacy, 2 open, 3 closed. ShadowRoot::Create makes a root for a
// host without entering it into the host's shadow record; hosts get their roots through
// ElementShadow::AddShadowRoot (element_shadow.h), which links legacy roots from oldest to
// youngest through the roots' younger and older fields. Nodes live in the node arena of their
// thread; main thread only.

#ifndef ENGINE_DOM_NODES_DOCUMENT_FRAGMENT_H_
#define ENGINE_DOM_NODES_DOCUMENT_FRAGMENT_H_

#include <stdint.h>

#include <vector>

#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_scope.h"

namespace engine {

class BindingErrorState;
class Element;
class ShadowSlotTable;

class DocumentFragment : public ParentNode {
 public:
  static constexpr const char* kNodeClassName = "DocumentFragment";
  static WrapperTypeRecord kWrapperTypeRecord;
  static DocumentFragment* Create(Document* document);
  explicit DocumentFragment(Document* document,
                            uint32_t flags = kDocumentFragmentConstructionFlags);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  RefString nodeName() const override;
  NodeType nodeType() const override { return kDocumentFragmentNode; }
  Node* Clone(bool deep) override;
  bool ChildTypeAllowed(NodeType type) const override;
};

inline constexpr int32_t kShadowRootBuiltIn = 0;
inline constexpr int32_t kShadowRootLegacy = 1;
inline constexpr int32_t kShadowRootOpen = 2;
inline constexpr int32_t kShadowRootClosed = 3;

class ShadowRoot final : public DocumentFragment, public NodeScope {
 public:
  static constexpr const char* kNodeClassName = "ShadowRoot";
  static WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  // The scope's id map answers for the whole shadow tree.
  using NodeScope::GetElementById;
  // A shadow root of `kind` for `host`, in the host's document; its scope's parent is the host's.
  static ShadowRoot* Create(Element* host, int32_t kind);
  ShadowRoot(Element* host, int32_t kind);

  void Trace(GcTracer* tracer) const override;
  Element* host() const;
  int32_t kind() const { return (kind_word_ >> 13) & 0x3; }
  bool delegates_focus() const { return (kind_word_ & 0x20000) != 0; }
  void set_delegates_focus(bool on) {
    kind_word_ = on ? (kind_word_ | 0x20000) : (kind_word_ & ~uint32_t{0x20000});
  }
  uint32_t kind_word() const { return kind_word_; }
  Node* Clone(bool deep) override { return nullptr; }
  // Shadow roots are never cloned: reports NotSupportedError and gives null, deep or not.
  Node* CloneNode(bool deep, BindingErrorState* errors);
  // The markup of the root's children, and their replacement by `markup` parsed as the children
  // of the host would be (element_markup_insertion.cc).
  RefString InnerHtml(BindingErrorState* errors = nullptr) const;
  void SetInnerHtml(const RefString& markup, BindingErrorState* errors);
  // Registers the root with the shadow root that contains its host (only the oldest legacy root
  // of a host does, and only while connected) and takes the host's connected and shadow-tree
  // state; RemovedFrom undoes the registration.
  int32_t InsertedInto(ParentNode* insertion_point) override;
  void RemovedFrom(ParentNode* insertion_point) override;
  // The number of registered shadow roots of hosts inside this root. Kept in a full 32-bit
  // field: a count that wrapped would make a root with nested roots read as having none.
  uint32_t child_shadow_root_count() const { return child_shadow_root_count_; }
  bool ContainsShadowRoots() const { return child_shadow_root_count_ != 0; }
  bool IsRegisteredWithParentShadowRoot() const { return (kind_word_ & kRegisteredBit) != 0; }
  // The older root of a legacy root; null for every other kind.
  ShadowRoot* OlderShadowRoot() const { return kind() == kShadowRootLegacy ? older_ : nullptr; }
  // The next younger and older roots of the same host (legacy roots only link).
  ShadowRoot* younger_shadow_root() const { return younger_; }
  ShadowRoot* older_shadow_root() const { return older_; }
  void SetYoungerShadowRoot(ShadowRoot* root);
  void SetOlderShadowRoot(ShadowRoot* root);
  // False only for a legacy root with insertion points (none are built yet).
  bool HasNoLegacyInsertionPoints() const { return content_insertion_point_count_ == 0; }

  // The style recalculation of the shadow tree: the root's children under `change` (elements
  // inherit from the host), last first, like an element's children.
  void RecalculateStyle(int32_t change);

  // Insertion points. An insertion-point element inserted into a built-in or legacy root calls
  // DidAddInsertionPoint; after lowering its count on removal it calls the invalidation.
  void DidAddInsertionPoint(Element* element);
  void InvalidateDescendantInsertionPoints();
  // Every insertion point (NodeFlags 0x80) inside the root in tree order, cached until
  // invalidated; empty without shadow or content insertion points.
  const std::vector<Node*>& DescendantInsertionPoints();
  // The insertion point of another shadow tree at which this root's content is shown (a legacy
  // root shown by a younger root's shadow insertion point), or null.
  Node* assigned_insertion_point() const { return assigned_insertion_point_; }
  void set_assigned_insertion_point(Node* point);
  // The base's steps, then: a root shown at an insertion point marks that tree's host's
  // distribution dirty (shadow_tree_hooks.cc).
  void ChildrenChanged(const ChildrenChangeRecord& change) override;

  // The slot table of an open or closed root (null until a slot or distribution needs it; made in
  // shadow_slot_table.cc).
  ShadowSlotTable* slot_table() const { return slot_table_; }
  ShadowSlotTable* EnsureSlotTable();

  // The tree's list of style sheets that scripts see (shadowRoot.styleSheets), kept once the
  // style layer has made it so that every read answers the same object; null before.
  WrappableObject* style_sheet_list() const { return style_sheet_list_; }
  void set_style_sheet_list(WrappableObject* list);

  int32_t shadow_insertion_point_count() const { return shadow_insertion_point_count_; }
  int32_t content_insertion_point_count() const { return content_insertion_point_count_; }
  void DidRemoveShadowInsertionPoint() { --shadow_insertion_point_count_; }
  void DidRemoveContentInsertionPoint() { --content_insertion_point_count_; }

 private:
  static constexpr uint32_t kRegisteredBit = 1u << 15;
  static constexpr uint32_t kInsertionPointsValidBit = 1u << 16;

  uint32_t kind_word_;
  uint32_t child_shadow_root_count_ = 0;
  int32_t shadow_insertion_point_count_ = 0;
  int32_t content_insertion_point_count_ = 0;
  // The cached insertion points; the nodes are traced through the root.
  std::vector<Node*> descendant_insertion_points_;
  ShadowRoot* younger_ = nullptr;
  ShadowRoot* older_ = nullptr;
  ShadowSlotTable* slot_table_ = nullptr;
  Node* assigned_insertion_point_ = nullptr;
  WrappableObject* style_sheet_list_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_DOCUMENT_FRAGMENT_H_
