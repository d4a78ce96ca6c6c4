// The page process's end of the application's named channels: the functions a page's scripts send
// with (asynchronously, or waiting for the main process's text answer), and PageChannelObserver,
// the per-frame observer that hands the main process's channel messages to the page's scripts.
//
//   // when a context's bootstrap runs:
//   v8::Local<v8::Object> options = v8::Object::New(isolate);
//   app::InstallChannelFunctions(options, context);     // options.post, options.postSync
//   // the emitter the bootstrap answers with is kept on the context's global:
//   app::SetChannelEmitter(context, emitter);
//   // per frame, owned by it:
//   frame->AttachObserver(std::make_unique<app::PageChannelObserver>(frame, isolated_world));
//
// Page scripts call post(channel, arguments) and postSync(channel, arguments): the channel is a
// string and the arguments an array of values (converted to a value list); any other argument
// throws the argument error and sends nothing. Both go to the main process routed to the page's
// view (its main frame's routing id) of the frame whose script runs; without such a frame nothing
// is sent and postSync answers an empty string; a send that fails throws an error (kind B), and
// postSync then answers the empty string. A delivered message reaches the frame's emitter as
// emitter._emitNativeEvent(channel, event, ...arguments), the event's sender being the emitter;
// with all-frames it also reaches the frame's direct children, in order, never a grandchild.
// Messages that arrive before the frame's first context has its emitter are dropped, as are
// messages for a context without one. Page process's main thread only.

#ifndef APP_API_PROCESS_PAGE_CHANNEL_H_
#define APP_API_PROCESS_PAGE_CHANNEL_H_

#include <stdint.h>

#include <string>

#include <v8.h>

#include "base/values/value_list.h"
#include "runtime_base/ipc/host_message.h"
#include "runtime_base/page/document_page.h"
#include "runtime_base/page/page_frame.h"

namespace app {

// The function names on the bootstrap's options object.
inline constexpr char kSendChannelFunctionName[] = "post";
inline constexpr char kSendChannelSyncFunctionName[] = "postSync";
// The errors thrown when the main process cannot be reached.
inline constexpr char kChannelSendFailedMessage[] = "the channel message could not be sent";
inline constexpr char kChannelSyncSendFailedMessage[] =
    "the synchronous channel message could not be sent";

// Sets the two send functions on `object` in `context`.
void InstallChannelFunctions(v8::Local<v8::Object> object, v8::Local<v8::Context> context);

// Keeps `emitter` as the receiver of the context's channel messages (a private value of the
// context's global object).
void SetChannelEmitter(v8::Local<v8::Context> context, v8::Local<v8::Object> emitter);
// The context's emitter; empty when it has none (or the value there is no object).
v8::Local<v8::Object> GetChannelEmitter(v8::Local<v8::Context> context);

// The sender of the page whose script runs now: its main frame, or null.
runtime_base::DocumentFrame* GetCurrentPageSender(v8::Isolate* isolate);

// The two send operations themselves (what the installed functions run once their arguments
// read). SendChannelMessageSync answers the main process's reply.
void SendChannelMessage(v8::Isolate* isolate, const std::u16string& channel,
                        const base::ValueList& arguments);
std::u16string SendChannelMessageSync(v8::Isolate* isolate, const std::u16string& channel,
                                      const base::ValueList& arguments);

class PageChannelObserver final : public runtime_base::FrameObserver {
 public:
  // `isolated_world`: deliver into world 999's context of a main frame (where the application's
  // environment is), and into the main world's of child frames.
  PageChannelObserver(runtime_base::DocumentFrame* frame, bool isolated_world);

  bool OnMessageReceived(const runtime_base::HostMessage& message) override;
  // The frame's first context exists: messages are delivered from now on.
  void OnScriptContextCreated(int32_t world_id) override;

  bool script_ready() const { return script_ready_; }

 private:
  void OnChannelMessage(bool all_frames, const std::u16string& channel,
                        const base::ValueList& arguments);
  void OnNoPayloadRequest();
  void EmitChannelMessage(runtime_base::DocumentFrame* frame, const std::u16string& channel,
                          const base::ValueList& arguments);

  runtime_base::DocumentFrame* const document_;
  const bool isolated_world_;
  bool script_ready_ = false;
};

}  // namespace app

#endif  // APP_API_PROCESS_PAGE_CHANNEL_H_
