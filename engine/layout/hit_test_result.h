// HitTestResult: what a hit test found: where it looked and what was asked, the node hit (and the
// node before pseudo-elements were resolved), the point in the inner node's frame and in its box,
// the link around it, the scrollbar under the point and whether the point is over embedded
// content.
//
//   engine::HitTestResult result(engine::HitTestPoint::FromLayoutPoint(point), kHitTestActive);
//   engine::HitTestLayoutView(*view, result);
//   result.inner_node();   // the innermost node under the point (over text, the text node)
//
// Request flags: 0x2 read-only (no hover or active change), 0x4 active (a press), 0x8 move, 0x10
// release, 0x80 touch or gesture, 0x100 child-frame content allowed, 0x400 pointer-events
// ignored, 0x800 list-based, 0x1000 penetrating list. A result lives on the stack of one input
// event; the nodes it names are held by their document while the event runs. Main thread only.

#ifndef ENGINE_LAYOUT_HIT_TEST_RESULT_H_
#define ENGINE_LAYOUT_HIT_TEST_RESULT_H_

#include <stdint.h>

#include <memory>
#include <unordered_set>
#include <vector>

#include "base/memory/weak_link.h"
#include "engine/heap/ref_string.h"
#include "engine/layout/hit_test_point.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {

class Element;
class InProcessFrame;
class MediaElement;
class Node;
class Scrollbar;

// What a hit test is asked for: a set of the kHitTest bits below.
using HitTestRequestFlags = uint32_t;

inline constexpr uint32_t kHitTestReadOnly = 0x2;
inline constexpr uint32_t kHitTestActive = 0x4;
inline constexpr uint32_t kHitTestMove = 0x8;
inline constexpr uint32_t kHitTestRelease = 0x10;
inline constexpr uint32_t kHitTestTouch = 0x80;
inline constexpr uint32_t kHitTestAllowChildFrameContent = 0x100;
inline constexpr uint32_t kHitTestListBased = 0x800;
inline constexpr uint32_t kHitTestPenetratingList = 0x1000;

// The nodes a list-based hit test touched: each once, in the order first touched.
class LinkedNodeSet {
 public:
  // Adds `node` at the end; false (and no change) when it is there already.
  bool Add(Node* node);
  bool Contains(Node* node) const { return members_.count(node) != 0; }
  const std::vector<Node*>& nodes() const { return nodes_; }

 private:
  std::vector<Node*> nodes_;
  std::unordered_set<Node*> members_;
};

class HitTestResult {
 public:
  HitTestResult() = default;
  // Copies share nothing but the canvas region's id text: a copy's node list is its own.
  HitTestResult(const HitTestResult& other);
  HitTestResult& operator=(const HitTestResult& other);
  HitTestResult(HitTestResult&&) = default;
  HitTestResult& operator=(HitTestResult&&) = default;
  // A fresh result for `location` and `request_flags`: nothing hit, the point in the frame the
  // location's point.
  HitTestResult(const HitTestPoint& location, uint32_t request_flags)
      : location_(location), request_flags_(request_flags), point_in_frame_(location.point) {}

  const HitTestPoint& location() const { return location_; }
  uint32_t request_flags() const { return request_flags_; }
  Node* inner_node() const { return inner_node_; }
  Node* inner_possibly_pseudo_node() const { return inner_possibly_pseudo_node_; }
  Element* url_element() const { return url_element_; }
  const SubpixelPair& point_in_frame() const { return point_in_frame_; }
  const SubpixelPair& local_point() const { return local_point_; }
  void set_local_point(const SubpixelPair& point) { local_point_ = point; }
  bool over_embedded_content() const { return over_embedded_content_; }
  void set_over_embedded_content(bool over) { over_embedded_content_ = over; }
  const RefString& canvas_region_id() const { return canvas_region_id_; }
  // The scrollbar under the point (a frame view's, or a scrolling box's), or null; held weakly,
  // so a scrollbar that went away meanwhile (its view or box lost it) reads as none.
  Scrollbar* scrollbar() const { return scrollbar_.get(); }
  void SetScrollbar(base::WeakLink<Scrollbar> scrollbar) { scrollbar_ = std::move(scrollbar); }

