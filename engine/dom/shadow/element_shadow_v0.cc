/*
 * Computes which nodes the insertion points of a host's built-in or legacy shadow trees show, and
 * answers later questions from that record. Distribute fills a DistributionPool with the host's
 * children, lets the insertion points take from it in a fixed order, and records each take in
 * destinations_ through DidDistributeNode. The destination list and the event path read that map,
 * so a distribution must have run since it was last emptied. Beside this, a lazily rebuilt set of
 * select features lets an attribute change on a host child mark the distribution dirty only when a
 * select list tests the name concerned.
 */
#include "engine/dom/shadow/element_shadow_v0.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/check/check.h"
#include "engine/dom/hooks/dom_probes.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/shadow_distribution_notes.h"
#include "engine/dom/nodes/static_node_list.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/dom/shadow/element_shadow.h"
#include "engine/dom/shadow/insertion_point.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// Roots of these two kinds show nodes through insertion points; open and closed roots use slots
// instead.
bool IsLegacyKind(int32_t kind) { return kind == kShadowRootBuiltIn || kind == kShadowRootLegacy; }

// The ElementShadow of a node's parent, when the parent is a host.
ElementShadow* ParentElementShadow(const Node* node) {
  Node* parent = node->parentNode();
  if (parent == nullptr || !parent->IsElementNode()) return nullptr;
  return static_cast<Element*>(parent)->Shadow();
}

// Detaches the layout of a node that no insertion point took, so it leaves the flat tree's
// layout (DetachAndMarkForReattach skips nodes already marked, disconnected or in an inactive
// document).
void DetachUndistributed(Node* node) {
  if (node->GetLayoutNode() != nullptr) node->DetachAndMarkForReattach();
}

// Splits at whitespace and keeps duplicates: " a  b a" gives a, b, a. Empty text gives an empty
// vector.
std::vector<InternedString> SplitClassNames(const RefString& text) {
  std::vector<InternedString> names;
  const uint32_t length = text.Length();
  auto is_space = [](char16_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
  };
  std::u16string token;
  for (uint32_t i = 0; i <= length; ++i) {
    // The loop runs one step past the last character so that a name ending the text is stored too;
    // the length test comes first, so text[length] is not read.
    if (i == length || is_space(text[i])) {
      if (!token.empty()) {
        names.emplace_back(MakeRefString16(token.data(), static_cast<uint32_t>(token.size())));
      }
      token.clear();
    } else {
      token.push_back(text[i]);
    }
  }
  return names;
}

}  // namespace

void SelectNameSet::Add(const InternedString& name) {
  // Null names are dropped here and answered with false in Contains, so the table is never asked
  // about a null key.
  if (name.IsNull()) return;
  names_.Add(name.record(), uint8_t{1});
}

bool SelectNameSet::Contains(const InternedString& name) const {
  return !name.IsNull() && names_.Contains(name.record());
}

void SelectNameSet::AddAll(const SelectNameSet& other) {
  const auto* buckets = other.names_.buckets();
  // The walk covers raw buckets, so it must skip those that hold no live entry, and it does
  // nothing for a table without storage.
  for (uint32_t i = 0; buckets != nullptr && i < other.names_.table_size(); ++i) {
    if (decltype(other.names_)::IsLive(buckets[i])) names_.Add(buckets[i].key, uint8_t{1});
  }
}

void SelectNameSet::Clear() { names_ = decltype(names_)(); }

void SelectFeatureSet::Add(const SelectFeatureSet& other) {
  ids.AddAll(other.ids);
  classes.AddAll(other.classes);
  attributes.AddAll(other.attributes);
}

void SelectFeatureSet::Clear() {
  ids.Clear();
  classes.Clear();
  attributes.Clear();
}

bool SelectFeatureSet::HasAnyClass(const std::vector<InternedString>& classes_of_node) const {
  for (const InternedString& name : classes_of_node) {
    if (classes.Contains(name)) return true;
  }
  return false;
}

