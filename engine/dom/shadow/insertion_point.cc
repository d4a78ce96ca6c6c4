#include "engine/dom/shadow/insertion_point.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/shadow/element_shadow.h"
#include "engine/dom/shadow/element_shadow_v0.h"
#include "engine/dom/shadow/flat_tree.h"

namespace engine {
namespace {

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
  SetFlag(kNodeIsInsertionPoint);
}

void InsertionPoint::Trace(GcTracer* tracer) const {
  distributed_.Trace(tracer);
  tracer->TraceMember(registered_root_);
  HtmlElement::Trace(tracer);
}

InsertionPoint* InsertionPoint::From(Node* node) {
  if (node == nullptr || !node->HasFlag(kNodeIsInsertionPoint)) return nullptr;
  return dynamic_cast<InsertionPoint*>(node);
}

const InsertionPoint* InsertionPoint::From(const Node* node) {
  return From(const_cast<Node*>(node));
}

bool InsertionPoint::IsActive() const { return IsActiveInsertionPoint(this); }

void InsertionPoint::SetDistributedNodes(DistributedNodeList& list) {
  bool same = list.size() == distributed_.size();
  for (size_t i = 0; same && i < list.size(); ++i) same = list.at(i) == distributed_.at(i);
  distributed_.Swap(list);
  if (same) return;
  // What left or joined the point is laid out again where it now belongs.
  for (Node* node : list.nodes()) {
    if (!distributed_.Contains(node)) node->DetachAndMarkForReattach();
  }
  for (Node* node : distributed_.nodes()) {
    if (!list.Contains(node)) node->DetachAndMarkForReattach();
  }
}

int32_t InsertionPoint::InsertedInto(ParentNode* insertion_point) {
  int32_t result = HtmlElement::InsertedInto(insertion_point);
  ShadowRoot* root = ContainingShadowRoot();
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

ContentInsertionPoint* ContentInsertionPoint::Create(Document& document, QualifiedName* tag) {
  return MakeNode<ContentInsertionPoint>(tag, &document);
}

ContentInsertionPoint::ContentInsertionPoint(QualifiedName* tag, Document* document)
    : InsertionPoint(tag, document) {}

RefString ContentInsertionPoint::select_text() const {
  return GetStoredAttribute(SelectAttribute());
}

void ContentInsertionPoint::OnAttributeChanged(const AttributeChange& change) {
  InsertionPoint::OnAttributeChanged(change);
  if (change.name != SelectAttribute()) return;
  needs_parsing_ = true;
  valid_select_ = false;
  MarkHostDistributionDirty(ContainingShadowRoot());
}

void ContentInsertionPoint::ParseSelect() {
  if (!needs_parsing_) return;
  needs_parsing_ = false;
  RefString text = select_text();
  Document* document = this->document();
  if (text.IsNull() || text.IsEmpty() || document == nullptr) {
    valid_select_ = true;
    return;
  }
  SelectFeatureSet ignored;
  valid_select_ = DomServices::Current().style->CollectSelectListFeatures(
      *document, InternedString(text), &ignored);
}

bool ContentInsertionPoint::MatchesSelectList(Element& element) {
  SilentBindingErrorState errors(nullptr);
  return DomServices::Current().style->MatchesSelector(element, InternedString(select_text()),
                                                       &errors);
}

bool ContentInsertionPoint::CanSelectNode(const std::vector<Node*>& nodes, size_t index) {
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
  const RefString name = tag->local_name().string();
  if (name.EqualsCString("content")) return ContentInsertionPoint::Create(document, tag);
  if (name.EqualsCString("shadow")) return ShadowInsertionPoint::Create(document, tag);
  return nullptr;
}

}  // namespace engine
