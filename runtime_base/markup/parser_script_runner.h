// ParserScriptRunner: where the markup parser hands the script elements its tree builder
// finished, with ParserReentryPermit, the HTML Standard's script nesting level and parser pause
// flag shared between the parser and the runner; and the script hook the script element layer
// installs to prepare and run those scripts.
//
//   runtime_base::ParserReentryPermit* permit = runtime_base::ParserReentryPermit::Create();
//   runtime_base::ParserScriptRunner runner(permit, &host);
//   runner.ProcessScriptElement(element, line, column);   // runs it, or does nothing
//   if (runner.HasParserBlockingScript()) ...              // the parser waits
//
// Until a hook is installed no script runs: ProcessScriptElement only raises and lowers the
// nesting level around the call, and the parser goes on. An installed hook may block the parser
// (BlockParser) until it calls back through the host's NotifyScriptLoaded, and may hand it
// scripts to run once parsing ends (DeferScript), which run in the order handed over, each once
// the hook says it is ready, before the parser ends. Main thread only.

#ifndef RUNTIME_BASE_MARKUP_PARSER_SCRIPT_RUNNER_H_
#define RUNTIME_BASE_MARKUP_PARSER_SCRIPT_RUNNER_H_

#include <stdint.h>

#include <deque>

#include "runtime_base/heap/gc_tracer.h"
#include "runtime_base/markup/markup_tree_sink.h"

namespace runtime_base {

// A plain counted record shared by a parser and its script runner.
struct ParserReentryPermit {
  int32_t count = 1;
  uint32_t script_nesting_level = 0;
  bool parser_pause_flag = false;

  static ParserReentryPermit* Create() { return new ParserReentryPermit(); }
  static void AddReference(ParserReentryPermit* permit) { ++permit->count; }
  static void Release(ParserReentryPermit* permit) {
    if (--permit->count == 0) delete permit;
  }
};

// What the runner asks of its parser.
class ParserScriptRunnerHost {
 public:
  virtual ~ParserScriptRunnerHost() = default;
  // A script the parser waits for has loaded (`script` is the hook's own record).
  virtual void NotifyScriptLoaded(void* script) = 0;
  virtual void AppendCurrentInputToPreloadScanner() = 0;
  virtual bool HasPreloadScanner() const = 0;
};

class ParserScriptRunner;

// Installed by the layer that has script elements: prepares and runs one element the parser
// finished. It may call runner->BlockParser(script) to make the parser wait for `script`.
class ParserScriptHook {
 public:
  virtual ~ParserScriptHook() = default;
  virtual void PrepareScript(ParserScriptRunner* runner, MarkupNode element, uint32_t line,
                             uint32_t column) = 0;
  // Runs `script`, which BlockParser or DeferScript named and which has loaded.
  virtual void ExecuteScript(ParserScriptRunner* runner, void* script) = 0;
  // Whether a script handed to DeferScript or BlockParser has loaded (or failed) and may run
  // (the hook may make it wait for more than its load).
  virtual bool IsScriptReady(void* script) const {
    (void)script;
    return true;
  }
  // Marks `script` (a record on the collected heap, or nothing to mark) for the collector.
  virtual void TraceScript(GcTracer* tracer, void* script) const {
    (void)tracer;
    (void)script;
  }
};

// Installs the hook for the thread (null: no script runs) and returns the one it replaces.
ParserScriptHook* SetParserScriptHook(ParserScriptHook* hook);

class ParserScriptRunner {
 public:
  // Holds a reference to `permit`.
  ParserScriptRunner(ParserReentryPermit* permit, ParserScriptRunnerHost* host);
  ~ParserScriptRunner();
  ParserScriptRunner(const ParserScriptRunner&) = delete;
  ParserScriptRunner& operator=(const ParserScriptRunner&) = delete;

  // The tree builder finished `element` at (line, column).
  void ProcessScriptElement(MarkupNode element, uint32_t line, uint32_t column);
  // The blocking script loaded: it runs when it is `script` and the hook finds it ready.
  void ExecuteScriptsWaitingForLoad(void* script);
  void ExecuteScriptsWaitingForResources();
  // Runs the deferred scripts, in order, while the first one is ready: true when none waits any
  // more (the parser may end), false while one has still to load (its load calls the host's
  // NotifyScriptLoaded once the parser is stopping).
  [[nodiscard]] bool ExecuteScriptsWaitingForParsing();
  // The hook hands over `script` to run once parsing ends.
  void DeferScript(void* script) { deferred_scripts_.push_back(script); }
  bool HasDeferredScripts() const { return !deferred_scripts_.empty(); }
  bool HasParserBlockingScript() const { return blocking_script_ != nullptr; }
  // The hook makes the parser wait for `script`.
  void BlockParser(void* script) { blocking_script_ = script; }
  void Detach() { host_ = nullptr; }
  // Marks the blocking and the deferred scripts through the thread's hook; the parser that owns
  // the runner calls it from its own trace.
  void TraceScripts(GcTracer* tracer) const;

  ParserReentryPermit* permit() const { return permit_; }
  ParserScriptRunnerHost* host() const { return host_; }

 private:
  void RunBlockingScript();

  ParserReentryPermit* permit_;
  ParserScriptRunnerHost* host_;
  void* blocking_script_ = nullptr;
  std::deque<void*> deferred_scripts_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_MARKUP_PARSER_SCRIPT_RUNNER_H_
