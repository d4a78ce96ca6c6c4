// NodeExtraData and ElementExtraData: a node's side record, made the first time the node needs
// more than its record holds (node lists, element side data, frame counts) and kept for the
// node's life; and NodeListsRecord, the node's cache of live lists.
//
//   engine::NodeExtraData* extra = node->EnsureExtraData();      // once; later calls return it
//   engine::NodeListsRecord* lists = extra->EnsureNodeLists();
//
// The record takes over the node's layout data (its first field is never null). Its flag word:
// bits 0-9 the count of connected child frames below the node, bits 10-17 the element-flag group
// (0x400 explicit tab index, 0x800 style affected by the empty state, 0x1000 in canvas fallback
// content, 0x2000 contains the full-screen element, 0x4000 in the top layer, 0x8000 pending
// resources, 0x20000 contains a persistent video), bits 18-30 the ways children and siblings are
// affected by user-action states and positional rules, and bit 31 set exactly for an
// ElementExtraData. The element form adds two values starting at 0x7FFFFFFF, the non-attached
// computed style (counted, for an element without a layout node) and the element's
// pseudo-elements. Both live on the collected heap; finalising one releases its style and frees
// its layout record, which must hold no layout node by then (a fatal trap otherwise).

#ifndef ENGINE_DOM_NODES_NODE_EXTRA_DATA_H_
#define ENGINE_DOM_NODES_NODE_EXTRA_DATA_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/dom/hooks/computed_style_forward.h"
#include "engine/dom/nodes/element_animation_record.h"
#include "engine/dom/nodes/node.h"
#include "engine/heap/gc_declared_member.h"

namespace engine {

class Attr;
class ChildrenNodeList;
class LiveListBase;
class NodeMutationObserverRegistry;
class NodeSequence;
class QualifiedName;
class TagNameCollection;
class AccessibleElementProperties;
class DomTokenList;
class NamedNodeMap;
class DOMStringMap;
class ResizeObserverMap;
class IntersectionNodeRecords;
class ElementShadow;
class PseudoElementSlots;
class ElementAnimationRecord;

// Traces of side objects whose classes the collections, shadow and rendering folders define;
// each folder defines the trace of its own class.
KILN_DECLARE_DECLARED_MEMBER_TRACE(DomTokenList);
KILN_DECLARE_DECLARED_MEMBER_TRACE(ElementShadow);

// The observer records are the observers folder's classes; it defines their traces.
KILN_DECLARE_DECLARED_MEMBER_TRACE(NodeMutationObserverRegistry);
KILN_DECLARE_DECLARED_MEMBER_TRACE(ResizeObserverMap);
KILN_DECLARE_DECLARED_MEMBER_TRACE(IntersectionNodeRecords);

inline constexpr uint32_t kExtraConnectedFrameCountMask = 0x3FF;
inline constexpr uint32_t kExtraHasExplicitTabIndex = 0x400;
inline constexpr uint32_t kExtraStyleAffectedByEmpty = 0x800;
inline constexpr uint32_t kExtraInCanvasFallbackContent = 0x1000;
// Restyle flags, set by style resolution on a parent: its children (or their siblings) are
// affected by focus, hover, active, drag or focus within; its children match first-child,
// last-child, adjacent-sibling or positional rules; and, on a child, that it is affected by
// first-child or last-child rules.
inline constexpr uint32_t kExtraChildrenAffectedByFocus = 0x40000;
inline constexpr uint32_t kExtraChildrenAffectedByHover = 0x80000;
inline constexpr uint32_t kExtraChildrenAffectedByActive = 0x100000;
inline constexpr uint32_t kExtraChildrenAffectedByDrag = 0x200000;
inline constexpr uint32_t kExtraChildrenAffectedByFirstChildRules = 0x400000;
inline constexpr uint32_t kExtraChildrenAffectedByLastChildRules = 0x800000;
inline constexpr uint32_t kExtraChildrenAffectedByDirectAdjacentRules = 0x1000000;
inline constexpr uint32_t kExtraChildrenAffectedByIndirectAdjacentRules = 0x2000000;
inline constexpr uint32_t kExtraChildrenAffectedByForwardPositionalRules = 0x4000000;
inline constexpr uint32_t kExtraChildrenAffectedByBackwardPositionalRules = 0x8000000;
inline constexpr uint32_t kExtraAffectedByFirstChildRules = 0x10000000;
inline constexpr uint32_t kExtraAffectedByLastChildRules = 0x20000000;
inline constexpr uint32_t kExtraChildrenAffectedByFocusWithin = 0x40000000;
inline constexpr uint32_t kExtraStructuralRestyleFlags = 0xFC00000;
inline constexpr uint32_t kExtraInTopLayer = 0x4000;
inline constexpr uint32_t kExtraContainsFullScreen = 0x2000;
inline constexpr uint32_t kExtraContainsPersistentVideo = 0x20000;
inline constexpr uint32_t kExtraIsElementExtraData = 0x80000000;

// The live lists cached on a node: its child-node list (or, for a node without children, its
// always-empty list), the collections keyed by (collection type, interned name; the null name for
// types that take none) and the tag-name collections keyed by qualified name, whose records the
// cache holds a reference on. Each list is made once and kept for the node's life.
class NodeListsRecord {
 public:
  NodeListsRecord() = default;
  ~NodeListsRecord();
  void Trace(GcTracer* tracer) const;
  // Traces the collections keyed by (type, name) (part of Trace).
  void TraceNameCache(GcTracer* tracer) const;
  // The node's child-node list, null until asked for.
  ChildrenNodeList* child_node_list() const { return child_node_list_; }
  void set_child_node_list(ChildrenNodeList* list) { child_node_list_ = list; }
  // The list a node without children gives for its children, null until asked for.
  NodeSequence* empty_list() const { return empty_list_; }
  void set_empty_list(NodeSequence* list) { empty_list_ = list; }
  // The collection cached for (type, name), or null; Add stores one for a new key.
  LiveListBase* FindCollection(uint32_t type, const InternedString& name) const;
  void AddCollection(uint32_t type, const InternedString& name, LiveListBase* list);
  // The tag-name collection cached for `name`, or null; Add stores one (and references `name`).
  TagNameCollection* FindTagNameCollection(QualifiedName* name) const;
  void AddTagNameCollection(QualifiedName* name, TagNameCollection* list);
  size_t collection_count() const { return collections_.size() + tag_collections_.size(); }
  // Whether the record holds no list at all (the collection then drops it).
  bool IsEmpty() const {
    return child_node_list_ == nullptr && empty_list_ == nullptr && collection_count() == 0;
  }
  // Forgets the cached child and count of the child-node list (a child list changed).
  void ChildrenChanged();
  // Drops what the cached lists found that may depend on attribute `name` (null: any).
  void InvalidateCaches(const class QualifiedName* name);
  // The node moved between documents: the collections move their registrations.
  void AdoptDocument(Document* old_document, Document* new_document);
  // The node moved to another scope of its document: the collections drop what they found.
  void AdoptScope();

