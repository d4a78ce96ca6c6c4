// Script's editing commands on a document: the document-kind check, the guard against a command
// started from the event handlers of another, and the deferred-event scope around the run. The
// command table itself is the editing layer's, reached through DocumentCommandHooks.

#include <memory>
#include <string>
#include <utility>

#include "engine/bindings/contexts/script_source_location.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/hooks/document_command_hooks.h"
#include "engine/dom/nodes/deferred_event_queue.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {

namespace {

// Counted when a script runs a command while a text control has the focus.
constexpr uint16_t kExecCommandOnTextControlFeature = 1027;

bool AcceptsCommands(const Document& document) {
  return (document.class_flags() & (kDocumentClassHtml | kDocumentClassXhtml)) != 0;
}

}  // namespace

bool Document::ExecCommand(const RefString& name, bool show_interface, const RefString& value,
                           BindingErrorState& errors) {
  (void)show_interface;
  if (!AcceptsCommands(*this)) {
    errors.ThrowDomException(kInvalidStateErrorCode,
                             "execCommand is only supported in HTML and XHTML documents.");
    return false;
  }
  if (focused_element_ != nullptr && focused_element_->IsTextControl()) {
    CountFeatureUse(kExecCommandOnTextControlFeature);
  }
  if (exec_command_running_) {
    // A handler of the running command's events asked for another one: refused, with a warning
    // where the script is.
    std::unique_ptr<ScriptSourceLocation> where = CaptureSourceLocation(this);
    ConsoleMessage message{kConsoleSourceScript, kConsoleLevelWarning,
                           "execCommand was called while another command was running; the "
                           "nested call did nothing."};
    message.url = RefStringToUtf8(where->url());
    message.line = where->line_number() > 0 ? where->line_number() - 1 : -1;
    message.column = where->column_number() > 0 ? where->column_number() - 1 : -1;
    AddConsoleMessage(std::move(message));
    return false;
  }
  const bool was_running = exec_command_running_;
  exec_command_running_ = true;
  bool result = false;
  {
    // Events the command dispatches at nodes wait until it has finished.
    DeferredEventScope deferred;
    if (DocumentCommandHooks* hooks = GetDocumentCommandHooks()) {
      const std::string text = name.IsNull() ? std::string() : RefStringToUtf8(name);
      result = hooks->ExecuteCommand(*this, text, value);
    }
  }
  exec_command_running_ = was_running;
  return result;
}

bool Document::QueryCommandEnabled(const RefString& name, BindingErrorState& errors) {
  if (!AcceptsCommands(*this)) {
    errors.ThrowDomException(kInvalidStateErrorCode,
                             "queryCommandEnabled is only supported in HTML and XHTML documents.");
    return false;
  }
  DocumentCommandHooks* hooks = GetDocumentCommandHooks();
  if (hooks == nullptr) return false;
  const std::string text = name.IsNull() ? std::string() : RefStringToUtf8(name);
  return hooks->QueryCommand(*this, text, kCommandQueryEnabled, nullptr);
}

}  // namespace engine
