// What a command's handling produces and how it leaves: the error collector that gathers
// parameter errors with their paths, the ResponseStatus a backend returns, the two outgoing
// message records, and the channel a connection implements to send them.
//
//   engine::ProtocolErrorCollector errors;
//   errors.PushPath();
//   errors.SetPathSegment(name);
//   errors.AddError("integer value expected");   // "name: integer value expected"
//   errors.PopPath();
//   engine::SendProtocolError(channel, 7, kInvalidParamsCode, "Invalid parameters", &errors);
//
// Replies carry `id` then `result`, or `error` then `id`; notifications `method` then `params`.
// Main thread only.

#ifndef ENGINE_INSPECTOR_PROTOCOL_MESSAGES_H_
#define ENGINE_INSPECTOR_PROTOCOL_MESSAGES_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "engine/heap/ref_string.h"
#include "engine/inspector/protocol_value.h"

namespace engine {

inline constexpr int32_t kParseErrorCode = -32700;
inline constexpr int32_t kInvalidRequestCode = -32600;
inline constexpr int32_t kMethodNotFoundCode = -32601;
inline constexpr int32_t kInvalidParamsCode = -32602;
inline constexpr int32_t kInternalErrorCode = -32603;
inline constexpr int32_t kServerErrorCode = -32000;

// The fixed texts of the protocol's own errors.
inline constexpr char kParseErrorMessage[] = "Message must be a valid JSON";
inline constexpr char kNotAnObjectMessage[] = "Message must be an object";
inline constexpr char kNoIdMessage[] = "Message must have integer 'id' property";
inline constexpr char kNoMethodMessage[] = "Message must have string 'method' property";
inline constexpr char kInvalidParamsMessage[] = "Invalid parameters";
inline constexpr char kInternalErrorMessage[] = "Internal error";

// "'<method>' wasn't found".
RefString MethodNotFoundMessage(const RefString& method);

// Parameter errors of one command, each with the dotted path of its field.
class ProtocolErrorCollector {
 public:
  static constexpr char kPathSeparator[] = ": ";
  static constexpr char kErrorJoiner[] = "; ";

  // Appends an empty segment; SetPathSegment names it.
  void PushPath() { path_.emplace_back(); }
  // Replaces the last segment (a PushPath must precede it).
  void SetPathSegment(RefString segment);
  void SetPathSegment(const char* segment) { SetPathSegment(MakeProtocolText(segment)); }
  void SetPathIndex(uint32_t index);
  void PopPath();
  // Records the path's segments joined with '.', the separator, then the message.
  void AddError(const char* message);
  bool HasErrors() const { return !errors_.empty(); }
  // Every error in the order recorded, joined with kErrorJoiner.
  RefString JoinedErrors() const;
  const std::vector<RefString>& errors() const { return errors_; }

 private:
  std::vector<RefString> path_;
  std::vector<RefString> errors_;
};

// The outcome of a backend operation. `status` shares its numbers with DispatchOutcome.
struct ResponseStatus {
  enum Kind : int32_t { kSuccess = 0, kError = 1, kFallThrough = 2 };

  static ResponseStatus Success() { return ResponseStatus{kSuccess, RefString(), kParseErrorCode}; }
  static ResponseStatus ServerError(RefString message) {
    return ResponseStatus{kError, std::move(message), kServerErrorCode};
  }
  static ResponseStatus ServerError(const char* message) {
    return ServerError(MakeProtocolText(message));
  }
  static ResponseStatus InternalError() {
    return ResponseStatus{kError, MakeProtocolText(kInternalErrorMessage), kInternalErrorCode};
  }
  static ResponseStatus FallThrough() {
    return ResponseStatus{kFallThrough, RefString(), kParseErrorCode};
  }

  bool IsSuccess() const { return status == kSuccess; }

  int32_t status;
  RefString message;
  int32_t code;
};

// What a handler or the router reports: 0 answered, 1 answered with an error, 2 left to the
// caller unanswered, 3 an asynchronous reply will follow.
enum class DispatchOutcome : int32_t {
  kSuccess = 0,
  kError = 1,
  kFallThrough = 2,
  kReplyPending = 3,
};

// A reply (empty method) or a notification. An absent payload writes as an empty object.
class ProtocolOutgoingMessage final : public ProtocolSerializable {
 public:
  ProtocolOutgoingMessage(int32_t call_id, RefString method,
                          std::unique_ptr<ProtocolSerializable> payload)
      : call_id_(call_id), method_(std::move(method)), payload_(std::move(payload)) {}

  RefString ToJsonText() const override;

 private:
  int32_t call_id_;
  RefString method_;
  std::unique_ptr<ProtocolSerializable> payload_;
};

class ProtocolErrorResponse final : public ProtocolSerializable {
 public:
  ProtocolErrorResponse(int32_t code, RefString message, RefString data, int32_t call_id,
                        bool has_call_id)
      : code_(code),
        message_(std::move(message)),
        data_(std::move(data)),
        call_id_(call_id),
        has_call_id_(has_call_id) {}

  // {"error":{"code":..,"message":..[,"data":..]}[,"id":..]}
  RefString ToJsonText() const override;

 private:
  int32_t code_;
  RefString message_;
  RefString data_;
  int32_t call_id_;
  bool has_call_id_;
};

// Implemented by a connection: takes each message over and sends its JSON text.
class ProtocolMessageChannel {
 public:
  virtual ~ProtocolMessageChannel() = default;
  virtual void SendReply(int32_t call_id, std::unique_ptr<ProtocolSerializable> message) = 0;
  virtual void SendNotification(std::unique_ptr<ProtocolSerializable> message) = 0;
  virtual void FlushNotifications() = 0;
};

// Sends an error reply for `call_id` (a null channel drops it). The data member holds the
// collector's joined errors when one with errors is given.
void SendProtocolError(ProtocolMessageChannel* channel, int32_t call_id, int32_t code,
                       RefString message, const ProtocolErrorCollector* errors);
// Answers a call: an error reply for status 1 (the result is dropped), else a reply carrying the
// result (an empty object when there is none). A null channel drops everything.
void SendProtocolResponse(ProtocolMessageChannel* channel, int32_t call_id,
                          const ResponseStatus& status, std::unique_ptr<ProtocolObject> result);

}  // namespace engine

#endif  // ENGINE_INSPECTOR_PROTOCOL_MESSAGES_H_
