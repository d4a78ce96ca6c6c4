// ElementCollection: a live list of the elements below a root node, in tree order, that one
// matching rule selects; the collections and name lists of getElementsBy* are its kinds.
//
//   auto* divs = parent->GetElementsByTagName(name);   // cached: the same object every time
//   uint32_t n = divs->Length();                        // walks once, then the count is kept
//   engine::Node* first = divs->Item(0);
//
// The collection keeps the last element it reached with its index, and the count once it walked
// to the end; the document drops both when a change of the children below the root or of an
// attribute its invalidation type follows may have made them stale (LiveListBase). Reads walk
// forward from the kept element when the index lies ahead of it, else from the first element.
//
// The kinds (collection type, invalidation type):
//   ClassNameCollection (20, 1): elements carrying every class of the argument; the argument's
//     classes are folded to lower case in a quirks-mode document, as element classes are.
//   TagNameCollection (21, 0): by namespace (the wildcard "*" matches any) and local name, or
//     by qualified name text, getElementsByTagName's rule outside HTML documents.
//   HtmlTagNameCollection (22, 0): getElementsByTagName in an HTML document: HTML elements
//     compare with the lower-cased name, other elements with the name as given.
//   NameNodeList (23, 3): HTML elements whose name attribute is the name (a NodeList).
// Collected heap; main thread only.

#ifndef ENGINE_DOM_ELEMENT_COLLECTION_H_
#define ENGINE_DOM_ELEMENT_COLLECTION_H_

#include <stdint.h>

#include "engine/dom/live_node_list.h"
#include "engine/heap/ref_string.h"

namespace engine {

class Element;
class ParentNode;
class SharedTokenSet;

inline constexpr uint32_t kClassNameCollectionType = 20;
inline constexpr uint32_t kTagNameCollectionType = 21;
inline constexpr uint32_t kHtmlTagNameCollectionType = 22;
inline constexpr uint32_t kNameNodeListType = 23;

// Makes the collection of `type` rooted at `root` for `name` (the null name for types that take
// none). Element classes register the creator of each collection type they own.
using CollectionCreator = LiveListBase* (*)(ParentNode* root, uint32_t type,
                                            const InternedString& name);
// Sets the creator of `type` (null: none) and answers the previous one.
CollectionCreator SetCollectionCreator(uint32_t type, CollectionCreator creator);
CollectionCreator GetCollectionCreator(uint32_t type);

class ElementCollection : public LiveListBase {
 public:
  ElementCollection(ParentNode* root, uint32_t type, uint32_t invalidation_type);
  // HTMLCollection for the element-collection types, NodeList for the node-list types.
  const WrapperTypeRecord* GetWrapperTypeRecord() const override;
  void Trace(GcTracer* tracer) const override;

  uint32_t Length() override;
  Node* Item(uint32_t index) override;
  // Whether `element` (below the root) belongs to the collection.
  virtual bool Matches(const Element& element) const = 0;

 protected:
  void InvalidateCache() override;

 private:
  Element* FirstMatch() const;
  Element* NextMatch(const Element* after) const;

  Element* current_ = nullptr;
  uint32_t current_index_ = 0;
  uint32_t count_ = 0;
  bool count_valid_ = false;
};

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

}  // namespace engine

#endif  // ENGINE_DOM_ELEMENT_COLLECTION_H_
