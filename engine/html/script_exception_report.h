// ReportScriptException: an exception a script of a document threw (a script element's, a
// handler's, a timer's) becomes a console error of the document's window, "Uncaught " and the
// exception's message (a DOM exception's name and message), with the script's URL and line.
//
//   v8::TryCatch try_catch(isolate);
//   ...
//   if (try_catch.HasCaught()) engine::ReportScriptException(*document, isolate, try_catch);
//
// A frameless document has no console: nothing is kept. Main thread only.

#ifndef ENGINE_HTML_SCRIPT_EXCEPTION_REPORT_H_
#define ENGINE_HTML_SCRIPT_EXCEPTION_REPORT_H_

#include <v8.h>

namespace engine {

class Document;

void ReportScriptException(Document& document, v8::Isolate* isolate, const v8::TryCatch& try_catch);

}  // namespace engine

#endif  // ENGINE_HTML_SCRIPT_EXCEPTION_REPORT_H_