 private:
  struct KeyedEntry {
    // Keeps the record the key holds.
    InternedString name;
    LiveListBase* list = nullptr;
  };
  ChildrenNodeList* child_node_list_ = nullptr;
  NodeSequence* empty_list_ = nullptr;
  std::map<std::pair<uint32_t, const void*>, KeyedEntry> collections_;
  std::unordered_map<QualifiedName*, TagNameCollection*> tag_collections_;
};

class NodeExtraData {
 public:
  // A record holding `layout_data` (never null: a fatal trap).
  explicit NodeExtraData(NodeLayoutData* layout_data);
  ~NodeExtraData();
  void Trace(GcTracer* tracer) const;

  NodeLayoutData* layout_data() const { return layout_data_; }
  void set_layout_data(NodeLayoutData* data) { layout_data_ = data; }
  // The node's list record, null until the first list; a collection that finds it holding no
  // list drops it (EnsureNodeLists makes a new one when asked again).
  NodeListsRecord* node_lists() const { return node_lists_; }
  NodeListsRecord* EnsureNodeLists();
  // The node's mutation-observer registrations, null until the first.
  NodeMutationObserverRegistry* mutation_observer_data() const { return mutation_observer_data_; }
  NodeMutationObserverRegistry* EnsureMutationObserverData();
  uint32_t flags() const { return flags_; }
  bool HasFlag(uint32_t flag) const { return (flags_ & flag) != 0; }
  void SetFlag(uint32_t flag) { flags_ |= flag; }
  void ClearFlag(uint32_t flag) { flags_ &= ~flag; }
  bool IsElementExtraData() const { return HasFlag(kExtraIsElementExtraData); }
  uint32_t connected_frame_count() const { return flags_ & kExtraConnectedFrameCountMask; }

 protected:
  NodeExtraData(NodeLayoutData* layout_data, uint32_t flags);
  // Frees the private layout record (not EmptyNodeData), which must hold no layout node.
  void FreeLayoutData();

 private:
  NodeLayoutData* layout_data_;
  // Mutable: tracing drops a record that holds no list.
  mutable NodeListsRecord* node_lists_ = nullptr;
  NodeMutationObserverRegistry* mutation_observer_data_ = nullptr;
  uint32_t flags_;
};

// How many connected property proxies use each proxied property of an element: four 16-bit
// counts for the property bits 1, 2, 4 and 8. A count never passes its bounds: a proxy read from
// a cloned value may name an element whose counts it never raised, so a count at 0 stays 0.
struct ProxiedPropertyCounts {
  uint16_t counts[4] = {};