bool SelectFeatureSet::ClassChangeAffects(const std::vector<InternedString>& old_classes,
                                          const std::vector<InternedString>& new_classes) const {
  // With no old names, each new name is an addition, so the pairwise comparison can be skipped.
  if (old_classes.empty()) return HasAnyClass(new_classes);
  // One mark per old name: names on both sides change nothing.
  std::vector<bool> kept(old_classes.size(), false);
  for (const InternedString& name : new_classes) {
    bool matched = false;
    for (size_t i = 0; i < old_classes.size(); ++i) {
      // The scan goes on after a match so that repeated old names are all marked. For old "a a"
      // and new "a", stopping early would leave the second a unmarked and report it as removed.
      if (old_classes[i] == name) {
        kept[i] = true;
        matched = true;
      }
    }
    if (!matched && classes.Contains(name)) return true;
  }
  // Names still unmarked were removed. From "a b" to "b c", c is tested in the loop above, b is
  // marked as kept, and a is tested here.
  for (size_t i = 0; i < old_classes.size(); ++i) {
    if (!kept[i] && classes.Contains(old_classes[i])) return true;
  }
  return false;
}

ElementShadowV0* ElementShadowV0::Create(ElementShadow* owner) {
  return MakeGarbageCollected<ElementShadowV0>(owner);
}

void ElementShadowV0::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(owner_);
  for (const auto& [node, points] : destinations_) {
    tracer->TraceMember(node);
    for (Element* point : points) tracer->TraceMember(point);
  }
}

void ElementShadowV0::Distribute() {
  ShadowRoot* oldest = owner_->OldestShadowRoot();
  if (oldest == nullptr) return;
  Element* host = oldest->host();
  if (host == nullptr) return;
  // DidDistributeNode appends, so entries of an earlier run must go first or they would mix with
  // the new ones.
  destinations_.clear();
  distribution_changed_ = false;

  {
    // The block ends the pool's life before the probes are told, so leftover nodes are already
    // detached by then.
    DistributionPool pool;
    pool.Populate(host);
    std::vector<InsertionPoint*> shadow_points;
    shadow_points.reserve(32);
    for (ShadowRoot* root = owner_->YoungestShadowRoot(); root != nullptr;
         root = root->kind() == kShadowRootLegacy ? root->older_shadow_root() : nullptr) {
      // A copy: distributing can mark trees dirty, never change the points of this root.
      std::vector<Node*> points = root->DescendantInsertionPoints();
      for (Node* node : points) {
        InsertionPoint* point = InsertionPoint::From(node);
        if (point == nullptr || !point->IsActive()) continue;
        if (point->IsShadowInsertionPoint()) {
          // Shadow insertion points wait until the content points of all roots visited have
          // chosen: DistributeTo applies no select test to them, so they would take everything
          // still untaken.
          shadow_points.push_back(point);
          continue;
        }
        pool.DistributeTo(point, this);
        // When the point is itself a child of another host, that host's pool is built from this
        // point's nodes, so its distribution has to be redone.
        if (ElementShadow* shadow = ParentElementShadow(point)) shadow->MarkDirty();
      }
    }

    // Shadow insertion points, the oldest root's first.
    for (size_t i = shadow_points.size(); i-- > 0;) {
      // The order matters because Populate(older) replaces the insertion points among the older
      // root's children with the nodes they show, so those lists must be final. With legacy roots
      // A (oldest), B and C holding one point each, the vector is C, B, A and is visited as A, B,
      // C.
      InsertionPoint* point = shadow_points[i];
      ShadowRoot* root = point->ContainingShadowRoot();
      ShadowRoot* older = root != nullptr && root->kind() == kShadowRootLegacy
                              ? root->older_shadow_root()
                              : nullptr;
      // An older legacy root is shown through its own pool. Without one, the point takes what is
      // left of the host's children.
      if (older != nullptr && older->kind() == kShadowRootLegacy) {
        DistributionPool older_pool;
        older_pool.Populate(older);
        older_pool.DistributeTo(point, this);
        // FinalInsertionPoint finds no point for the children of an older root until this link is
        // set.
        older->set_assigned_insertion_point(point);
        // Clearing the pool detaches what the point did not take.
      } else {
        pool.DistributeTo(point, this);
      }
      if (ElementShadow* shadow = ParentElementShadow(point)) shadow->MarkDirty();
    }
    // The pool's destructor detaches the host children nobody took.
  }
  if (distribution_changed_) DomServices::Current().probes->DidChangeDistribution(host);
}

