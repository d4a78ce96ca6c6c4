// FrameEventHandler: the scrollbars under the mouse. The hit tests name the scrollbar of the
// frame's view under a point; a press there goes to the scrollbar, the moves that follow while
// the button is down drag it without hit testing, and the release lets it go.

#include <math.h>

#include <algorithm>
#include <limits>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/frame/box_scrollbars.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/frame/scrolling/scrollbar.h"

namespace engine {
namespace {

const RefString& MouseUpTypeName() {
  static const InternedString* const kUp = new InternedString("mouseup");
  return kUp->string();
}

// The floor of a root-frame coordinate, saturated to the 32-bit range (NaN gives 0).
int32_t FloorToPixel(float value) {
  if (!(value == value)) return 0;
  const float floored = floorf(value);
  if (floored >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
  if (floored <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(floored);
}

}  // namespace

void FrameEventHandler::TrackScrollbarUnderMouse(Scrollbar* scrollbar, bool set_last) {
  Scrollbar* last = last_scrollbar_under_mouse();
  if (scrollbar != last) {
    if (last != nullptr) last->MouseExited();
    if (scrollbar != nullptr && set_last) scrollbar->MouseEntered();
  }
  last_scrollbar_under_mouse_ =
      set_last && scrollbar != nullptr ? scrollbar->GetWeakLink() : base::WeakLink<Scrollbar>();
}

bool FrameEventHandler::PressOnScrollbar(const MouseEventHitRecord& record) {
  Scrollbar* scrollbar = record.result.scrollbar();
  TrackScrollbarUnderMouse(scrollbar, /*set_last=*/true);
  if (scrollbar == nullptr || !scrollbar->AcceptsMousePress(record.event.button)) return false;
  // Working a scrollbar is a user's scroll of the frame's document.
  frame_->loader().was_scrolled_by_user = true;
  scrollbar->MouseDown(PointInScrollbar(*scrollbar, record.event));
  return true;
}

bool FrameEventHandler::MoveOnPressedScrollbar(const runtime_base::NativeMouseInput& event) {
  Scrollbar* scrollbar = last_scrollbar_under_mouse();
  if (scrollbar == nullptr || (mouse_.flags() & kMousePressed) == 0) return false;
  scrollbar->MouseMoved(PointInScrollbar(*scrollbar, event));
  return true;
}

void FrameEventHandler::MoveOverScrollbar(const MouseEventHitRecord& record) {
  Scrollbar* scrollbar = record.result.scrollbar();
  if (scrollbar == nullptr || (mouse_.flags() & kMousePressed) != 0) return;
  scrollbar->MouseMoved(PointInScrollbar(*scrollbar, record.event));
}

InputEventResult FrameEventHandler::ReleaseOnScrollbar(
    const runtime_base::NativeMouseInput& event) {
  mouse_.InvalidateClick();
  if (Scrollbar* scrollbar = last_scrollbar_under_mouse()) scrollbar->MouseUp();
  Node* target = capture_node_ != nullptr ? capture_node_ : mouse_.node_under_mouse();
  if (target != nullptr && target->IsTextNode()) target = FlatTreeParent(target);
  return SendMouseAsPointer(MouseUpTypeName(), target, RefString(), event, nullptr);
}

void FrameEventHandler::RetestPressOnScrollbar(MouseEventHitRecord& record) {
  Scrollbar* pressed = record.result.scrollbar();
  if (pressed == nullptr) return;
  const bool was_last = pressed == last_scrollbar_under_mouse();
  record = PerformMouseHitTestInFrame(*frame_, kHitTestActive | kHitTestReadOnly, record.event);
  // Note: a scrollbar that is no longer under the press is forgotten without hearing that the
  // mouse left it (it may be gone).
  if (was_last && record.result.scrollbar() != pressed) {
    last_scrollbar_under_mouse_ = base::WeakLink<Scrollbar>();
  }
}

void FrameEventHandler::RetestPressWithoutTarget(MouseEventHitRecord& record) {
  Node* target = record.result.inner_node();
  if (target != nullptr && !target->IsDocumentFragment() && target->parentNode() != nullptr) {
    return;
  }
  record = PerformMouseHitTestInFrame(*frame_, kHitTestActive | kHitTestReadOnly, record.event);
}

void FrameEventHandler::NoteMouseMoveInContentAreas(const HitTestResult& result) {
  if (!frame_->has_page()) return;
  // FIXME: the scrolling box under the mouse hears of the move too once boxes keep scrollable
  // areas of their own; only the view has one.
  if (FrameView* view = frame_->view()) view->scrollbar_area()->MouseMovedInContentArea();
}

namespace {

// The scrollable area of the view that shows `node`'s document, or null.
ScrollableArea* ViewAreaOfDocumentOf(Node* node) {
  Document* document = node != nullptr ? node->document() : nullptr;
  InProcessFrame* frame = document != nullptr ? document->frame() : nullptr;
  FrameView* view = frame != nullptr ? frame->view() : nullptr;
  return view != nullptr && view->document() == document ? view->scrollbar_area() : nullptr;
}

}  // namespace

void FrameEventHandler::NoteHoverChangeInScrollableAreas(Node* old_node, Node* new_node) {
  // FIXME: the scrolling boxes under the old and the new node hear of the change within one
  // document once boxes keep scrollable areas of their own; only views have them.
  Document* document = frame_->document();
  auto in_this_document = [&](Node* node) {
    return node != nullptr && document != nullptr && node->document() == document;
  };
  auto tell = [&](ScrollableArea* area) {
    if (area == nullptr) return;
    const bool over = new_node != nullptr && ViewAreaOfDocumentOf(new_node) == area;
    area->SetMouseOverContents(over);
  };
  if (old_node != nullptr && !in_this_document(new_node)) tell(ViewAreaOfDocumentOf(old_node));
  if (new_node != nullptr && !in_this_document(old_node)) tell(ViewAreaOfDocumentOf(new_node));
}

IntPoint FrameEventHandler::PointInScrollbar(const Scrollbar& scrollbar, float x, float y) const {
  FrameView* view = frame_->view();
  IntPoint point{FloorToPixel(x), FloorToPixel(y)};
  if (view == nullptr) return point;
  // A box's bar sits in the document as laid out: the point goes there through the transforms
  // the box shows through.
  if (const auto* bars = dynamic_cast<const BoxScrollbars*>(scrollbar.scrollable_area())) {
    IntPoint laid_out;
    if (BoxPointAsLaidOut(*bars->box(), view->RootFrameToContents(point), &laid_out)) {
      const IntPoint location = scrollbar.Location();
      auto minus = [](int32_t a, int32_t b) {
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} - b,
                                                        std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max()));
      };
      return {minus(laid_out.x, location.x), minus(laid_out.y, location.y)};
    }
  }
  // Root frame to this view's contents, then to its frame, where its scrollbars sit.
  point = view->ContentsToFrame(view->RootFrameToContents(point));
  return view->ConvertFromViewToScrollbar(scrollbar, point);
}

}  // namespace engine
