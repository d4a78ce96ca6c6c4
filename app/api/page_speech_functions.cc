#include "app/api/page_speech_functions.h"

#include <utility>

#include "app/api/binding/argument_conversion.h"
#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_function_call.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/process/page_channel.h"
#include "app/host/page_side/settings_query_client.h"
#include "base/callback/bind.h"
#include "runtime_base/ipc/page_process_thread.h"
#include "runtime_base/page/document_page.h"
#include "runtime_base/page/page_script_engine.h"

namespace app {

namespace {

// The page's view: the main frame of the page whose script runs; 0 when none.
int32_t CurrentPageRoutingId(v8::Isolate* isolate) {
  runtime_base::DocumentFrame* sender = GetCurrentPageSender(isolate);
  return sender != nullptr ? sender->routing_id() : 0;
}

bool IsLastEvent(SpeechEventKind kind) {
  return kind == kSpeechEnd || kind == kSpeechError || kind == kSpeechInterrupted ||
         kind == kSpeechCancelled;
}

// Calls the emitter method `method` of the main frame of the page `routing_id`, when that page
// and its emitter exist, with the arguments `make(isolate, arguments)` writes (at most four; it
// answers their count) in the frame's context.
template <typename MakeArguments>
void CallPageEmitter(int32_t routing_id, const char* method, MakeArguments make) {
  runtime_base::DocumentPages* pages = runtime_base::DocumentPages::Get();
  runtime_base::PageScriptEngine* engine = runtime_base::PageScriptEngine::Get();
  if (pages == nullptr || engine == nullptr) return;
  runtime_base::DocumentPage* page = pages->FindPage(routing_id);
  if (page == nullptr || page->main_frame() == nullptr) return;
  runtime_base::DocumentFrame* frame = page->main_frame();
  if (!frame->has_script_context()) return;
  v8::Isolate* isolate = engine->isolate();
  v8::HandleScope handles(isolate);
  v8::Local<v8::Context> context = frame->GetScriptContext();
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Object> emitter = GetChannelEmitter(context);
  if (emitter.IsEmpty()) return;
  v8::Local<v8::Value> arguments[4];
  const int count = make(isolate, arguments);
  CallScriptFunction(isolate, emitter, method, count, arguments);
}

v8::Local<v8::String> Utf8(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

ScriptDictionary SizeObject(v8::Isolate* isolate, const HostSize& size) {
  ScriptDictionary object = ScriptDictionary::Create(isolate);
  object.SetInteger("width", size.width);
  object.SetInteger("height", size.height);
  return object;
}

// The settings record as page scripts see it.
v8::Local<v8::Value> SettingsObject(v8::Isolate* isolate, const PrintSettings& settings) {
  ScriptDictionary record = ScriptDictionary::Create(isolate);
  record.SetObject("pageSize", SizeObject(isolate, settings.page_size));
  record.SetObject("contentSize", SizeObject(isolate, settings.content_size));
  ScriptDictionary area = ScriptDictionary::Create(isolate);
  area.SetInteger("x", settings.printable_area.x);
  area.SetInteger("y", settings.printable_area.y);
  area.SetInteger("width", settings.printable_area.width);
  area.SetInteger("height", settings.printable_area.height);
  record.SetObject("printableArea", area);
  record.SetInteger("marginTop", settings.top_margin);
  record.SetInteger("marginLeft", settings.left_margin);
  record.SetValue("dpi", v8::Number::New(isolate, settings.resolution));
  record.SetValue("scaleFactor", v8::Number::New(isolate, settings.scale_factor));
  record.SetInteger("cookie", settings.cookie);
  record.SetBoolean("selectionOnly", settings.selection_only);
  return record.GetHandle();
}

}  // namespace

PageSpeechRelay::PageSpeechRelay(SpeechMessageClient* client) : client_(client) {
  client_->set_listener(this);
}

PageSpeechRelay::~PageSpeechRelay() { client_->set_listener(nullptr); }

void PageSpeechRelay::InstallFunctions(v8::Local<v8::Object> options,
                                       v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Context::Scope scope(context);
  struct Entry {
    const char* name;
    v8::Local<v8::FunctionTemplate> function;
  } entries[] = {
      {"speak",
       CreateFunctionTemplate(isolate, base::BindRepeating(&PageSpeechRelay::Speak, this))},
      {"requestVoices",
       CreateFunctionTemplate(isolate, base::BindRepeating(&PageSpeechRelay::RequestVoices, this))},
      {"controlSpeech",
       CreateFunctionTemplate(isolate, base::BindRepeating(&PageSpeechRelay::ControlSpeech, this))},
      {"querySettings",
       CreateFunctionTemplate(isolate, base::BindRepeating(&PageSpeechRelay::QuerySettings, this))},
  };
  for (const Entry& entry : entries) {
    v8::Local<v8::Function> function;
    if (!entry.function->GetFunction(context).ToLocal(&function)) continue;
    options->Set(context, Utf8(isolate, entry.name), function).IsJust();  // a failed set is ignored
  }
}

int32_t PageSpeechRelay::Speak(v8::Isolate* isolate, const std::string& text,
                               const std::string& language, const std::string& voice, double volume,
                               double rate, double pitch) {
  const int32_t page = CurrentPageRoutingId(isolate);
  if (page == 0) return 0;
  RequestRecord request;
  request.first_text = text;
  request.second_text = language;
  request.third_text = voice;
  request.first_number = static_cast<float>(volume);
  request.second_number = static_cast<float>(rate);
  request.third_number = static_cast<float>(pitch);
  const int32_t id = client_->Speak(std::move(request));
  if (id != 0) speakers_[id] = page;
  return id;
}

bool PageSpeechRelay::RequestVoices(v8::Isolate* isolate) {
  const int32_t page = CurrentPageRoutingId(isolate);
  if (page == 0 || !client_->RequestVoiceList()) return false;
  voice_pages_.insert(page);
  return true;
}

bool PageSpeechRelay::ControlSpeech(int32_t which) {
  switch (which) {
    case 0:
      return client_->Pause();
    case 1:
      return client_->Resume();
    case 2:
      return client_->Stop();
    default:
      return false;
  }
}

v8::Local<v8::Value> PageSpeechRelay::QuerySettings(ArgumentCursor* cursor) {
  v8::Isolate* isolate = cursor->isolate();
  std::u16string printer;
  const bool named = cursor->HasNext() && !cursor->PeekNext()->IsUndefined();
  if (named && !ScriptValueToWideString(cursor->PeekNext(), &printer)) {
    cursor->ThrowError();
    return v8::Local<v8::Value>();
  }
  const int32_t page = CurrentPageRoutingId(isolate);
  if (page == 0) return v8::Null(isolate);
  SettingsQueryClient queries(runtime_base::PageProcessThread::Get());
  PrintSettings settings;
  bool answered = false;
  {
    v8::MicrotasksScope microtasks(isolate, v8::MicrotasksScope::kRunMicrotasks);
    answered = named ? queries.GetSettingsForPrinter(page, printer, &settings)
                     : queries.GetDefaultSettings(page, &settings);
  }
  if (!answered) return v8::Null(isolate);
  return SettingsObject(isolate, settings);
}

void PageSpeechRelay::OnVoiceList(const std::vector<RequestOption>& voices) {
  for (int32_t page : voice_pages_) {
    CallPageEmitter(page, kEmitVoicesMethodName,
                    [&voices](v8::Isolate* isolate, v8::Local<v8::Value>* arguments) {
                      v8::Local<v8::Context> context = isolate->GetCurrentContext();
                      v8::Local<v8::Array> array =
                          v8::Array::New(isolate, static_cast<int>(voices.size()));
                      for (size_t i = 0; i < voices.size(); ++i) {
                        ScriptDictionary voice = ScriptDictionary::Create(isolate);
                        voice.SetString("name", voices[i].first_text);
                        voice.SetString("lang", voices[i].third_text);
                        voice.SetBoolean("localService", voices[i].first_flag);
                        voice.SetBoolean("default", voices[i].second_flag);
                        array->Set(context, static_cast<uint32_t>(i), voice.GetHandle()).IsJust();
                      }
                      arguments[0] = array;
                      return 1;
                    });
  }
}

void PageSpeechRelay::OnSpeechEvent(int32_t request_id, SpeechEventKind kind, int32_t index,
                                    const std::string& message) {
  auto it = speakers_.find(request_id);
  if (it == speakers_.end()) return;  // not spoken by a page of this relay, or already ended
  const int32_t page = it->second;
  if (IsLastEvent(kind)) speakers_.erase(it);
  CallPageEmitter(page, kEmitSpeechMethodName,
                  [&](v8::Isolate* isolate, v8::Local<v8::Value>* arguments) {
                    arguments[0] = v8::Integer::New(isolate, request_id);
                    arguments[1] = Utf8(isolate, SpeechEventName(kind));
                    arguments[2] = v8::Integer::New(isolate, index);
                    arguments[3] = Utf8(isolate, message);
                    return 4;
                  });
}

}  // namespace app
