// HtmlParserScriptHook: the markup parser's script hook of the HTML layer. For each script end
// tag the parser reaches, the script element prepares its script: an inline one runs there and
// then; an external one makes the parser wait (BlockParser) until its fetch ends, when the
// document's parser is told (NotifyScriptLoaded) and the script runs, or its element gets
// `error`, before the parser reads on. A `defer` script goes to the parser's list that runs once
// parsing ends; asynchronous ones are the script element's queue's business.
//
//   engine::InstallHtmlParserScriptHook();      // at start-up, on the main thread
//
// Pending scripts the parser waits for live on the collected heap: the parser's script runner
// traces them (TraceScript) until they run; a parser that stops first leaves them to run when
// their fetch ends, or to be collected with the document. Main thread only.

#ifndef ENGINE_HTML_DOCUMENTS_HTML_PARSER_SCRIPT_HOOK_H_
#define ENGINE_HTML_DOCUMENTS_HTML_PARSER_SCRIPT_HOOK_H_

#include "runtime_base/markup/parser_script_runner.h"

namespace engine {

class HtmlParserScriptHook final : public runtime_base::ParserScriptHook {
 public:
  void PrepareScript(runtime_base::ParserScriptRunner* runner, runtime_base::MarkupNode element,
                     uint32_t line, uint32_t column) override;
  void ExecuteScript(runtime_base::ParserScriptRunner* runner, void* script) override;
  bool IsScriptReady(void* script) const override;
  void TraceScript(runtime_base::GcTracer* tracer, void* script) const override;
};

// Installs the hook for the calling thread; returns the hook it replaced.
runtime_base::ParserScriptHook* InstallHtmlParserScriptHook();

}  // namespace engine

#endif  // ENGINE_HTML_DOCUMENTS_HTML_PARSER_SCRIPT_HOOK_H_
