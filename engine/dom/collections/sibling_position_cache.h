// SiblingPositionCache: the 1-based positions of elements among their element siblings (all of
// them or those of one type, from the front or from the back) that the structural pseudo-classes
// read, kept for parents with many children while one batch of selector tests runs.
//
//   {
//     SiblingPositionCache::Scope cache(*document);   // stored in the document's slot
//     ... run selector tests; the matcher asks SiblingPositionCache::PositionAmongSiblings(e) ...
//   }                                                  // slot cleared, records dropped
//
// Outside such a batch the document's slot is null and every query counts siblings. Inside one,
// a query that walked more than 32 siblings records every third position of that parent's
// children (or of one type of them), so later queries step back at most two siblings. Records
// are never updated: the tree must not change while a cache is installed. Two elements are of the
// same type when their local names and namespaces are equal (the prefix does not count), in the
// walks and in the records alike. Main thread only; the cache lives on its creator's stack.

#ifndef ENGINE_DOM_COLLECTIONS_SIBLING_POSITION_CACHE_H_
#define ENGINE_DOM_COLLECTIONS_SIBLING_POSITION_CACHE_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "engine/heap/open_hash_table.h"

namespace engine {

class Document;
class Element;
class Node;

// The recorded positions of one parent's element children (all, or of one type): every third one.
class SiblingPositionRecord {
 public:
  // Counts the element children of `parent` (of the type of `type_of`, when given) and records
  // positions 3, 6, 9, ...
  SiblingPositionRecord(const Node& parent, const Element* type_of);

  // The position of `element` among the counted children: from the nearest recorded element at
  // or before it.
  uint32_t Position(const Element& element) const;
  // The number of children counted when the record was built.
  uint32_t count() const { return count_; }
  bool IsRecorded(const Element& element) const { return positions_.Contains(&element); }

 private:
  using Positions = OpenHashTable<PointerKeyTraits<const Element>, uint32_t>;
  Positions positions_;
  uint32_t count_ = 0;
  bool of_type_ = false;
};

class SiblingPositionCache {
 public:
  // Installs a new cache in `document`'s slot for the scope's duration; a cache installed
  // already (a nested batch) stays and the scope does nothing.
  class Scope {
   public:
    explicit Scope(Document& document);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Document& document_;
    std::unique_ptr<SiblingPositionCache> cache_;
  };

  explicit SiblingPositionCache(Document& document) : document_(document) {}

  // The four position queries (1-based); each finds the cache through the element's document.
  // A pseudo-element, or an element without a parent, is at position 1.
  static uint32_t PositionAmongSiblings(const Element& element);
  static uint32_t PositionFromEnd(const Element& element);
  static uint32_t PositionAmongSameType(const Element& element);
  static uint32_t PositionFromEndAmongSameType(const Element& element);

  // Whether `a` and `b` are elements of one type.
  static bool SameType(const Element& a, const Element& b);

  // The records kept so far (tests): the parent's record for all its children, and the one for
  // the children of `element`'s type; null when not built.
  const SiblingPositionRecord* RecordOfParent(const Node& parent) const;
  const SiblingPositionRecord* FindSameTypeRecord(const Element& element) const;

 private:
  static SiblingPositionCache* CacheOf(const Element& element);
  void RecordParent(const Element& element);
  void RecordParentForType(const Element& element);

  using RecordOwner = std::unique_ptr<SiblingPositionRecord>;
  using ParentMap = OpenHashTable<PointerKeyTraits<const Node>, RecordOwner>;
  // Per parent, the records by type: keyed by the first element of that type seen, found by
  // comparing types.
  struct TypeRecords {
    const Element* representative;
    RecordOwner record;
  };
  using TypeMap =
      OpenHashTable<PointerKeyTraits<const Node>, std::unique_ptr<std::vector<TypeRecords>>>;

  Document& document_;
  ParentMap parent_map_;
  TypeMap type_map_;
};

}  // namespace engine

#endif  // ENGINE_DOM_COLLECTIONS_SIBLING_POSITION_CACHE_H_
