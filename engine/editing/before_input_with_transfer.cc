/*
 * Picks the form of the before-input event from the target and the transfer, then dispatches it
 * and returns the listeners' verdict.
 */
#include "engine/editing/before_input_with_transfer.h"

#include <vector>

#include "engine/dom/nodes/node.h"
#include "engine/editing/data_transfer.h"
#include "engine/editing/editor/before_input.h"
#include "engine/html/events/input_event.h"

namespace engine {

DispatchResult FireBeforeInputWithTransfer(Node* target, int32_t input_type,
                                           DataTransfer* transfer) {
  if (!BeforeInputEventsEnabled() || target == nullptr) return kDispatchNotCanceled;
  // Unlike a command's event, inserted text, line breaks and paragraphs may be cancelled here.
  const bool cancelable =
      IsCancelableForCommand(input_type) || input_type == kInputTypeInsertText ||
      input_type == kInputTypeInsertLineBreak || input_type == kInputTypeInsertParagraph;
  std::vector<StaticRange*> ranges = InputEventTargetRanges(target);
  // No ranges are passed as null rather than as an empty list. The pointer refers to the local
  // vector, which outlives the event's creation.
  const std::vector<StaticRange*>* given = ranges.empty() ? nullptr : &ranges;
  InputEvent* event = nullptr;
  // A missing transfer takes this branch even for a plain-text target, which is why the other
  // branch can use the pointer unchecked.
  if (target->IsRichlyEditableByStyle() || transfer == nullptr) {
    event = InputEvent::CreateBeforeInputWithDataTransfer(input_type, transfer, cancelable ? 1 : 0,
                                                          given);
  } else {
    RefString data;
    // An unreadable transfer still fires the event, with the data left null.
    if (transfer->CanReadData()) {
      std::u16string text = transfer->GetData(u"text/plain");
      data = MakeRefString16(text.data(), static_cast<uint32_t>(text.size()));
    }
    event = InputEvent::CreateBeforeInputWithData(input_type, data, cancelable ? 1 : 0,
                                                  /*is_composing=*/0, given);
  }
  return DispatchBeforeInputAt(target, event);
}

}  // namespace engine
