#include "app/api/page/document_frame_object.h"

#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-template.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/builtin_modules.h"
#include "app/api/binding/geometry_conversion.h"
#include "app/api/binding/held_script_callbacks.h"
#include "app/api/binding/per_isolate_templates.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/binding/trace_shortcuts.h"
#include "app/api/page/page_records.h"
#include "app/host/page_side/embed_container.h"
#include "app/messages/host_message_kinds.h"
#include "base/callback/bind.h"
#include "base/memory/memory_pressure_registry.h"
#include "base/text/utf_conversion.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/style_engine_state.h"
#include "engine/dom/nodes/document.h"
#include "engine/editing/spellcheck/spelling_clients.h"
#include "engine/editing/text_input/composition_controller.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/frame/page/engine_page.h"
#include "engine/frame/scrolling/scale_limit_layers.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/page/document_page.h"
#include "runtime_base/page/engine_caches.h"
#include "runtime_base/page/zoom_service.h"
#include "runtime_base/url/scheme_registry.h"

namespace app {

const ScriptClassTag DocumentFrameObject::kScriptClass = {"DocumentFrame", nullptr};

namespace {

const char kDocumentFrameClassKey = 0;
const BuiltinModuleRecord kDocumentFrameModule = {kDocumentFrameModuleName,
                                                  &InstallDocumentFrameModule};

// Hands the script's first completion value to its callback, when there is one and it is not
// empty; the engine deletes the completion after telling it.
class ScriptRunCompletion final : public runtime_base::ScriptRunCompletionClient {
 public:
  explicit ScriptRunCompletion(base::Callback<void(v8::Local<v8::Value>)> callback)
      : callback_(std::move(callback)) {}
  void DidCompleteScriptRun(const std::vector<v8::Local<v8::Value>>& results) override {
    if (callback_.is_empty() || results.empty() || results[0].IsEmpty()) return;
    callback_.Run(results[0]);
  }