// Points are appended in the order they take the node, which puts the innermost first. If content
// point P in an older root takes x, and shadow insertion point S then shows that root with P as
// its child, x is recorded at P, S.
void ElementShadowV0::DidDistributeNode(Node* node, Element* insertion_point) {
  destinations_[node].push_back(insertion_point);
}

// The result points into the map, so it must not be kept across ClearDestinations or another
// Distribute.
const std::vector<Element*>* ElementShadowV0::DestinationsOf(const Node* node) const {
  auto found = destinations_.find(const_cast<Node*>(node));
  return found != destinations_.end() ? &found->second : nullptr;
}

const SelectFeatureSet& ElementShadowV0::EnsureSelectFeatureSet() {
  // The flag starts as false, so a new object answers with an empty set until WillAffectSelector
  // has run.
  if (!needs_select_feature_set_) return select_features_;
  select_features_.Clear();
  for (ShadowRoot* root = owner_->YoungestShadowRoot(); root != nullptr;
       root = root->kind() == kShadowRootLegacy ? root->older_shadow_root() : nullptr) {
    CollectSelectFeatureSetFrom(root);
  }
  needs_select_feature_set_ = false;
  return select_features_;
}

void ElementShadowV0::CollectSelectFeatureSetFrom(ShadowRoot* root) {
  // A tree with neither nested shadow roots nor content points has no select list to offer, which
  // saves walking it.
  if (!root->ContainsShadowRoots() && root->content_insertion_point_count() == 0) return;
  for (Element* element = TreeTraversal::NextElementWithin(root, root); element != nullptr;
       element = TreeTraversal::NextElementWithin(element, root)) {
    if (ElementShadow* shadow = element->Shadow()) {
      ShadowRoot* youngest = shadow->YoungestShadowRoot();
      if (youngest != nullptr && IsLegacyKind(youngest->kind()) && shadow->legacy() != nullptr) {
        // Nested hosts are merged in because nodes of this host can be passed on to them and
        // tested by their select lists. The call also refreshes the nested host's own set when it
        // is stale.
        select_features_.Add(shadow->legacy()->EnsureSelectFeatureSet());
      }
    }
    InsertionPoint* point = InsertionPoint::From(element);
    if (point == nullptr || !point->IsContentInsertionPoint()) continue;
    auto* content = static_cast<ContentElement*>(point);
    RefString text = content->select_text();
    // A point without select text tests no names and adds no features.
    if (text.IsNull() || text.IsEmpty()) continue;
    Document* document = content->document();
    if (document == nullptr) continue;
    DomServices::Current().style->CollectSelectListFeatures(*document, InternedString(text),
                                                            &select_features_);
  }
}

void ElementShadowV0::WillAffectSelector() {
  for (ElementShadow* shadow = owner_; shadow != nullptr;) {
    ShadowRoot* youngest = shadow->YoungestShadowRoot();
    if (youngest == nullptr || !IsLegacyKind(youngest->kind())) break;
    ElementShadowV0* legacy = shadow->legacy();
    // A host that is already stale ends the walk, since the walk that marked it also went on to
    // the hosts around it.
    if (legacy == nullptr || legacy->needs_select_feature_set_) break;
    legacy->needs_select_feature_set_ = true;
    // One step outwards goes from the host to the shadow root containing it and on to that root's
    // host. A host in the document tree has no such root, which ends the loop.
    Element* host = youngest->host();
    ShadowRoot* enclosing = host != nullptr ? host->ContainingShadowRoot() : nullptr;
    Element* outer_host = enclosing != nullptr ? enclosing->host() : nullptr;
    shadow = outer_host != nullptr ? outer_host->Shadow() : nullptr;
  }
  // This runs even when the loop stopped at once: a stale feature set does not imply that the
  // distribution is marked dirty.
  owner_->MarkDirty();
}

