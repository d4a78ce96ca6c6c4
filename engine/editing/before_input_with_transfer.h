// The before-input event of an edit that inserts a data transfer (a paste or a drop): richly
// editable targets, and edits without a transfer, get the transfer itself; a plain-text-only
// target gets the transfer's plain text as the event's data (the null text when the transfer
// cannot be read). Deletions, replacement and composition text are not cancelable; the others,
// inserted text included, are.
//
//   if (FireBeforeInputWithTransfer(host, kInputTypeInsertFromPaste, transfer) != 0) return;
//
// Runs script: callers check afterwards that their frame still shows the same document. Main
// thread only.

#ifndef ENGINE_EDITING_BEFORE_INPUT_WITH_TRANSFER_H_
#define ENGINE_EDITING_BEFORE_INPUT_WITH_TRANSFER_H_

#include <stdint.h>

#include "engine/dom/events/event_target.h"

namespace engine {

class DataTransfer;
class Node;

// Dispatches at `target`; kDispatchNotCanceled when before-input events are off or `target` is
// null.
DispatchResult FireBeforeInputWithTransfer(Node* target, int32_t input_type,
                                           DataTransfer* transfer);

}  // namespace engine

#endif  // ENGINE_EDITING_BEFORE_INPUT_WITH_TRANSFER_H_
