// What a command's handling produces and how it leaves: the table of the error texts the wire
// carries, the error collector that gathers parameter errors with their paths, the ResponseStatus
// a backend returns, the two outgoing message records, and the channel a connection implements to
// send them.
//
//   engine::ProtocolErrorCollector errors;
//   errors.PushPath();
//   errors.SetPathSegment(name);
//   errors.AddError(engine::kIntegerExpected);   // "name: integer needed"
//   errors.PopPath();
//   engine::SendProtocolError(channel, 7, kInvalidParamsCode,
//                             engine::MakeProtocolText(engine::kInvalidParamsMessage), &errors);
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

// The texts of every error the wire carries, in one table that the router, the dispatchers, the
// agents and their tests share. The code says which kind of error it is; the text says what was
// wrong, in the words of a sentence without its capital and full stop.
//
// A message that is no command (kParseErrorCode, kInvalidRequestCode).
inline constexpr char kParseErrorMessage[] = "the message is not JSON text";
inline constexpr char kNotAnObjectMessage[] = "the message is not a JSON object";
inline constexpr char kNoIdMessage[] = "the message has no integer id";
inline constexpr char kNoMethodMessage[] = "the message has no method name";
// A command no domain serves (kMethodNotFoundCode): MethodNotFoundMessage.
inline constexpr char kMethodNotFoundPrefix[] = "no command is named '";
inline constexpr char kMethodNotFoundSuffix[] = "'";
// Parameters that do not fit the command (kInvalidParamsCode); the error's data lists each one as
// "<path>: <what it needs>", with a reader text below.
inline constexpr char kInvalidParamsMessage[] = "parameters are missing or of the wrong kind";
inline constexpr char kBooleanExpected[] = "boolean needed";
inline constexpr char kIntegerExpected[] = "integer needed";
inline constexpr char kDoubleExpected[] = "number needed";
inline constexpr char kStringExpected[] = "string needed";
inline constexpr char kObjectExpected[] = "object needed";
inline constexpr char kArrayExpected[] = "array needed";
// A backend that failed without saying why (kInternalErrorCode).
inline constexpr char kInternalErrorMessage[] = "the command failed inside the engine";
// The answers of the agents (kServerErrorCode).
inline constexpr char kNotAvailableMessage[] = "not available";
inline constexpr char kDomainNotEnabledMessage[] = "the domain is not enabled";
inline constexpr char kNoDocumentMessage[] = "no document is inspected";
inline constexpr char kNodeIdsExhaustedMessage[] = "no node ids are left for this client";
inline constexpr char kNoNodeWithIdMessage[] = "no node has that id";
inline constexpr char kNotAnElementMessage[] = "the node is not an element";
inline constexpr char kDepthOutOfRangeMessage[] =
    "the depth is neither a positive integer nor -1 (the whole subtree)";
inline constexpr char kShadowRootNotEditableMessage[] = "shadow roots cannot be edited";
inline constexpr char kBuiltInShadowTreeNotEditableMessage[] =
    "nodes of built-in shadow trees cannot be edited";
inline constexpr char kPseudoElementNotEditableMessage[] = "pseudo-elements cannot be edited";
inline constexpr char kNotAChildOfTargetMessage[] =
    "the node to insert before is not a child of the target element";
inline constexpr char kPseudoElementWithoutOwnerMessage[] =
    "the pseudo-element belongs to no element";
inline constexpr char kDocumentNotActiveMessage[] = "the node's document is not active";
inline constexpr char kNoInlineStyleMessage[] = "the element takes no inline style";
inline constexpr char kNoBoxGeometryMessage[] = "the node shows no box in a frame view";
inline constexpr char kScriptNotStoredMessage[] = "no stored script has that identifier";
inline constexpr char kNoFrameWithIdMessage[] = "no inspected frame has that identifier";
inline constexpr char kNoResourceWithUrlMessage[] =
    "the frame has no resource content for that URL";
inline constexpr char kFrameHasNoDocumentMessage[] = "the frame has no document";
// The node-tree agent's edits, searches and highlights.
inline constexpr char kNotATextNodeMessage[] = "the node is not a text node";
inline constexpr char kNoParentMessage[] = "the node has no parent to be removed from";
inline constexpr char kNotAttributesTextMessage[] =
    "the text does not read as a list of attributes";
