/*
 * Runs a script's text in a separate V8 context whose document.write and writeln append to a
 * string, and returns that string. Evaluate makes the context on first use, clears the buffer,
 * compiles the script and runs it while a helper thread waits to stop it. The native callbacks
 * reach the evaluator through a raw pointer kept in the context, so the evaluator must outlive any
 * script that can call them. Scripts given to one evaluator share their globals.
 */
#include "engine/dom/parser/document_write_evaluator.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/dom/nodes/document.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {
namespace {

bool g_enabled = false;

// How long one evaluation may run before it is stopped.
constexpr std::chrono::milliseconds kEvaluationBudget{1000};

v8::Local<v8::String> Name(v8::Isolate* isolate, const char* text) {
  return v8::String::NewFromUtf8(isolate, text, v8::NewStringType::kInternalized).ToLocalChecked();
}

v8::Local<v8::String> TextValue(v8::Isolate* isolate, const std::string& text) {
  return v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

// Stops the evaluation on `isolate` when it outlasts the budget; done before that, nothing.
class EvaluationWatchdog {
 public:
  // The thread starts in this initializer and may use the mutex, the condition variable and both
  // flags at once. They are declared before thread_ and so are constructed first; moving thread_
  // above them would break that.
  explicit EvaluationWatchdog(v8::Isolate* isolate)
      : isolate_(isolate), thread_([this] { Watch(); }) {}
  ~EvaluationWatchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    wake_.notify_one();
    // Joining before the check below means Watch can no longer request a termination after the
    // cancel, nor touch members being destroyed.
    thread_.join();
    // A termination requested as the script ended must not reach the page's scripts.
    if (fired_ || isolate_->IsExecutionTerminating()) isolate_->CancelTerminateExecution();
  }

 private:
  void Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate covers a script that ends before this thread starts to wait: done_ is already
    // true, so the wait returns at once although the notification was missed. The result is false
    // only when 1000 ms pass with done_ still unset.
    if (!wake_.wait_for(lock, kEvaluationBudget, [this] { return done_; })) {
      fired_ = true;
      isolate_->TerminateExecution();
    }
  }

  v8::Isolate* isolate_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  bool fired_ = false;  // written under the lock, read after the join
  std::thread thread_;
};

void Put(v8::Local<v8::Context> context, v8::Local<v8::Object> object, const char* name,
         v8::Local<v8::Value> value) {
  // Setting a property of a plain new object cannot fail.
  object->Set(context, Name(context->GetIsolate(), name), value).Check();
}

}  // namespace

bool DocumentWriteEvaluationEnabled() { return g_enabled; }

bool SetDocumentWriteEvaluationEnabled(bool enabled) {
  bool previous = g_enabled;
  g_enabled = enabled;
  return previous;
}

DocumentWriteEvaluator::DocumentWriteEvaluator(const Document& document) : href_(document.url()) {
  runtime_base::ParsedUrl url(href_);
  // A URL that does not parse leaves hostname_ empty, which makes HasCapturedTexts false.
  if (url.is_valid()) hostname_ = url.host();
}

DocumentWriteEvaluator::~DocumentWriteEvaluator() = default;

bool DocumentWriteEvaluator::EnsureEvaluationContext(v8::Isolate* isolate) {
  if (!context_.IsEmpty()) return false;
  v8::HandleScope handles(isolate);
  v8::Local<v8::Context> context = v8::Context::New(isolate);
  v8::Context::Scope entered(context);
  v8::Local<v8::Object> global = context->Global();
  v8::Local<v8::External> self = v8::External::New(isolate, this);
  v8::Local<v8::Object> document = v8::Object::New(isolate);
  Put(context, document, "write",
      v8::Function::New(context, &DocumentWriteEvaluator::Write, self).ToLocalChecked());
  Put(context, document, "writeln",
      v8::Function::New(context, &DocumentWriteEvaluator::Writeln, self).ToLocalChecked());
  v8::Local<v8::Object> location = v8::Object::New(isolate);
  Put(context, location, "href", TextValue(isolate, href_));
  Put(context, location, "hostname", TextValue(isolate, hostname_));
  Put(context, document, "location", location);
  Put(context, global, "document", document);
  Put(context, global, "location", location);
  Put(context, global, "window", global);
  Put(context, global, "self", global);
  // The Global keeps the context alive after the HandleScope ends; once it is set, later calls
  // return false at the top.
  context_.Reset(isolate, context);
  return true;
}

void DocumentWriteEvaluator::Append(const v8::FunctionCallbackInfo<v8::Value>& info, bool newline) {
  auto* self = static_cast<DocumentWriteEvaluator*>(info.Data().As<v8::External>()->Value());
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  for (int i = 0; i < info.Length(); ++i) {
    v8::Local<v8::String> text;
    // ToString can run script code and can throw, as it does for a Symbol. The exception then goes
    // on to the calling script, earlier arguments stay written and no newline follows:
    // writeln('a', Symbol()) leaves just "a".
    if (!info[i]->ToString(context).ToLocal(&text)) return;
    std::u16string part(static_cast<size_t>(text->Length()), u'\0');
    text->Write(isolate, reinterpret_cast<uint16_t*>(part.data()), 0, text->Length());
    self->written_ += part;
  }
  if (newline) self->written_ += u'\n';
}

void DocumentWriteEvaluator::Write(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Append(info, false);
}

void DocumentWriteEvaluator::Writeln(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Append(info, true);
}

std::u16string DocumentWriteEvaluator::Evaluate(v8::Isolate* isolate,
                                                const std::u16string& source) {
  EnsureEvaluationContext(isolate);
  written_.clear();
  v8::HandleScope handles(isolate);
  v8::Local<v8::Context> context = context_.Get(isolate);
  v8::Context::Scope entered(context);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::String> code;
  if (!v8::String::NewFromTwoByte(isolate, reinterpret_cast<const uint16_t*>(source.data()),
                                  v8::NewStringType::kNormal, static_cast<int>(source.size()))
           .ToLocal(&code)) {
    return {};
  }
  v8::Local<v8::Script> script;
  // A syntax error gives an empty result, and try_catch drops the exception when it goes out of
  // scope.
  if (!v8::Script::Compile(context, code).ToLocal(&script)) return {};
  {
    // The inner block destroys the watchdog before the return, so a pending termination is
    // cancelled before the caller runs more script.
    EvaluationWatchdog watchdog(isolate);
    // What it wrote before it threw or was stopped still counts.
    v8::Local<v8::Value> ignored;
    if (!script->Run(context).ToLocal(&ignored)) try_catch.Reset();
  }
  return std::move(written_);
}

}  // namespace engine
