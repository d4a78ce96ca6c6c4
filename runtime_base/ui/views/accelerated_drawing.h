// Whether windows may draw through the graphics hardware. The headless desktop has none, so the
// flag is off by default; the application object switches it (tests do too), and the widget layer
// only reports it: painting always goes through the software canvas.
//
//   if (!runtime_base::IsAcceleratedDrawingEnabled()) { ... }
//   runtime_base::SetAcceleratedDrawingEnabled(true);
//
// Any thread (an atomic flag).

#ifndef RUNTIME_BASE_UI_VIEWS_ACCELERATED_DRAWING_H_
#define RUNTIME_BASE_UI_VIEWS_ACCELERATED_DRAWING_H_

namespace runtime_base {

bool IsAcceleratedDrawingEnabled();
void SetAcceleratedDrawingEnabled(bool enabled);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_VIEWS_ACCELERATED_DRAWING_H_
