#include "engine/inspector/touch_injection_agent.h"

#include <math.h>

#include <limits>
#include <string>
#include <utility>

#include "base/time/time_values.h"
#include "base/trace/trace_scope.h"
#include "engine/dom/events/event.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/frame/page_client.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/examined_frames.h"
#include "runtime_base/ui/input_event_records.h"

namespace engine {
namespace {

constexpr char kStateKey[] = "inputInjection";
constexpr char kTouchTraceCategory[] = "kiln.input";

// The tool's kinds of touch record, and its point states, with the frame's numbers for them.
struct NamedCode {
  const char* name;
  int32_t code;
};
constexpr NamedCode kTouchKinds[] = {
    {"start", kHostTouchStart}, {"end", kHostTouchEnd}, {"move", kHostTouchMove}};
constexpr NamedCode kPointStates[] = {{"pressed", kTouchStatePressed},
                                      {"released", kTouchStateReleased},
                                      {"moved", kTouchStateMoved},
                                      {"stationary", kTouchStateStationary},
                                      {"cancelled", kTouchStateCancelled}};

// The tool's modifier bits (alt 1, control 2, meta 4, shift 8) and the record's for them.
constexpr struct {
  int32_t tool_bit;
  int32_t record_bit;
} kModifierBits[] = {{1, runtime_base::kModifierAlt},
                     {2, runtime_base::kModifierControl},
                     {4, runtime_base::kModifierMeta},
                     {8, runtime_base::kModifierShift}};

constexpr int64_t kMaxTicks = std::numeric_limits<int64_t>::max();

bool FindCode(const NamedCode* table, size_t size, const RefString& name, int32_t* code) {
  for (size_t i = 0; i < size; ++i) {
    if (name.EqualsCString(table[i].name)) {
      *code = table[i].code;
      return true;
    }
  }
  return false;
}

ResponseStatus NamedError(const char* message, const RefString& name) {
  std::string text = message;
  if (!name.IsNull()) text += RefStringToUtf8(name);
  return ResponseStatus::ServerError(MakeProtocolTextFromUtf8(text));
}

uint32_t RecordModifiers(int32_t tool_modifiers) {
  uint32_t bits = 0;
  for (const auto& bit : kModifierBits) {
    if ((tool_modifiers & bit.tool_bit) != 0) bits |= static_cast<uint32_t>(bit.record_bit);
  }
  return bits;
}

// `value` in single precision; a finite value past the float range (whose conversion is
// undefined) becomes the largest float of its sign.
float SingleOf(double value) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (value > kMax && !isinf(value)) return std::numeric_limits<float>::max();
  if (value < -kMax && !isinf(value)) return -std::numeric_limits<float>::max();
  return static_cast<float>(value);
}

// The point's id from its position in the list: the points are numbered 0, 1, 2... when none
// has an id of its own, and keep their own when every one has. `next` is the number of the next
// point without an id, or -1 once a point had one.
ResponseStatus PointId(const InputInjectionTouchPoint& point, int32_t* next, int32_t* id) {
  if (!point.id.has_value()) {
    if (*next < 0) return ResponseStatus::ServerError(kMixedTouchIdsMessage);
    *id = (*next)++;
    return ResponseStatus::Success();
  }
  if (*next > 0) return ResponseStatus::ServerError(kMixedTouchIdsMessage);
  *next = -1;
  // Note: the given number is checked before it is truncated: converting NaN, an infinity or a
  // number past the integer range is undefined.
  const double given = *point.id;
  if (isnan(given) || given >= 2147483648.0)
    return ResponseStatus::ServerError(kTouchIdRangeMessage);
  if (given <= -1.0) return ResponseStatus::ServerError(kNegativeTouchIdMessage);
  *id = static_cast<int32_t>(given);
  return ResponseStatus::Success();
}

// The point's place in the root frame and on the screen, from its place in the root frame's
// view.
void PlacePoint(InProcessFrame* root, int32_t x, int32_t y, HostTouchPoint* out) {
  IntPoint position{x, y};
  IntPoint screen{x, y};
  FrameView* view = root != nullptr ? root->view() : nullptr;
  if (view != nullptr) {
    position = view->ConvertToRootFrame(position);
    const IntRect on_screen = root->GetPageClient().ViewportToScreen(IntRect{x, y, 0, 0}, *view);
    screen = IntPoint{on_screen.x, on_screen.y};
  }
  out->widget_x = static_cast<float>(position.x);
  out->widget_y = static_cast<float>(position.y);
  out->screen_x = static_cast<float>(screen.x);
  out->screen_y = static_cast<float>(screen.y);
}

}  // namespace

int64_t TouchTimestampToTicks(std::optional<double> timestamp) {
  if (!timestamp.has_value() || isnan(*timestamp)) return EventTimeNow();
  // The wall clock's lead over the event clock, in seconds, as it was when first asked.
  static const double offset =
      base::WallTime::Now().ToUnixSecondsDouble() - static_cast<double>(EventTimeNow()) / 1e6;
  const double micros = (*timestamp - offset) * 1e6;
  if (micros >= static_cast<double>(kMaxTicks)) return kMaxTicks;
  if (micros <= -static_cast<double>(kMaxTicks)) return -kMaxTicks;
  return static_cast<int64_t>(micros);
}

