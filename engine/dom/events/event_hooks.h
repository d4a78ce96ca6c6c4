// EventHooks: what event registration and dispatch ask of the layers above the node tree (the
// window of a document, the settings behind an execution context, the performance monitor),
// declared here and installed by those layers at start-up, with the process-wide switches of
// event handling.
//
//   static const engine::EventHooks hooks = {.window_of_document = &WindowTargetOf};
//   engine::SetEventHooks(&hooks);
//
// Without hooks (the default) a document has no window, every passive-listener setting reads 0,
// no threshold reports blocked events and violations go nowhere; both switches are off. What is
// installed must outlive its use. Main thread only.

#ifndef ENGINE_DOM_EVENTS_EVENT_HOOKS_H_
#define ENGINE_DOM_EVENTS_EVENT_HOOKS_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"

namespace v8 {
class Isolate;
}  // namespace v8

namespace engine {

class Document;
class Event;
class EventTarget;
class ExecutionContext;
class InProcessFrame;

// Performance violation kinds.
inline constexpr int32_t kViolationBlockedEvent = 2;
inline constexpr int32_t kViolationBlockingListener = 4;

struct EventHooks {
  // The window (an event target) of a document, or null: the last step of an event path.
  EventTarget* (*window_of_document)(Document* document) = nullptr;
  // The parent of a frame in the frame tree, or null for a main frame (without the hook, the
  // frame of the frame's owner document).
  InProcessFrame* (*parent_frame_of)(InProcessFrame* frame) = nullptr;
  // The passive-listener setting of the settings reached from `context` (0, 1 or 2).
  int32_t (*passive_listener_setting)(ExecutionContext* context) = nullptr;
  // Seconds after which a cancelable scroll-blocking event counts as blocked by a listener (0:
  // never), for `context`'s performance monitor.
  double (*blocked_event_threshold)(ExecutionContext* context, const Event& event) = nullptr;
  // Hands a violation to the performance monitor of `context`.
  void (*report_performance_violation)(ExecutionContext* context, int32_t kind,
                                       const RefString& message, double seconds) = nullptr;
  // The time origin (seconds of the monotonic clock) of the window whose context is `context`;
  // 0 when it has none.
  double (*window_time_origin)(ExecutionContext* context) = nullptr;
  // Adds a console error of script (`text`) through `window`, the window target that ends an
  // event path.
  void (*add_window_console_error)(EventTarget* window, const char* text) = nullptr;
  // What touch events ask of the window (`window`) they are dispatched for: counting a feature on
  // its page, a console message of its frame (source, level 2 warning or other, text), whether
  // its frame is the main frame, and whether the view of the frame showing the document of
  // `target` (a window's, or a node's) is in scroll state 0 (it may scroll).
  void (*count_feature_for_window)(EventTarget* window, uint16_t feature) = nullptr;
  void (*add_window_console_message)(EventTarget* window, int32_t source, int32_t level,
                                     const char* text) = nullptr;
  bool (*window_frame_is_main)(EventTarget* window) = nullptr;
  bool (*document_view_may_scroll)(EventTarget* target) = nullptr;
  // Whether the node `target` is a document, its document element or its body.
  bool (*is_root_level_node)(EventTarget* target) = nullptr;
  // Script running in `isolate`'s current context read the composed path of an event whose
  // target is `target`: counted for the per-site usage reports.
  void (*count_event_path_use)(v8::Isolate* isolate, EventTarget* target) = nullptr;
  // Listeners of touchstart and touchmove at a document, its element, its body or a window are
  // made passive unless they say otherwise.
  bool passive_document_listeners_forced = false;
  // Default handlers run only for trusted events and clicks.
  bool only_trusted_events_run_default_handlers = false;
};

// Installs `hooks` (null restores the defaults).
void SetEventHooks(const EventHooks* hooks);
const EventHooks& CurrentEventHooks();

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_EVENT_HOOKS_H_
