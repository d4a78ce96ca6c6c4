/*
 * Turns a caught script exception into one error-level message for the console of the document's
 * window. V8's message details supply text, script URL and position; without them the exception
 * value itself is converted to text. A DOM exception's own text, when there is one, replaces
 * either.
 */
#include "engine/html/script_exception_report.h"

#include <string>

#include "engine/bindings/callbacks/script_error_reporting.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/console/console_message_client.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/window_object.h"

namespace engine {

void ReportScriptException(Document& document, v8::Isolate* isolate,
                           const v8::TryCatch& try_catch) {
  WindowObject* window = WindowOfDocument(document);
  if (window == nullptr) return;
  ConsoleMessage message;
  message.source = kConsoleSourceScript;
  message.level = kConsoleLevelError;
  v8::Local<v8::Message> details = try_catch.Message();
  if (!details.IsEmpty()) {
    v8::String::Utf8Value text(isolate, details->Get());
    // A failed conversion to UTF-8 leaves a null pointer, which must not reach std::string.
    message.text = *text != nullptr ? *text : "Uncaught exception";
    v8::String::Utf8Value url(isolate, details->GetScriptResourceName());
    if (*url != nullptr) message.url = *url;
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    message.line = details->GetLineNumber(context).FromMaybe(0) - 1;
    message.column = details->GetStartColumn(context).FromMaybe(-1);
  } else {
    v8::String::Utf8Value text(isolate, try_catch.Exception());
    message.text = std::string("Uncaught ") + (*text != nullptr ? *text : "exception");
  }
  // The engine's text of a DOM exception names neither its name nor its message: the console
  // takes them from the exception itself.
  RefString dom_text = ExtractMessageForConsole(isolate, try_catch.Exception());
  if (dom_text.Length() != 0) message.text = "Uncaught " + RefStringToUtf8(dom_text);
  window->AddConsoleMessage(std::move(message));
}

}  // namespace engine