  // The node hit: the possibly-pseudo node is `node` as given; a pseudo-element stands for its
  // host element as the inner node; over an image with a map, the map's area under the local
  // point (set first) is both. Null clears both.
  void SetInnerNode(Node* node);
  // A canvas hit region under the point: its control element (a pseudo-element resolved to the
  // node it stands for; null keeps the inner node) becomes the inner node, and its id is kept.
  void SetCanvasRegion(Node* control, const RefString& id);
  // Takes what `other` found where this result found nothing (the scrollbar and the inner node
  // each on its own), and adds the nodes `other`'s list holds to this one's.
  void Append(const HitTestResult& other);
  // The area of the image map the inner node's image uses (the inner node, or the host of the
  // built-in shadow tree it lies in) under the local point, or null.
  Element* ImageMapAreaForImage() const;
  // A hit inside built-in shadow trees (a form control's inner parts) names the outermost host
  // they belong to; an author's open or closed shadow tree is not crossed.
  void RetargetOutOfUserAgentShadow();

  // List-based tests (kHitTestListBased): layout offers each candidate node with the rectangle
  // (in pixels) it covers. The answer is whether to stop: always without a list request; never
  // for a null node or a penetrating list (kHitTestPenetratingList); otherwise once a candidate
  // covers the whole test box.
  bool AddListNode(Node* node, const PixelBox& rect);
  // The same for a candidate covering a region given in floating-point pixels (x, y, width,
  // height): the test box, as a float rectangle, must lie inside it for the test to stop.
  bool AddListNodeForQuad(Node* node, float x, float y, float width, float height);
  // The nodes touched so far (null before the first), and the list made on first use.
  const LinkedNodeSet* listed_nodes() const { return listed_nodes_.get(); }
  LinkedNodeSet& MutableHitNodeList();

  // The link element enclosing the inner node (set by layout with the inner node), or null.
  void SetUrlElement(Element* element) { url_element_ = element; }

  // What the result shows the rest of the system.
  // The inner node, except that an image map's area (or the map itself) stands for the image
  // that uses the map, when there is one.
  Node* InnerNodeOrMappedImage() const;
  // The alt attribute of that node when it is an image or an input element; else null text.
  RefString AltText() const;
  // The source of that node when it is an image or an image-button input: its src stripped of
  // HTML whitespace and resolved against its document; else (or for an empty src) an empty URL.
  runtime_base::ParsedUrl ImageUrl() const;
  // The URL element's link, resolved against its document; an empty URL without one.
  runtime_base::ParsedUrl LinkUrl() const;
  // Whether the URL element is a link that navigates when followed.
  bool IsLiveLink() const;
  // Whether the user may edit at the inner node: a text area or text field unless disabled or
  // read-only; any other node as its style allows.
  bool IsContentEditable() const;
  // The frame of the inner node's document, or null.
  InProcessFrame* FrameOfInnerNode() const;
  // The media element hit (the inner node, when it shows a box), or null; the address it plays
  // from, or an empty URL.
  MediaElement* GetMediaElement() const;
  runtime_base::ParsedUrl MediaUrl() const;
  // Whether the selection of the inner node's frame is a range that holds the point tested.
  bool IsSelected() const;

  // Turns an area test's result into the result of a test at `point` (in the frame's document
  // coordinates) that hit `node`: the location and frame point become the point, the nodes hit
  // and listed are dropped, and `node`'s box records itself as hit there. A node without a box
  // leaves nothing hit.
  void FinishAreaTest(Node* node, const SubpixelPair& point);

 private:
  HitTestPoint location_;
  uint32_t request_flags_ = 0;
  Node* inner_node_ = nullptr;
  Node* inner_possibly_pseudo_node_ = nullptr;
  SubpixelPair point_in_frame_;
  SubpixelPair local_point_;
  Element* url_element_ = nullptr;
  base::WeakLink<Scrollbar> scrollbar_;
  bool over_embedded_content_ = false;
  RefString canvas_region_id_;
  std::unique_ptr<LinkedNodeSet> listed_nodes_;
};

}  // namespace engine

#endif  // ENGINE_LAYOUT_HIT_TEST_RESULT_H_
