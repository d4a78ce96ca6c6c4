// Channel replies: how a page view turns a channel message from its page into the event object its
// listeners get, and how it answers a request it cannot read.
//
//   v8::Local<v8::Object> event =
//       app::MakeChannelMessageEvent(isolate, view_wrapper, contents, message);
//   app::EmitEventObject(view, channel, event, arguments...);
//   ...or, when the message's payload does not read:
//   app::RefuseChannelRequest(contents, message);
//
// A message that waits for its answer (HostMessage::is_sync) gets a ReplyEvent whose pending reply
// is made from the request (same routing, type and request id), so one listener's
// `event.sendReply(text)` releases the page; one that nobody answers is answered with the error
// reply when the event is collected. Any other message gets a plain event object. The sender
// property is `sender` either way. `page` is the contents the message came from; it is watched,
// not owned. Main thread only.

#ifndef APP_API_PAGE_CHANNEL_REPLY_H_
#define APP_API_PAGE_CHANNEL_REPLY_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include "runtime_base/ipc/host_message.h"
#include "runtime_base/ipc/reply_target.h"

namespace app {

// The event object for `message` from `page`; empty only when the engine could make no object.
v8::Local<v8::Object> MakeChannelMessageEvent(v8::Isolate* isolate, v8::Local<v8::Value> sender,
                                              runtime_base::ReplyTarget* page,
                                              const runtime_base::HostMessage& message);

// Sends the error reply for a request that waits, so the page stops waiting; answers the send's
// verdict. A message that waits for nothing needs no answer: false, nothing sent.
bool RefuseChannelRequest(runtime_base::ReplyTarget* page,
                          const runtime_base::HostMessage& message);

}  // namespace app

#endif  // APP_API_PAGE_CHANNEL_REPLY_H_
