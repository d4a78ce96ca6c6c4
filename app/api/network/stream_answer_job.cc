#include "app/api/network/stream_answer_job.h"

#include <v8-container.h>
#include <v8-context.h>
#include <v8-exception.h>
#include <v8-external.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-object.h>
#include <v8-primitive.h>
#include <v8-typed-array.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <mutex>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/tasks/task_runner.h"
#include "base/text/ascii_case.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/threads/host_threads.h"

namespace app {
namespace {

constexpr const char* kEventNames[] = {"data", "end", "error"};

v8::Local<v8::String> Text(v8::Isolate* isolate, const char* text) {
  return v8::String::NewFromUtf8(isolate, text).ToLocalChecked();
}

std::string ToUtf8(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Utf8Value text(isolate, value);
  return *text == nullptr ? std::string() : std::string(*text, text.length());
}

}  // namespace

// What both threads share for one stream answer. The queue and flags are guarded by the mutex;
// the script handles belong to the main thread, where the core is also destroyed.
class StreamCore final : public base::RefCountedObject {
 public:
  StreamCore() : main_runner_(runtime_base::GetHostThreadRunner(runtime_base::kHostThreadMain)) {}

  // Main thread: reads the answer, builds the headers and subscribes to the stream.
  void OnRawAnswer(v8::Isolate* isolate, v8::Local<v8::Value> answer);
  // Network thread: the headers, or the error that fails the request.
  int TakeHeaders(runtime_base::ResponseHeaders* out) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (failure_ != 0) return failure_;
    if (!have_headers_) return runtime_base::kNetFailed;
    *out = headers_;
    return 0;
  }
  // Network thread: asks the main thread for up to `size` bytes, answered to `job`.
  void RequestRead(int size, base::WeakLink<StreamAnswerJob> job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      read_pending_ = true;
      pending_size_ = size;
      pending_job_ = std::move(job);
    }
    main_runner_->PostTask(KILN_FROM_HERE,
                           base::BindOnce(&StreamCore::Deliver, base::RefPtr<StreamCore>(this)));
  }

 private:
  struct Listener {
    StreamCore* core;
    int kind;
  };

  ~StreamCore() override;
  void RemoveListeners();
  void OnLastRelease() const override;
  void Fail(int error) {
    std::lock_guard<std::mutex> lock(mutex_);
    failure_ = error;
    ended_ = errored_ = true;
  }
  // Main thread: answers the pending read when there is something to answer with.
  void Deliver();
  static void OnEvent(const v8::FunctionCallbackInfo<v8::Value>& info);

  base::RefPtr<base::TaskRunner> main_runner_;
  std::mutex mutex_;
  std::deque<char> queue_;
  bool ended_ = false;
  bool errored_ = false;
  int failure_ = 0;
  bool have_headers_ = false;
  runtime_base::ResponseHeaders headers_;
  bool read_pending_ = false;
  int pending_size_ = 0;
  base::WeakLink<StreamAnswerJob> pending_job_;
  // Main thread only.
  v8::Isolate* isolate_ = nullptr;
  std::unique_ptr<v8::Global<v8::Object>> stream_;
  std::array<std::unique_ptr<v8::Global<v8::Function>>, 3> listeners_;
  std::array<std::unique_ptr<Listener>, 3> listener_data_;
};

StreamCore::~StreamCore() {
  // Listeners first stop reaching the core; a block whose listener cannot be removed from the
  // stream is kept (cleared), so that a later event finds no core instead of a freed one.
  for (auto& data : listener_data_) {
    if (data) data->core = nullptr;
  }
  if (isolate_ != nullptr && stream_) RemoveListeners();
  for (auto& data : listener_data_) (void)data.release();
}

void StreamCore::RemoveListeners() {
  v8::HandleScope scope(isolate_);
  v8::Local<v8::Object> stream = stream_->Get(isolate_);
  v8::Local<v8::Context> context = stream->GetCreationContextChecked();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Value> remove;
  if (!stream->Get(context, Text(isolate_, "removeListener")).ToLocal(&remove) ||
      !remove->IsFunction()) {
    return;
  }
  for (size_t i = 0; i < listeners_.size(); ++i) {
    if (!listeners_[i]) continue;
    v8::Local<v8::Value> argv[] = {Text(isolate_, kEventNames[i]), listeners_[i]->Get(isolate_)};
    if (!remove.As<v8::Function>()->Call(context, stream, 2, argv).IsEmpty()) {
      listener_data_[i].reset();
    }
  }
}

