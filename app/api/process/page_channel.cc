#include "app/api/process/page_channel.h"

#include <memory>
#include <utility>
#include <vector>

#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/script_events.h"
#include "app/api/binding/script_function_call.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/binding/value_conversion.h"
#include "app/messages/host_message_kinds.h"
#include "base/callback/bind.h"
#include "base/trace/trace_scope.h"
#include "runtime_base/ipc/message_dispatch.h"

namespace app {

namespace {

// The isolated world of the application's page scripts (the frame observers' world 999).
constexpr int32_t kApplicationWorldId = 999;

// The private key of the emitter on a context's global object.
constexpr char kEmitterKey[] = "kch";

v8::Local<v8::Private> EmitterKey(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate, v8::String::NewFromUtf8Literal(isolate, kEmitterKey));
}

// Reads (channel, arguments) for the two send functions; false with the argument error thrown.
bool ReadSendArguments(ArgumentCursor* cursor, std::u16string* channel, base::ValueList* list) {
  if (!cursor->HasNext() || !cursor->PeekNext()->IsString()) {
    if (!cursor->HasNext()) cursor->SetInsufficient();
    cursor->ThrowError();
    return false;
  }
  if (!ScriptValueToWideString(cursor->PeekNext(), channel)) {
    cursor->ThrowError();
    return false;
  }
  cursor->Advance();
  if (!cursor->HasNext()) {
    cursor->SetInsufficient();
    cursor->ThrowError();
    return false;
  }
  if (!ToValueList(cursor->isolate(), cursor->PeekNext(), list)) {
    cursor->ThrowError();
    return false;
  }
  cursor->Advance();
  return true;
}

void SendFromScript(ArgumentCursor* cursor) {
  std::u16string channel;
  base::ValueList arguments;
  if (!ReadSendArguments(cursor, &channel, &arguments)) return;
  v8::MicrotasksScope microtasks(cursor->isolate(), v8::MicrotasksScope::kRunMicrotasks);
  SendChannelMessage(cursor->isolate(), channel, arguments);
}

v8::Local<v8::Value> SendSyncFromScript(ArgumentCursor* cursor) {
  std::u16string channel;
  base::ValueList arguments;
  v8::Isolate* isolate = cursor->isolate();
  if (!ReadSendArguments(cursor, &channel, &arguments)) return v8::Local<v8::Value>();
  std::u16string reply;
  {
    v8::MicrotasksScope microtasks(isolate, v8::MicrotasksScope::kRunMicrotasks);
    reply = SendChannelMessageSync(isolate, channel, arguments);
  }
  v8::Local<v8::String> text;
  if (!v8::String::NewFromTwoByte(isolate, reinterpret_cast<const uint16_t*>(reply.data()),
                                  v8::NewStringType::kNormal, static_cast<int>(reply.size()))
           .ToLocal(&text)) {
    return v8::Local<v8::Value>();
  }
  return text;
}

}  // namespace

void InstallChannelFunctions(v8::Local<v8::Object> object, v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Context::Scope scope(context);
  struct Entry {
    const char* name;
    v8::Local<v8::FunctionTemplate> function;
  } entries[] = {
      {kSendChannelFunctionName, CreateFunctionTemplate(isolate, &SendFromScript)},
      {kSendChannelSyncFunctionName, CreateFunctionTemplate(isolate, &SendSyncFromScript)},
  };
  for (const Entry& entry : entries) {
    v8::Local<v8::Function> function;
    if (!entry.function->GetFunction(context).ToLocal(&function)) continue;
    v8::Local<v8::String> name = v8::String::NewFromUtf8(isolate, entry.name).ToLocalChecked();
    object->Set(context, name, function).IsJust();  // a failed set is ignored
  }
}

void SetChannelEmitter(v8::Local<v8::Context> context, v8::Local<v8::Object> emitter) {
  context->Global()->SetPrivate(context, EmitterKey(context->GetIsolate()), emitter).IsJust();
}

v8::Local<v8::Object> GetChannelEmitter(v8::Local<v8::Context> context) {
  v8::Local<v8::Value> value;
  if (!context->Global()->GetPrivate(context, EmitterKey(context->GetIsolate())).ToLocal(&value) ||
      !value->IsObject()) {
    return v8::Local<v8::Object>();
  }
  return value.As<v8::Object>();
}

runtime_base::DocumentFrame* GetCurrentPageSender(v8::Isolate* isolate) {
  runtime_base::DocumentFrame* frame = runtime_base::DocumentFrame::Current(isolate);
  if (frame == nullptr) return nullptr;
  return frame->page()->main_frame();
}

