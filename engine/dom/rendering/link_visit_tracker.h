// LinkVisitTracker: whether a link element is a visited or an unvisited link, for the link and
// visited pseudo-classes. Style resolution asks it for every element flagged as a link; it records
// every link hash asked about (for the life of the document) and asks the process's visited-link
// query (runtime_base/url/visited_links.h).
//
//   int32_t state = document->link_visit_tracker().ComputeLinkState(*anchor);
//   // 0: not a link (no target), 1: unvisited, 2: visited
//
// Owned by its document; main thread only.

#ifndef ENGINE_DOM_RENDERING_LINK_VISIT_TRACKER_H_
#define ENGINE_DOM_RENDERING_LINK_VISIT_TRACKER_H_

#include <stdint.h>

#include "engine/heap/open_hash_table.h"
#include "engine/heap/ref_string.h"

namespace engine {

class Document;
class Element;

inline constexpr int32_t kLinkNotInside = 0;
inline constexpr int32_t kLinkUnvisited = 1;
inline constexpr int32_t kLinkVisited = 2;

class LinkVisitTracker {
 public:
  explicit LinkVisitTracker(Document* document) : document_(document) {}
  LinkVisitTracker(const LinkVisitTracker&) = delete;
  LinkVisitTracker& operator=(const LinkVisitTracker&) = delete;

  // The element's link target: the href attribute of an HTML element; of any other element the
  // link attribute of the xlink namespace when it has one, else its plain href.
  static RefString LinkTargetAttribute(Element& element);
  // The hash of the element's link target (`target`, or the element's own when null) resolved
  // against the document's base URL.
  uint64_t LinkHashOf(Element& element, const RefString& target) const;
  // 0 without a target; 2 for an empty target (the document itself) without recording it; else 1
  // or 2 by the visited-link query, with the hash recorded (a target that resolves to nothing is
  // 1 and not recorded).
  int32_t ComputeLinkState(Element& element);

  bool WasQueried(uint64_t hash) const { return queried_.Contains(hash); }
  uint32_t queried_count() const { return queried_.size(); }

 private:
  struct HashKeyTraits {
    using Key = uint64_t;
    static constexpr Key kEmpty = 0;
    static constexpr Key kDeleted = ~uint64_t{0};
    static uint32_t Hash(Key key) { return static_cast<uint32_t>(key); }
    static bool Equal(Key stored, Key key) { return stored == key; }
    static void Acquire(Key) {}
    static void Release(Key) {}
  };

  Document* document_;
  OpenHashTable<HashKeyTraits, uint8_t> queried_;
};

}  // namespace engine

#endif  // ENGINE_DOM_RENDERING_LINK_VISIT_TRACKER_H_