void StreamCore::OnLastRelease() const {
  auto* self = const_cast<StreamCore*>(this);
  if (main_runner_ == nullptr || main_runner_->IsCurrentSequence()) {
    delete self;
    return;
  }
  if (main_runner_->PostTask(KILN_FROM_HERE,
                             base::BindOnce([](StreamCore* doomed) { delete doomed; }, self))) {
    return;
  }
  // The main thread is gone with its engine: its handles are left untouched.
  self->isolate_ = nullptr;
  (void)self->stream_.release();
  for (auto& listener : self->listeners_) (void)listener.release();
  for (auto& data : self->listener_data_) {
    if (data) data->core = nullptr;
    (void)data.release();
  }
  delete self;
}

void StreamCore::OnRawAnswer(v8::Isolate* isolate, v8::Local<v8::Value> answer) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (answer.IsEmpty() || !answer->IsObject() || answer->IsFunction()) {
    return Fail(runtime_base::kNetFailed);
  }
  v8::Local<v8::Object> object = answer.As<v8::Object>();
  v8::TryCatch try_catch(isolate);
  int status = 200;
  v8::Local<v8::Value> status_value;
  if (object->Get(context, Text(isolate, "statusCode")).ToLocal(&status_value) &&
      status_value->IsInt32()) {
    status = status_value.As<v8::Int32>()->Value();
  }
  if (status < 100 || status > 599) return Fail(runtime_base::kNetInvalidHeader);
  runtime_base::ResponseHeaders headers = runtime_base::ResponseHeaders::FromStatus(status);
  v8::Local<v8::Value> header_value;
  if (object->Get(context, Text(isolate, "headers")).ToLocal(&header_value) &&
      header_value->IsObject()) {
    v8::Local<v8::Object> header_object = header_value.As<v8::Object>();
    v8::Local<v8::Array> names;
    if (header_object->GetOwnPropertyNames(context).ToLocal(&names)) {
      for (uint32_t i = 0; i < names->Length(); ++i) {
        v8::Local<v8::Value> name;
        v8::Local<v8::Value> value;
        if (!names->Get(context, i).ToLocal(&name) ||
            !header_object->Get(context, name).ToLocal(&value)) {
          continue;
        }
        // Script texts are refused, not cleaned, when they would break the header block.
        if (!headers.AddHeader(ToUtf8(isolate, name), ToUtf8(isolate, value))) {
          return Fail(runtime_base::kNetInvalidHeader);
        }
      }
    }
  }
  v8::Local<v8::Value> stream = object;
  v8::Local<v8::String> data_key = Text(isolate, "data");
  if (object->Has(context, data_key).FromMaybe(false)) {
    if (!object->Get(context, data_key).ToLocal(&stream)) return Fail(runtime_base::kNetFailed);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    headers_ = std::move(headers);
    have_headers_ = true;
  }
  if (stream.IsEmpty() || stream->IsNullOrUndefined()) {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    return;
  }
  v8::Local<v8::Value> on;
  v8::Local<v8::Value> remove;
  if (!stream->IsObject() ||
      !stream.As<v8::Object>()->Get(context, Text(isolate, "on")).ToLocal(&on) ||
      !stream.As<v8::Object>()->Get(context, Text(isolate, "removeListener")).ToLocal(&remove) ||
      !on->IsFunction() || !remove->IsFunction()) {
    return Fail(runtime_base::kNetFailed);
  }
  isolate_ = isolate;
  stream_ = std::make_unique<v8::Global<v8::Object>>(isolate, stream.As<v8::Object>());
  for (int i = 0; i < 3; ++i) {
    listener_data_[i] = std::make_unique<Listener>(Listener{this, i});
    v8::Local<v8::Function> listener;
    if (!v8::Function::New(context, &StreamCore::OnEvent,
                           v8::External::New(isolate, listener_data_[i].get()))
             .ToLocal(&listener)) {
      return Fail(runtime_base::kNetFailed);
    }
    listeners_[i] = std::make_unique<v8::Global<v8::Function>>(isolate, listener);
    v8::Local<v8::Value> argv[] = {Text(isolate, kEventNames[i]), listener};
    if (on.As<v8::Function>()->Call(context, stream, 2, argv).IsEmpty()) {
      return Fail(runtime_base::kNetFailed);
    }
  }
}

