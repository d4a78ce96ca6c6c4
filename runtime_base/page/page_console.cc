#include "runtime_base/page/page_console.h"

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text/utf_conversion.h"
#include "runtime_base/page/document_page.h"
#include "runtime_base/page/page_messages.h"

namespace runtime_base {
namespace {

struct ConsoleMethod {
  const char* name;
  int32_t level;
  // assert(condition, ...data): a message only when the condition does not hold.
  bool assertion = false;
};

constexpr ConsoleMethod kMethods[] = {
    {"debug", kConsoleVerbose}, {"log", kConsoleInfo},    {"info", kConsoleInfo},
    {"warn", kConsoleWarning},  {"error", kConsoleError}, {"assert", kConsoleError, true},
};

constexpr char16_t kAssertionText[] = u"Assertion failed";

// Set while a page console method passes its call on to the script engine's own console, whose
// report to the frame the engine's debugger then leaves out (this console already sent it).
thread_local bool g_passing_call_to_engine_console = false;

v8::Local<v8::String> Text(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

std::u16string Wide(v8::Isolate* isolate, v8::Local<v8::String> text) {
  std::u16string wide(static_cast<size_t>(text->Length()), u'\0');
  text->Write(isolate, reinterpret_cast<uint16_t*>(wide.data()));
  return wide;
}

// One argument's text: a string as it is, an object that is no function or error as its JSON
// text when it has one, anything else (and an object whose conversion throws) as its text.
std::u16string ArgumentText(v8::Isolate* isolate, v8::Local<v8::Context> context,
                            v8::Local<v8::Value> value) {
  if (value->IsString()) return Wide(isolate, value.As<v8::String>());
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::String> text;
  if (value->IsObject() && !value->IsFunction() && !value->IsNativeError() &&
      v8::JSON::Stringify(context, value).ToLocal(&text)) {
    return Wide(isolate, text);
  }
  try_catch.Reset();
  if (value->ToDetailString(context).ToLocal(&text)) return Wide(isolate, text);
  return u"";
}

// The call once more to the script engine's own console method, so that an inspection client
// of the page hears the console call with its arguments as values and its place. The engine's
// console tells the frame nothing of it (see IsPassingCallToEngineConsole).
void PassCallToEngineConsole(const v8::FunctionCallbackInfo<v8::Value>& info,
                             v8::Local<v8::Array> data) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> engine_method;
  v8::Local<v8::Value> engine_console;
  if (!data->Get(context, 1).ToLocal(&engine_method) || !engine_method->IsFunction() ||
      !data->Get(context, 2).ToLocal(&engine_console) || g_passing_call_to_engine_console) {
    return;
  }
  std::vector<v8::Local<v8::Value>> arguments;
  arguments.reserve(static_cast<size_t>(info.Length()));
  for (int i = 0; i < info.Length(); ++i) arguments.push_back(info[i]);
  v8::TryCatch try_catch(isolate);
  g_passing_call_to_engine_console = true;
  // The engine's console answers undefined; a throw stays in this scope.
  v8::MaybeLocal<v8::Value> answer = engine_method.As<v8::Function>()->Call(
      context, engine_console, static_cast<int>(arguments.size()), arguments.data());
  (void)answer;
  g_passing_call_to_engine_console = false;
}

// console.method(...): the message of the method's level with the caller's place.
void CallConsoleMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  DocumentFrame* frame = DocumentFrame::FromContext(context);
  if (frame == nullptr) return;
  // The data is [method index, the engine console's own method or undefined].
  v8::Local<v8::Array> data = info.Data().As<v8::Array>();
  v8::Local<v8::Value> index;
  if (!data->Get(context, 0).ToLocal(&index) || !index->IsInt32()) return;
  const ConsoleMethod& method = kMethods[index.As<v8::Int32>()->Value()];
  std::u16string text;
  if (method.assertion) {
    if (info.Length() > 0 && info[0]->BooleanValue(isolate)) return;
    text = kAssertionText;
    const std::u16string data = FormatConsoleArguments(info, 1);
    if (!data.empty()) text += u": " + data;
  } else {
    text = FormatConsoleArguments(info, 0);
  }
  int32_t line = 0;
  std::u16string source = base::ConvertUtf8ToWide(frame->url().text());
  v8::Local<v8::StackTrace> stack = v8::StackTrace::CurrentStackTrace(isolate, 1);
  if (stack->GetFrameCount() > 0) {
    v8::Local<v8::StackFrame> top = stack->GetFrame(isolate, 0);
    line = top->GetLineNumber();
    v8::Local<v8::String> name = top->GetScriptNameOrSourceURL();
    if (!name.IsEmpty() && name->Length() > 0) source = Wide(isolate, name);
  }
  SendConsoleMessage(frame, method.level, std::move(text), line, std::move(source));
  PassCallToEngineConsole(info, data);
}

void CutToLimit(std::u16string* text) {
  if (text->size() <= kMaximumConsoleText) return;
  text->resize(kMaximumConsoleText - 1);
  // Not half a surrogate pair.
  if (!text->empty() && text->back() >= 0xD800 && text->back() <= 0xDBFF) text->pop_back();
  text->push_back(u'\u2026');
}

}  // namespace

