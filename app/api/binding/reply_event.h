// ReplyEvent: the event object of a message that waits for an answer. Listeners get it in place
// of a plain event object and one of them answers through it, once.
//
//   v8::Local<v8::Object> event =
//       app::CreateEventObject(isolate, wrapper, contents, std::move(reply));  // a ReplyEvent
//   app::EmitEventObject(view, "message", event, channel, arguments);
//   // script: view.on('message', (event, ...) => event.sendReply('done'));
//
// Script members: preventDefault() sets the event's handled flag (EventHandledFlag), in every
// state, and never sends; sendReply(text) appends the text to the pending reply
// (MessageBuffer::WriteString16) and hands the reply to its target, answering the target's
// verdict. A second answer, an answer after the target went away, or one on an event that never
// had a reply answers false and sends nothing. A receiver that is no ReplyEvent wrapper, or a
// text that is no string, throws as every bound member does.
//
// The event owns its pending reply until it sends it. An event whose wrapper is collected while
// its reply is pending sends that reply with kReplyErrorFlag set, so the waiting page is released
// with a failed request; an event whose target was destroyed first frees the reply unsent. It
// watches its target and forgets it when the target is destroyed. The event lives as long as its
// wrapper. Main thread only, like the targets.

#ifndef APP_API_BINDING_REPLY_EVENT_H_
#define APP_API_BINDING_REPLY_EVENT_H_

#include <memory>
#include <string>

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include "app/api/binding/script_exposed_object.h"
#include "runtime_base/ipc/host_message.h"
#include "runtime_base/ipc/reply_target.h"

namespace app {

class ReplyEvent final : public ScriptExposedObject, private runtime_base::ReplyTargetObserver {
 public:
  static const ScriptClassTag kScriptClass;

  // The script names of the class and its members.
  static constexpr char kClassName[] = "Reply";
  static constexpr char kSetFlagMember[] = "preventDefault";
  static constexpr char kSendReplyMember[] = "sendReply";

  ~ReplyEvent() override;

  // A new event with its wrapper, made in the isolate's current context, with neither target
  // nor reply: {wrapper, event}. When no wrapper can be made the event is gone and both are empty.
  static std::pair<v8::Local<v8::Object>, ReplyEvent*> Create(v8::Isolate* isolate);

  // Makes the event pending: `target` will receive `reply` with the answer. Both must be set;
  // the event watches the target from here on. Only for a new event.
  void SetPendingReply(runtime_base::ReplyTarget* target,
                       std::unique_ptr<runtime_base::HostMessage> reply);

  // Script members.
  void SetFlag(v8::Isolate* isolate);
  bool SendReply(const std::u16string& text);

  // True while an answer may still be sent.
  bool is_pending() const { return target_ != nullptr; }

 private:
  ReplyEvent();

  // ReplyTargetObserver:
  void OnReplyTargetDestroyed() override;

  runtime_base::ReplyTarget* target_ = nullptr;
  std::unique_ptr<runtime_base::HostMessage> reply_;
};

// The event object of an emission: a ReplyEvent when both `target` and `reply` are given, else a
// plain event object (app/api/binding/script_events.h); its sender property is `sender` either
// way. When no ReplyEvent can be made the reply is dropped and the answer is empty.
v8::Local<v8::Object> CreateEventObject(v8::Isolate* isolate, v8::Local<v8::Value> sender,
                                        runtime_base::ReplyTarget* target,
                                        std::unique_ptr<runtime_base::HostMessage> reply);

}  // namespace app

#endif  // APP_API_BINDING_REPLY_EVENT_H_