 private:
  base::Callback<void(v8::Local<v8::Value>)> callback_;
};

v8::Local<v8::FunctionTemplate> GetDocumentFrameTemplate(v8::Isolate* isolate) {
  return GetCachedTemplate<v8::FunctionTemplate>(isolate, &kDocumentFrameClassKey, [isolate] {
    v8::Local<v8::FunctionTemplate> tmpl = v8::FunctionTemplate::New(isolate, &MarkWithoutNative);
    tmpl->SetClassName(MakeScriptString(isolate, "DocumentFrame"));
    tmpl->InstanceTemplate()->SetInternalFieldCount(1);
    v8::Local<v8::ObjectTemplate> p = tmpl->PrototypeTemplate();
    using F = DocumentFrameObject;
    InstallCheckedMethod(isolate, p, "assignFrameName", &F::AssignFrameName);
    InstallCheckedMethod(isolate, p, "applyZoomLevel", &F::ApplyZoomLevel);
    InstallCheckedMethod(isolate, p, "currentZoomLevel", &F::CurrentZoomLevel);
    InstallCheckedMethod(isolate, p, "applyZoomFactor", &F::ApplyZoomFactor);
    InstallCheckedMethod(isolate, p, "currentZoomFactor", &F::CurrentZoomFactor);
    InstallCheckedMethod(isolate, p, "limitPinchZoom", &F::LimitPinchZoom);
    InstallCheckedMethod(isolate, p, "limitLayoutZoom", &F::LimitLayoutZoom);
    InstallCheckedMethod(isolate, p, "defineHostElement", &F::DefineHostElement);
    InstallCheckedMethod(isolate, p, "watchEmbeddedResize", &F::WatchEmbeddedResize);
    InstallCheckedMethod(isolate, p, "attachEmbeddedPage", &F::AttachEmbeddedPage);
    InstallCheckedMethod(isolate, p, "detachEmbeddedPage", &F::DetachEmbeddedPage);
    InstallCheckedMethod(isolate, p, "useSpellChecker", &F::UseSpellChecker);
    InstallCheckedMethod(isolate, p, "markSchemeSecure", &F::MarkSchemeSecure);
    InstallCheckedMethod(isolate, p, "exemptSchemeFromPolicy", &F::ExemptSchemeFromPolicy);
    InstallCheckedMethod(isolate, p, "grantSchemePrivileges", &F::GrantSchemePrivileges);
    InstallCheckedMethod(isolate, p, "commitText", &F::CommitText);
    InstallCheckedMethod(isolate, p, "addStyleSheetText", &F::AddStyleSheetText);
    InstallCheckedMethod(isolate, p, "runScriptInPage", &F::RunScriptInPage);
    InstallCheckedMethod(isolate, p, "cacheUsage", &F::CacheUsage);
    InstallCheckedMethod(isolate, p, "purgeCaches", &F::PurgeCaches);
    InstallCheckedMethod(isolate, p, "limitZoom", &F::LimitPinchZoom);
    return tmpl;
  });
}

// The engine's frame that shows `calls`'s frame, or null when none does (a frame of a text page,
// or one whose engine frame went).
engine::InProcessFrame* ShownFrame(runtime_base::FrameCallRecorder* calls) {
  engine::EnginePageFrame* shown = engine::EnginePageFrame::FromEngineFrame(calls->engine_frame());
  return shown != nullptr ? shown->in_process_frame() : nullptr;
}

// A page-scale limit script may set: a finite factor above 0.
bool IsScaleLimit(double value) { return std::isfinite(value) && value > 0 && value <= FLT_MAX; }

CacheStatistics ToRecord(const runtime_base::MemoryCacheTypeStatistics& statistics) {
  return CacheStatistics{statistics.count, statistics.size, statistics.live_size};
}

}  // namespace

DocumentFrameObject::DocumentFrameObject(runtime_base::FrameCallRecorder* frame)
    : ScriptExposedObject(&kScriptClass) {
  if (frame != nullptr) frame_ = frame->GetWeakLink();
}

DocumentFrameObject::~DocumentFrameObject() {
  // Note: frames and views keep plain pointers to the client; none may keep one past its end.
  DetachClient(spell_check_client_.get());
}

void DocumentFrameObject::DetachClient(SpellCheckClient* client) {
  if (client == nullptr) return;
  engine::UninstallSpellingEverywhere(client, client);
  runtime_base::FrameCallRecorder::ForEachLive([client](runtime_base::FrameCallRecorder* frame) {
    if (frame->text_check_client() == client) frame->SetTextCheckClient(nullptr);
    if (frame->spell_check_client() == client) frame->SetSpellCheckClient(nullptr);
  });
}

runtime_base::FrameCallRecorder* DocumentFrameObject::FrameOrThrow(v8::Isolate* isolate) {
  runtime_base::FrameCallRecorder* frame = frame_.get();
  if (frame == nullptr) ThrowErrorKindB(isolate, kNoFrameMessage);
  return frame;
}

void DocumentFrameObject::AssignFrameName(v8::Isolate* isolate, const std::string& name) {
  runtime_base::FrameCallRecorder* frame = FrameOrThrow(isolate);
  if (frame == nullptr) return;
  // The engine's frame takes the name: window.name reads it, and so do the lookups of frames by
  // name (link targets, the parent window's named properties).
  if (engine::InProcessFrame* shown = ShownFrame(frame)) {
    engine::MakeRefStringFromUtf8(&shown->tree().name, name.data(), name.size());
  }
}

double DocumentFrameObject::ApplyZoomLevel(v8::Isolate* isolate, double level) {
  runtime_base::FrameCallRecorder* frame = FrameOrThrow(isolate);
  if (frame == nullptr) return 0;
  // Levels past the limits the frame was given are brought within them.
  if (frame->has_zoom_limits() && std::isfinite(level)) {
    level = std::clamp(level, frame->zoom_minimum(), frame->zoom_maximum());
  }
  double answer = 0;
  // The page's view answers for the page: the message goes under its main frame's route.
  runtime_base::FrameCallRecorder* main_frame = frame->main_frame();
  if (!main_frame->Send(
          std::make_unique<SetZoomLevelRequest>(main_frame->routing_id(), level, &answer))) {
    return 0;
  }
  return answer;
}

double DocumentFrameObject::CurrentZoomLevel(v8::Isolate* isolate) {
  runtime_base::FrameCallRecorder* frame = FrameOrThrow(isolate);
  if (frame == nullptr) return 0;
  double answer = 0;
  runtime_base::FrameCallRecorder* main_frame = frame->main_frame();
  if (!main_frame->Send(std::make_unique<GetZoomLevelRequest>(main_frame->routing_id(), &answer))) {
    return 0;
  }
  return answer;
}

double DocumentFrameObject::ApplyZoomFactor(v8::Isolate* isolate, double factor) {
  return runtime_base::ZoomFactorFromLevel(
      ApplyZoomLevel(isolate, runtime_base::ZoomLevelFromFactor(factor)));
}

double DocumentFrameObject::CurrentZoomFactor(v8::Isolate* isolate) {
  return runtime_base::ZoomFactorFromLevel(CurrentZoomLevel(isolate));
}

void DocumentFrameObject::LimitPinchZoom(v8::Isolate* isolate, double minimum, double maximum) {
  runtime_base::FrameCallRecorder* frame = FrameOrThrow(isolate);
  if (frame == nullptr) return;
  // Limits that are no scale factor change nothing.
  if (!IsScaleLimit(minimum) || !IsScaleLimit(maximum)) return;
  engine::InProcessFrame* shown = ShownFrame(frame);
  if (shown == nullptr || shown->page() == nullptr) return;
  // The page's owner layer: it overrides the limits a viewport tag of the page's documents asks
  // for, for every document the page shows from now on.
  shown->page()->scale_limit_layers().SetOwnerLayer(engine::ScaleLimitSet(
      engine::kUnsetScale, static_cast<float>(minimum), static_cast<float>(maximum)));
}

void DocumentFrameObject::LimitLayoutZoom(v8::Isolate* isolate, double minimum, double maximum) {
  runtime_base::FrameCallRecorder* frame = FrameOrThrow(isolate);
  if (frame == nullptr) return;
  // Limits that bound no range change nothing.
  if (!std::isfinite(minimum) || !std::isfinite(maximum) || minimum > maximum) return;
  frame->ZoomLimitsChanged(minimum, maximum);
  // The page's level moves within the new limits at once.
  const double current = CurrentZoomLevel(isolate);
  if (current < minimum || current > maximum) (void)ApplyZoomLevel(isolate, current);
}

v8::Local<v8::Value> DocumentFrameObject::DefineHostElement(v8::Isolate* isolate,
                                                            const std::u16string& name,
                                                            const ScriptDictionary&) {
  runtime_base::FrameCallRecorder* frame = FrameOrThrow(isolate);
  if (frame == nullptr) return {};
  frame->RegisterHostElement(name);
  return {};
}

void DocumentFrameObject::WatchEmbeddedResize(v8::Isolate* isolate, int32_t instance_id,
                                              const base::RefPtr<ScriptFunctionHolder>& callback) {
  if (FrameOrThrow(isolate) == nullptr) return;
  SetEmbedResizeCallback(
      instance_id, base::BindRepeating(
                       [](v8::Isolate* isolate, const base::RefPtr<ScriptFunctionHolder>& holder,
                          int32_t width, int32_t height) {
                         RunScriptFunction(isolate, holder, GeometrySize{width, height});
                       },
                       isolate, callback));
}

void DocumentFrameObject::AttachEmbeddedPage(v8::Isolate* isolate, int32_t instance_id) {
  if (auto* frame = FrameOrThrow(isolate)) frame->AttachGuest(instance_id);
}

void DocumentFrameObject::DetachEmbeddedPage(v8::Isolate* isolate, int32_t instance_id) {
  if (auto* frame = FrameOrThrow(isolate)) frame->DetachGuest(instance_id);
}

void DocumentFrameObject::UseSpellChecker(v8::Isolate* isolate, const std::string& language, bool,
                                          v8::Local<v8::Value> provider) {
  runtime_base::FrameCallRecorder* frame = FrameOrThrow(isolate);
  if (frame == nullptr) return;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  bool has_check = false;
  if (provider.IsEmpty() || !provider->IsObject() ||
      !provider.As<v8::Object>()
           ->Has(context, MakeScriptString(isolate, kCheckWordsName))
           .To(&has_check) ||
      !has_check) {
    ThrowErrorKindB(isolate, kNoCheckWordsMessage);
    return;
  }
  std::u16string wide_language;
  base::AppendUtf8AsUtf16(language.data(), static_cast<int32_t>(language.size()), &wide_language);
  auto client =
      std::make_unique<SpellCheckClient>(wide_language, isolate, provider.As<v8::Object>());
  runtime_base::FrameCallRecorder* main_frame = frame->main_frame();
  SpellCheckClient* installed = client.get();
  runtime_base::FrameCallRecorder::ForEachLive([main_frame, installed](auto* each) {
    if (each->main_frame() != main_frame) return;
    each->SetTextCheckClient(installed);
    // The engine's frames showing the page ask the checker through the engine's interfaces.
    if (engine::EnginePageFrame* shown =
            engine::EnginePageFrame::FromEngineFrame(each->engine_frame())) {
      if (engine::InProcessFrame* frame = shown->in_process_frame()) {
        engine::InstallTextChecker(frame, installed);
        engine::InstallSpellCheckClient(frame->page(), installed);
      }
    }
  });
  std::swap(spell_check_client_, client);
  frame->SetSpellCheckClient(installed);
  // The previous client leaves every holder before it goes.
  DetachClient(client.get());
}

void DocumentFrameObject::MarkSchemeSecure(v8::Isolate* isolate, const std::string& scheme) {
  if (FrameOrThrow(isolate) == nullptr) return;
  (void)runtime_base::SchemeRegistry::Get()->Add(runtime_base::SchemeKind::kSecure, scheme);
}

void DocumentFrameObject::ExemptSchemeFromPolicy(v8::Isolate* isolate, const std::string& scheme) {
  if (FrameOrThrow(isolate) == nullptr) return;
  (void)runtime_base::SchemeRegistry::Get()->Add(runtime_base::SchemeKind::kBypassesContentPolicy,
                                                 scheme);
}

void DocumentFrameObject::GrantSchemePrivileges(v8::Isolate* isolate, ArgumentCursor* arguments) {
  std::string scheme;
  if (!arguments->HasNext() || !arguments->PeekNext()->IsString()) {
    arguments->ThrowError();
    return;
  }
  v8::String::Utf8Value text(isolate, arguments->PeekNext());
  scheme.assign(*text, text.length());
  if (FrameOrThrow(isolate) == nullptr) return;
  SchemePrivileges privileges;
  if (arguments->count() == 2) privileges = ReadSchemePrivileges(isolate, arguments->ArgumentAt(1));
  RegisterSchemePrivileges(scheme, privileges);
}

void DocumentFrameObject::CommitText(v8::Isolate* isolate, const std::string& text) {
  runtime_base::FrameCallRecorder* frame = FrameOrThrow(isolate);
  if (frame == nullptr) return;
  engine::InProcessFrame* shown = ShownFrame(frame);
  engine::CompositionController* input =
      shown != nullptr ? engine::CompositionController::Of(*shown) : nullptr;
  if (input == nullptr) return;
  std::u16string committed;
  base::AppendUtf8AsUtf16(text.data(), static_cast<int32_t>(text.size()), &committed);
  // As an input method commits: in place of the composition, else at the selection of the
  // focused editable element, the caret after the text. Without one nothing takes it.
  (void)input->CommitText(committed, {}, 0);
}

void DocumentFrameObject::AddStyleSheetText(v8::Isolate* isolate, const std::string& text) {
  runtime_base::FrameCallRecorder* frame = FrameOrThrow(isolate);
  if (frame == nullptr) return;
  engine::InProcessFrame* shown = ShownFrame(frame);
  engine::Document* document = shown != nullptr ? shown->document() : nullptr;
  if (document == nullptr || document->style_engine() == nullptr) return;
  // The text becomes a sheet of the document after its own sheets (rules it cannot read are
  // dropped); the document's style is brought up to date with it at its next update.
  engine::ParsedStyleSheet* sheet = engine::ParsedStyleSheet::Create(
      nullptr, engine::RefString(), engine::StyleParserContext::ForDocument(*document));
  engine::RefString source;
  engine::MakeRefStringFromUtf8(&source, text.data(), text.size());
  sheet->ParseText(source);
  document->style_engine()->AddInjectedSheet(sheet);
}

void DocumentFrameObject::RunScriptInPage(v8::Isolate* isolate, const std::u16string& code,
                                          ArgumentCursor* arguments) {
  runtime_base::FrameCallRecorder* frame = FrameOrThrow(isolate);
  if (frame == nullptr) return;
  bool user_gesture = false;
  if (arguments->HasNext() && arguments->PeekNext()->IsBoolean()) {
    user_gesture = arguments->PeekNext()->IsTrue();
    arguments->Advance();
  }
  base::Callback<void(v8::Local<v8::Value>)> callback;
  if (arguments->HasNext() && ConvertFunctionArgument(isolate, arguments->PeekNext(), &callback)) {
    arguments->Advance();
  }
  frame->RequestExecuteScript(code, user_gesture,
                              std::make_unique<ScriptRunCompletion>(std::move(callback)));
}

v8::Local<v8::Value> DocumentFrameObject::CacheUsage(v8::Isolate* isolate) {
  if (FrameOrThrow(isolate) == nullptr) return {};
  const auto statistics = runtime_base::EngineMemoryCache::GetStatistics();
  app::CacheUsage usage;
  usage.images = ToRecord(statistics[0]);
  usage.style_sheets = ToRecord(statistics[1]);
  usage.scripts = ToRecord(statistics[2]);
  usage.transformation_sheets = ToRecord(statistics[3]);
  usage.fonts = ToRecord(statistics[4]);
  usage.other = ToRecord(statistics[5]);
  return CacheUsageToScriptObject(isolate, usage);
}

void DocumentFrameObject::PurgeCaches(v8::Isolate* isolate) {
  if (FrameOrThrow(isolate) == nullptr) return;
  isolate->IdleNotificationDeadline(kPurgeIdleDeadlineSeconds);
  runtime_base::EngineMemoryCache::Evict();
  static const base::TraceCategory* category = base::GetCategoryEnabled(kPurgeCachesTraceCategory);
  AddTraceEventWithPhase('I', category, kPurgeCachesTraceEvent);
  base::MemoryPressureRegistry::Notify(base::kMemoryPressureCritical);
}

SchemePrivileges ReadSchemePrivileges(v8::Isolate* isolate, v8::Local<v8::Value> options) {
  SchemePrivileges privileges;
  if (options.IsEmpty() || !options->IsObject() || options->IsFunction()) return privileges;
  ScriptDictionary in(isolate, options.As<v8::Object>());
  in.GetBoolean("treatAsSecure", &privileges.treat_as_secure);
  in.GetBoolean("skipContentPolicy", &privileges.skip_content_policy);
  in.GetBoolean("allowWorkers", &privileges.allow_workers);
  in.GetBoolean("allowFetch", &privileges.allow_fetch);
  in.GetBoolean("allowCrossOrigin", &privileges.allow_cross_origin);
  return privileges;
}

void RegisterSchemePrivileges(const std::string& scheme, const SchemePrivileges& privileges) {
  using runtime_base::SchemeKind;
  runtime_base::SchemeRegistry* registry = runtime_base::SchemeRegistry::Get();
  // A name that is no scheme is kept by none of the tables.
  const std::pair<bool, SchemeKind> kinds[] = {
      {privileges.treat_as_secure, SchemeKind::kSecure},
      {privileges.skip_content_policy, SchemeKind::kBypassesContentPolicy},
      {privileges.allow_workers, SchemeKind::kWorkersAllowed},
      {privileges.allow_fetch, SchemeKind::kFetchAllowed},
      {privileges.allow_cross_origin, SchemeKind::kCorsEnabled}};
  for (const auto& [granted, kind] : kinds) {
    if (granted) (void)registry->Add(kind, scheme);
  }
}

v8::Local<v8::Object> CreateDocumentFrameObject(v8::Isolate* isolate,
                                                runtime_base::FrameCallRecorder* frame) {
  v8::Local<v8::Object> wrapper;
  if (!GetDocumentFrameTemplate(isolate)
           ->InstanceTemplate()
           ->NewInstance(isolate->GetCurrentContext())
           .ToLocal(&wrapper)) {
    return {};
  }
  (new DocumentFrameObject(frame))->AttachWrapper(isolate, wrapper);
  return wrapper;
}

void RegisterDocumentFrameModule() { RegisterBuiltinModule(&kDocumentFrameModule); }

void InstallDocumentFrameModule(v8::Local<v8::Object> exports, v8::Local<v8::Value>,
                                v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  runtime_base::DocumentFrame* frame = runtime_base::DocumentFrame::FromContext(context);
  v8::Local<v8::Object> wrapper =
      CreateDocumentFrameObject(isolate, frame != nullptr ? frame->calls() : nullptr);
  if (!wrapper.IsEmpty()) {
    exports->Set(context, MakeScriptString(isolate, "currentFrame"), wrapper).Check();
  }
  v8::Local<v8::Function> constructor;
  if (GetDocumentFrameTemplate(isolate)->GetFunction(context).ToLocal(&constructor)) {
    exports->Set(context, MakeScriptString(isolate, "DocumentFrame"), constructor).Check();
  }
}

}  // namespace app
