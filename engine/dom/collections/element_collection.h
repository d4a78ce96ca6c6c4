// ElementCollection: a live list of the elements below a root node, in tree order, that one
// matching rule selects; the collections and name lists of getElementsBy* are its kinds.
//
//   auto* divs = parent->GetElementsByTagName(name);   // cached: the same object every time
//   uint32_t n = divs->Length();                        // walks once, then the count is kept
//   engine::Node* first = divs->Item(0);
//
// Reads go through the collection's CollectionIndexCache (the last item reached, the length, and
// every item once the length was asked); named reads through a map of ids and names built on the
// first one. The document drops both when a change of the children below the root or of an
// attribute its invalidation type follows may have made them stale (LiveListBase).
//
// The kinds (collection type, invalidation type):
//   ClassNameCollection (20, 1): elements carrying every class of the argument; the argument's
//     classes are folded to lower case in a quirks-mode document, as element classes are.
//   TagNameCollection (21, 0): by namespace (the wildcard "*" matches any) and local name, or
//     by qualified name text, getElementsByTagName's rule outside HTML documents.
//   HtmlTagNameCollection (22, 0): getElementsByTagName in an HTML document: HTML elements
//     compare with the lower-cased name, other elements with the name as given.
//   NameNodeList (23, 3): HTML elements whose name attribute is the name (a NodeList).
// and the HTML Standard's collections of kinds 0-19 (HtmlElementCollection, TableRowsCollection).
// Collected heap; main thread only.

#ifndef ENGINE_DOM_COLLECTIONS_ELEMENT_COLLECTION_H_
#define ENGINE_DOM_COLLECTIONS_ELEMENT_COLLECTION_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "engine/dom/collections/collection_index_cache.h"
#include "engine/dom/collections/live_node_list.h"
#include "engine/heap/ref_string.h"

namespace engine {

class Element;
class ParentNode;
class SharedTokenSet;

inline constexpr uint32_t kClassNameCollectionType = 20;
inline constexpr uint32_t kTagNameCollectionType = 21;
inline constexpr uint32_t kHtmlTagNameCollectionType = 22;
inline constexpr uint32_t kNameNodeListType = 23;
// The labels of a labelable element (a NodeList; its creator is the form layer's).
inline constexpr uint32_t kLabelsNodeListType = 26;

// Makes the collection of `type` rooted at `root` for `name` (the null name for types that take
// none). Element classes register the creator of each collection type they own.
using CollectionCreator = LiveListBase* (*)(ParentNode* root, uint32_t type,
                                            const InternedString& name);
// Sets the creator of `type` (null: none) and answers the previous one.
CollectionCreator SetCollectionCreator(uint32_t type, CollectionCreator creator);
CollectionCreator GetCollectionCreator(uint32_t type);

class ElementCollection : public LiveListBase, public IndexedItemSource {
 public:
  // `children_only`: only element children of the root are items. `rooted_at_tree_scope`: the
  // items lie anywhere in the owner's tree scope (the document, or the shadow tree) while the
  // owner is in one; otherwise below the owner.
  ElementCollection(ParentNode* owner, uint32_t type, uint32_t invalidation_type,
                    bool children_only = false, bool rooted_at_tree_scope = false);
  ~ElementCollection() override;
  // HTMLCollection for the element-collection types, NodeList for the node-list types.
  const WrapperTypeRecord* GetWrapperTypeRecord() const override;
  void Trace(GcTracer* tracer) const override;

  uint32_t Length() override;
  Node* Item(uint32_t index) override;
  // Whether `element` (below the root) belongs to the collection.
  virtual bool Matches(const Element& element) const = 0;

  // The node whose descendants are walked: the owner's tree-scope root for collections rooted
  // there (while the owner is connected or in a shadow tree), else the owner.
  Node* TraversalRoot() const;
  bool children_only() const { return children_only_; }
  bool rooted_at_tree_scope() const { return rooted_at_tree_scope_; }

  // Named access: the first item whose id is `key`, else the first whose name is (names count
  // for HTML elements only; in the all-elements collection only for the elements the HTML
  // Standard lets be named there); null for an empty key.
  Element* NamedItem(const InternedString& key);
  // The `index`-th of the items NamedItem chooses from: those whose id is `name`, then those
  // whose name is; null past them or for an empty name (the all-elements collection's
  // call with a name and an index).
  Element* NamedItemAt(const InternedString& name, uint32_t index);
  // Every item with the id `name`, then every item with that name.
  void CollectNamedItems(const InternedString& name, std::vector<Element*>* out);
  // The ids and names of the items, in item order, each once.
  std::vector<RefString> SupportedPropertyNames();

  // The walks the index cache moves with.
  Element* FirstItem() const override;
  Element* LastItem() const override;
  Element* NextItem(const Element& item) const override;
  Element* PreviousItem(const Element& item) const override;

  const CollectionIndexCache& index_cache() const { return cache_; }

 protected:
  void InvalidateCache() override;

 private:
  struct NamedItemCache;
  void UpdateIdNameCache();