TouchInjectionAgent::TouchInjectionAgent(InspectedFrames* frames)
    : ProtocolAgent(AgentKind::kTouchInjection, kStateKey), frames_(frames) {}

TouchInjectionAgent::~TouchInjectionAgent() = default;

void TouchInjectionAgent::WireDomain(ProtocolRouter* router) {
  InputInjectionDispatcher::Wire(router, this);
  notifier_ = std::make_unique<InputInjectionNotifier>(channel());
}

ResponseStatus TouchInjectionAgent::DisableDomain() {
  notifier_.reset();
  return ResponseStatus::Success();
}

ResponseStatus TouchInjectionAgent::BuildTouchRecord(
    const RefString& type, const std::vector<std::unique_ptr<InputInjectionTouchPoint>>& points,
    std::optional<int32_t> modifiers, std::optional<double> timestamp, InProcessFrame* root,
    HostTouchEvent* record, uint32_t* dropped) {
  *record = HostTouchEvent();
  *dropped = 0;
  // 1. The kind.
  int32_t kind = 0;
  if (!FindCode(kTouchKinds, std::size(kTouchKinds), type, &kind)) {
    return NamedError(kUnknownTouchKindMessage, type);
  }
  // 2, 3. The modifiers on the record's bits, and the time on the event clock.
  if (timestamp.has_value() && isnan(*timestamp)) {
    return ResponseStatus::ServerError(kTouchTimestampMessage);
  }
  const int64_t ticks = TouchTimestampToTicks(timestamp);
  // 4.
  record->kind = kind;
  record->modifiers = RecordModifiers(modifiers.value_or(0));
  record->time_stamp = ticks == kMaxTicks ? std::numeric_limits<double>::infinity()
                                          : static_cast<double>(ticks) / 1e6;
  // 5. Every point is checked in order; the first fault decides the answer.
  int32_t next_id = 0;
  for (const std::unique_ptr<InputInjectionTouchPoint>& given : points) {
    if (given == nullptr) continue;
    const InputInjectionTouchPoint& point = *given;
    // a. Contact of one pixel by one, unrotated, at full force unless the tool says otherwise.
    HostTouchPoint slot;
    slot.radius_x = static_cast<float>(point.extent_x.value_or(1));
    slot.radius_y = static_cast<float>(point.extent_y.value_or(1));
    slot.rotation_angle = SingleOf(point.angle.value_or(0));
    slot.pointer.force = SingleOf(point.pressure.value_or(1.0));
    // b.
    ResponseStatus status = PointId(point, &next_id, &slot.pointer.raw_id);
    if (!status.IsSuccess()) return status;
    // c.
    if (!FindCode(kPointStates, std::size(kPointStates), point.state, &slot.state)) {
      return NamedError(kUnknownTouchStateMessage, point.state);
    }
    // d.
    PlacePoint(root, point.x, point.y, &slot);
    // e. A full record leaves the point out. A finger presses no button (-1); and the frame's
    // touch handling makes touch pointers only of points that say they are touches, as the
    // platform's records do.
    if (record->touch_point_count >= kMaxHostTouchPoints) {
      ++*dropped;
      continue;
    }
    slot.pointer.button = -1;
    slot.pointer.pointer_type = kPointerTypeTouch;
    record->touch_points[record->touch_point_count++] = slot;
  }
  return ResponseStatus::Success();
}

ResponseStatus TouchInjectionAgent::InjectTouchEvent(
    const RefString& type,
    std::unique_ptr<std::vector<std::unique_ptr<InputInjectionTouchPoint>>> points,
    std::optional<int32_t> modifiers, std::optional<double> timestamp) {
  InProcessFrame* root = frames_->root();
  if (root == nullptr || root->view() == nullptr || root->document() == nullptr) {
    return ResponseStatus::ServerError(kNoTouchTargetMessage);
  }
  HostTouchEvent record;
  uint32_t dropped = 0;
  const std::vector<std::unique_ptr<InputInjectionTouchPoint>> none;
  ResponseStatus status = BuildTouchRecord(type, points != nullptr ? *points : none, modifiers,
                                           timestamp, root, &record, &dropped);
  if (!status.IsSuccess()) return status;
  // 6. Into the root frame's touch handling, as the platform's records go.
  {
    KILN_TRACE_SCOPE(kTouchTraceCategory, "InjectedTouchEvent");
    (void)root->event_handler().HandleTouchEvent(record, {});
  }
  // A listener may have taken the document away.
  if (dropped != 0 && root->document() != nullptr) {
    root->document()->AddConsoleMessage(
        {kConsoleSourceOther, kConsoleLevelWarning,
         "An injected touch event holds at most " + std::to_string(kMaxHostTouchPoints) +
             " points: " + std::to_string(dropped) + " of " +
             std::to_string(dropped + record.touch_point_count) + " were left out"});
  }
  // 7.
  return ResponseStatus::Success();
}

}  // namespace engine