void SendChannelMessage(v8::Isolate* isolate, const std::u16string& channel,
                        const base::ValueList& arguments) {
  runtime_base::DocumentFrame* sender = GetCurrentPageSender(isolate);
  if (sender == nullptr) return;
  if (!sender->Send(std::make_unique<ChannelMessage>(sender->routing_id(), channel, arguments))) {
    ThrowErrorKindB(isolate, kChannelSendFailedMessage);
  }
}

std::u16string SendChannelMessageSync(v8::Isolate* isolate, const std::u16string& channel,
                                      const base::ValueList& arguments) {
  std::u16string reply;
  runtime_base::DocumentFrame* sender = GetCurrentPageSender(isolate);
  if (sender == nullptr) return reply;
  if (!sender->Send(
          std::make_unique<ChannelSyncMessage>(sender->routing_id(), channel, arguments, &reply))) {
    ThrowErrorKindB(isolate, kChannelSyncSendFailedMessage);
    reply.clear();
  }
  return reply;
}

PageChannelObserver::PageChannelObserver(runtime_base::DocumentFrame* frame, bool isolated_world)
    : FrameObserver(frame->page_frame()), document_(frame), isolated_world_(isolated_world) {}

bool PageChannelObserver::OnMessageReceived(const runtime_base::HostMessage& message) {
  switch (message.type()) {
    case ChannelDeliverMessage::kType:
      KILN_DISPATCH_HOST_MESSAGE(ChannelDeliverMessage, message, this,
                                 &PageChannelObserver::OnChannelMessage);
      return true;
    case ChannelNoPayloadRequestMessage::kType:
      KILN_DISPATCH_HOST_MESSAGE(ChannelNoPayloadRequestMessage, message, this,
                                 &PageChannelObserver::OnNoPayloadRequest);
      return true;
  }
  return false;
}

void PageChannelObserver::OnScriptContextCreated(int32_t) { script_ready_ = true; }

void PageChannelObserver::OnChannelMessage(bool all_frames, const std::u16string& channel,
                                           const base::ValueList& arguments) {
  if (!script_ready_) return;
  EmitChannelMessage(document_, channel, arguments);
  if (!all_frames) return;
  // A copy of the list: a script may replace the frame's document while it handles the message.
  std::vector<runtime_base::DocumentFrame*> children;
  for (const auto& child : document_->children()) children.push_back(child.get());
  for (runtime_base::DocumentFrame* child : children) {
    EmitChannelMessage(child, channel, arguments);
  }
}

void PageChannelObserver::OnNoPayloadRequest() {
  // The page stand-in has no engine service that this request drives; it is read and dropped.
}

void PageChannelObserver::EmitChannelMessage(runtime_base::DocumentFrame* frame,
                                             const std::u16string& channel,
                                             const base::ValueList& arguments) {
  if (!frame->has_script_context()) return;
  runtime_base::PageScriptEngine* engine = runtime_base::PageScriptEngine::Get();
  if (engine == nullptr) return;
  v8::Isolate* isolate = engine->isolate();
  v8::HandleScope handles(isolate);
  // The world whose context holds the application's environment: world 999 of an isolated page's
  // main frame, the main world otherwise (and for a frame without an engine, which has no worlds).
  v8::Local<v8::Context> context = frame->GetScriptContext();
  if (isolated_world_ && frame->is_main_frame() && frame->engine_frame() != nullptr &&
      frame->engine_frame()->ShowsDocuments()) {
    context = frame->GetIsolatedWorldContext(kApplicationWorldId);
    if (context.IsEmpty()) return;
  }
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Object> emitter = GetChannelEmitter(context);
  if (emitter.IsEmpty()) return;
  v8::Local<v8::Value> array = ToScriptValue(isolate, arguments);
  std::vector<v8::Local<v8::Value>> call_arguments;
  call_arguments.push_back(CreateEventObject(isolate, emitter));
  if (!array.IsEmpty() && array->IsArray()) {
    v8::Local<v8::Array> elements = array.As<v8::Array>();
    for (uint32_t i = 0; i < elements->Length(); ++i) {
      v8::Local<v8::Value> element;
      if (!elements->Get(context, i).ToLocal(&element)) element = v8::Undefined(isolate);
      call_arguments.push_back(element);
    }
  }
  EmitScriptEvent(isolate, emitter, channel, static_cast<int>(call_arguments.size()),
                  call_arguments.data());
}

}  // namespace app
