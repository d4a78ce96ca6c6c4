// RecordingScriptDebugger: a ScriptDebugger for tests that claims no method and keeps, as texts,
// the pauses it is asked for ("break <reason> <details>", "schedule <reason> <details>",
// "cancel"); RecordingScriptInspector opens such debuggers, all logging into one list.
#ifndef ENGINE_INSPECTOR_TEST_RECORDING_SCRIPT_DEBUGGER_H_
#define ENGINE_INSPECTOR_TEST_RECORDING_SCRIPT_DEBUGGER_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/protocol_value.h"
#include "engine/inspector/script_debugger.h"

namespace engine {

class RecordingScriptDebugger : public ScriptDebugger {
 public:
  explicit RecordingScriptDebugger(std::vector<std::string>* log) : log_(log) {}

  // The text a view holds (8-bit views are Latin-1; tests use ASCII).
  static std::string TextOf(PauseText view) {
    std::string text;
    for (uint32_t i = 0; i < view.length; ++i) {
      char16_t unit = view.is_8bit ? static_cast<const uint8_t*>(view.characters)[i]
                                   : static_cast<const char16_t*>(view.characters)[i];
      text.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    }
    return text;
  }

  void BreakProgram(PauseText reason, PauseText details) override {
    log_->push_back("break " + TextOf(reason) + " " + TextOf(details));
  }
  void SchedulePauseOnNextStatement(PauseText reason, PauseText details) override {
    log_->push_back("schedule " + TextOf(reason) + " " + TextOf(details));
  }
  void CancelPauseOnNextStatement() override { log_->push_back("cancel"); }

  bool HandlesMethod(const RefString&) const override { return false; }
  void DispatchMessage(const RefString&) override {}
  RefString StateText() const override { return MakeProtocolTextFromUtf8("{}"); }
  bool UnwrapObject(const RefString&, RefString* error, v8::Local<v8::Value>*,
                    v8::Local<v8::Context>*) override {
    *error = MakeProtocolTextFromUtf8("no objects here");
    return false;
  }
  RefString WrapObject(v8::Local<v8::Context>, v8::Local<v8::Value>, const RefString&) override {
    return RefString();
  }
  void SetInspectedObject(std::unique_ptr<InspectableObject>) override {}

 private:
  std::vector<std::string>* log_;
};

class RecordingScriptInspector : public ScriptInspector {
 public:
  std::unique_ptr<ScriptDebugger> Connect(int32_t, ScriptDebuggerChannel*,
                                          const RefString&) override {
    return std::make_unique<RecordingScriptDebugger>(&pauses);
  }
  std::vector<std::string> pauses;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_TEST_RECORDING_SCRIPT_DEBUGGER_H_
