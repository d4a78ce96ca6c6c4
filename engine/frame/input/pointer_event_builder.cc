/*
 * Turns native mouse records and touch points into pointer events, and keeps the table that gives
 * each native pointer its script id. Building an event from native input first passes through
 * SetIdTypeButtons, which looks up or creates the id and records whether buttons are held; the
 * type's flags, positions and pen values follow. Two maps, one from native pointer to id and one
 * back, must change together, along with the per-type primary id and count. Creating an event
 * never forgets a pointer, so a released touch stays known until Remove or Clear runs.
 * CreateFromOther works from a finished event alone and leaves the table untouched.
 */
#include "engine/frame/input/pointer_event_builder.h"

#include <math.h>
#include <string.h>

#include <limits>

#include "base/check/check.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

struct PointerTypeNames {
  InternedString pointerdown{"pointerdown"};
  InternedString pointerup{"pointerup"};
  InternedString pointermove{"pointermove"};
  InternedString pointerenter{"pointerenter"};
  InternedString pointerleave{"pointerleave"};
  InternedString pointerout{"pointerout"};
  InternedString pointerover{"pointerover"};
  InternedString pointercancel{"pointercancel"};
  InternedString gotpointercapture{"gotpointercapture"};
  InternedString lostpointercapture{"lostpointercapture"};
  InternedString mousedown{"mousedown"};
  InternedString mouseup{"mouseup"};
  InternedString mousemove{"mousemove"};
  InternedString mouseenter{"mouseenter"};
  InternedString mouseleave{"mouseleave"};
  InternedString mouseout{"mouseout"};
  InternedString mouseover{"mouseover"};
  InternedString mouse{"mouse"};
  InternedString pen{"pen"};
  InternedString touch{"touch"};
  InternedString empty{""};
};

const PointerTypeNames& Names() {
  // Built on the first call and never deleted, so references into the table, such as those
  // PointerTypeName returns, stay valid until the process ends.
  static const PointerTypeNames* const kNames = new PointerTypeNames();
  return *kNames;
}

// The native modifier bits that become the init's modifier members.
constexpr uint32_t kKeyStateModifiers =
    kModifierControl | kModifierShift | kModifierAlt | kModifierMeta | kModifierAltGraph |
    kModifierFn | kModifierCapsLock | kModifierScrollLock | kModifierNumLock | kModifierSymbol;

// The flags every created event takes from its type.
void SetEventTypeFields(const RefString& type, PointerEventInit* init) {
  const PointerTypeNames& names = Names();
  // Enter and leave events are sent to each element separately, so they must neither bubble nor be
  // cancelable.
  bool enter_or_leave = type == names.pointerenter.string() || type == names.pointerleave.string();
  init->bubbles = !enter_or_leave;
  // Cancel and capture events bubble but only report something that has already happened, so they
  // cannot be cancelled. Any type not named in these tests gets both flags true.
  init->cancelable = !enter_or_leave && type != names.pointercancel.string() &&
                     type != names.gotpointercapture.string() &&
                     type != names.lostpointercapture.string();
  init->composed = true;
  init->detail = 0;
}

// The native force; without one (NaN), the Pointer Events default for hardware without
// pressure: half pressure while a button is held.
float PressureOf(float force, uint16_t buttons) {
  if (isnan(force)) return buttons != 0 ? 0.5f : 0.0f;
  return force;
}

