// InspectionAgentHost: an inspection target, one per inspectable agent
// (runtime_base/page/debug_agents.h). It names the agent by a target id text; the inspection
// server's sessions are opened on it (their messages are relayed to the agent's page), and the
// in-process target host (inspection_target_host.h) has it answer the commands it is given.
//
//   auto host = base::MakeRefCounted<InspectionAgentHost>(entry);
//   host->id();                                  // "7": the entry's serial number
//   std::unique_ptr<base::Value> reply = host->HandleCommand(command);
//
// Stand-in for the in-process client's answers, until that client is relayed to the page's
// inspection connection as the server's clients are: every well-formed command is answered with
// the protocol's "method not found" error carrying the command's id, and a command without a
// usable id or method with "invalid request".
// Immutable after construction: any thread.

#ifndef RUNTIME_BASE_PAGE_INSPECTION_AGENT_HOST_H_
#define RUNTIME_BASE_PAGE_INSPECTION_AGENT_HOST_H_

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/memory/ref_counted_object.h"
#include "base/values/value.h"
#include "base/values/value_dictionary.h"
#include "runtime_base/page/debug_agents.h"

namespace runtime_base {

// The protocol's error codes.
inline constexpr int32_t kInspectionParseError = -32700;
inline constexpr int32_t kInspectionInvalidRequest = -32600;
inline constexpr int32_t kInspectionMethodNotFound = -32601;
inline constexpr int32_t kInspectionInvalidParams = -32602;

// The texts of the errors this layer answers itself, in the words the engine's table of wire
// texts (engine/inspector/protocol_messages.h) gives the same errors.
inline constexpr char kInspectionNotAnObjectMessage[] = "the message is not a JSON object";
inline constexpr char kInspectionNoIdOrMethodMessage[] =
    "the message has no integer id or no method name";
// Followed by the method and a closing quote.
inline constexpr char kInspectionMethodNotFoundPrefix[] = "no command is named '";

// {"error":{"code":code,"message":message}}, with "id" when `id` is not negative.
std::unique_ptr<base::Value> MakeInspectionError(int32_t id, int32_t code,
                                                 std::string_view message);

class InspectionAgentHost;

// Sends one text to a session's client; callable from any thread, any number of times.
using InspectionSessionSender = std::function<void(std::string text)>;

class InspectionSessionDelegate {
 public:
  virtual ~InspectionSessionDelegate() = default;
  // On the delegate's runner. A client connected to `host`'s target as session `session`
  // (NewInspectionSessionId); `send` reaches the client while it is connected.
  virtual void OpenSession(uint64_t session, base::RefPtr<InspectionAgentHost> host,
                           InspectionSessionSender send) = 0;
  // A text message of the client (any text).
  virtual void HandleSessionMessage(uint64_t session, std::string text) = 0;
  // The client went; `send` may still be called and does nothing.
  virtual void CloseSession(uint64_t session) = 0;
  // The client asks to be shown the element at (x, y) of the target's page (its main frame's
  // pixels). The base ignores it.
  virtual void InspectElementAt(uint64_t session, int32_t x, int32_t y) {}
};

// A session number unique in the process (any thread).
uint64_t NewInspectionSessionId();

class InspectionAgentHost final : public base::RefCountedObject {
 public:
  explicit InspectionAgentHost(base::RefPtr<InspectableAgentEntry> entry);

  const std::string& id() const { return id_; }
  const base::RefPtr<InspectableAgentEntry>& entry() const { return entry_; }

  // The reply to a command no one else answered (never null).
  std::unique_ptr<base::Value> HandleCommand(const base::ValueDictionary& command) const;

 private:
  ~InspectionAgentHost() override = default;

  const base::RefPtr<InspectableAgentEntry> entry_;
  const std::string id_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_INSPECTION_AGENT_HOST_H_
