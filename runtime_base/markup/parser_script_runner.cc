#include "runtime_base/markup/parser_script_runner.h"

namespace runtime_base {
namespace {

thread_local ParserScriptHook* g_hook = nullptr;

}  // namespace

ParserScriptHook* SetParserScriptHook(ParserScriptHook* hook) {
  ParserScriptHook* previous = g_hook;
  g_hook = hook;
  return previous;
}

ParserScriptRunner::ParserScriptRunner(ParserReentryPermit* permit, ParserScriptRunnerHost* host)
    : permit_(permit), host_(host) {
  ParserReentryPermit::AddReference(permit_);
}

ParserScriptRunner::~ParserScriptRunner() { ParserReentryPermit::Release(permit_); }

void ParserScriptRunner::ProcessScriptElement(MarkupNode element, uint32_t line, uint32_t column) {
  // The HTML Standard raises the nesting level while a parser-inserted script is prepared.
  ++permit_->script_nesting_level;
  if (g_hook != nullptr) g_hook->PrepareScript(this, element, line, column);
  --permit_->script_nesting_level;
  if (permit_->script_nesting_level == 0) permit_->parser_pause_flag = false;
}

void ParserScriptRunner::ExecuteScriptsWaitingForLoad(void* script) {
  if (script != blocking_script_) return;
  // A script that loaded may still wait for what the hook says it needs besides (the sheets
  // that block scripts); ExecuteScriptsWaitingForResources runs it then.
  if (g_hook != nullptr && !g_hook->IsScriptReady(blocking_script_)) return;
  RunBlockingScript();
}

void ParserScriptRunner::ExecuteScriptsWaitingForResources() {
  // The sheets a blocking script waited for have loaded; a script still loading runs when it
  // arrives (ExecuteScriptsWaitingForLoad), not now.
  if (blocking_script_ == nullptr) return;
  if (g_hook != nullptr && !g_hook->IsScriptReady(blocking_script_)) return;
  RunBlockingScript();
}

bool ParserScriptRunner::ExecuteScriptsWaitingForParsing() {
  while (!deferred_scripts_.empty()) {
    void* script = deferred_scripts_.front();
    if (g_hook != nullptr && !g_hook->IsScriptReady(script)) return false;
    deferred_scripts_.pop_front();
    ++permit_->script_nesting_level;
    if (g_hook != nullptr) g_hook->ExecuteScript(this, script);
    --permit_->script_nesting_level;
    // A script that stopped the parser leaves the rest unrun.
    if (host_ == nullptr) return false;
  }
  return true;
}

void ParserScriptRunner::TraceScripts(GcTracer* tracer) const {
  if (g_hook == nullptr) return;
  if (blocking_script_ != nullptr) g_hook->TraceScript(tracer, blocking_script_);
  for (void* script : deferred_scripts_) g_hook->TraceScript(tracer, script);
}

void ParserScriptRunner::RunBlockingScript() {
  void* script = blocking_script_;
  blocking_script_ = nullptr;
  ++permit_->script_nesting_level;
  if (g_hook != nullptr) g_hook->ExecuteScript(this, script);
  --permit_->script_nesting_level;
}

}  // namespace runtime_base
