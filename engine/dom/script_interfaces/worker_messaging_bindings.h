// The script side of worker messaging: postMessage(message, transfer) and postMessage(message,
// {transfer}) of a worker and of a dedicated worker's global, which send through a
// WorkerMessageLink; and the members of a dedicated worker's global (postMessage, close, self and
// its event handler properties), installed on the worker scope's interface when the program
// starts (InstallDedicatedWorkerScopeBindings).

#ifndef ENGINE_DOM_SCRIPT_INTERFACES_WORKER_MESSAGING_BINDINGS_H_
#define ENGINE_DOM_SCRIPT_INTERFACES_WORKER_MESSAGING_BINDINGS_H_

#include <v8.h>

namespace engine {

class BindingErrorState;
class ExecutionContext;
class WorkerMessageLink;

// Serialises info[0] with the transfer list of info[1] (ports and array buffers) and posts it
// through `link`: the ports are taken from `poster`'s side, the buffers detached once the message
// is sent. False with the error recorded in `errors` (nothing is posted then).
bool PostScriptMessageThroughLink(const v8::FunctionCallbackInfo<v8::Value>& info,
                                  WorkerMessageLink* link, ExecutionContext* poster,
                                  BindingErrorState& errors);

// Lets dedicated workers' globals have their own members. Run at start-up, before a worker starts.
void InstallDedicatedWorkerScopeBindings();

}  // namespace engine

#endif  // ENGINE_DOM_SCRIPT_INTERFACES_WORKER_MESSAGING_BINDINGS_H_
