// ControlPaintStateOf: what a form control's box shows, read from its element for the native
// theme that paints it (checked, disabled, focused, hovered, pressed, read-only, and a text
// field's placeholder while its value is empty). InstallControlPaintState hands the reader to the
// box painter; the frame's painting installs it before each paint. Main thread only.

#ifndef ENGINE_FRAME_CONTROL_PAINT_STATE_H_
#define ENGINE_FRAME_CONTROL_PAINT_STATE_H_

#include "runtime_base/layout/native_theme.h"

namespace engine {

// Fills `state` from the element of `box`; false for a box of no element (an anonymous box).
bool ControlPaintStateOf(const runtime_base::LayoutNodeBase& box,
                         runtime_base::ControlState* state);
void InstallControlPaintState();

}  // namespace engine

#endif  // ENGINE_FRAME_CONTROL_PAINT_STATE_H_
