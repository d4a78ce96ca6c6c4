/*
 * Connects the script contexts of sandboxed pages with the main process. When a frame gets a
 * context, a bootstrap function runs in it and returns a dispatch object, which is kept under a
 * private key on the global object. Channel messages then reach the page as method calls on that
 * object, and so does the release of the context. The client also installs the image file reader
 * and the module load gate, and takes them back when it is destroyed.
 */
#include "app/api/sandboxed_page_client.h"

#include <memory>
#include <utility>

#include "app/api/binding/value_conversion.h"
#include "app/api/image/image_loading.h"
#include "app/api/image/image_module.h"
#include "app/api/page_runtime_client.h"
#include "app/api/preferences_getter.h"
#include "app/api/process/linked_module_loader.h"
#include "app/api/process/process_module.h"
#include "app/messages/host_message_kinds.h"
#include "app/services/inspection/page_inspection_endpoint.h"
#include "base/check/check.h"
#include "runtime_base/ipc/message_dispatch.h"

namespace app {

namespace {

constexpr char kDispatchKey[] = "kiln.page";

// ForApi gives the same key for the same name in an isolate, so storing and fetching agree without
// a kept handle. Page script cannot list or read a private property.
v8::Local<v8::Private> DispatchKey(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate, v8::String::NewFromUtf8Literal(isolate, kDispatchKey));
}

}  // namespace

void SetHiddenDispatchObject(v8::Local<v8::Context> context, v8::Local<v8::Object> dispatch) {
  context->Global()->SetPrivate(context, DispatchKey(context->GetIsolate()), dispatch).IsJust();
}

// Does nothing when the context has no dispatch object, as in a frame with sandbox flags or after
// a bootstrap that threw, or when the object has no such function. The caller is not told.
void CallHiddenDispatchMethod(v8::Local<v8::Context> context, const char* method,
                              std::vector<v8::Local<v8::Value>> arguments) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> dispatch;
  if (!context->Global()->GetPrivate(context, DispatchKey(isolate)).ToLocal(&dispatch) ||
      !dispatch->IsObject()) {
    return;
  }
  v8::Local<v8::Value> function;
  v8::Local<v8::String> name;
  if (!v8::String::NewFromUtf8(isolate, method).ToLocal(&name) ||
      !dispatch.As<v8::Object>()->Get(context, name).ToLocal(&function) ||
      !function->IsFunction()) {
    return;
  }
  // An exception thrown by the called function ends here and does not reach the caller.
  v8::TryCatch try_catch(isolate);
  function.As<v8::Function>()
      ->Call(context, dispatch, static_cast<int>(arguments.size()), arguments.data())
      .IsEmpty();
}

SandboxedFrameObserver::SandboxedFrameObserver(runtime_base::DocumentFrame* frame)
    : FrameObserver(frame->page_frame()), document_(frame) {}

bool SandboxedFrameObserver::OnMessageReceived(const runtime_base::HostMessage& message) {
  if (message.type() != ChannelDeliverMessage::kType) return false;
  KILN_DISPATCH_HOST_MESSAGE(ChannelDeliverMessage, message, this,
                             &SandboxedFrameObserver::OnChannelMessage);
  return true;
}

void SandboxedFrameObserver::OnChannelMessage(bool all_frames, const std::u16string& channel,
                                              const base::ValueList& arguments) {
  EmitChannelMessage(document_, channel, arguments);
  // Only direct children are added: with children A and B, and C inside A, the message goes to
  // this frame, A and B, but not to C.
  if (!all_frames) return;
  std::vector<runtime_base::DocumentFrame*> children;
  for (const auto& child : document_->children()) children.push_back(child.get());
  for (runtime_base::DocumentFrame* child : children) EmitChannelMessage(child, channel, arguments);
}

void SandboxedFrameObserver::EmitChannelMessage(runtime_base::DocumentFrame* frame,
                                                const std::u16string& channel,
                                                const base::ValueList& arguments) {
  // A frame without a script context is skipped, so a delivery does not create one.
  if (frame == nullptr || !frame->has_script_context()) return;
  v8::Isolate* isolate = runtime_base::PageScriptEngine::Get()->isolate();
  v8::HandleScope handles(isolate);
  v8::Local<v8::Context> context = frame->GetScriptContext();
  // Entered before the arguments are converted, so that objects made for them belong to this
  // frame's context.
  v8::Context::Scope scope(context);
  v8::Local<v8::String> name;
  if (!v8::String::NewFromTwoByte(isolate, reinterpret_cast<const uint16_t*>(channel.data()),
                                  v8::NewStringType::kNormal, static_cast<int>(channel.size()))
           .ToLocal(&name)) {
    return;
  }
  CallHiddenDispatchMethod(context, kDispatchMessageMethod,
                           {name, ToScriptValue(isolate, arguments)});
}

