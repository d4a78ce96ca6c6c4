// ReasonErrorEvent: an "error" event that tells script why something failed: a reason word (one
// of eight kinds), the URL concerned, a status number and a message; with its script interface
// ("ReasonErrorEvent": reason, url, status, message, and a constructor taking those members beside
// the event members).
//
//   auto* event = engine::ReasonErrorEvent::Create(engine::kErrorReasonNetwork, url, 0, message);
//   target->DispatchEvent(event);
//
// The engine's events never bubble, cannot be cancelled and are not composed. Immutable after
// construction; collected; main thread only.

#ifndef ENGINE_DOM_EVENTS_REASON_ERROR_EVENT_H_
#define ENGINE_DOM_EVENTS_REASON_ERROR_EVENT_H_

#include <stdint.h>

#include "engine/dom/events/event.h"

namespace engine {

class ScriptWorld;

// The reason kinds, each with its word.
enum ErrorReasonKind : int32_t {
  kErrorReasonNetwork = 0,
  kErrorReasonTimeout = 1,
  kErrorReasonAborted = 2,
  kErrorReasonNotFound = 3,
  kErrorReasonForbidden = 4,
  kErrorReasonUnsupported = 5,
  kErrorReasonDecode = 6,
  kErrorReasonSecurity = 7,
};
inline constexpr int32_t kErrorReasonKindCount = 8;

// The word of `kind` ("network", "timeout", ...); the empty string for any other kind. The words
// are made once per process, all eight on the first call, and shared.
RefString ErrorReasonWord(int32_t kind);

class ReasonErrorEvent final : public Event {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // An "error" event of `kind`'s reason, stamped now.
  static ReasonErrorEvent* Create(int32_t kind, const RefString& url, int32_t status,
                                  const RefString& message);
  ReasonErrorEvent(const RefString& type, bool bubbles, bool cancelable, bool composed,
                   int64_t time_stamp, const RefString& reason, const RefString& url,
                   int32_t status, const RefString& message);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "ReasonErrorEvent"; }

  const RefString& reason() const { return reason_; }
  const RefString& url() const { return url_; }
  int32_t status() const { return status_; }
  const RefString& message() const { return message_; }

 private:
  RefString reason_;
  RefString url_;
  int32_t status_;
  RefString message_;
};

v8::Local<v8::FunctionTemplate> ReasonErrorEventTemplate(v8::Isolate* isolate,
                                                         const ScriptWorld& world);

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_REASON_ERROR_EVENT_H_
