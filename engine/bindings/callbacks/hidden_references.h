// Hidden wrapper references: a native object that holds a script function (an event handler set
// through an attribute, a listener added to an event target) keeps it alive exactly as long as
// its wrapper by storing it in a script array held in one of the wrapper's internal fields or
// under a private key of the wrapper.
//
//   engine::ReplaceHiddenReference(isolate, wrapper, old_listener, info[0], kHandlerField);
//   engine::AddHiddenReference(isolate, wrapper, info[1], ListenersKey(isolate));
//
// A field or key that holds null, undefined or nothing means no array yet. Removal leaves a hole;
// the array never shrinks. Main thread only, in the current context.

#ifndef ENGINE_BINDINGS_CALLBACKS_HIDDEN_REFERENCES_H_
#define ENGINE_BINDINGS_CALLBACKS_HIDDEN_REFERENCES_H_

#include <v8.h>

namespace engine {

class ScriptEventListener;

// Appends `value` to the array in `field` (made on first use); false when the store failed.
bool AddHiddenReference(v8::Isolate* isolate, v8::Local<v8::Object> wrapper,
                        v8::Local<v8::Value> value, int field);
// Deletes the last element strictly equal to `value`; nothing when there is none.
void RemoveHiddenReference(v8::Isolate* isolate, v8::Local<v8::Object> wrapper,
                           v8::Local<v8::Value> value, int field);
// The same under a private key of the wrapper.
bool AddHiddenReference(v8::Isolate* isolate, v8::Local<v8::Object> wrapper,
                        v8::Local<v8::Value> value, v8::Local<v8::Private> key);
void RemoveHiddenReference(v8::Isolate* isolate, v8::Local<v8::Object> wrapper,
                           v8::Local<v8::Value> value, v8::Local<v8::Private> key);
// Removes the old listener's script object (when it has one) and adds `value` when it is a
// function.
void ReplaceHiddenReference(v8::Isolate* isolate, v8::Local<v8::Object> wrapper,
                            ScriptEventListener* old_listener, v8::Local<v8::Value> value,
                            int field);

}  // namespace engine

#endif  // ENGINE_BINDINGS_CALLBACKS_HIDDEN_REFERENCES_H_
