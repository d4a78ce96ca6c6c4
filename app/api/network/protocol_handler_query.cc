#include "app/api/network/protocol_handler_query.h"

#include <v8-context.h>
#include <v8-function.h>
#include <v8-isolate.h>

#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/one_shot_function.h"
#include "app/api/binding/value_conversion.h"
#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "runtime_base/threads/host_threads.h"

namespace app {
namespace {

void OnHandlerAnswer(RawAnswerCallback on_raw_answer, AnswerCallback on_answer,
                     ArgumentCursor* cursor) {
  v8::Isolate* isolate = cursor->isolate();
  if (!cursor->HasNext()) {
    cursor->SetInsufficient();
    runtime_base::PostTaskToThread(
        runtime_base::kHostThreadIo, KILN_FROM_HERE,
        base::BindOnce([](AnswerCallback answer) { answer.Run(false, nullptr); },
                       std::move(on_answer)));
    return;
  }
  v8::Local<v8::Value> value = cursor->PeekNext();
  cursor->Advance();
  if (on_raw_answer) on_raw_answer.Run(isolate, value);
  std::unique_ptr<base::Value> converted =
      ScriptValueToValue(ValueConverterOptions(), value, isolate->GetCurrentContext());
  runtime_base::PostTaskToThread(
      runtime_base::kHostThreadIo, KILN_FROM_HERE,
      base::BindOnce([](AnswerCallback answer,
                        std::unique_ptr<base::Value> value) { answer.Run(true, std::move(value)); },
                     std::move(on_answer), std::move(converted)));
}

}  // namespace

void AskProtocolHandler(base::RefPtr<ScriptFunctionHolder> handler,
                        std::unique_ptr<base::ValueDictionary> details,
                        RawAnswerCallback on_raw_answer, AnswerCallback on_answer) {
  v8::Isolate* isolate = handler->isolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Function> function = handler->Get();
  if (function.IsEmpty()) return;
  v8::Local<v8::Context> context = function->GetCreationContextChecked();
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Function> answer = WrapCallbackAsScriptFunction(
      context, base::BindOnce(&OnHandlerAnswer, std::move(on_raw_answer), std::move(on_answer)));
  if (answer.IsEmpty()) return;
  v8::Local<v8::Value> argv[] = {ValueToScriptValue(ValueConverterOptions(), *details, context),
                                 answer};
  CallHeldFunction(isolate, *handler, 2, argv);
}

bool IsErrorAnswer(const base::Value& answer, int* error) {
  int32_t code = 0;
  if (answer.AsInteger(&code)) {
    *error = code;
    return true;
  }
  const base::ValueDictionary* dictionary = nullptr;
  if (answer.AsDictionary(&dictionary) && dictionary->LookupIntegerForKey(kAnswerErrorKey, &code)) {
    *error = code;
    return true;
  }
  return false;
}

}  // namespace app
