// The bridge between a script-answered request job on the network thread and the script function
// that answers it on the main thread.
//
//   runtime_base::PostTaskToThread(runtime_base::kHostThreadMain, KILN_FROM_HERE,
//       base::BindOnce(&app::AskProtocolHandler, handler, std::move(details),
//                      std::move(on_raw_answer), std::move(on_answer)));
//
// AskProtocolHandler calls the handler with (details as a plain object, answer function). The
// answer function works once (a second call throws and sends nothing): with an argument it
// first shows the script value to `on_raw_answer` (main thread; may be null), then converts it to
// a Value and posts `on_answer`(true, value) to the network thread; without one it posts
// `on_answer`(false, null). `on_answer` should be bound to a weak link of the job, tested there,
// so a job that is gone drops its answer. A handler that never answers leaves the job waiting.

#ifndef APP_API_NETWORK_PROTOCOL_HANDLER_QUERY_H_
#define APP_API_NETWORK_PROTOCOL_HANDLER_QUERY_H_

#include <memory>

#include <v8-local-handle.h>
#include <v8-value.h>

#include "app/api/binding/script_function_holder.h"
#include "base/callback/callback.h"
#include "base/memory/ref_counted_object.h"
#include "base/values/value.h"
#include "base/values/value_dictionary.h"

namespace app {

using RawAnswerCallback = base::Callback<void(v8::Isolate*, v8::Local<v8::Value>)>;
using AnswerCallback = base::Callback<void(bool, std::unique_ptr<base::Value>)>;

// The key of a dictionary answer that carries an error code.
inline constexpr char kAnswerErrorKey[] = "error";

// Main thread. Does nothing when the handler's function is gone.
void AskProtocolHandler(base::RefPtr<ScriptFunctionHolder> handler,
                        std::unique_ptr<base::ValueDictionary> details,
                        RawAnswerCallback on_raw_answer, AnswerCallback on_answer);

// True when `answer` is an error code: a 32-bit integer, or a dictionary whose error key holds
// one; the code goes to `error`.
bool IsErrorAnswer(const base::Value& answer, int* error);

}  // namespace app

#endif  // APP_API_NETWORK_PROTOCOL_HANDLER_QUERY_H_
