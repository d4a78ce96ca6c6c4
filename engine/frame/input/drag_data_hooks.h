// What the frame's drag handling needs of a drag's data transfer, which belongs to the editing
// layer above: that layer fills these in at start-up (InstallEditingLayer).
//
//   const engine::DragDataHooks& hooks = engine::GetDragDataHooks();
//   engine::WrappableObject* transfer = hooks.create != nullptr ? hooks.create() : nullptr;
//
// Without the editing layer every member is null and drags carry no data transfer. Main thread.

#ifndef ENGINE_FRAME_INPUT_DRAG_DATA_HOOKS_H_
#define ENGINE_FRAME_INPUT_DRAG_DATA_HOOKS_H_

#include <stdint.h>

#include "engine/dom/names/geometry_conversions.h"

namespace engine {

class Element;
class InProcessFrame;
class Node;
class WrappableObject;

struct DragDataHooks {
  // A drag-and-drop data transfer, writable, over a new data object.
  WrappableObject* (*create)() = nullptr;
  // Sets the transfer's access mode (0 none, 1 drag image only, 2 writable, 3 types only,
  // 4 readable).
  void (*set_access_mode)(WrappableObject* transfer, int32_t mode) = nullptr;
  int32_t (*access_mode)(const WrappableObject* transfer) = nullptr;
  // Forgets the drag image and its location.
  void (*clear_drag_image)(WrappableObject* transfer) = nullptr;
  // Writes what a drag of `source` carries before dragstart: a link's address and text.
  void (*fill_for_source)(WrappableObject* transfer, Node* source) = nullptr;
  // Writes what a drag of `frame`'s selection carries: its markup and its text.
  void (*fill_for_selection)(WrappableObject* transfer, InProcessFrame* frame) = nullptr;
  // The default action of a drop that script did not cancel, at `contents_point` (whole pixels
  // in `frame`'s contents): where that point is editable, the transfer's content goes there.
  // With `moved_source` (the source of a drag of this frame's selection) an editable selection
  // is removed first, the two edits one undo step. The root editable element the content went
  // into, or null when the drop inserted nothing.
  Element* (*drop_into_editable)(InProcessFrame* frame, IntPoint contents_point,
                                 WrappableObject* transfer, Node* moved_source) = nullptr;
};

void SetDragDataHooks(const DragDataHooks& hooks);
const DragDataHooks& GetDragDataHooks();

}  // namespace engine

#endif  // ENGINE_FRAME_INPUT_DRAG_DATA_HOOKS_H_
