// The transfer list of a postMessage call that goes through a message pipe (a port's or a
// worker's): a sequence, or the `transfer` member of an options dictionary, read into its message
// ports and array buffers. A pipe carries only the message's bytes, so a transferred array buffer
// travels as a copy inside them and is detached from the poster once the message is sent; shared
// memory cannot travel and is refused.

#ifndef ENGINE_DOM_SCRIPT_INTERFACES_MESSAGE_TRANSFER_LIST_H_
#define ENGINE_DOM_SCRIPT_INTERFACES_MESSAGE_TRANSFER_LIST_H_

#include <v8.h>

#include <vector>

namespace engine {

class BindingErrorState;
class MessagePort;

// False with the error recorded (a null entry, a buffer listed twice or detached, anything that
// is neither a port nor a buffer).
bool ReadMessageTransferList(v8::Isolate* isolate, v8::Local<v8::Value> argument,
                             std::vector<MessagePort*>* ports,
                             std::vector<v8::Local<v8::ArrayBuffer>>* buffers,
                             BindingErrorState& errors);

}  // namespace engine

#endif  // ENGINE_DOM_SCRIPT_INTERFACES_MESSAGE_TRANSFER_LIST_H_
