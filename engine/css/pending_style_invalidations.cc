#include "engine/css/pending_style_invalidations.h"

#include "engine/css/rules/invalidation_features.h"
#include "engine/css/rules/invalidation_set.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"

namespace engine {

namespace {

constexpr uint32_t kInvalidationMarks =
    kNodeNeedsStyleInvalidation | kNodeChildNeedsStyleInvalidation;
// Past this depth the walk stops matching and restyles the rest of the subtree: the walk recurses
// once per level.
constexpr int32_t kMaximumWalkDepth = 512;

bool HasNames(const InvalidationSet& set) {
  auto some = [](const StringHashSet* names) { return names != nullptr && names->size() != 0; };
  return some(set.classes()) || some(set.ids()) || some(set.tag_names()) || some(set.attributes());
}

// A set that cannot be followed by names within the node's own tree scope: its changes reach the
// whole subtree.
bool ReachesWholeSubtree(const InvalidationSet& set) {
  return set.WholeSubtree() || (set.flags() & InvalidationSet::kRecordedFlags) != 0;
}

// Note: a shadow root's own mark is no restyle of its tree (the recalculation clears it and goes
// on with the change it came with): only an element's or the document's counts.
bool IsSubtreeMarked(const Node& node) {
  return node.StyleChangeType() >= kNodeSubtreeStyleChange && !node.IsShadowRoot();
}

// Restyles `node`'s whole subtree: a shadow root's through each of its element children.
void MarkSubtree(Node& node) {
  if (!node.IsShadowRoot()) {
    node.MarkForStyleRecalc(kNodeSubtreeStyleChange, "style invalidation");
    return;
  }
  for (Node* child = node.firstChild(); child != nullptr; child = child->nextSibling()) {
    if (child->IsElementNode()) {
      child->MarkForStyleRecalc(kNodeSubtreeStyleChange, "style invalidation");
    }
  }
}

// The shadow roots hosted by `node`, youngest first.
template <typename Visit>
void ForEachShadowRoot(Node& node, Visit visit) {
  if (!node.IsElementNode()) return;
  for (ShadowRoot* root = static_cast<Element&>(node).FirstShadowRoot(); root != nullptr;
       root = root->OlderShadowRoot()) {
    visit(*root);
  }
}

// Clears the invalidation marks of `root`'s subtree, shadow trees included.
void ClearMarksBelow(Node& root) {
  std::vector<Node*> roots = {&root};
  while (!roots.empty()) {
    Node* top = roots.back();
    roots.pop_back();
    for (Node* node = top; node != nullptr; node = TreeTraversal::NextWithin(node, top)) {
      node->ClearFlag(kInvalidationMarks);
      ForEachShadowRoot(*node, [&roots](ShadowRoot& shadow) { roots.push_back(&shadow); });
    }
  }
}

}  // namespace

PendingStyleInvalidations::~PendingStyleInvalidations() {
  for (auto& [node, entry] : entries_) ReleaseEntry(&entry);
}

void PendingStyleInvalidations::ReleaseEntry(Entry* entry) {
  for (InvalidationSet* set : entry->descendants) set->Release();
  for (InvalidationSet* set : entry->siblings) set->Release();
  entry->descendants.clear();
  entry->siblings.clear();
}

PendingStyleInvalidations::Entry& PendingStyleInvalidations::EnsureEntry(Node& node) {
  return entries_[&node];
}

void PendingStyleInvalidations::MarkPath(Node& node) {
  node.SetFlag(kNodeNeedsStyleInvalidation);
  node.MarkAncestorsChildNeedsStyleInvalidation();
  if (Document* document = node.document()) document->ScheduleLayoutTreeUpdateIfNeeded();
}

void PendingStyleInvalidations::MarkElement(Element& element, uint32_t change) {
  if (element.StyleChangeType() >= change) return;
  ++marked_;
  element.MarkForStyleRecalc(change, "style invalidation");
}

void PendingStyleInvalidations::KeepDescendantSet(Node& node, InvalidationSet* set) {
  // Optimization: a set that reaches the whole subtree needs no walk; the mark is set now.
  if (ReachesWholeSubtree(*set)) {
    MarkSubtree(node);
    return;
  }
  if (!HasNames(*set)) {
    if (set->InvalidatesSelf() && node.IsElementNode()) {
      node.MarkForStyleRecalc(kNodeLocalStyleChange, "style invalidation");
    }
    return;
  }
  set->AddRef();
  EnsureEntry(node).descendants.push_back(set);
  MarkPath(node);
}

void PendingStyleInvalidations::ScheduleInvalidationSetsForNode(const InvalidationBundle& lists,
                                                                Node& node) {
  // A node whose subtree is restyled whole needs no descendant sets; its later siblings are
  // outside that subtree, so its sibling sets are kept all the same.
  if (!IsSubtreeMarked(node)) {
    for (InvalidationSet* set : lists.descendants) KeepDescendantSet(node, set);
  }
  if (lists.siblings.size() == 0) return;
  Entry& entry = EnsureEntry(node);
  for (InvalidationSet* set : lists.siblings) {
    set->AddRef();
    entry.siblings.push_back(set);
  }
  MarkPath(node);
  // Note: the later siblings' styles are stale too; a style read of one of them (which looks for
  // a pending invalidation on its ancestors) finds it on the parent.
  if (Node* parent = node.parentNode()) MarkPath(*parent);
}

void PendingStyleInvalidations::ScheduleSiblingInvalidationsAsDescendants(
    const InvalidationBundle& lists, Node& parent) {
  if (IsSubtreeMarked(parent)) return;
  for (InvalidationSet* set : lists.siblings) {
    // A sibling set without names reaches every sibling: the parent's subtree is restyled.
    if (ReachesWholeSubtree(*set) || !HasNames(*set)) {
      MarkSubtree(parent);
      return;
    }
    set->AddRef();
    EnsureEntry(parent).descendants.push_back(set);
    if (InvalidationSet* below = set->sibling_descendants()) KeepDescendantSet(parent, below);
    MarkPath(parent);
  }
}

void PendingStyleInvalidations::Invalidate(Document& document) {
  marked_ = 0;
  if (!entries_.empty() || document.HasFlag(kInvalidationMarks)) {
    InvalidateNode(document, SetList(), nullptr);
  }
  last_marked_ = marked_;
  Clear();
  document.ClearFlag(kInvalidationMarks);
}

void PendingStyleInvalidations::Clear() {
  // Nodes the walk did not reach (they left the tree) keep no mark that would stop a later
  // schedule's climb.
  for (auto& [node, entry] : entries_) {
    node->ClearFlag(kNodeNeedsStyleInvalidation);
    ReleaseEntry(&entry);
  }
  entries_.clear();
}

void PendingStyleInvalidations::ApplySiblingSets(Element& element,
                                                 std::vector<ReachingSibling>* run, SetList* own) {
  for (ReachingSibling& reaching : *run) {
    const InvalidationSet& set = *reaching.set;
    if (set.WholeSubtree()) {
      MarkElement(element, kNodeSubtreeStyleChange);
    } else if (!HasNames(set) || set.MatchesElement(element)) {
      MarkElement(element, kNodeLocalStyleChange);
      if (const InvalidationSet* below = set.sibling_descendants()) {
        if (ReachesWholeSubtree(*below)) {
          MarkElement(element, kNodeSubtreeStyleChange);
        } else if (HasNames(*below)) {
          own->push_back(below);
        }
      }
    }
    if (reaching.remaining != InvalidationSet::kUnboundedDistance) --reaching.remaining;
  }
  std::erase_if(*run, [](const ReachingSibling& reaching) { return reaching.remaining == 0; });
}

void PendingStyleInvalidations::ApplyOwnSets(Node& node, const Entry& entry, SetList* own) {
  for (const InvalidationSet* set : entry.descendants) {
    if (ReachesWholeSubtree(*set)) {
      MarkSubtree(node);
      ++marked_;
      return;
    }
    if (set->InvalidatesSelf() && node.IsElementNode()) {
      MarkElement(static_cast<Element&>(node), kNodeLocalStyleChange);
    }
    own->push_back(set);
  }
}

void PendingStyleInvalidations::InvalidateNode(Node& node, const SetList& inherited,
                                               std::vector<ReachingSibling>* run) {
  SetList own;
  if (node.IsElementNode() && !IsSubtreeMarked(node)) {
    auto& element = static_cast<Element&>(node);
    for (const InvalidationSet* set : inherited) {
      if (set->MatchesElement(element)) {
        MarkElement(element, kNodeLocalStyleChange);
        break;
      }
    }
    if (run != nullptr) ApplySiblingSets(element, run, &own);
  }
  auto found = entries_.find(&node);
  if (found != entries_.end() && !IsSubtreeMarked(node)) ApplyOwnSets(node, found->second, &own);
  // A subtree already marked is restyled whole: only the marks below it need the walk.
  bool matching = !IsSubtreeMarked(node) && (!inherited.empty() || !own.empty());
  if (matching || node.HasFlag(kNodeChildNeedsStyleInvalidation)) {
    SetList sets;
    if (matching) {
      sets = inherited;
      sets.insert(sets.end(), own.begin(), own.end());
    }
    InvalidateChildren(node, sets);
  }
  node.ClearFlag(kInvalidationMarks);
}

void PendingStyleInvalidations::InvalidateChildren(Node& node, const SetList& sets) {
  // The depth of the running walk, to bound its recursion.
  static thread_local int32_t depth = 0;
  if (depth >= kMaximumWalkDepth) {
    if (!sets.empty()) MarkSubtree(node);
    ClearMarksBelow(node);
    return;
  }
  ++depth;
  std::vector<ReachingSibling> run;
  for (Node* child = node.firstChild(); child != nullptr; child = child->nextSibling()) {
    if (!child->IsElementNode()) continue;
    InvalidateNode(*child, sets, &run);
    auto found = entries_.find(child);
    // Under a subtree mark every sibling is restyled anyway.
    if (found == entries_.end() || IsSubtreeMarked(node)) continue;
    for (const InvalidationSet* set : found->second.siblings) {
      run.push_back({set, set->max_direct_adjacent()});
    }
  }
  // Rules of the host's scope do not reach into its shadow trees by names; the trees are walked
  // for their own pending sets.
  ForEachShadowRoot(node, [this](ShadowRoot& shadow) {
    if (shadow.HasFlag(kInvalidationMarks)) InvalidateNode(shadow, SetList(), nullptr);
  });
  --depth;
}

void PendingStyleInvalidations::Trace(GcTracer* tracer) const {
  for (const auto& [node, entry] : entries_) tracer->TraceMember(node);
}

}  // namespace engine