void DistributionPool::Populate(Node* parent) {
  Clear();
  const DomNames& names = GetDomNames();
  for (Node* child = parent->firstChild(); child != nullptr; child = child->nextSibling()) {
    if (child->IsElementNode() && static_cast<Element*>(child)->IsHtmlElement() &&
        static_cast<Element*>(child)->HasHtmlTagName(names.slot_tag)) {
      // Slot elements are not candidates. Being absent from the pool, they are not detached as
      // leftovers either.
      continue;
    }
    if (InsertionPoint* point = InsertionPoint::From(child);
        point != nullptr && point->IsActive()) {
      // The point's nodes stand in its place and keep tree order: children a, P, b with P showing
      // x and y give a, x, y, b. A point that shows nothing adds nothing.
      for (Node* node : point->distributed_nodes().nodes()) nodes_.push_back(node);
      continue;
    }
    nodes_.push_back(child);
  }
  // The flags run parallel to nodes_ by index, so they are sized once the list is complete.
  distributed_.assign(nodes_.size(), 0);
}

void DistributionPool::DistributeTo(InsertionPoint* point, ElementShadowV0* record) {
  DistributedNodeList list;
  // A null content marks a shadow insertion point, which skips the select test and has no
  // fallback.
  auto* content = point->IsContentInsertionPoint() ? static_cast<ContentElement*>(point) : nullptr;
  for (size_t i = 0; i < nodes_.size(); ++i) {
    // A node goes to the first point that takes it from this pool, so the order of calls decides
    // between competing select lists.
    if (distributed_[i] != 0) continue;
    if (content != nullptr && !content->CanSelectNode(nodes_, i)) continue;
    list.Append(nodes_[i]);
    record->DidDistributeNode(nodes_[i], point);
    distributed_[i] = 1;
  }
  // Fallback: an active content point that took nothing shows its own children.
  if (content != nullptr && point->IsActive() && list.empty()) {
    // Fallback children do not come from the pool, so no flags change, but they are recorded like
    // taken nodes so that lookups find the point showing them.
    for (Node* child = point->firstChild(); child != nullptr; child = child->nextSibling()) {
      list.Append(child);
      record->DidDistributeNode(child, point);
    }
  }
  if (point->SetDistributedNodes(list)) record->NoteDistributionChanged();
}

void DistributionPool::DetachNonDistributed() {
  for (size_t i = 0; i < nodes_.size(); ++i) {
    if (distributed_[i] == 0) DetachUndistributed(nodes_[i]);
  }
}

void DistributionPool::Clear() {
  // Must come before the vectors are emptied, as they tell which nodes were left over.
  DetachNonDistributed();
  nodes_.clear();
  distributed_.clear();
}

void LegacyDistributionAttributeChanged(Element* element, const QualifiedName* name,
                                        const RefString& old_value, const RefString& new_value) {
  // Only a direct child of a host is considered here; for other elements the change is ignored.
  ElementShadow* shadow = ParentElementShadow(element);
  if (shadow == nullptr || shadow->legacy() == nullptr) return;
  ShadowRoot* youngest = shadow->YoungestShadowRoot();
  if (youngest == nullptr || !IsLegacyKind(youngest->kind())) return;
  const SelectFeatureSet& features = shadow->legacy()->EnsureSelectFeatureSet();
  const DomNames& names = GetDomNames();
  bool affects = false;
  if (name == names.id_attr) {
    // Both values are tested, because losing an id that a select list names matters as much as
    // gaining it. A null value has no id to test.
    affects = (!old_value.IsNull() && features.ids.Contains(InternedString(old_value))) ||
              (!new_value.IsNull() && features.ids.Contains(InternedString(new_value)));
  } else if (name == names.class_attr) {
    // Reordering alone has no effect: "a b" to "b a" leaves the distribution as it is.
    affects = features.ClassChangeAffects(SplitClassNames(old_value), SplitClassNames(new_value));
  } else {
    // The set holds attribute names without values, so a change to a listed attribute counts
    // whatever its values are.
    affects = features.attributes.Contains(InternedString(name->local_name().string()));
  }
  if (affects) shadow->MarkDirty();
}

