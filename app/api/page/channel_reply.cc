#include "app/api/page/channel_reply.h"

#include "app/api/binding/reply_event.h"
#include "app/api/binding/script_events.h"

namespace app {

v8::Local<v8::Object> MakeChannelMessageEvent(v8::Isolate* isolate, v8::Local<v8::Value> sender,
                                              runtime_base::ReplyTarget* page,
                                              const runtime_base::HostMessage& message) {
  if (page == nullptr || !message.is_sync()) return CreateEventObject(isolate, sender);
  return CreateEventObject(isolate, sender, page, runtime_base::MakeReply(message));
}

bool RefuseChannelRequest(runtime_base::ReplyTarget* page,
                          const runtime_base::HostMessage& message) {
  if (page == nullptr || !message.is_sync()) return false;
  return page->Send(runtime_base::MakeErrorReply(message));
}

}  // namespace app
