// EngineScriptSession: one inspection connection's session of the engine module's own debugger.
// It claims the methods of the debugger's domains, dispatches their message texts to the engine
// session and passes the session's replies and notifications to the connection's channel; it
// wraps and unwraps script objects for this program's domains with the session's own object ids,
// so that an id one domain hands out names the same object in the debugger's domains.
//
//   EngineScriptSession session(debugger, group_id, &channel, saved_state);
//   if (session.HandlesMethod(method)) session.DispatchMessage(text);
//   RefString state = session.StateText();   // hand to the next session of the group
//
// The state text is the engine session's own state, kept as Base64 text; a text that does not
// decode starts afresh. Main thread only; the debugger and the channel outlive the session.

#ifndef ENGINE_INSPECTOR_ENGINE_SCRIPT_SESSION_H_
#define ENGINE_INSPECTOR_ENGINE_SCRIPT_SESSION_H_

#include <stdint.h>
#include <v8-inspector.h>
#include <v8.h>

#include <memory>
#include <vector>

#include "engine/heap/ref_string.h"
#include "engine/inspector/script_debugger.h"

namespace engine {

class EngineScriptSession final : public ScriptDebugger,
                                  private v8_inspector::V8Inspector::Channel {
 public:
  EngineScriptSession(v8_inspector::V8Inspector* debugger, int32_t context_group_id,
                      ScriptDebuggerChannel* channel, const RefString& state);
  ~EngineScriptSession() override;
  EngineScriptSession(const EngineScriptSession&) = delete;
  EngineScriptSession& operator=(const EngineScriptSession&) = delete;

  // ScriptDebugger:
  bool HandlesMethod(const RefString& method) const override;
  void DispatchMessage(const RefString& text) override;
  RefString StateText() const override;
  void SetPausesSuppressed(bool suppressed) override;
  bool UnwrapObject(const RefString& object_id, RefString* error, v8::Local<v8::Value>* value,
                    v8::Local<v8::Context>* context) override;
  bool UnwrapObjectInGroup(const RefString& object_id, RefString* error,
                           v8::Local<v8::Value>* value, v8::Local<v8::Context>* context,
                           RefString* group) override;
  RefString WrapObject(v8::Local<v8::Context> context, v8::Local<v8::Value> value,
                       const RefString& group) override;
  void ReleaseObjectGroup(const RefString& group) override;
  void BreakProgram(PauseText reason, PauseText details) override;
  void SchedulePauseOnNextStatement(PauseText reason, PauseText details) override;
  void CancelPauseOnNextStatement() override;
  void SetInspectedObject(std::unique_ptr<InspectableObject> object) override;

 private:
  // v8_inspector::V8Inspector::Channel:
  void sendResponse(int call_id, std::unique_ptr<v8_inspector::StringBuffer> message) override;
  void sendNotification(std::unique_ptr<v8_inspector::StringBuffer> message) override;
  void flushProtocolNotifications() override;

  ScriptDebuggerChannel* channel_;
  std::unique_ptr<v8_inspector::V8InspectorSession> session_;
  // The call id of the session's own request under way (negative: never a client's) and its
  // answer.
  int32_t own_call_id_ = 0;
  int32_t next_own_call_id_ = -1;
  RefString own_reply_;
  uint64_t wrap_count_ = 0;
};

// The engine debugger's view of a text and back (8-bit texts as Latin-1, else UTF-16).
v8_inspector::StringView ToEngineStringView(const RefString& text);
RefString FromEngineStringView(const v8_inspector::StringView& view);

// The engine's text of a buffer the debugger hands out (8-bit buffers hold UTF-8).
RefString TextOfEngineBuffer(const v8_inspector::StringBuffer* buffer);

}  // namespace engine

#endif  // ENGINE_INSPECTOR_ENGINE_SCRIPT_SESSION_H_