namespace {

// The image module's files, asked of the main process for the frame whose script runs; it
// answers only for paths granted to this process, and never to a frame of another origin.
bool ReadImageFileThroughMainProcess(const std::u16string& path, std::string* bytes) {
  runtime_base::DocumentFrame* frame =
      runtime_base::DocumentFrame::Current(v8::Isolate::GetCurrent());
  if (frame == nullptr) return false;
  // Starts as refused, so an answer that leaves it unset counts as a failure; the caller's bytes
  // are written only on success.
  int32_t result = kGrantedFileRefused;
  std::string answer;
  if (!frame->Send(
          std::make_unique<GrantedFileReadRequest>(frame->routing_id(), path, &result, &answer)) ||
      result != kGrantedFileRead) {
    return false;
  }
  *bytes = std::move(answer);
  return true;
}

}  // namespace

SandboxedPageClient::SandboxedPageClient(const base::CommandLine* line) : PageProcessClient(line) {
  RegisterImageModule();
  // Nothing of a sandboxed page reads a local file itself, and only the page's own documents
  // reach its modules.
  SetImageFileReader(&ReadImageFileThroughMainProcess);
  SetModuleLoadGate(&MayLoadPageModules);
}

SandboxedPageClient::~SandboxedPageClient() {
  // Each hook is cleared only if it is still the one set by the constructor, so a replacement
  // installed since then stays in place.
  if (GetImageFileReader() == &ReadImageFileThroughMainProcess) SetImageFileReader(nullptr);
  if (GetModuleLoadGate() == &MayLoadPageModules) SetModuleLoadGate(nullptr);
}

void SandboxedPageClient::DidCreateFrame(runtime_base::DocumentFrame* frame) {
  OnFrameCreated(frame);
  AttachFrameObserver(frame);
}

void SandboxedPageClient::AttachFrameObserver(runtime_base::DocumentFrame* frame) {
  frame->AttachObserver(std::make_unique<SandboxedFrameObserver>(frame));
  frame->AttachObserver(std::make_unique<PageInspectionEndpoint>(frame));
  ApplyBackgroundColour(frame);
}

void SandboxedPageClient::DidCreateScriptContext(runtime_base::DocumentFrame* frame,
                                                 v8::Local<v8::Context> context) {
  // A sandboxed document gets neither the binding object nor the preload.
  if (frame->sandbox_flags() != 0) return;
  SetUpScriptContext(context);
}

void SandboxedPageClient::WillReleaseScriptContext(runtime_base::DocumentFrame*,
                                                   v8::Local<v8::Context> context) {
  ReleaseScriptContext(context);
}

void SandboxedPageClient::SetUpScriptContext(v8::Local<v8::Context> context) {
  std::string preload = command_line().SwitchValueNarrow(kSandboxPreloadSwitch);
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handles(isolate);
  v8::Context::Scope scope(context);
  v8::Local<v8::Function> function =
      CompileBootstrapFunction(context, kSandboxedBootstrapEntry, &bootstrap_source_);
  v8::Local<v8::Object> binding = v8::Object::New(isolate);
  InstallSandboxProcessFunctions(binding, context);
  InstallPreferencesGetter(&controllers()->preferences(), isolate, binding);
  // The bootstrap takes the binding object first and the preload text second; the count 2 in the
  // call must match this array.
  v8::Local<v8::Value> arguments[] = {
      binding, v8::String::NewFromUtf8(isolate, preload.c_str()).ToLocalChecked()};
  // A bootstrap that throws or returns no object leaves the context without a dispatch object;
  // later messages and the release then do nothing there.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> dispatch;
  if (function->Call(context, v8::Undefined(isolate), 2, arguments).ToLocal(&dispatch) &&
      dispatch->IsObject()) {
    SetHiddenDispatchObject(context, dispatch.As<v8::Object>());
  }
}

void SandboxedPageClient::ReleaseScriptContext(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handles(isolate);
  v8::Context::Scope scope(context);
  // The page's side is told while its context can still run script; for a frame that was not set
  // up this finds no object and returns.
  CallHiddenDispatchMethod(context, kDispatchReleaseMethod, {});
}

}  // namespace app
