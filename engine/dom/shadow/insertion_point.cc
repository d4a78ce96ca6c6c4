/*
 * Keeps the nodes that a content or shadow insertion point shows and ties them to layout, style
 * and the host's distribution. Insertion into or removal from a built-in or legacy tree, a change
 * of children and a change of the select text only mark the host's distribution stale.
 * CanSelectNode then answers which nodes a content point takes, and SetDistributedNodes stores the
 * outcome and resets the layout of nodes that changed place. The attach, detach and style hooks
 * read that stored list to pass the point's own events on to the nodes it shows.
 */
#include "engine/dom/shadow/insertion_point.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/nodes/static_node_list.h"
#include "engine/dom/shadow/element_shadow.h"
#include "engine/dom/shadow/element_shadow_v0.h"
#include "engine/dom/shadow/flat_tree.h"

namespace engine {
namespace {

// Made on the first call and kept, so OnAttributeChanged can compare the same pointer with
// `change.name` each time.
QualifiedName* SelectAttribute() {
  static QualifiedName* const name = AttributeName("select");
  return name;
}

bool IsBuiltInOrLegacy(const ShadowRoot* root) {
  return root->kind() == kShadowRootBuiltIn || root->kind() == kShadowRootLegacy;
}

// The host's distribution is stale, and so are the select-list features of the host and of the
// hosts of enclosing legacy trees: the point's select list joined or left them.
void MarkHostDistributionDirty(ShadowRoot* root) {
  // A null root, a root without a host and a host without a shadow record all end here quietly, so
  // callers need not test for them.
  Element* host = root != nullptr ? root->host() : nullptr;
  ElementShadow* shadow = host != nullptr ? host->Shadow() : nullptr;
  if (shadow == nullptr) return;
  if (shadow->legacy() != nullptr) {
    shadow->legacy()->WillAffectSelector();
  } else {
    shadow->MarkDirty();
  }
}

}  // namespace

InsertionPoint::InsertionPoint(QualifiedName* tag, Document* document)
    : HtmlElement(tag, document) {
  // Its style recalculation tells the distributed nodes first (WillRecalcStyle).
  SetFlag(kNodeIsInsertionPoint | kNodeHasOwnStyleHooks);
}

// The stored nodes and the registered root are traced here; a collected pointer added to the class
// has to be traced too.
void InsertionPoint::Trace(GcTracer* tracer) const {
  distributed_.Trace(tracer);
  tracer->TraceMember(registered_root_);
  HtmlElement::Trace(tracer);
}

InsertionPoint* InsertionPoint::From(Node* node) {
  // The flag alone does not prove the class, since a plain element can carry it; the cast turns
  // such an element into null.
  if (node == nullptr || !node->HasFlag(kNodeIsInsertionPoint)) return nullptr;
  return dynamic_cast<InsertionPoint*>(node);
}

const InsertionPoint* InsertionPoint::From(const Node* node) {
  return From(const_cast<Node*>(node));
}

bool InsertionPoint::IsActive() const { return IsActiveInsertionPoint(this); }

bool InsertionPoint::SetDistributedNodes(DistributedNodeList& list) {
  // The two lists in step: every node whose place changed (joined, left or moved) is laid out
  // again where it now belongs.
  const std::vector<Node*>& fresh = list.nodes();
  const std::vector<Node*>& old = distributed_.nodes();
  size_t i = 0;
  size_t j = 0;
  while (i < fresh.size() && j < old.size()) {
    // The sizes stay fixed during the loop, so one branch serves the whole call. The longer list
    // is advanced to the next match, its skipped nodes counting as joined or left. Old (a, b, c)
    // and fresh (a, c): a matches, b is detached, c matches, so a and c keep their layout.
    if (old.size() < fresh.size()) {
      while (fresh[i] != old[j]) {
        fresh[i]->DetachAndMarkForReattach();
        if (++i == fresh.size()) break;
      }
      // Leaves before `++j`, so the unmatched old node is still there for the loops below. Old (x)
      // and fresh (a, b): a and b are detached here, x by the first loop below.
      if (i == fresh.size()) break;
    } else if (fresh.size() < old.size()) {
      while (old[j] != fresh[i]) {
        old[j]->DetachAndMarkForReattach();
        if (++j == old.size()) break;
      }
      if (j == old.size()) break;
    } else if (old[j] != fresh[i]) {
      // With equal sizes nothing is skipped: a swap of two neighbours detaches both.
      old[j]->DetachAndMarkForReattach();
      fresh[i]->DetachAndMarkForReattach();
    }
    ++i;
    ++j;
  }
  for (; j < old.size(); ++j) old[j]->DetachAndMarkForReattach();
  for (; i < fresh.size(); ++i) fresh[i]->DetachAndMarkForReattach();
  bool changed = fresh != old;
  distributed_.Swap(list);
  return changed;
}

void InsertionPoint::AttachLayoutNode(const LayoutAttachContext& context, LayoutWalkList* below) {
  LayoutAttachContext node_context = context;
  node_context.style = nullptr;
  // The distributed nodes are walked before the point's own subtree. Note: the point's own step
  // (it never gets a box) comes before them.
  HtmlElement::AttachLayoutNode(context, below);
  // The base class has filled `below` by now, so its entries are set aside and put back last:
  // nodes (n, m) and own entry f give (n, m, f).
  LayoutWalkList own = std::move(*below);
  below->clear();
  for (Node* node : distributed_.nodes()) below->push_back({node, node_context});
  below->insert(below->end(), own.begin(), own.end());
}

void InsertionPoint::DetachLayoutNode(const LayoutAttachContext& context, LayoutWalkList* below) {
  std::vector<Node*> nodes = distributed_.nodes();
  // Each node is detached once, only while connected and in an active document.
  for (Node* node : nodes) node->DetachAndMarkForReattach();
  HtmlElement::DetachLayoutNode(context, below);
}

void InsertionPoint::PropagateStyleChange(int32_t change) {
  constexpr int32_t kUpdatePseudoElements = 2;
  constexpr int32_t kInherit = 4;
  uint32_t mark = kNodeSubtreeStyleChange;
  if (change <= kInherit && StyleChangeType() <= kNodeLocalStyleChange) {
    // Reached only when the point has no subtree change of its own; with one, even a change of 1
    // marks the nodes for a subtree recalculation.
    if (change < kUpdatePseudoElements) return;
    mark = kNodeLocalStyleChange;
  }
  std::vector<Node*> nodes = distributed_.nodes();
  for (Node* node : nodes) node->MarkForStyleRecalc(mark, "distributed by an insertion point");
}

StaticNodeList* InsertionPoint::GetDistributedNodes() {
  UpdateDistribution();
  // A copy, so the returned list stays as it is when the point is distributed anew.
  std::vector<Node*> nodes = distributed_.nodes();
  KILN_CHECK(nodes.size() <= kMaxDistributedNodes, "too many distributed nodes");
  return StaticNodeList::Adopt(std::move(nodes));
}

void InsertionPoint::ChildrenChanged(const ChildrenChangeRecord& change) {
  HtmlElement::ChildrenChanged(change);
  // The point's own children are its fallback content.
  ShadowRoot* root = ContainingShadowRoot();
  if (root != nullptr && IsBuiltInOrLegacy(root)) MarkHostDistributionDirty(root);
}

int32_t InsertionPoint::InsertedInto(ParentNode* insertion_point) {
  int32_t result = HtmlElement::InsertedInto(insertion_point);
  ShadowRoot* root = ContainingShadowRoot();
  // A point that is already registered is not counted a second time when it is inserted again
  // along with an ancestor.
  if (registered_root_ == nullptr && root != nullptr && IsBuiltInOrLegacy(root)) {
    registered_root_ = root;
    root->DidAddInsertionPoint(this);
    MarkHostDistributionDirty(root);
  }
  return result;
}

void InsertionPoint::RemovedFrom(ParentNode* insertion_point) {
  HtmlElement::RemovedFrom(insertion_point);
  ShadowRoot* root = registered_root_;
  // Still inside the same root means an ancestor outside the shadow tree was removed, so the
  // registration stays. Otherwise the saved root is the one to tell, as the point can no longer
  // reach it through its parents.
  if (root == nullptr || ContainingShadowRoot() == root) return;
  registered_root_ = nullptr;
  if (IsContentInsertionPoint()) {
    root->DidRemoveContentInsertionPoint();
  } else {
    root->DidRemoveShadowInsertionPoint();
  }
  root->InvalidateDescendantInsertionPoints();
  MarkHostDistributionDirty(root);
  distributed_.Clear();
}

ContentElement* ContentElement::Create(Document& document, QualifiedName* tag) {
  return MakeNode<ContentElement>(tag, &document);
}

ContentElement::ContentElement(QualifiedName* tag, Document* document)
    : InsertionPoint(tag, document) {}

RefString ContentElement::select_text() const { return GetStoredAttribute(SelectAttribute()); }

void ContentElement::OnAttributeChanged(const AttributeChange& change) {
  InsertionPoint::OnAttributeChanged(change);
  if (change.name != SelectAttribute()) return;
  // The new text is not parsed here. Until ParseSelect runs, has_valid_select() answers false,
  // even for a valid text.
  needs_parsing_ = true;
  valid_select_ = false;
  // Only a built-in or legacy tree distributes by select lists; in an open or closed one the
  // text is kept and nothing is distributed again.
  ShadowRoot* root = ContainingShadowRoot();
  if (root != nullptr && IsBuiltInOrLegacy(root)) MarkHostDistributionDirty(root);
}

void ContentElement::ParseSelect() {
  if (!needs_parsing_) return;
  needs_parsing_ = false;
  valid_select_ = ValidateSelect();
}

bool ContentElement::ValidateSelect() const {
  RefString text = select_text();
  Document* document = this->document();
  if (text.IsNull() || text.IsEmpty() || document == nullptr) return true;
  // The style layer parses the list and applies the select rules: compound selectors only, no
  // pseudo-class but a negation of something else.
  SelectFeatureSet ignored;
  return DomServices::Current().style->CollectSelectListFeatures(*document, InternedString(text),
                                                                 &ignored);
}

bool ContentElement::MatchesSelectList(Element& element) {
  // Errors stay in this local state, so the caller sees only the answer. Validity is not tested
  // here; CanSelectNode does that first.
  SilentBindingErrorState errors(nullptr);
  return DomServices::Current().style->MatchesSelector(element, InternedString(select_text()),
                                                       &errors);
}

// `index` must be within `nodes`. The order of the tests matters: a filter overrides the select
// text, and an empty text takes text nodes too, without parsing. With ".item" a text node is
// refused and an element has to match; an invalid list takes nothing.
bool ContentElement::CanSelectNode(const std::vector<Node*>& nodes, size_t index) {
  if (filter_ != nullptr) return filter_->CanSelect(nodes, index);
  RefString text = select_text();
  if (text.IsNull() || text.IsEmpty()) return true;
  ParseSelect();
  if (!valid_select_) return false;
  Node* node = nodes[index];
  if (!node->IsElementNode()) return false;
  return MatchesSelectList(*static_cast<Element*>(node));
}

ShadowInsertionPoint* ShadowInsertionPoint::Create(Document& document, QualifiedName* tag) {
  return MakeNode<ShadowInsertionPoint>(tag, &document);
}

ShadowInsertionPoint::ShadowInsertionPoint(QualifiedName* tag, Document* document)
    : InsertionPoint(tag, document) {}

Element* CreateInsertionPointElement(QualifiedName* tag, Document& document) {
  // Only the local name decides, compared exactly; the rest of the tag is not looked at.
  const RefString name = tag->local_name().string();
  if (name.EqualsCString("content")) return ContentElement::Create(document, tag);
  if (name.EqualsCString("shadow")) return ShadowInsertionPoint::Create(document, tag);
  return nullptr;
}

}  // namespace engine
