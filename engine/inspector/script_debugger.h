// The script engine's side of an inspection connection: a ScriptInspector opens one
// ScriptDebugger per connection, which takes the messages of the methods it claims as text and
// answers through the connection's ScriptDebuggerChannel, so that both kinds of traffic reach the
// client through one path and in one order.
//
//   std::unique_ptr<ScriptDebugger> debugger = inspector->Connect(group_id, channel, state);
//   if (debugger->HandlesMethod(method)) debugger->DispatchMessage(text);
//
// The state text is the debugger's own, opaque here: the connection keeps it with its own state
// so that a later connection can resume it. Main thread only.

#ifndef ENGINE_INSPECTOR_SCRIPT_DEBUGGER_H_
#define ENGINE_INSPECTOR_SCRIPT_DEBUGGER_H_

#include <stdint.h>
#include <string.h>

#include <memory>
#include <vector>

#include <v8.h>

#include "engine/heap/ref_string.h"
#include "engine/inspector/protocol_value.h"

namespace engine {

// Implemented by the connection.
class ScriptDebuggerChannel {
 public:
  virtual ~ScriptDebuggerChannel() = default;
  virtual void SendScriptReply(int32_t call_id, RefString text) = 0;
  virtual void SendScriptNotification(RefString text) = 0;
  virtual void FlushNotifications() = 0;
};

// An object the debugger shows as the inspected one (the console's last inspected node): it is
// asked for its value in a context whenever the debugger needs it.
class InspectableObject {
 public:
  virtual ~InspectableObject() = default;
  virtual v8::Local<v8::Value> ValueIn(v8::Local<v8::Context> context) = 0;
};

class ScriptDebugger {
 public:
  virtual ~ScriptDebugger() = default;
  // Whether the method (the whole "Domain.command" text) is the script engine's.
  virtual bool HandlesMethod(const RefString& method) const = 0;
  virtual void DispatchMessage(const RefString& text) = 0;
  virtual RefString StateText() const = 0;
  // While suppressed, script stops at no pause (a reload a tool started is under way).
  virtual void SetPausesSuppressed(bool suppressed) { (void)suppressed; }
  // The match objects of the lines of `text` that hold `query` (SearchTextLinesOf).
  virtual std::vector<std::unique_ptr<ProtocolValue>> SearchTextLines(const RefString& text,
                                                                      const RefString& query,
                                                                      bool case_sensitive,
                                                                      bool is_pattern) {
    return SearchTextLinesOf(text, query, case_sensitive, is_pattern);
  }

  // One object {"lineNumber": n, "lineContent": line} per line of `text` (split at LF, CR LF or a
  // lone CR; numbered from 0) that holds `query`: as plain text, its ASCII letters compared
  // without case unless `case_sensitive`; or, with `is_pattern`, as an ECMAScript regular
  // expression. A pattern that does not compile (or refers back to a group, or is longer than
  // kPatternLengthLimit units) matches nothing; a line longer than kPatternSearchLineLimit units is
  // searched as plain text only, so that a search of outside text by an outside pattern stays
  // bounded.
  static std::vector<std::unique_ptr<ProtocolValue>> SearchTextLinesOf(const RefString& text,
                                                                       const RefString& query,
                                                                       bool case_sensitive,
                                                                       bool is_pattern);
  static constexpr uint32_t kPatternSearchLineLimit = 2000;
  static constexpr uint32_t kPatternLengthLimit = 1000;
  // The value and context of the script object an id names (inside the caller's handle scope);
  // false with the reason in `error` when it names none.
  virtual bool UnwrapObject(const RefString& object_id, RefString* error,
                            v8::Local<v8::Value>* value, v8::Local<v8::Context>* context) = 0;
  // As UnwrapObject, also giving the group the object was wrapped under (empty for none).
  virtual bool UnwrapObjectInGroup(const RefString& object_id, RefString* error,
                                   v8::Local<v8::Value>* value, v8::Local<v8::Context>* context,
                                   RefString* group) {
    *group = RefString();
    return UnwrapObject(object_id, error, value, context);
  }
  // The JSON text of a remote-object record for `value` of `context`, kept under `group` so that
  // UnwrapObject finds it again; empty when it cannot be made.
  virtual RefString WrapObject(v8::Local<v8::Context> context, v8::Local<v8::Value> value,
                               const RefString& group) = 0;
  virtual void SetInspectedObject(std::unique_ptr<InspectableObject> object) = 0;

  // Pauses the engine's own breakpoints ask for. A text view is (8-bit flag, length, characters)
  // and is read only during the call. `reason` is one of the kPauseReason texts below; `details`
  // is the JSON text of an object the client is shown with the pause. BreakProgram stops the
  // running script at once; SchedulePauseOnNextStatement stops before the next statement script
  // runs, and CancelPauseOnNextStatement drops such a request not yet reached. The defaults pause
  // nothing.
  struct PauseText {
    bool is_8bit = true;
    uint32_t length = 0;
    const void* characters = nullptr;

    static PauseText Of(const RefString& text) {
      if (text.IsEmpty()) return PauseText{};
      return PauseText{text.Is8Bit(), text.Length(), text.record()->Characters()};
    }
    static PauseText Of(const char* text) {
      return text == nullptr ? PauseText{}
                             : PauseText{true, static_cast<uint32_t>(strlen(text)), text};
    }
  };
  virtual void BreakProgram(PauseText reason, PauseText details) {
    (void)reason;
    (void)details;
  }
  virtual void SchedulePauseOnNextStatement(PauseText reason, PauseText details) {
    (void)reason;
    (void)details;
  }
  virtual void CancelPauseOnNextStatement() {}
  // Lets go of every object wrapped under `group`: their ids name nothing afterwards.
  virtual void ReleaseObjectGroup(const RefString& group) { (void)group; }
};

// The reasons the engine's breakpoints give their pauses: a watched node changed, a watched
// callback, event or probe was reached, a watched request address was reported.
inline constexpr char kPauseReasonNodeChange[] = "nodeChange";
inline constexpr char kPauseReasonEngineEvent[] = "engineEvent";
inline constexpr char kPauseReasonRequestUrl[] = "requestUrl";

class ScriptInspector {
 public:
  virtual ~ScriptInspector() = default;
  // A debugger answering through `channel` (which outlives it), resuming `state` (may be empty).
  virtual std::unique_ptr<ScriptDebugger> Connect(int32_t context_group_id,
                                                  ScriptDebuggerChannel* channel,
                                                  const RefString& state) = 0;
};

// The inspection agents' name for a debugger session.
using ScriptDebuggerSession = ScriptDebugger;

}  // namespace engine

#endif  // ENGINE_INSPECTOR_SCRIPT_DEBUGGER_H_
