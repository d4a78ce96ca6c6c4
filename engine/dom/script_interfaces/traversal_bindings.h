// The script side of tree walkers and node iterators: document.createTreeWalker and
// document.createNodeIterator (installed with the other Document methods), the TreeWalker and
// NodeIterator interfaces, and the script filter behind them: a function, or an object with an
// acceptNode method, whose exception is thrown on from the move that called it; and the NodeFilter
// interface object with the filter results and whatToShow bits, which windows expose. Main thread.

#ifndef ENGINE_DOM_SCRIPT_INTERFACES_TRAVERSAL_BINDINGS_H_
#define ENGINE_DOM_SCRIPT_INTERFACES_TRAVERSAL_BINDINGS_H_

#include <v8.h>

#include "engine/bindings/support/wrapper_type_record.h"

namespace engine {

// The record of the NodeFilter interface object (CreateInterfaceObject makes it per context).
extern const WrapperTypeRecord kNodeFilterInterfaceRecord;

void CreateTreeWalkerMethod(const v8::FunctionCallbackInfo<v8::Value>& info);
void CreateNodeIteratorMethod(const v8::FunctionCallbackInfo<v8::Value>& info);

}  // namespace engine

#endif  // ENGINE_DOM_SCRIPT_INTERFACES_TRAVERSAL_BINDINGS_H_