void StreamCore::OnEvent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* listener = static_cast<Listener*>(info.Data().As<v8::External>()->Value());
  StreamCore* core = listener->core;
  if (core == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(core->mutex_);
    if (core->ended_ || core->errored_) return;
    switch (listener->kind) {
      case 0:
        if (info.Length() > 0 && info[0]->IsArrayBufferView()) {
          v8::Local<v8::ArrayBufferView> view = info[0].As<v8::ArrayBufferView>();
          std::string bytes(view->ByteLength(), '\0');
          view->CopyContents(bytes.data(), bytes.size());
          core->queue_.insert(core->queue_.end(), bytes.begin(), bytes.end());
        }
        break;
      case 1:
        core->ended_ = true;
        break;
      case 2:
        core->errored_ = true;
        break;
    }
  }
  core->Deliver();
}

void StreamCore::Deliver() {
  std::string bytes;
  int result = 0;
  base::WeakLink<StreamAnswerJob> job;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!read_pending_) return;
    if (!queue_.empty()) {
      size_t count = std::min(queue_.size(), static_cast<size_t>(pending_size_));
      bytes.assign(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
      queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
      result = static_cast<int>(count);
    } else if (errored_) {
      result = runtime_base::kNetFailed;
    } else if (!ended_) {
      return;  // Stays pending until the stream says more.
    }
    read_pending_ = false;
    job = std::move(pending_job_);
  }
  // The link is only carried here; it is tested on the network thread, where the job lives.
  runtime_base::PostTaskToThread(
      runtime_base::kHostThreadIo, KILN_FROM_HERE,
      base::BindOnce(&StreamAnswerJob::DidRead, std::move(job), std::move(bytes), result));
}

StreamAnswerJob::StreamAnswerJob(runtime_base::UrlRequest* request,
                                 base::RefPtr<ScriptFunctionHolder> handler)
    : ScriptAnsweredJob(request, std::move(handler)), core_(base::MakeRefCounted<StreamCore>()) {}

StreamAnswerJob::~StreamAnswerJob() {
  stream_weak_links_.Invalidate();
  core_ = nullptr;
}

void StreamAnswerJob::Kill() {
  stream_weak_links_.Invalidate();
  pending_buffer_ = nullptr;
  core_ = nullptr;
  ScriptAnsweredJob::Kill();
}

RawAnswerCallback StreamAnswerJob::MakeRawAnswerCallback() {
  return base::BindOnce(&StreamCore::OnRawAnswer, core_);
}

void StreamAnswerJob::StartWithAnswer(std::unique_ptr<base::Value> answer) {
  runtime_base::ResponseHeaders headers;
  int error = core_ ? core_->TakeHeaders(&headers) : runtime_base::kNetAborted;
  if (error != 0) return FailWith(error);
  NotifyHeadersComplete(std::move(headers));
}

int StreamAnswerJob::ReadRawData(char* buffer, int size) {
  if (!core_) return runtime_base::kNetAborted;
  pending_buffer_ = buffer;
  core_->RequestRead(size, stream_weak_links_.GetWeakLink());
  return runtime_base::kNetIoPending;
}

void StreamAnswerJob::DidRead(std::string bytes, int result) {
  char* buffer = std::exchange(pending_buffer_, nullptr);
  if (buffer == nullptr) return;
  if (result > 0) std::memcpy(buffer, bytes.data(), bytes.size());
  if (result <= 0) core_ = nullptr;
  NotifyReadComplete(result);
}

runtime_base::ContentCoding StreamAnswerJob::GetContentCoding(
    const runtime_base::ResponseHeaders& headers) const {
  for (const auto& [name, value] : headers.headers()) {
    if (!base::EqualIgnoringAsciiCase(name, "content-encoding")) continue;
    runtime_base::ContentCoding coding = runtime_base::ContentCodingFromName(value);
    if (coding != runtime_base::ContentCoding::kNone) return coding;
  }
  return runtime_base::ContentCoding::kNone;
}

}  // namespace app
