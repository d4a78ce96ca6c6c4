// MouseEvent: the UI Events mouse event: where it happened (screen, client, page, offset and the
// absolute position), the movement, the button that changed and the buttons held, the related
// target and whether it came from real mouse input; with its script interface ("MouseEvent": the
// constructor from a type and a MouseEventInit dictionary, the coordinate, button and modifier
// getters).
//
//   runtime_base::NativeMouseInput input = ...;   // from the frame's input handling
//   engine::MouseEvent* event = engine::MouseEvent::CreateFromPlatformEvent(
//       mousedown, window, input, /*detail=*/1, RefString(), nullptr);
//   event->client_x();   // the root-frame position in the window's document
//
// Positions come from the native record's root-frame position (a main frame's root-frame position
// is its viewport's): the page position adds the view's scroll offset, in CSS pixels; the absolute
// position is the page position times the frame's page zoom. The offset position (inside the
// target's padding box) and the layer position are computed for the current target on first
// read, after style and layout. Collected; main thread only.

#ifndef ENGINE_DOM_EVENTS_MOUSE_EVENT_H_
#define ENGINE_DOM_EVENTS_MOUSE_EVENT_H_

#include <stdint.h>
#include <v8.h>

#include "engine/dom/events/ui_event.h"
#include "runtime_base/ui/input_event_records.h"

namespace engine {

// What a mouse event came from.
inline constexpr int32_t kMouseSourceReal = 0;
inline constexpr int32_t kMouseSourceTouch = 1;
inline constexpr int32_t kMouseSourceSimulated = 2;

// The members of MouseEventInit beyond EventModifierInit.
struct MouseEventInit : EventModifierInit {
  double screen_x = 0;
  double screen_y = 0;
  double client_x = 0;
  double client_y = 0;
  int32_t movement_x = 0;
  int32_t movement_y = 0;
  int16_t button = 0;
  uint16_t buttons = 0;
  EventTarget* related_target = nullptr;
};

class MouseEvent : public KeyStateUIEvent {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // The empty event of document.createEvent: every position zero, button 0, no related target.
  MouseEvent() = default;
  // The UIEvent part of an event made by the engine; positions as for the empty event.
  MouseEvent(const RefString& type, const UIEventInit& init, int64_t time_stamp)
      : KeyStateUIEvent(type, init, time_stamp) {}

  // An event of `type` from native input: mouseenter and mouseleave neither bubble nor cancel,
  // every other type does both; composed; stamped with the record's time. `view` may be null.
  static MouseEvent* CreateFromPlatformEvent(const RefString& type, EventTarget* view,
                                             const runtime_base::NativeMouseInput& input,
                                             int32_t detail, const RefString& region,
                                             EventTarget* related_target);
  // The button, buttons, modifiers and related target of `other`, with its screen and client
  // positions cut to whole numbers.
  void CopyInputFrom(const MouseEvent& other);
  // The script constructor's event: the dictionary's members, real mouse input.
  void ConstructFromInit(const RefString& type, const MouseEventInit& init);
  // An engine-made event from integer values: bubbles, detail 0, button 0, no related target;
  // a simulated one (kMouseSourceSimulated) carries no position. The client, page and offset
  // positions follow the root-frame position.
  static MouseEvent* ConstructFromValues(const RefString& type, bool cancelable, EventTarget* view,
                                         int32_t screen_x, int32_t screen_y, int32_t root_x,
                                         int32_t root_y, int32_t movement_x, int32_t movement_y,
                                         uint32_t modifiers, uint16_t buttons, int64_t time_stamp,
                                         int32_t synthetic_source, const RefString& region);
  // The event of a simulated click (or another simulated mouse event) standing for `underlying`
  // (may be null): the modifiers of the first key-state or mouse event down its chain, a real
  // mouse event's time, screen and client positions, else a simulated source without position
  // and now as its time. Trusted only for `creation_scope` kSimulatedByUserAgent. The underlying
  // event is kept unless that would make a cycle.
  static MouseEvent* CreateSimulated(const RefString& type, EventTarget* view, Event* underlying,
                                     int32_t creation_scope);
  // The legacy initMouseEvent: nothing while the event is dispatched; otherwise the UIEvent
  // part, the modifiers from the four key flags, the screen position, the button (buttons 0),
  // the related target and the client position. `from_isolated_world`: the caller's script runs
  // in an isolated world (its ctrlKey use is recorded process-wide).
  void InitMouseEvent(const RefString& type, bool bubbles, bool cancelable, EventTarget* view,
                      int32_t detail, int32_t screen_x, int32_t screen_y, int32_t client_x,
                      int32_t client_y, bool ctrl_key, bool alt_key, bool shift_key, bool meta_key,
                      int16_t button, EventTarget* related_target, bool from_isolated_world);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "MouseEvent"; }
  // The mouse kind of dispatch: the event's path first takes the related target as each of its
  // scopes may see it (a trusted event stops short of the scopes where the target and related
  // target meet); a trusted event never reaches a disabled form control (3, nothing
  // dispatched), and a trusted click of detail 2 is followed at the same node by one dblclick
  // with the click's integer positions, whose result, when not 0, is the click's. Defined with
  // the dispatch at nodes (nodes/mouse_event_dispatch.cc).
  EventDispatchRecord* CreateDispatchRecord() override;
  bool IsMouseEvent() const override { return true; }
  // What the scope of the next listeners sees of the related target.
  void SetRelatedTargetForScope(EventTarget* target) override { related_target_ = target; }
  void Trace(GcTracer* tracer) const override;
  void InvalidateRelativePosition() { has_relative_position_ = false; }
  // The legacy `which`: the button plus one (0 for no button).
  uint32_t which() const override { return static_cast<uint32_t>(button_ + 1); }