void SendConsoleMessage(DocumentFrame* frame, int32_t level, std::u16string text, int32_t line,
                        std::u16string source, std::u16string stack) {
  CutToLimit(&text);
  CutToLimit(&source);
  CutToLimit(&stack);
  frame->Send(std::make_unique<ConsoleMessageReport>(frame->routing_id(), level, text, line, source,
                                                     stack));
}

std::u16string FormatConsoleArguments(const v8::FunctionCallbackInfo<v8::Value>& info, int first) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  std::u16string text;
  for (int i = first; i < info.Length(); ++i) {
    if (i > first) text += u' ';
    text += ArgumentText(isolate, context, info[i]);
  }
  return text;
}

bool IsPassingCallToEngineConsole() { return g_passing_call_to_engine_console; }

v8::Local<v8::Value> EngineConsoleOf(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> found;
  if (!context->Global()->Get(context, Text(isolate, "console")).ToLocal(&found) ||
      !found->IsObject()) {
    return v8::Undefined(isolate);
  }
  return found;
}

void InstallPageConsole(v8::Local<v8::Context> context, v8::Local<v8::Value> engine_console) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Object> global = context->Global();
  v8::Local<v8::Value> found;
  v8::Local<v8::Object> console;
  if (global->Get(context, Text(isolate, "console")).ToLocal(&found) && found->IsObject()) {
    console = found.As<v8::Object>();
  } else {
    console = v8::Object::New(isolate);
    // A global that refuses the property gets no console.
    if (global->Set(context, Text(isolate, "console"), console).IsNothing()) return;
  }
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(kMethods)); ++i) {
    v8::Local<v8::Value> engine_method = v8::Undefined(isolate);
    if (!engine_console.IsEmpty() && engine_console->IsObject() &&
        !engine_console.As<v8::Object>()
             ->Get(context, Text(isolate, kMethods[i].name))
             .ToLocal(&engine_method)) {
      engine_method = v8::Undefined(isolate);
    }
    v8::Local<v8::Value> entries[] = {
        v8::Int32::New(isolate, i), engine_method,
        engine_console.IsEmpty() ? v8::Undefined(isolate).As<v8::Value>() : engine_console};
    v8::Local<v8::Array> data = v8::Array::New(isolate, entries, std::size(entries));
    v8::Local<v8::Function> function;
    if (!v8::Function::New(context, &CallConsoleMethod, data).ToLocal(&function)) {
      continue;
    }
    function->SetName(Text(isolate, kMethods[i].name));
    // A console whose method cannot be set keeps its own.
    console->Set(context, Text(isolate, kMethods[i].name), function).IsNothing();
  }
}

}  // namespace runtime_base
