// BoxScrollbars: the pair of scrollbars the frame keeps for a box that scrolls its overflow. The
// box owns it (through its extra data), so it goes with the box and the weak links input holds to
// its bars read as null after. The bars sit at the edges of the box's padding box, inside its
// borders, where layout left them room, placed in document coordinates (as a box's scrollbars
// are hit and converted: ConvertFromViewToScrollbar adds the view's scroll); working them scrolls
// the box.
//
//   UpdateBoxScrollbarsInTree(document->layout_view());   // after each layout and scroll
//   Scrollbar* bar = BoxScrollbarAt(*box, point);          // point in document coordinates
//
// Main thread.

#ifndef ENGINE_FRAME_BOX_SCROLLBARS_H_
#define ENGINE_FRAME_BOX_SCROLLBARS_H_

#include <memory>

#include "engine/frame/scrolling/scrollbar.h"
#include "engine/layout/box_layout_node.h"

namespace engine {

class LayoutNode;

class BoxScrollbars final : public BoxScrollbarSet, public ScrollableArea {
 public:
  explicit BoxScrollbars(BoxLayoutNode* box);
  ~BoxScrollbars() override;

  // Makes or drops each bar as the box's room for it says, and sets where they sit, what they
  // show and whether they answer the pointer.
  void Update();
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
  std::unique_ptr<Scrollbar> vertical_;
  std::unique_ptr<Scrollbar> horizontal_;
};

// Gives every box under `root` with room for scrollbars its set, brought up to date, and takes
// the set from boxes that have lost their bars.
void UpdateBoxScrollbarsInTree(LayoutNode* root);

// The scrollbar of `box` under `point` (document coordinates), or null.
Scrollbar* BoxScrollbarAt(const BoxLayoutNode& box, IntPoint point);

}  // namespace engine

#endif  // ENGINE_FRAME_BOX_SCROLLBARS_H_