  double screen_x() const { return screen_x_; }
  double screen_y() const { return screen_y_; }
  double client_x() const { return client_x_; }
  double client_y() const { return client_y_; }
  double page_x() const { return page_x_; }
  double page_y() const { return page_y_; }
  // The page position in the zoomed pixels of the frame's content.
  double absolute_x() const { return absolute_x_; }
  double absolute_y() const { return absolute_y_; }
  double movement_x() const { return movement_x_; }
  double movement_y() const { return movement_y_; }
  // The position inside the current target's padding box in CSS pixels, rounded to whole
  // pixels; 0 for an event without position.
  double OffsetX();
  double OffsetY();
  // The page position less the locations of the layers around the current target.
  double LayerX();
  double LayerY();
  // The page zoom factor of the view's frame (1 without one).
  float ViewZoomFactor() const;
  int16_t button() const { return button_; }
  uint16_t buttons() const { return buttons_; }
  EventTarget* related_target() const { return related_target_; }
  int32_t synthetic_source() const { return synthetic_source_; }
  const RefString& region() const { return region_; }

 protected:
  // The mouse part of an event from native input: the modifiers (the whole native word), the
  // screen position, movement, button, held buttons, related target, source and region, and
  // the positions from the record's root-frame position. The view must be set first.
  void FillFromNativeInput(const runtime_base::NativeMouseInput& input, const RefString& region,
                           EventTarget* related_target);
  // A new target: the offset and layer positions are computed again on the next read.
  void TargetChanged() override { InvalidateRelativePosition(); }

 private:
  // The client position (x, y) with the page, layer, offset and absolute positions following it.
  void InitCoordinates(double client_x, double client_y);
  // A root-frame position (x, y): the page position adds the view's scroll offset (for a view
  // with a frame and an event with position); the client position is the page less the scroll.
  void SetCoordinatesFromRootFrame(int32_t x, int32_t y);
  // The absolute position: the page position times the view's zoom factor.
  void UpdateAbsoluteLocation();
  // The offset and layer positions for the current target (nothing for a target that is no
  // node), after the document's pending style and layout work.
  void ComputeRelativePosition();

  double screen_x_ = 0;
  double screen_y_ = 0;
  double client_x_ = 0;
  double client_y_ = 0;
  double movement_x_ = 0;
  double movement_y_ = 0;
  double page_x_ = 0;
  double page_y_ = 0;
  double absolute_x_ = 0;
  double absolute_y_ = 0;
  double layer_x_ = 0;
  double layer_y_ = 0;
  double offset_x_ = 0;
  double offset_y_ = 0;
  bool no_position_ = false;
  bool has_relative_position_ = false;
  int16_t button_ = 0;
  uint16_t buttons_ = 0;
  EventTarget* related_target_ = nullptr;
  int32_t synthetic_source_ = kMouseSourceReal;
  RefString region_;
};

// Who made a simulated event: script (untrusted) or the engine for the user.
inline constexpr int32_t kSimulatedByScript = 0;
inline constexpr int32_t kSimulatedByUserAgent = 1;

// The view's scroll offset in CSS pixels: a window's with a frame and a frame view, else (0, 0).
void ScrollOffsetInCssPixels(EventTarget* view, double* x, double* y);
// Whether a script of an isolated world passed ctrlKey to initMouseEvent in this process.
bool IsolatedWorldInitMouseEventUsedCtrlKey();

// Reads a number member of a dictionary into `*out` (left alone when undefined). False with the
// error recorded.
bool ReadNumberMember(v8::Isolate* isolate, v8::Local<v8::Object> object, const char* name,
                      double* out, BindingErrorState& errors);
// Reads a MouseEventInit (the UIEventInit and modifier members first); errors name
// `dictionary_name`. False with the error recorded.
bool ReadMouseEventInit(v8::Isolate* isolate, v8::Local<v8::Value> value, MouseEventInit* init,
                        BindingErrorState& errors, const char* dictionary_name = "MouseEventInit");

v8::Local<v8::FunctionTemplate> MouseEventTemplate(v8::Isolate* isolate, const ScriptWorld& world);

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_MOUSE_EVENT_H_
