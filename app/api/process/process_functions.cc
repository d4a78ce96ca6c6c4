#include "app/api/process/process_functions.h"

#include <node.h>
#include <unistd.h>
#include <uv.h>
#include <v8.h>

#include "app/api/binding/script_value_conversion.h"
#include "app/api/process/standard_output.h"
#include "base/check/deliberate_fault.h"
#include "base/process/logging.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/process/script_engine_support.h"

namespace app {

namespace {

v8::Local<v8::String> Name(v8::Isolate* isolate, const char* name) {
  return v8::String::NewFromUtf8(isolate, name).ToLocalChecked();
}

// The runtime's standard-output stream object when it holds bytes it has not written yet (its
// queue: bytes the pipe did not take, and writes waiting behind them), else an empty handle.
// Only a stream the runtime has made already is looked at: asking for one would make it. False
// when a script error was thrown on the way.
bool FindStreamWithPendingBytes(v8::Isolate* isolate, v8::Local<v8::Object>* stream) {
  uv_loop_t* loop = node::GetCurrentEventLoop(isolate);
  if (loop == nullptr || !HasRuntimeStreamOn(loop, STDOUT_FILENO)) return true;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> process;
  v8::Local<v8::Value> output;
  v8::Local<v8::Value> pending;
  if (!context->Global()->Get(context, Name(isolate, "process")).ToLocal(&process)) return false;
  if (!process->IsObject()) return true;
  if (!process.As<v8::Object>()->Get(context, Name(isolate, "stdout")).ToLocal(&output)) {
    return false;
  }
  if (!output->IsObject()) return true;
  if (!output.As<v8::Object>()->Get(context, Name(isolate, "writableLength")).ToLocal(&pending)) {
    return false;
  }
  if (pending->IsNumber() && pending.As<v8::Number>()->Value() > 0) {
    *stream = output.As<v8::Object>();
  }
  return true;
}

// Hands the text to the stream's own write, behind what it holds; its failures reach the script
// the way the stream reports them.
void WriteThroughStream(v8::Isolate* isolate, v8::Local<v8::Object> stream,
                        const std::u16string& text) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> write;
  if (!stream->Get(context, Name(isolate, "write")).ToLocal(&write)) return;
  if (!write->IsFunction()) {
    ThrowErrorKindB(isolate, "The standard output cannot be written: it has no write function");
    return;
  }
  v8::Local<v8::String> string;
  if (!v8::String::NewFromTwoByte(isolate, reinterpret_cast<const uint16_t*>(text.data()),
                                  v8::NewStringType::kNormal, static_cast<int>(text.size()))
           .ToLocal(&string)) {
    return;
  }
  v8::Local<v8::Value> arguments[] = {string};
  // Its answer (whether to wait for a drain) does not matter: the stream keeps the bytes. A
  // script error thrown by it stays pending for the caller.
  v8::Local<v8::Value> answer;
  if (!write.As<v8::Function>()->Call(context, stream, 1, arguments).ToLocal(&answer)) return;
}

}  // namespace

KILN_FAULTS_ON_PURPOSE void CrashProcessDeliberately() {
  // A volatile null pointer, so that the compiler keeps the write and the fault happens here.
  volatile int* volatile address = nullptr;
  *address = 0;
  __builtin_trap();
}

void WriteToStandardStream(const std::u16string& text) {
  v8::Isolate* isolate = runtime_base::CurrentScriptIsolateIfAny();
  if (isolate != nullptr && isolate->InContext()) {
    v8::HandleScope scope(isolate);
    v8::Local<v8::Object> stream;
    if (!FindStreamWithPendingBytes(isolate, &stream)) return;  // a script error is pending
    if (!stream.IsEmpty()) {
      WriteThroughStream(isolate, stream, text);
      return;
    }
  }
  const int error = WriteEveryByte(STDOUT_FILENO, base::ConvertWideToUtf8(text));
  if (error == 0 || isolate == nullptr) return;
  ThrowErrorKindB(isolate, "The standard output cannot be written: " +
                               base::SystemErrorToString(static_cast<uint32_t>(error)));
}

}  // namespace app
