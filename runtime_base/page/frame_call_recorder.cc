#include "runtime_base/page/frame_call_recorder.h"

#include <algorithm>
#include <utility>

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/page/engine_view.h"

namespace runtime_base {

namespace {

std::vector<FrameCallRecorder*>& LiveRecorders() {
  static auto* recorders = new std::vector<FrameCallRecorder*>();
  return *recorders;
}

}  // namespace

FrameCallRecorder::FrameCallRecorder(FrameCallRecorder* main_frame, HostMessageSender* sender,
                                     int32_t routing_id)
    : main_frame_(main_frame), sender_(sender), routing_id_(routing_id) {
  LiveRecorders().push_back(this);
}

FrameCallRecorder::~FrameCallRecorder() {
  auto& live = LiveRecorders();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void FrameCallRecorder::ForEachLive(const std::function<void(FrameCallRecorder*)>& visit) {
  const std::vector<FrameCallRecorder*> snapshot = LiveRecorders();
  for (FrameCallRecorder* recorder : snapshot) visit(recorder);
}

void FrameCallRecorder::SetScriptContext(v8::Isolate* isolate, v8::Local<v8::Context> context) {
  isolate_ = isolate;
  context_.Reset(isolate, context);
}

void FrameCallRecorder::RequestExecuteScript(
    std::u16string code, bool user_gesture, std::unique_ptr<ScriptRunCompletionClient> completion) {
  base::GetCurrentTaskRunner()->PostTask(
      KILN_FROM_HERE, base::BindOnce(
                          [](base::WeakLink<FrameCallRecorder> frame, std::u16string code,
                             ScriptRunCompletionClient* completion) {
                            std::unique_ptr<ScriptRunCompletionClient> owned(completion);
                            // A frame that went before the task ran reports nothing; the completion
                            // goes.
                            if (frame) frame->RunScript(std::move(code), std::move(owned));
                          },
                          GetWeakLink(), std::move(code), completion.release()));
}

void FrameCallRecorder::RunScript(std::u16string code,
                                  std::unique_ptr<ScriptRunCompletionClient> completion) {
  if (isolate_ == nullptr || context_.IsEmpty()) {
    completion->DidCompleteScriptRun({});
    return;
  }
  v8::HandleScope handles(isolate_);
  v8::Local<v8::Context> context = context_.Get(isolate_);
  v8::Context::Scope scope(context);
  std::vector<v8::Local<v8::Value>> results(1);
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::String> source;
  v8::Local<v8::Script> script;
  if (v8::String::NewFromTwoByte(isolate_, reinterpret_cast<const uint16_t*>(code.data()),
                                 v8::NewStringType::kNormal, static_cast<int>(code.size()))
          .ToLocal(&source) &&
      v8::Script::Compile(context, source).ToLocal(&script)) {
    // A script that throws leaves its result empty.
    if (!script->Run(context).ToLocal(&results[0])) results[0] = v8::Local<v8::Value>();
  }
  completion->DidCompleteScriptRun(results);
}

bool FrameCallRecorder::Send(std::unique_ptr<HostMessage> message) {
  return sender_ != nullptr && sender_->Send(std::move(message));
}

void FrameCallRecorder::ZoomLimitsChanged(double minimum, double maximum) {
  zoom_minimum_ = minimum;
  zoom_maximum_ = maximum;
  has_zoom_limits_ = true;
}

void FrameCallRecorder::DetachGuest(int32_t instance_id) {
  guests_.erase(std::remove(guests_.begin(), guests_.end(), instance_id), guests_.end());
}

void FrameCallRecorder::SetIsolatedWorldName(int32_t world_id, std::u16string name) {
  world_calls_.push_back(std::to_string(world_id) + " name " + base::ConvertWideToUtf8(name));
  if (engine_frame_ != nullptr) engine_frame_->SetIsolatedWorldName(world_id, name);
}

void FrameCallRecorder::SetIsolatedWorldSecurityOrigin(int32_t world_id, std::string origin) {
  world_calls_.push_back(std::to_string(world_id) + " origin " + origin);
  if (engine_frame_ != nullptr) engine_frame_->SetIsolatedWorldSecurityOrigin(world_id, origin);
}

void FrameCallRecorder::ExecuteScriptInIsolatedWorld(int32_t world_id,
                                                     std::vector<std::u16string> sources) {
  for (const std::u16string& source : sources) {
    world_calls_.push_back(std::to_string(world_id) + " run " + base::ConvertWideToUtf8(source));
  }
  if (engine_frame_ != nullptr) engine_frame_->ExecuteScriptInIsolatedWorld(world_id, sources);
}

}  // namespace runtime_base
