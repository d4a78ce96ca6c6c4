/*
 * Builds and fires beforeinput events ahead of an editing change. A command maps its deletion to
 * an input type, collects the target ranges from the frame's selection, and fires the event; the
 * dispatch result tells it whether a listener canceled. A process-wide switch turns the events
 * off, and a counter records how many were sent for dispatch.
 */
#include "engine/editing/editor/before_input.h"

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/events/input_event.h"
#include "engine/html/events/static_range.h"

namespace engine {
namespace {

bool g_before_input_enabled = true;
uint64_t g_before_input_created = 0;

void UpdateStyleAndLayout(Document* document) {
  if (document == nullptr) return;
  document->RunStyleUpdateForPendingSheets();
  document->RunStyleAndLayoutUpdate();
}

}  // namespace

bool BeforeInputEventsEnabled() { return g_before_input_enabled; }
void SetBeforeInputEventsEnabled(bool enabled) { g_before_input_enabled = enabled; }
uint64_t BeforeInputEventsCreated() { return g_before_input_created; }

StaticRange* StaticRange::FromPositionRange(const PositionRange& range) {
  // A null start has no document to ask for, so the static range is then made without an owner.
  Document* owner = range.start.IsNull() ? nullptr : range.GetDocument();
  return MakeGarbageCollected<StaticRange>(
      owner, range.start.ContainerNode(), range.start.OffsetInContainer(),
      range.end.ContainerNode(), range.end.OffsetInContainer());
}

std::vector<StaticRange*> InputEventTargetRanges(Node* node) {
  std::vector<StaticRange*> ranges;
  if (node == nullptr) return ranges;
  Document* document = node->document();
  // Must come before the editability test, which depends on computed style.
  UpdateStyleAndLayout(document);
  if (!node->IsRichlyEditableByStyle()) return ranges;
  InProcessFrame* frame = document != nullptr ? document->frame() : nullptr;
  SelectionOwner* owner = frame != nullptr ? SelectionOwner::Of(*frame) : nullptr;
  if (owner == nullptr || owner->document() == nullptr) return ranges;
  UpdateStyleAndLayout(owner->document());
  // Only the first range of the selection is reported, so the list holds one entry or none.
  PositionRange range = owner->cache().Refresh().FirstRange();
  if (range.start.IsNull()) return ranges;
  ranges.push_back(StaticRange::FromPositionRange(range));
  return ranges;
}

// Input types in the two inclusive spans, from insert text to insert paragraph and from insert
// replacement text to delete content forward, are not cancelable; the rest are.
bool IsCancelableForCommand(int32_t input_type) {
  const bool typed = input_type >= kInputTypeInsertText && input_type <= kInputTypeInsertParagraph;
  const bool replaced_or_deleted =
      input_type >= kInputTypeInsertReplacementText && input_type <= kInputTypeDeleteContentForward;
  return !typed && !replaced_or_deleted;
}

DispatchResult DispatchBeforeInputAt(Node* target, InputEvent* event) {
  ++g_before_input_created;
  // Set before dispatch, so that listeners already see the event as trusted.
  event->SetTrusted();
  return target->DispatchEventInternal(event);
}

DispatchResult FireBeforeInputWithData(Node* target, int32_t input_type, const RefString& data,
                                       bool cancelable, const std::vector<StaticRange*>* ranges) {
  // Reports "not canceled", so the caller goes on with its edit as if no listener had objected.
  // The counter does not move.
  if (!BeforeInputEventsEnabled() || target == nullptr) return kDispatchNotCanceled;
  InputEvent* event = InputEvent::CreateBeforeInputWithData(input_type, data, cancelable ? 1 : 0,
                                                            /*is_composing=*/0, ranges);
  return DispatchBeforeInputAt(target, event);
}

DispatchResult FireBeforeInputForCommand(Node* target, int32_t input_type,
                                         const std::vector<StaticRange*>* ranges) {
  return FireBeforeInputWithData(target, input_type, RefString(),
                                 IsCancelableForCommand(input_type), ranges);
}

// A direction other than backward or forward gives kInputTypeNone. Granularities not listed count
// as plain content deletion: backward by character, for example, gives
// kInputTypeDeleteContentBackward.
int32_t DeletionInputKind(int32_t direction, int32_t granularity) {
  const bool backward = direction == kDeleteBackward;
  if (!backward && direction != kDeleteForward) return kInputTypeNone;
  switch (granularity) {
    case kWordGranularity:
      return backward ? kInputTypeDeleteWordBackward : kInputTypeDeleteWordForward;
    case kLineBoundary:
      return backward ? kInputTypeDeleteSoftLineBackward : kInputTypeDeleteSoftLineForward;
    case kParagraphBoundary:
      return backward ? kInputTypeDeleteHardLineBackward : kInputTypeDeleteHardLineForward;
    default:
      return backward ? kInputTypeDeleteContentBackward : kInputTypeDeleteContentForward;
  }
}

}  // namespace engine