void DestinationInsertionPoints(const Node* node, std::vector<Element*>* out) {
  // The host the node is a child of shows it at insertion points of its trees; when the last of
  // them is itself a child of another host, that host shows the node further in.
  ElementShadow* record = ParentElementShadow(node);
  ElementShadow* previous = nullptr;
  while (record != nullptr) {
    ShadowRoot* active = record->YoungestShadowRoot();
    // Meeting the same host twice in a row also ends the walk, since its points are already in the
    // output.
    if (active == nullptr || active->kind() == kShadowRootOpen ||
        active->kind() == kShadowRootClosed || record == previous || record->legacy() == nullptr) {
      return;
    }
    // The same node is looked up at each level because an outer pool holds the node itself, not
    // the point showing it. If P shows n and is a child of a host whose point Q shows n, the
    // output is P, Q.
    const std::vector<Element*>* shown_at = record->legacy()->DestinationsOf(node);
    if (shown_at == nullptr || shown_at->empty()) return;
    out->insert(out->end(), shown_at->begin(), shown_at->end());
    KILN_CHECK(out->size() <= kMaxDistributedNodes, "too many destination insertion points");
    previous = record;
    record = ParentElementShadow(shown_at->back());
  }
}

// For a host child shown at content point P of an older root O, with O shown at shadow insertion
// point S, the destinations P, S become the steps P, O, S.
void CollectLegacyEventPathStepsOf(const Node* node, std::vector<Node*>* out) {
  std::vector<Element*> points;
  DestinationInsertionPoints(node, &points);
  for (Element* point : points) {
    const InsertionPoint* insertion_point = InsertionPoint::From(point);
    ShadowRoot* root = point->ContainingShadowRoot();
    // A shadow insertion point shows the older tree: the path visits that tree's root first.
    // Of several in one tree only the first (in tree order) does.
    if (insertion_point != nullptr && insertion_point->IsShadowInsertionPoint() &&
        insertion_point->IsActive() && root != nullptr && root->kind() == kShadowRootLegacy &&
        root->OlderShadowRoot() != nullptr) {
      const InsertionPoint* first = nullptr;
      for (Node* candidate : root->DescendantInsertionPoints()) {
        const InsertionPoint* at = InsertionPoint::From(candidate);
        if (at != nullptr && at->IsShadowInsertionPoint()) {
          first = at;
          break;
        }
      }
      // A later shadow insertion point of the same tree still joins the path below, but without
      // the older root.
      if (first == insertion_point) out->push_back(root->OlderShadowRoot());
    }
    out->push_back(point);
  }
}

StaticNodeList* Node::GetDestinationInsertionPoints() {
  // The map is emptied when the distribution is marked dirty, so it has to be brought up to date
  // before it is read.
  UpdateDistribution();
  std::vector<Element*> destinations;
  DestinationInsertionPoints(this, &destinations);
  std::vector<Node*> points;
  for (Element* point : destinations) {
    // The points of built-in and closed trees are never shown to script, nor any after them.
    ShadowRoot* root = point->ContainingShadowRoot();
    if (root != nullptr &&
        (root->kind() == kShadowRootBuiltIn || root->kind() == kShadowRootClosed)) {
      break;
    }
    points.push_back(point);
  }
  return StaticNodeList::Adopt(std::move(points));
}

}  // namespace engine