inline constexpr char kNotMarkupDocumentMessage[] =
    "the node's document is neither an HTML nor an XML document";
inline constexpr char kCloneFailedMessage[] = "the node could not be copied";
inline constexpr char kMoveIntoItselfMessage[] =
    "a node cannot be moved into itself or its descendants";
inline constexpr char kNotFocusableMessage[] = "the element cannot take the focus";
inline constexpr char kNotAFileInputMessage[] = "the node is not a file input element";
inline constexpr char kNoClassRootMessage[] =
    "the node is not an element, a document or a fragment";
inline constexpr char kNotAContainerMessage[] = "the node cannot have children";
inline constexpr char kInvalidSelectorMessage[] = "the text is not a valid selector";
inline constexpr char kUnknownSearchMessage[] = "no search has that id";
inline constexpr char kInvalidRangeMessage[] = "the range is not within the search's matches";
inline constexpr char kPathNotFoundMessage[] = "no node is at that path";
inline constexpr char kNoNodeAtPointMessage[] = "no node is at that point";
inline constexpr char kNoLayoutObjectMessage[] = "the node has no layout object";
inline constexpr char kObjectNotANodeMessage[] = "the script object is not a node";
inline constexpr char kNodeNotAvailableMessage[] = "the script object's node is not available";
inline constexpr char kResolveNoNodeMessage[] = "no node has that id to give a script object for";
inline constexpr char kWrapFailedMessage[] = "the node could not be given to script";
inline constexpr char kNoScriptObjectsMessage[] =
    "script objects are not reachable: the connection has no script debugger";
inline constexpr char kHighlightRecordRequiredMessage[] = "a highlight description is needed";
inline constexpr char kInvalidQuadMessage[] = "a quadrilateral is given by exactly 8 numbers";
inline constexpr char kStableIdUnknownMessage[] = "no node has that stable id";
inline constexpr char kNoNodeGivenMessage[] = "no node id, stable id or script object id was given";

// The worker session agent's answers (kServerErrorCode).
inline constexpr char kNoWorkerSessionMessage[] = "no worker session has that id";
inline constexpr char kWorkerNotRunningMessage[] =
    "the worker is not running, so it cannot take the message";

// The compositing layer agent's answers (kServerErrorCode); the picture error is followed by
// what was wrong with the tiles.
inline constexpr char kLayerIdNotANumberMessage[] = "the layer id is not a number";
inline constexpr char kNotCompositedMessage[] = "the page's document is not composited";
inline constexpr char kNoLayerWithIdMessage[] = "no layer has that id";
inline constexpr char kLayerDrawsNothingMessage[] = "the layer draws no content of its own";
inline constexpr char kNoTilesMessage[] = "no tiles were given";
inline constexpr char kTileNotBase64Message[] = "a tile's picture is not Base64 text";
inline constexpr char kTilesMakeNoPictureMessage[] = "the tiles do not make a picture: ";
inline constexpr char kEmptySnapshotMessage[] = "the tiles' picture draws nothing";
inline constexpr char kNoSnapshotWithIdMessage[] = "no snapshot has that id";
inline constexpr char kNoReplayImageMessage[] = "the snapshot gives no image";
// The breakpoint agent's answers (kServerErrorCode); the kind given follows the second.
inline constexpr char kBreakpointNeedsNameMessage[] = "a breakpoint needs an event name";
inline constexpr char kUnknownNodeBreakpointKindMessage[] = "unknown node breakpoint kind: ";

// The touch injection agent's answers (kServerErrorCode); the kind or state given follows the
// first two.
inline constexpr char kUnknownTouchKindMessage[] = "unknown touch event type: ";
inline constexpr char kUnknownTouchStateMessage[] = "unknown touch point state: ";
inline constexpr char kNegativeTouchIdMessage[] = "a touch point id must not be negative";
inline constexpr char kMixedTouchIdsMessage[] = "either every touch point has an id or none has";
inline constexpr char kTouchIdRangeMessage[] =
    "a touch point id must be a finite number below 2147483648";
inline constexpr char kTouchTimestampMessage[] = "the timestamp must be a number";
inline constexpr char kNoTouchTargetMessage[] = "the page shows no document to touch";

// kMethodNotFoundPrefix, the method, kMethodNotFoundSuffix.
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
