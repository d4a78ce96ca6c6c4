// ListItemBox (display list-item, kind 11) and its marker, ListMarkerBox (kind 12).
//
//   engine::ListItemBox* item = new engine::ListItemBox(element);   // made for display list-item
//   item->Ordinal();   // its number in its list, after its last layout
//
// Before each layout a list item brings its marker up to date: a marker box at the start of its
// first line showing the item's number in its list-style-type (with a full stop after numbers),
// or its list-style-image, in the item's font and colour; none with list-style-type none and no
// image. An outside marker hangs beside the first line, in the margin on the line's start side
// (the right in a right-to-left item) and takes no room on the line; an inside one is an inline
// box at the line's start. When the item's content starts with blocks, the marker goes on the
// first line of the first of them that holds lines (not a line of its own). The number counts the
// list items of the same parent element from the list's start (the start attribute of an ol, 1 by
// default, or the number of items counting down for a reversed one); an item's value attribute sets
// its own number, and those after it go on from there. Main thread.

#ifndef ENGINE_LAYOUT_LIST_MARKER_BOX_H_
#define ENGINE_LAYOUT_LIST_MARKER_BOX_H_

#include <stdint.h>

#include <string>

#include "engine/layout/layout_block_flow.h"

namespace engine {

class ListMarkerBox;

class ListItemBox final : public BlockFlowBox {
 public:
  explicit ListItemBox(Node* node);
  ~ListItemBox() override;
  const char* Name() const override { return "ListItemBox"; }
  bool IsOfKind(int32_t kind) const override { return kind == kLayoutKindListItem; }

  // Brings the marker up to date, then lays the item out.
  void Layout() override;
  // The item's number as its last layout found it.
  int64_t Ordinal() const { return ordinal_; }
  // The marker box, when the item has one.
  ListMarkerBox* Marker() const { return marker_; }
  // A list item came, went or changed its number: the next item numbers itself again at the
  // next layout (and, when its number changes, the one after it).
  static void MarkFollowingItems(LayoutNode& item);

 private:
  friend class ListMarkerBox;
  int64_t ComputeOrdinal() const;
  void UpdateMarker();
  // Puts the marker at the start of the block whose first line it stands on.
  void PlaceMarker();

  int64_t ordinal_ = 1;
  // The marker, wherever in the item it stands; it tells the item when it goes.
  ListMarkerBox* marker_ = nullptr;
};

class ListMarkerBox final : public BlockFlowBox {
 public:
  explicit ListMarkerBox(ListItemBox* owner) : BlockFlowBox(nullptr), owner_(owner) {}
  ~ListMarkerBox() override;
  const char* Name() const override { return "ListMarkerBox"; }
  bool IsOfKind(int32_t kind) const override { return kind == kLayoutKindListMarker; }
  // Its width as an inline block, then its margins: an outside marker's start margin takes back
  // its width and the gap after it, so that it takes no room on its line.
  void UpdateLogicalWidth() override;
  void set_outside(bool outside) { outside_ = outside; }
  bool outside() const { return outside_; }

 private:
  friend class ListItemBox;
  ListItemBox* owner_;
  bool outside_ = true;
};

// The marker text of `ordinal` in list style `kind`: a bullet alone, or the number and a full
// stop.
std::u16string ListMarkerText(int64_t ordinal, int32_t kind);

}  // namespace engine

#endif  // ENGINE_LAYOUT_LIST_MARKER_BOX_H_