  void Increment(uint32_t mask);
  void Decrement(uint32_t mask);
  bool IsEmpty() const { return (counts[0] | counts[1] | counts[2] | counts[3]) == 0; }
  // Bit 1 << i for each non-zero count i.
  uint32_t Mask() const;
};

class ElementExtraData final : public NodeExtraData {
 public:
  explicit ElementExtraData(NodeLayoutData* layout_data);
  // The element part's release: drops the non-attached style.
  ~ElementExtraData();
  void Trace(GcTracer* tracer) const;

  int32_t first_value() const { return first_value_; }
  int32_t second_value() const { return second_value_; }
  ComputedStyle* non_attached_style() const { return non_attached_style_; }
  // Takes over one reference of `style` (the previous one is released).
  void SetNonAttachedStyle(ComputedStyle* style);
  // The element's pseudo-elements, null until the first is kept.
  PseudoElementSlots* pseudo_elements() const { return pseudo_elements_; }
  PseudoElementSlots* EnsurePseudoElements();
  // The host's shadow record, null until it hosts a root.
  ElementShadow* shadow() const { return shadow_; }
  void set_shadow(ElementShadow* shadow) { shadow_ = shadow; }
  // The script-facing declaration of the inline style, null until first asked for.
  WrappableObject* inline_style_declaration() const { return inline_style_declaration_; }
  void set_inline_style_declaration(WrappableObject* declaration);
  // The list of the class attribute that scripts see (classList), null until first asked for.
  DomTokenList* class_list() const { return class_list_; }
  void set_class_list(DomTokenList* list);
  // The element's resize observations by observer, null until the first observe.
  ResizeObserverMap* resize_observers() const { return resize_observers_; }
  ResizeObserverMap* EnsureResizeObservers();
  // The element's intersection registrations by observer, null until the first observe.
  IntersectionNodeRecords* intersection_records() const { return intersection_records_; }
  IntersectionNodeRecords* EnsureIntersectionRecords();
  // The attribute nodes script was handed for the element's attributes, in the order made.
  std::vector<Attr*>& attr_nodes() { return attr_nodes_; }
  // The list a new attribute node joins: it starts empty, and an element that releases its last
  // attribute node gives its storage back.
  std::vector<Attr*>& EnsureAttributeNodeList() { return attr_nodes_; }
  const std::vector<Attr*>& attr_nodes() const { return attr_nodes_; }
  // The accessibility properties scripts set, null until first asked for.
  AccessibleElementProperties* accessible_properties() const { return accessible_properties_; }
  void set_accessible_properties(AccessibleElementProperties* properties);
  // The attribute map scripts see (element.attributes), null until first asked for.
  NamedNodeMap* attribute_map() const { return attribute_map_; }
  void set_attribute_map(NamedNodeMap* map);
  // The element's dataset map, null until first asked for.
  DOMStringMap* dataset() const { return dataset_; }
  // The dataset map of `element` (whose record this is), made on first use and kept after.
  DOMStringMap* EnsureDataset(Element* element);
  void set_dataset(DOMStringMap* map);

  // The element's animation record, null until the first animation (element_animation.cc).
  ElementAnimationRecord* animation_data() const { return animation_data_; }
  void set_animation_data(ElementAnimationRecord* record);

  // Proxied property counts: owned, null while no proxy counts any of the element's properties.
  ProxiedPropertyCounts* proxied_property_counts() const { return proxied_property_counts_.get(); }
  ProxiedPropertyCounts* EnsureProxiedPropertyCounts();
  void ClearProxiedPropertyCounts() { proxied_property_counts_.reset(); }

 private:
  ElementShadow* shadow_ = nullptr;
  int32_t first_value_ = 0x7FFFFFFF;
  int32_t second_value_ = 0x7FFFFFFF;
  ComputedStyle* non_attached_style_ = nullptr;
  PseudoElementSlots* pseudo_elements_ = nullptr;
  WrappableObject* inline_style_declaration_ = nullptr;
  DomTokenList* class_list_ = nullptr;
  ResizeObserverMap* resize_observers_ = nullptr;
  IntersectionNodeRecords* intersection_records_ = nullptr;
  std::vector<Attr*> attr_nodes_;
  AccessibleElementProperties* accessible_properties_ = nullptr;
  NamedNodeMap* attribute_map_ = nullptr;
  DOMStringMap* dataset_ = nullptr;
  ElementAnimationRecord* animation_data_ = nullptr;
  std::unique_ptr<ProxiedPropertyCounts> proxied_property_counts_;
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_NODE_EXTRA_DATA_H_