// Rounds to the nearest integer with halves away from zero (2.5 gives 3, -2.5 gives -3) and clamps
// to the 32-bit range. NaN and the limits are handled before the cast because converting an
// out-of-range double to int32_t is undefined behaviour.
int32_t RoundedSaturated(double value) {
  if (isnan(value)) return 0;
  double rounded = round(value);
  if (rounded >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (rounded <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(rounded);
}

// A native coordinate floored to an integer, saturated to the 32-bit range (NaN gives 0): the
// records come from outside and may hold any float.
int32_t FlooredSaturated(float value) {
  if (isnan(value)) return 0;
  // Floor, unlike a plain cast, keeps negative values moving the same way as positive ones: -0.5
  // gives -1, not 0. The work is done in double because a float cannot hold 2147483647 exactly.
  double floored = floor(static_cast<double>(value));
  if (floored >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (floored <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(floored);
}

// The bit in `buttons` of button number `button`.
uint16_t ButtonBit(int32_t button) {
  switch (button) {
    case 0:
      return 1;
    // The bits do not follow the button numbers: middle is button 1 but bit 4, right is button 2
    // but bit 2. A shift by the button number would swap them.
    case 1:
      return 4;
    case 2:
      return 2;
    case 3:
      return 8;
    case 4:
      return 16;
    case 5:
      return 32;
    default:
      // No bit for an unlisted number, so in CreateFromMouseEvent a press of such a button counts
      // every held button as another one.
      return 0;
  }
}

// Needs init->buttons to be set already, because a sample without a force takes its pressure from
// them: NaN with buttons 1 gives 0.5, with buttons 0 gives 0. For a coalesced sample those are the
// buttons of the whole event, since the copy inherits them.
void SetPenProperties(const NativePointerProperties& properties, PointerEventInit* init) {
  init->pressure = PressureOf(properties.force, init->buttons);
  init->has_pressure = true;
  init->tilt_x = properties.tilt_x;
  init->has_tilt_x = true;
  init->tilt_y = properties.tilt_y;
  init->has_tilt_y = true;
  init->tangential_pressure = properties.tangential_pressure;
  init->has_tangential_pressure = true;
  init->twist = properties.twist;
  init->has_twist = true;
}

InProcessFrame* FrameOfWindow(EventTarget* window) {
  // The IsWindow test is what makes the downcast below valid. The result may be null, so callers
  // test it before use.
  if (window == nullptr || !window->IsWindow()) return nullptr;
  return static_cast<WindowObject*>(window)->frame();
}

}  // namespace

const RefString& PointerTypeName(uint32_t pointer_type) {
  const PointerTypeNames& names = Names();
  switch (pointer_type) {
    case kPointerTypeMouse:
      return names.mouse.string();
    case kPointerTypePen:
    case kPointerTypeEraser:
      return names.pen.string();
    case kPointerTypeTouch:
      return names.touch.string();
    default:
      return names.empty.string();
  }
}

NativePointerProperties PointerPropertiesOfMouse(const runtime_base::NativeMouseInput& mouse) {
  NativePointerProperties properties;
  properties.raw_id = mouse.pointer_id;
  properties.force = mouse.pressure;
  properties.tilt_x = mouse.pointer_properties[0];
  properties.tilt_y = mouse.pointer_properties[1];
  // Copies the bits instead of converting the number: a word of 0x3F000000 becomes 0.5, whereas an
  // assignment would give 1056964608.
  memcpy(&properties.tangential_pressure, &mouse.pointer_properties[2], sizeof(float));
  properties.twist = mouse.pointer_properties[3];
  properties.button = mouse.button;
  properties.pointer_type = static_cast<uint32_t>(mouse.pointer_kind);
  properties.movement_x = mouse.movement_x;
  properties.movement_y = mouse.movement_y;
  return properties;
}

void PointerEventBuilder::Clear() {
  for (int i = 0; i < kPointerTypeCount; ++i) {
    // Zero means that the type has no primary pointer; it can stand for that because handed-out
    // ids start at 1.
    primary_id_[i] = 0;
    id_count_[i] = 0;
  }
  incoming_map_.clear();
  id_map_.clear();
  primary_id_[kPointerTypeMouse] = kMousePointerId;
  // The mouse gets an entry in id_map_ only. AssignPointerId and IdForRawPointer answer for it
  // before they reach incoming_map_, and its type count stays 0.
  id_map_[kMousePointerId] = PointerIdEntry{{kPointerTypeMouse, 0}, false};
  next_pointer_id_ = 2;
}

int32_t PointerEventBuilder::AssignPointerId(const IncomingPointerId& incoming,
                                             bool has_active_buttons) {
  // The raw id plays no part in choosing the mouse's id, so records with different raw ids all
  // share id 1, and the entry keeps the latest one.
  if (incoming.pointer_type == kPointerTypeMouse) {
    id_map_[kMousePointerId] = PointerIdEntry{incoming, has_active_buttons};
    return kMousePointerId;
  }
  auto found = incoming_map_.find(incoming);
  if (found != incoming_map_.end()) {
    // Refreshes the held-button state for IsActiveWithButtons; the count and the primary id stay
    // as they are, since the pointer is not new.
    id_map_[found->second] = PointerIdEntry{incoming, has_active_buttons};
    return found->second;
  }
  // Note: ids are never reused, so the range can run out; wrapping would hand a live pointer's
  // id (or the mouse's) to another pointer.
  KILN_CHECK(next_pointer_id_ < std::numeric_limits<int32_t>::max(),
             "no pointer id is left to hand out");
  // The check above keeps the counter below the largest int32_t, so this increment cannot
  // overflow.
  int32_t id = next_pointer_id_++;
  // Types outside the table are counted with the unknown type.
  uint32_t type =
      incoming.pointer_type < kPointerTypeCount ? incoming.pointer_type : kPointerTypeUnknown;
  // Tests the count, not whether a primary exists. With touches 2 and 3 known, removing 2 leaves
  // count 1 and no primary, so a new touch 4 is not primary either; once 3 and 4 are gone too,
  // touch 5 becomes primary.
  if (id_count_[type] == 0) primary_id_[type] = id;
  ++id_count_[type];
  incoming_map_[incoming] = id;
  id_map_[id] = PointerIdEntry{incoming, has_active_buttons};
  return id;
}

bool PointerEventBuilder::Remove(int32_t pointer_id) {
  // The mouse entry must outlive every other pointer, as its id is fixed and it was never counted:
  // removing it would take the mouse count to -1.
  if (pointer_id == kMousePointerId) return false;
  auto found = id_map_.find(pointer_id);
  if (found == id_map_.end()) return false;
  // Copied, not referenced, because the entry is destroyed by the erase on the next line and the
  // pair is still needed to clear incoming_map_ and the count.
  IncomingPointerId incoming = found->second.incoming;
  id_map_.erase(found);
  // If the same native pointer comes back, it is treated as new and gets a fresh id.
  incoming_map_.erase(incoming);
  // Must map types exactly as AssignPointerId does, so that the counter lowered here is the one
  // that was raised there.
  uint32_t type =
      incoming.pointer_type < kPointerTypeCount ? incoming.pointer_type : kPointerTypeUnknown;
  if (primary_id_[type] == pointer_id) primary_id_[type] = 0;
  --id_count_[type];
  return true;
}

bool PointerEventBuilder::IsPrimary(int32_t pointer_id) const {
  auto found = id_map_.find(pointer_id);
  if (found == id_map_.end()) return false;
  uint32_t type = found->second.incoming.pointer_type;
  // The entry keeps the native type unchanged, so a type outside the table has to be folded here
  // to index the array. Such pointers compete with unknown ones for a single primary.
  if (type >= kPointerTypeCount) type = kPointerTypeUnknown;
  return primary_id_[type] == pointer_id;
}

std::vector<int32_t> PointerEventBuilder::PointerIdsOfType(uint32_t pointer_type) const {
  std::vector<int32_t> ids;
  // The map is ordered by id.
  for (const auto& [id, entry] : id_map_) {
    // Compares the type as it was reported, without folding: a pointer of type 9 is listed under 9
    // and not under kPointerTypeUnknown, although it is counted there.
    if (entry.incoming.pointer_type == pointer_type) ids.push_back(id);
  }
  return ids;
}

// A pure lookup: unlike AssignPointerId it never creates an id. The mouse always succeeds,
// whatever its raw id, and on false the output is left unwritten.
bool PointerEventBuilder::IdForRawPointer(const IncomingPointerId& incoming,
                                          int32_t* pointer_id) const {
  if (incoming.pointer_type == kPointerTypeMouse) {
    *pointer_id = kMousePointerId;
    return true;
  }
  auto found = incoming_map_.find(incoming);
  if (found == incoming_map_.end()) return false;
  *pointer_id = found->second;
  return true;
}

bool PointerEventBuilder::IsActiveWithButtons(int32_t pointer_id) const {
  auto found = id_map_.find(pointer_id);
  // The state comes from the last AssignPointerId call, or from a cancel, which clears it. It is
  // false for the mouse after Clear until a sample with buttons arrives.
  return found != id_map_.end() && found->second.has_active_buttons;
}

// Gives the native type, so an eraser is reported as kPointerTypeEraser and not merged with the
// pen as in PointerTypeName. The output is not written when the id is unknown.
bool PointerEventBuilder::PointerTypeOf(int32_t pointer_id, uint32_t* pointer_type) const {
  auto found = id_map_.find(pointer_id);
  if (found == id_map_.end()) return false;
  *pointer_type = found->second.incoming.pointer_type;
  return true;
}

int32_t PointerEventBuilder::IdCountOfType(uint32_t pointer_type) const {
  // The mouse is never counted and gives 0, while KnownIdCount includes it. Types past the table
  // also give 0; their pointers are in the count of kPointerTypeUnknown.
  return pointer_type < kPointerTypeCount ? id_count_[pointer_type] : 0;
}

void PointerEventBuilder::SetIdTypeButtons(PointerEventInit* init,
                                           const NativePointerProperties& properties,
                                           uint16_t buttons) {
  // Must come before IsPrimary below, because a new pointer has no entry and no primary status
  // until its id is assigned.
  init->pointer_id = AssignPointerId({properties.pointer_type, properties.raw_id}, buttons != 0);
  init->has_pointer_id = true;
  // An eraser reports its contact with the eraser bit in place of the primary button's.
  if (properties.pointer_type == kPointerTypeEraser && buttons != 0) {
    // Moves bit 1 to bit 32 and keeps the rest: 1 becomes 32, and 3 becomes 34. A nonzero value
    // stays nonzero, so the held state recorded above still agrees.
    buttons = static_cast<uint16_t>((buttons & ~1u) | ((buttons & 1u) ? 0x20u : 0u));
  }
  init->buttons = buttons;
  init->pointer_type = PointerTypeName(properties.pointer_type);
  init->has_pointer_type = true;
  init->is_primary = IsPrimary(init->pointer_id);
  init->has_is_primary = true;
}

PointerEvent* PointerEventBuilder::CreateFromMouseEvent(
    const RefString& mouse_type, const runtime_base::NativeMouseInput& mouse,
    const std::vector<runtime_base::NativeMouseInput>& coalesced, EventTarget* window) {
  const PointerTypeNames& names = Names();
  // 1. The pointer type with the same ending.
  RefString type = names.empty.string();
  if (mouse_type == names.mousedown.string()) {
    type = names.pointerdown.string();
  } else if (mouse_type == names.mouseenter.string()) {
    type = names.pointerenter.string();
  } else if (mouse_type == names.mouseleave.string()) {
    type = names.pointerleave.string();
  } else if (mouse_type == names.mousemove.string()) {
    type = names.pointermove.string();
  } else if (mouse_type == names.mouseout.string()) {
    type = names.pointerout.string();
  } else if (mouse_type == names.mouseover.string()) {
    type = names.pointerover.string();
  } else if (mouse_type == names.mouseup.string()) {
    type = names.pointerup.string();
  }
  // 2-3. The held buttons, the pointer's identity, the type's flags.
  uint32_t modifiers = static_cast<uint32_t>(mouse.header.modifiers);
  NativePointerProperties properties = PointerPropertiesOfMouse(mouse);
  PointerEventInit init;
  // Runs before the steps that read init.buttons: the press or release test in step 6 and the
  // pressure default in FillFromMouseEvent.
  SetIdTypeButtons(&init, properties, ButtonsOfModifiers(modifiers));
  // The flags are taken from the type before step 6 may change it. That is sound because
  // pointerdown, pointerup and pointermove all have the same flags.
  SetEventTypeFields(type, &init);
  // 4. The button that changed, for presses and releases only.
  bool down = type == names.pointerdown.string();
  bool up = type == names.pointerup.string();
  if (down || up) {
    // An eraser's primary button becomes 5 to match the bit SetIdTypeButtons moved. A lone contact
    // then has buttons 32 and button 5, whose bit is 32, so nothing is left over in step 6 and the
    // event stays a pointerdown; with button 0 it would turn into a move.
    init.button =
        static_cast<int16_t>(properties.pointer_type == kPointerTypeEraser && properties.button == 0
                                 ? 5
                                 : properties.button);
  } else {
    init.button = -1;
  }
  // 5. The key states.
  init.modifiers = modifiers & kKeyStateModifiers;
  // 6. A press while other buttons are held, or a release while some still are, is a move of
  // the pointer (its button stays).
  if ((down && (init.buttons & ~ButtonBit(init.button)) != 0) || (up && init.buttons != 0)) {
    type = names.pointermove.string();
  }
  // 7. The window and the sample's own members.
  init.view = window;
  FillFromMouseEvent(mouse, window, &init);
  // 8. The coalesced samples of a move.
  if (type == names.pointermove.string()) {
    init.has_coalesced_events = true;
    for (const runtime_base::NativeMouseInput& sample : coalesced) {
      // Starts from the whole event, so each sample shares its id, buttons, button, modifiers and
      // view; only the members FillFromMouseEvent writes differ.
      PointerEventInit copy = init;
      // init already holds the samples made so far, so without this the third sample would carry
      // the first two.
      copy.coalesced_events.clear();
      copy.has_coalesced_events = false;
      copy.bubbles = false;
      copy.cancelable = false;
      FillFromMouseEvent(sample, window, &copy);
      PointerEvent* event = PointerEvent::Create(names.pointermove.string(), copy);
      event->SetTrusted();
      init.coalesced_events.push_back(event);
    }
  }
  // 9.
  return PointerEvent::Create(type, init);
}

void PointerEventBuilder::FillFromMouseEvent(const runtime_base::NativeMouseInput& mouse,
                                             EventTarget* window, PointerEventInit* init) {
  init->screen_x = mouse.screen_x;
  init->screen_y = mouse.screen_y;
  init->client_x = 0;
  init->client_y = 0;
  InProcessFrame* frame = FrameOfWindow(window);
  if (frame != nullptr && frame->view() != nullptr) {
    // The view converts integer points, so the fraction of the native position is dropped here,
    // before the page zoom is divided out.
    IntPoint root{FlooredSaturated(mouse.x), FlooredSaturated(mouse.y)};
    IntPoint local = frame->view()->ConvertFromRootFrame(root);
    float zoom = frame->page_zoom_factor();
    // A zoom that is zero, negative or NaN leaves the coordinates unscaled instead of dividing by
    // it. At zoom 2, a local x of 101 becomes 50.5 and is rounded to 51.
    double scale = zoom > 0 ? 1.0 / zoom : 1.0;
    init->client_x = RoundedSaturated(local.x * scale);
    init->client_y = RoundedSaturated(local.y * scale);
  }
  SetPenProperties(PointerPropertiesOfMouse(mouse), init);
  init->movement_x = RoundedSaturated(mouse.movement_x);
  init->movement_y = RoundedSaturated(mouse.movement_y);
}

PointerEvent* PointerEventBuilder::CreateFromTouchPoint(
    const NativeTouchPoint& point, const std::vector<NativeTouchPoint>& coalesced,
    uint32_t modifiers, InProcessFrame* frame, EventTarget* window) {
  const PointerTypeNames& names = Names();
  // 1. The type by the touch state.
  RefString type = names.empty.string();
  switch (point.state) {
    case kTouchStateReleased:
      type = names.pointerup.string();
      break;
    case kTouchStatePressed:
      type = names.pointerdown.string();
      break;
    case kTouchStateMoved:
      type = names.pointermove.string();
      break;
    case kTouchStateCancelled:
      type = names.pointercancel.string();
      break;
    // Covers kTouchStateStationary and any unlisted state: the event keeps the initial type, and
    // below it still counts as held with button -1.
    default:
      break;
  }
  // 2. A touch is a held primary button until it is released or cancelled.
  bool lifted = point.state == kTouchStateReleased || point.state == kTouchStateCancelled;
  PointerEventInit init;
  // Also enters the pointer when it is not known, even for a release or cancel. A release that
  // arrives after Remove therefore gets a new id, and the owner has to remove that one as well.
  SetIdTypeButtons(&init, point.pointer, lifted ? 0 : 1);
  SetEventTypeFields(type, &init);
  // 3.
  init.button = static_cast<int16_t>(
      point.state == kTouchStateReleased || point.state == kTouchStatePressed ? 0 : -1);
  // 4.
  init.view = window;
  FillFromTouchPoint(point, frame, &init);
  init.modifiers = modifiers & kKeyStateModifiers;
  // 5.
  if (type == names.pointermove.string()) {
    init.has_coalesced_events = true;
    for (const NativeTouchPoint& sample : coalesced) {
      PointerEventInit copy = init;
      copy.coalesced_events.clear();
      copy.has_coalesced_events = false;
      copy.bubbles = false;
      copy.cancelable = false;
      // With no frame or view this call writes no client position, size or movement, so the sample
      // keeps the values copied from the main event.
      FillFromTouchPoint(sample, frame, &copy);
      PointerEvent* event = PointerEvent::Create(names.pointermove.string(), copy);
      event->SetTrusted();
      init.coalesced_events.push_back(event);
    }
  }
  // 6.
  return PointerEvent::Create(type, init);
}

void PointerEventBuilder::FillFromTouchPoint(const NativeTouchPoint& point, InProcessFrame* frame,
                                             PointerEventInit* init) {
  if (frame != nullptr && frame->view() != nullptr) {
    FrameView* view = frame->view();
    IntPoint root{FlooredSaturated(point.widget_x), FlooredSaturated(point.widget_y)};
    IntPoint local = view->ConvertFromRootFrame(root);
    float scroll_x = view->scroll_offset_x();
    float scroll_y = view->scroll_offset_y();
    float page_x = static_cast<float>(local.x) + scroll_x;
    float page_y = static_cast<float>(local.y) + scroll_y;
    float zoom = frame->page_zoom_factor();
    float scale = zoom > 0 ? 1.0f / zoom : 1.0f;
    // Works out the page position and then takes the scroll off again, both scaled. With local x
    // 100, scroll 50 and zoom 2 this is 150 * 0.5 - 50 * 0.5 = 50, the same as 100 * 0.5 apart
    // from float rounding.
    init->client_x = page_x * scale - scroll_x * scale;
    init->client_y = page_y * scale - scroll_y * scale;
    // Other states leave the movement as it was in init: the default for a main event, the main
    // event's value for a coalesced copy.
    if (point.state == kTouchStateMoved) {
      init->movement_x = point.pointer.movement_x;
      init->movement_y = point.pointer.movement_y;
    }
    init->width = point.radius_x * scale;
    init->has_width = true;
    init->height = point.radius_y * scale;
    init->has_height = true;
  }
  // Screen positions need no frame and are not scaled by the zoom.
  init->screen_x = point.screen_x;
  init->screen_y = point.screen_y;
  SetPenProperties(point.pointer, init);
}

PointerEvent* PointerEventBuilder::CreatePointerCancelEvent(int32_t pointer_id) {
  // Note: an id the builder does not know is not entered: an entry without its count would make
  // a later Remove drive the unknown type's count below zero.
  auto found = id_map_.find(pointer_id);
  // The pointer stops counting as held but stays in the maps, so its id and primary status remain
  // until Remove is called.
  if (found != id_map_.end()) found->second.has_active_buttons = false;
  PointerEventInit init;
  init.pointer_id = pointer_id;
  init.has_pointer_id = true;
  // The type is fixed and not read from the entry, so the event says touch whatever native type
  // the id was assigned for.
  init.pointer_type = Names().touch.string();
  init.has_pointer_type = true;
  init.is_primary = IsPrimary(pointer_id);
  init.has_is_primary = true;
  // The same flags SetEventTypeFields gives for pointercancel, set by hand; a change to one place
  // has to be made in the other.
  init.bubbles = true;
  init.cancelable = false;
  init.composed = true;
  init.detail = 0;
  return PointerEvent::Create(Names().pointercancel.string(), init);
}

PointerEvent* PointerEventBuilder::CreateFromOther(const PointerEvent& source,
                                                   const RefString& type,
                                                   EventTarget* related_target) {
  PointerEventInit init;
  // Identity comes from the source event and not from the maps, so the event can still be made
  // after its pointer was removed. Movement and coalesced samples are not carried over.
  init.pointer_id = source.pointer_id();
  init.has_pointer_id = true;
  init.pointer_type = source.pointer_type();
  init.has_pointer_type = true;
  init.is_primary = source.is_primary();
  init.has_is_primary = true;
  init.width = source.width();
  init.has_width = true;
  init.height = source.height();
  init.has_height = true;
  init.button = source.button();
  init.buttons = source.buttons();
  init.pressure = source.pressure();
  init.has_pressure = true;
  init.tilt_x = source.tilt_x();
  init.has_tilt_x = true;
  init.tilt_y = source.tilt_y();
  init.has_tilt_y = true;
  init.tangential_pressure = source.tangential_pressure();
  init.has_tangential_pressure = true;
  init.twist = source.twist();
  init.has_twist = true;
  init.view = source.view();
  init.screen_x = source.screen_x();
  init.screen_y = source.screen_y();
  init.client_x = source.client_x();
  init.client_y = source.client_y();
  // Bubbling and cancelability follow the new type: a pointerleave made from a pointermove neither
  // bubbles nor can be cancelled.
  SetEventTypeFields(type, &init);
  if (related_target != nullptr) init.related_target = related_target;
  return PointerEvent::Create(type, init);
}

}  // namespace engine
