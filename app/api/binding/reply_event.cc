/*
 * Implements the event object through which script answers a blocking page request.
 * CreateEventObject makes the wrapper and its ReplyEvent, then SetPendingReply hands over the
 * prepared reply message and starts observing the target. The reply leaves at most once: through
 * SendReply, or from the destructor with the error flag set. If the target is destroyed first, the
 * reply is dropped and later calls find nothing to send.
 */
#include "app/api/binding/reply_event.h"

#include <v8-context.h>
#include <v8-function.h>
#include <v8-primitive.h>
#include <v8-template.h>

#include <utility>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/per_isolate_templates.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_events.h"
#include "base/check/check.h"
#include "base/text/string_span.h"

namespace app {

const ScriptClassTag ReplyEvent::kScriptClass = {"ReplyEvent", nullptr};

namespace {

// The key of the class template in the per-isolate template cache.
const char kReplyEventClassKey = 0;

v8::Local<v8::String> MemberName(v8::Isolate* isolate, const char* name) {
  return v8::String::NewFromUtf8(isolate, name, v8::NewStringType::kInternalized).ToLocalChecked();
}

v8::Local<v8::FunctionTemplate> ReplyEventClass(v8::Isolate* isolate) {
  // The class is built on first use in each isolate; later events reuse it and so share one
  // prototype with both members.
  return GetCachedTemplate<v8::FunctionTemplate>(isolate, &kReplyEventClassKey, [isolate] {
    v8::Local<v8::FunctionTemplate> tmpl = v8::FunctionTemplate::New(isolate);
    tmpl->SetClassName(MakeScriptString(isolate, ReplyEvent::kClassName));
    tmpl->InstanceTemplate()->SetInternalFieldCount(1);
    v8::Local<v8::ObjectTemplate> prototype = tmpl->PrototypeTemplate();
    prototype->Set(MemberName(isolate, ReplyEvent::kSetFlagMember),
                   CreateMemberTemplate(isolate, BindMethod(&ReplyEvent::SetFlag)));
    prototype->Set(MemberName(isolate, ReplyEvent::kSendReplyMember),
                   CreateMemberTemplate(isolate, BindMethod(&ReplyEvent::SendReply)));
    return tmpl;
  });
}

}  // namespace

ReplyEvent::ReplyEvent() : ScriptExposedObject(&kScriptClass) {}

ReplyEvent::~ReplyEvent() {
  // No target means there was never a pending reply, it was already sent, or the target was
  // destroyed.
  if (target_ == nullptr) return;
  runtime_base::ReplyTarget* target = std::exchange(target_, nullptr);
  // The target must not keep a pointer to this object, which is about to be freed.
  target->RemoveReplyTargetObserver(this);
  // Note: the page blocks until its request is answered, so an event that dies unanswered
  // still answers, marked as carrying no answer; the page's send then reports failure.
  if (reply_ == nullptr) return;
  std::unique_ptr<runtime_base::HostMessage> reply = std::move(reply_);
  // The error bit is added to the flags the reply already carries.
  reply->set_flags(reply->flags() | runtime_base::kReplyErrorFlag);
  target->Send(std::move(reply));
}

std::pair<v8::Local<v8::Object>, ReplyEvent*> ReplyEvent::Create(v8::Isolate* isolate) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Function> constructor;
  v8::Local<v8::Object> wrapper;
  // Either step can fail, for instance with a script exception pending. No ReplyEvent exists yet,
  // so there is nothing to free, and the caller sees an empty handle and a null event.
  if (!ReplyEventClass(isolate)->GetFunction(context).ToLocal(&constructor) ||
      !constructor->NewInstance(context).ToLocal(&wrapper)) {
    return {};
  }
  auto* event = new ReplyEvent;
  // From here on the event's lifetime follows its wrapper, so the returned pointer is not the
  // caller's to delete.
  event->AttachWrapper(isolate, wrapper);
  return {wrapper, event};
}

void ReplyEvent::SetPendingReply(runtime_base::ReplyTarget* target,
                                 std::unique_ptr<runtime_base::HostMessage> reply) {
  KILN_CHECK(target != nullptr && reply != nullptr, "a pending reply needs its target");
  // A second call would overwrite an unanswered reply and register the observer twice.
  KILN_CHECK(target_ == nullptr && reply_ == nullptr, "a reply event is made pending once");
  target_ = target;
  reply_ = std::move(reply);
  // Observing lets the event forget the target when that goes first, so target_ never dangles.
  target_->AddReplyTargetObserver(this);
}

void ReplyEvent::SetFlag(v8::Isolate* isolate) {
  v8::Local<v8::Object> wrapper = GetWrapper();
  if (wrapper.IsEmpty()) return;
  // The mark is a property of the script object itself, so code holding only the wrapper can read
  // it.
  ScriptDictionary(isolate, wrapper).SetBoolean(kEventHandledFlag, true);
}

bool ReplyEvent::SendReply(const std::u16string& text) {
  if (target_ == nullptr || reply_ == nullptr) return false;
  // Both members are emptied before sending. A second SendReply then answers false, and the
  // destructor returns early instead of sending a failure after the real answer.
  runtime_base::ReplyTarget* target = std::exchange(target_, nullptr);
  std::unique_ptr<runtime_base::HostMessage> reply = std::move(reply_);
  target->RemoveReplyTargetObserver(this);
  // Engine strings stay below the message's limit on a text, so the write is never refused.
  reply->WriteString16(base::WideStringSpan(text.data(), text.size()));
  // The result is the target's own, so false can also mean that sending failed; the reply is used
  // up either way.
  return target->Send(std::move(reply));
}

void ReplyEvent::OnReplyTargetDestroyed() {
  // The target is going away, so it is not asked to remove the observer. With the pointer null,
  // SendReply answers false and the destructor sends nothing.
  target_ = nullptr;
  reply_.reset();  // no one is left to answer
}

v8::Local<v8::Object> CreateEventObject(v8::Isolate* isolate, v8::Local<v8::Value> sender,
                                        runtime_base::ReplyTarget* target,
                                        std::unique_ptr<runtime_base::HostMessage> reply) {
  // Without both parts there is nothing to answer, so a plain event is made and a reply passed
  // without a target is freed unsent.
  if (target == nullptr || reply == nullptr) return CreateEventObject(isolate, sender);
  auto [wrapper, event] = ReplyEvent::Create(isolate);
  if (event == nullptr) return {};
  event->SetPendingReply(target, std::move(reply));
  ScriptDictionary(isolate, wrapper).SetValue(kEventSenderProperty, sender);
  return wrapper;
}

}  // namespace app
