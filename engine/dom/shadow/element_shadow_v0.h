// ElementShadowV0: the legacy distribution of a host whose roots are built-in or legacy. It
// computes which host children (or nodes distributed to nested insertion points) each insertion
// point of the host's roots shows, and which older legacy root a shadow insertion point shows;
// keeps, for each distributed node, the insertion points that show it (innermost first); and
// keeps the features (ids, classes, attribute names) of all select lists, which the element code
// consults to decide whether an attribute change of a host child can change the distribution.
//
//   engine::ElementShadowV0* legacy = host->Shadow()->legacy();
//   legacy->Distribute();                                    // the host's distribution step
//   const std::vector<engine::Element*>* shown_at = legacy->DestinationsOf(node);
//   if (legacy->EnsureSelectFeatureSet().classes.Contains(name)) ...
//
// The destination map is emptied whenever the host's distribution is marked dirty and refilled
// by the next distribution; the feature set is rebuilt lazily after WillAffectSelector.
// Collected heap; main thread only.

#ifndef ENGINE_DOM_SHADOW_ELEMENT_SHADOW_V0_H_
#define ENGINE_DOM_SHADOW_ELEMENT_SHADOW_V0_H_

#include <stddef.h>
#include <stdint.h>

#include <unordered_map>
#include <vector>

#include "engine/heap/open_hash_table.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Element;
class ElementShadow;
class InsertionPoint;
class QualifiedName;
class Node;
class ShadowRoot;

// A set of interned names.
class SelectNameSet {
 public:
  void Add(const InternedString& name);
  bool Contains(const InternedString& name) const;
  void AddAll(const SelectNameSet& other);
  void Clear();
  uint32_t size() const { return names_.size(); }

 private:
  OpenHashTable<InternedStringKeyTraits, uint8_t> names_;
};

// The id names, class names and attribute names that select lists test.
struct SelectFeatureSet {
  SelectNameSet ids;
  SelectNameSet classes;
  SelectNameSet attributes;

  void Add(const SelectFeatureSet& other);
  void Clear();
  // Whether any of `classes_of_node` is a class of the set.
  bool HasAnyClass(const std::vector<InternedString>& classes_of_node) const;
  // Whether a class change from `old_classes` to `new_classes` can change what select lists
  // take: a class that was added or removed is one of the set's.
  bool ClassChangeAffects(const std::vector<InternedString>& old_classes,
                          const std::vector<InternedString>& new_classes) const;
};

class ElementShadowV0 {
 public:
  explicit ElementShadowV0(ElementShadow* owner) : owner_(owner) {}
  static ElementShadowV0* Create(ElementShadow* owner);
  void Trace(runtime_base::GcTracer* tracer) const;

  ElementShadow* owner() const { return owner_; }
  // Recomputes the distribution of every insertion point of the host's roots.
  // Tells the probes when an insertion point's nodes changed.
  void Distribute();
  void NoteDistributionChanged() { distribution_changed_ = true; }
  // `insertion_point` shows `node`.
  void DidDistributeNode(Node* node, Element* insertion_point);
  // The insertion points showing `node`, or null.
  const std::vector<Element*>* DestinationsOf(const Node* node) const;
  size_t destination_count() const { return destinations_.size(); }
  void ClearDestinations() { destinations_.clear(); }

  // The features of the select lists of the host's roots, and of the roots of hosts inside
  // them, rebuilt when a select list changed since the last call.
  const SelectFeatureSet& EnsureSelectFeatureSet();
  // A select list inside the host's roots changed: this host and the hosts of enclosing legacy
  // trees rebuild their feature sets, and the host's distribution is marked dirty.
  void WillAffectSelector();

 private:
  void CollectSelectFeatureSetFrom(ShadowRoot* root);

  ElementShadow* owner_;
  std::unordered_map<Node*, std::vector<Element*>> destinations_;
  SelectFeatureSet select_features_;
  bool needs_select_feature_set_ = false;
  // Set while distributing when an insertion point's nodes changed.
  bool distribution_changed_ = false;
};

// The pool of candidate nodes of one distribution: a parent's children with active insertion
// points replaced by their distributed nodes, and which of them were taken.
class DistributionPool {
 public:
  DistributionPool() = default;
  DistributionPool(const DistributionPool&) = delete;
  DistributionPool& operator=(const DistributionPool&) = delete;
  ~DistributionPool() { Clear(); }

  void Populate(Node* parent);
  // Gives `point` every untaken node it selects (a content point that selects none and is active
  // shows its own children instead).
  void DistributeTo(InsertionPoint* point, ElementShadowV0* record);
  // Nodes no point took lose their layout (marked for reattachment); then the pool is empty.
  void Clear();

  const std::vector<Node*>& nodes() const { return nodes_; }
  bool distributed(size_t index) const { return distributed_[index] != 0; }

 private:
  void DetachNonDistributed();

  std::vector<Node*> nodes_;
  std::vector<uint8_t> distributed_;
};

// Appends to `out` the insertion points that show `node`: those of the host it is a child of
// (innermost first), then, while the last of them is a child of another legacy host, that host's
// points, and so on outwards. Stops at a host whose active root is open or closed.
void DestinationInsertionPoints(const Node* node, std::vector<Element*>* out);

// The work of Node::CollectLegacyEventPathSteps (engine/dom/nodes/shadow_tree_hooks.h): the
// insertion points `node` is shown through, each after the older root a shadow insertion point
// shows, in the order an event path visits them.
void CollectLegacyEventPathStepsOf(const Node* node, std::vector<Node*>* out);

// NoteLegacyDistributionAttributeChange's work (engine/dom/nodes/shadow_distribution_notes.h).
void LegacyDistributionAttributeChanged(Element* element, const QualifiedName* name,
                                        const RefString& old_value, const RefString& new_value);

}  // namespace engine

#endif  // ENGINE_DOM_SHADOW_ELEMENT_SHADOW_V0_H_
