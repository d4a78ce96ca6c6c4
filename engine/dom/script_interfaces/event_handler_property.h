// The `on...` properties of event targets as scripts read and write them: reading answers the
// function the target's handler of that event type runs (null when there is none); writing a
// function makes it the handler, anything else removes the handler. The target's wrapper keeps the
// function it was given alive (a handler's listener holds its function only weakly), so a handler
// written as `target.onchange = () => ...` still runs after a collection.
//
//   void OnChangeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
//     GetEventHandlerProperty(info, HolderList(info), "change");
//   }
//   void OnChangeSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
//     SetEventHandlerProperty(info, HolderList(info), "change");
//   }
//
// A null target answers nothing. Main thread or the target's own thread.

#ifndef ENGINE_DOM_SCRIPT_INTERFACES_EVENT_HANDLER_PROPERTY_H_
#define ENGINE_DOM_SCRIPT_INTERFACES_EVENT_HANDLER_PROPERTY_H_

#include <v8.h>

namespace engine {

class EventTarget;

void GetEventHandlerProperty(const v8::FunctionCallbackInfo<v8::Value>& info, EventTarget* target,
                             const char* type);
void SetEventHandlerProperty(const v8::FunctionCallbackInfo<v8::Value>& info, EventTarget* target,
                             const char* type);

}  // namespace engine

#endif  // ENGINE_DOM_SCRIPT_INTERFACES_EVENT_HANDLER_PROPERTY_H_
