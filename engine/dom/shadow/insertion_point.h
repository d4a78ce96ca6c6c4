// Insertion points of built-in and legacy shadow trees: the `content` element, which shows the
// host children its select list takes (all of them without one), and the `shadow` element, which
// shows what the younger trees left, or the next older legacy tree. Each keeps the nodes it was
// last given as a DistributedNodeList; the host's ElementShadowV0 computes them.
//
//   auto* point = engine::ContentElement::Create(*document, tag);
//   point->setAttribute("select", ".item");      // only host children of class item
//   root->AppendChild(point, &errors);           // into a legacy root of the host
//   host->UpdateDistribution();
//   point->distributed_nodes().nodes();          // what the point shows
//
// An insertion point is active (takes part in distribution) only inside a built-in or legacy
// shadow tree and below no other insertion point. Main thread only; elements live in the node
// arena of their thread.

#ifndef ENGINE_DOM_SHADOW_INSERTION_POINT_H_
#define ENGINE_DOM_SHADOW_INSERTION_POINT_H_

#include <stdint.h>

#include <vector>

#include "engine/dom/nodes/element.h"
#include "engine/dom/shadow/distributed_node_list.h"

namespace engine {

class ShadowRoot;
class StaticNodeList;

// The most nodes one distribution query answers.
inline constexpr size_t kMaxDistributedNodes = 16777216;

class InsertionPoint : public HtmlElement {
 public:
  void Trace(GcTracer* tracer) const override;

  // The insertion point of `node`, or null when it is none of this class.
  static InsertionPoint* From(Node* node);
  static const InsertionPoint* From(const Node* node);

  virtual bool IsContentInsertionPoint() const { return false; }
  bool IsShadowInsertionPoint() const { return !IsContentInsertionPoint(); }
  // Whether the point takes part in distribution.
  bool IsActive() const;

  const DistributedNodeList& distributed_nodes() const { return distributed_; }
  // Takes `list` as the point's distributed nodes (the old ones end up in `list`); nodes whose
  // place changed (compared in step: joined, left or moved) lose their layout and are marked for
  // reattachment. Whether anything changed.
  bool SetDistributedNodes(DistributedNodeList& list);
  // getDistributedNodes(): the nodes the point shows, distribution brought up to date first.
  StaticNodeList* GetDistributedNodes();
  // A change of the point's children (its fallback content) makes the host's distribution stale.
  void ChildrenChanged(const ChildrenChangeRecord& change) override;
  void ClearDistribution() { distributed_.Clear(); }

  // Layout over the distributed nodes: the point's attach first attaches those of them marked
  // for a reattach, so their boxes come in the flat tree's order; its detach takes their layout
  // down too (marked for a reattach) while the document is active.
  void AttachLayoutNode(const LayoutAttachContext& context, LayoutWalkList* below) override;
  void DetachLayoutNode(const LayoutAttachContext& context, LayoutWalkList* below) override;
  // A style change the recalculation hands to the point reaches the nodes it shows: a change
  // from 2 to 4 (update pseudo-elements to inherit) on a point without a subtree change of its
  // own marks them for a local recalculation, a stronger one for a subtree one; below 2 nothing.
  void PropagateStyleChange(int32_t change);
  void WillRecalcStyle(int32_t change) override { PropagateStyleChange(change); }

  // Registration with the built-in or legacy root the point is inserted into, and the host's
  // distribution marked stale.
  int32_t InsertedInto(ParentNode* insertion_point) override;
  void RemovedFrom(ParentNode* insertion_point) override;

 protected:
  InsertionPoint(QualifiedName* tag, Document* document);

 private:
  DistributedNodeList distributed_;
  // The root the point counted itself in, while it is inside it.
  ShadowRoot* registered_root_ = nullptr;
};

// A can-select test that replaces the select list (built-in shadow trees choose by code).
class ContentSelectFilter {
 public:
  virtual ~ContentSelectFilter() = default;
  virtual bool CanSelect(const std::vector<Node*>& nodes, size_t index) const = 0;
};

class ContentElement final : public InsertionPoint {
 public:
  static ContentElement* Create(Document& document, QualifiedName* tag);
  ContentElement(QualifiedName* tag, Document* document);

  bool IsContentInsertionPoint() const override { return true; }
  void OnAttributeChanged(const AttributeChange& change) override;

  // Whether the point takes `nodes[index]`: the filter's answer when there is one; every node
  // without a select text or with an empty one; else an element that one selector of the (valid)
  // select list matches.
  bool CanSelectNode(const std::vector<Node*>& nodes, size_t index);
  // Parses the select text now, when it changed since the last parse.
  void ParseSelect();
  // Whether the select text is one the point may select by: a null or empty text is; otherwise
  // it must parse as a list of compound selectors without pseudo-classes (a negation of a
  // non-pseudo-class compound aside). Parses anew each time.
  bool ValidateSelect() const;
  bool has_valid_select() const { return valid_select_; }
  bool MatchesSelectList(Element& element);
  // The select attribute's text (the null string without one).
  RefString select_text() const;

  // Not owned; must outlive the point.
  void set_filter(const ContentSelectFilter* filter) { filter_ = filter; }

 private:
  const ContentSelectFilter* filter_ = nullptr;
  bool needs_parsing_ = true;
  bool valid_select_ = false;
};

class ShadowInsertionPoint final : public InsertionPoint {
 public:
  static ShadowInsertionPoint* Create(Document& document, QualifiedName* tag);
  ShadowInsertionPoint(QualifiedName* tag, Document* document);
};

// The insertion-point element of a tag ("content" or "shadow"), or null for any other tag.
Element* CreateInsertionPointElement(QualifiedName* tag, Document& document);

}  // namespace engine

#endif  // ENGINE_DOM_SHADOW_INSERTION_POINT_H_
