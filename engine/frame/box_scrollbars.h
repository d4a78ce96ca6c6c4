// BoxScrollbars: the pair of scrollbars the frame keeps for a box that scrolls its overflow. The
// box owns it (through its extra data), so it goes with the box and the weak links input holds to
// its bars read as null after. The bars sit at the edges of the box's padding box, inside its
// borders, where layout left them room, placed in document coordinates (as a box's scrollbars
// are hit and converted: ConvertFromViewToScrollbar adds the view's scroll); working them scrolls
// the box.
//
//   InstallBoxScrollbarsHook();                    // once: boxes gaining room get a set
//   UpdateBoxScrollbarsOf(*document);              // after each layout and scroll
//   Scrollbar* bar = BoxScrollbarAt(*box, point);  // point in document coordinates
//
// Each set is listed with its box's document while it lives, so the update after each lifecycle
// step visits the boxes with bars only, however large the tree.
//
// Main thread.

#ifndef ENGINE_FRAME_BOX_SCROLLBARS_H_
#define ENGINE_FRAME_BOX_SCROLLBARS_H_

#include <stddef.h>

#include <memory>

#include "engine/frame/scrolling/scrollbar.h"
#include "engine/layout/box_layout_node.h"

namespace engine {

class Document;
class LayoutNode;

class BoxScrollbars final : public BoxScrollbarSet, public ScrollableArea {
 public:
  explicit BoxScrollbars(BoxLayoutNode* box);
  ~BoxScrollbars() override;

  // Makes or drops each bar as the box's room for it says, and sets where they sit, what they
  // show and whether they answer the pointer.
  void Update();
  BoxLayoutNode* box() const { return box_; }
  Scrollbar* vertical() const { return vertical_.get(); }
  Scrollbar* horizontal() const { return horizontal_.get(); }

  // BoxScrollbarSet:
  void PointerParts(bool vertical, uint8_t* hovered, uint8_t* pressed) const override;
  // ScrollableArea: the bar scrolls the box along its axis (from the scroll origin, as scripts
  // do), and the bars follow.
  void ScrollFromScrollbar(ScrollbarOrientation orientation, float position) override;
  void ScrollbarNeedsRepaint(const Scrollbar& scrollbar) override;

 private:
  // Asks the view of the box's document for a frame (nothing without one).
  void ScheduleRepaint() const;

  BoxLayoutNode* box_;
  // The document the set is listed with.
  const Document* document_;
  std::unique_ptr<Scrollbar> vertical_;
  std::unique_ptr<Scrollbar> horizontal_;
};

// Has layout give each box that gains room for scrollbars its set (idempotent).
void InstallBoxScrollbarsHook();

// Brings the set of every box of `document` that has one up to date, and takes the set from
// boxes that have lost their room.
void UpdateBoxScrollbarsOf(const Document& document);
// How many boxes of `document` keep a set.
size_t BoxScrollbarSetCount(const Document& document);

// The scrollbar of `box` under `point` (document coordinates, where the box shows through the
// transforms of it and its ancestors), or null.
Scrollbar* BoxScrollbarAt(const BoxLayoutNode& box, IntPoint point);
// Where `point` (document coordinates, where things show) lies in the document as laid out for
// `box`: the transforms of the box and its ancestors undone (the point itself without any). False
// where they collapse the box to nothing.
bool BoxPointAsLaidOut(const BoxLayoutNode& box, IntPoint point, IntPoint* laid_out);

}  // namespace engine

#endif  // ENGINE_FRAME_BOX_SCROLLBARS_H_
