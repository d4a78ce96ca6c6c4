// DocumentCommandHooks: what the document's script-facing commands ask of the editing layer's
// command table (execCommand, queryCommandSupported, queryCommandEnabled, queryCommandState,
// queryCommandIndeterm, queryCommandValue). Declared here, below the editing layer, and installed
// by it at start-up.
//
//   if (auto* hooks = engine::GetDocumentCommandHooks())
//     supported = hooks->QueryCommand(*document, name, engine::kCommandQuerySupported, nullptr);
//
// Without installed hooks every query answers false (the value the null text). Main thread only;
// whoever installs the hooks keeps them alive while installed.

#ifndef ENGINE_DOM_HOOKS_DOCUMENT_COMMAND_HOOKS_H_
#define ENGINE_DOM_HOOKS_DOCUMENT_COMMAND_HOOKS_H_

#include <stdint.h>

#include <string_view>

namespace engine {

class Document;
class RefString;

enum CommandQuery : int32_t {
  kCommandQuerySupported = 0,
  kCommandQueryEnabled = 1,
  kCommandQueryState = 2,
  kCommandQueryIndeterminate = 3,
  kCommandQueryValue = 4,
};

class DocumentCommandHooks {
 public:
  virtual ~DocumentCommandHooks() = default;
  // The answer of `query` for the command `name` (ASCII text) of `document`'s frame; the value
  // query stores its text in `*value` (the null text when there is none).
  virtual bool QueryCommand(Document& document, std::string_view name, int32_t query,
                            RefString* value) = 0;
  // Runs the command `name` with `value` as a script asked for it on `document`'s frame, after
  // repairing the document's editing structure; false when it did not run (no editing layer).
  // Document::ExecCommand has made its checks and holds the deferred events around the call.
  virtual bool ExecuteCommand(Document& document, std::string_view name, const RefString& value) {
    (void)document;
    (void)name;
    (void)value;
    return false;
  }
};

// Installs the hooks (null: none) and returns the ones they replace.
DocumentCommandHooks* SetDocumentCommandHooks(DocumentCommandHooks* hooks);
DocumentCommandHooks* GetDocumentCommandHooks();

}  // namespace engine

#endif  // ENGINE_DOM_HOOKS_DOCUMENT_COMMAND_HOOKS_H_