  CollectionIndexCache cache_;
  std::unique_ptr<NamedItemCache> named_items_;
  bool children_only_;
  bool rooted_at_tree_scope_;
};

// The collections of the HTML Standard that a kind and a fixed test describe (kinds 0-19 but the
// table rows, 11, which walk the table's sections themselves). Made by EnsureCachedCollection
// unless an element class registered its own creator for the kind.
class HtmlElementCollection : public ElementCollection {
 public:
  HtmlElementCollection(ParentNode* owner, uint32_t kind, const InternedString& name);
  bool Matches(const Element& element) const override;
  // The invalidation type of a kind's collection.
  static uint32_t InvalidationTypeForKind(uint32_t kind);

 private:
  bool HtmlElementMatches(const Element& element) const;
  InternedString name_;
};

// A table's rows: those of its head sections, then its own rows and those of its bodies, then
// those of its foot sections, each group in tree order.
class TableRowsCollection final : public ElementCollection {
 public:
  explicit TableRowsCollection(ParentNode* table);
  // The row after `previous` in the rows order of `table` (null `previous`: the first row), or
  // null after the last. Each step looks only at the children after `previous`'s place, so a walk
  // over every row visits each child of the table a bounded number of times.
  static Element* RowAfter(const Node& table, const Element* previous);
  // The last row of `table`, found from the end, or null.
  static Element* LastRow(const Node& table);
  // The item after `previous`: RowAfter over the collection's table.
  Element* VirtualItemAfter(const Element* previous) const;
  bool Matches(const Element& element) const override;
  Element* FirstItem() const override;
  Element* LastItem() const override;
  Element* NextItem(const Element& item) const override;
  Element* PreviousItem(const Element& item) const override { return nullptr; }
  bool CanWalkBackward() const override { return false; }
};

inline constexpr uint32_t kDocumentImagesCollection = 0;
inline constexpr uint32_t kDocumentAppletsCollection = 1;
inline constexpr uint32_t kDocumentEmbedsCollection = 2;
inline constexpr uint32_t kDocumentFormsCollection = 3;
inline constexpr uint32_t kDocumentLinksCollection = 4;
inline constexpr uint32_t kDocumentAnchorsCollection = 5;
inline constexpr uint32_t kDocumentScriptsCollection = 6;
inline constexpr uint32_t kDocumentAllCollection = 7;
inline constexpr uint32_t kChildrenCollection = 8;
inline constexpr uint32_t kTableBodiesCollection = 9;
inline constexpr uint32_t kSectionRowsCollection = 10;
inline constexpr uint32_t kTableRowsCollection = 11;
inline constexpr uint32_t kRowCellsCollection = 12;
inline constexpr uint32_t kSelectOptionsCollection = 13;
inline constexpr uint32_t kSelectedOptionsCollection = 14;
inline constexpr uint32_t kDataListOptionsCollection = 15;
inline constexpr uint32_t kMapAreasCollection = 16;
inline constexpr uint32_t kFormControlsCollection = 17;
inline constexpr uint32_t kWindowNamedItemsCollection = 18;
inline constexpr uint32_t kDocumentNamedItemsCollection = 19;

class TagNameCollection : public ElementCollection {
 public:
  // By namespace and local name ("*" in either matches anything).
  TagNameCollection(ParentNode* root, const InternedString& namespace_uri,
                    const InternedString& local_name);
  // By qualified name text in any namespace ("*" matches every element).
  TagNameCollection(ParentNode* root, const InternedString& qualified_name);
  bool Matches(const Element& element) const override;

 protected:
  TagNameCollection(ParentNode* root, uint32_t type, const InternedString& name);
  const InternedString& name() const { return local_name_; }

 private:
  InternedString namespace_uri_;
  InternedString local_name_;
  bool by_qualified_name_;
};

class HtmlTagNameCollection final : public TagNameCollection {
 public:
  HtmlTagNameCollection(ParentNode* root, const InternedString& qualified_name);
  bool Matches(const Element& element) const override;

 private:
  InternedString lowered_name_;
};

class ClassNameCollection final : public ElementCollection {
 public:
  ClassNameCollection(ParentNode* root, const InternedString& class_names);
  ~ClassNameCollection() override;
  bool Matches(const Element& element) const override;
  const InternedString& argument() const { return argument_; }

 private:
  InternedString argument_;
  SharedTokenSet* classes_ = nullptr;
};

class NameNodeList final : public ElementCollection {
 public:
  NameNodeList(ParentNode* root, const InternedString& name);
  bool Matches(const Element& element) const override;

 private:
  InternedString name_;
};

// The named items a document (`document[name]`) and its window (`window[name]`) expose for
// `name`: the live collections of kinds 19 and 18 rooted at `root`, registered with its document
// and invalidated by id and name changes anywhere in it.
ElementCollection* CreateNameCollectionA(ParentNode* root, const InternedString& name);
ElementCollection* CreateNameCollectionB(ParentNode* root, const InternedString& name);

}  // namespace engine

#endif  // ENGINE_DOM_COLLECTIONS_ELEMENT_COLLECTION_H_
