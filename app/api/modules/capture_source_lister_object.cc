#include "app/api/modules/capture_source_lister_object.h"

#include <v8-container.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-template.h>

#include <utility>
#include <vector>

#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/builtin_modules.h"
#include "app/api/binding/geometry_conversion.h"
#include "app/api/binding/per_isolate_templates.h"
#include "app/api/binding/script_events.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/image/app_image.h"
#include "base/tasks/pool_posting.h"
#include "base/tasks/task_traits.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/media/image_value.h"

namespace app {

const ScriptClassTag CaptureSourceListerObject::kScriptClass = {"CaptureSourceLister", nullptr};

namespace {

const char kCaptureSourceListerClassKey = 0;
const BuiltinModuleRecord kCaptureSourceModule = {kCaptureSourceModuleName,
                                                  &InstallCaptureSourceModule};

base::RefPtr<base::TaskRunner>& TestCaptureRunner() {
  static base::RefPtr<base::TaskRunner> runner;
  return runner;
}

v8::Local<v8::FunctionTemplate> GetListerTemplate(v8::Isolate* isolate) {
  return GetCachedTemplate<v8::FunctionTemplate>(isolate, &kCaptureSourceListerClassKey, [isolate] {
    v8::Local<v8::FunctionTemplate> tmpl = v8::FunctionTemplate::New(isolate, &MarkWithoutNative);
    tmpl->SetClassName(MakeScriptString(isolate, "CaptureSourceLister"));
    tmpl->InstanceTemplate()->SetInternalFieldCount(1);
    InstallCheckedMethod(isolate, tmpl->PrototypeTemplate(), "listSources",
                         &CaptureSourceListerObject::ListSources);
    return tmpl;
  });
}

v8::Local<v8::Value> CaptureSourceToScript(v8::Isolate* isolate, const CaptureSource& source) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  v8::Local<v8::Value> preview =
      AppImage::Wrap(isolate, runtime_base::ImageValue::FromBitmap(source.thumbnail)).first;
  if (preview.IsEmpty()) preview = v8::Null(isolate);
  if (object
          ->Set(context, MakeScriptString(isolate, "name"),
                MakeScriptString(isolate, base::ConvertWideToUtf8(source.name)))
          .IsNothing() ||
      object
          ->Set(context, MakeScriptString(isolate, "id"),
                MakeScriptString(isolate, source.id.ToText()))
          .IsNothing() ||
      object->Set(context, MakeScriptString(isolate, "preview"), preview).IsNothing()) {
    return v8::Local<v8::Value>();
  }
  return object;
}

}  // namespace

CaptureSourceListerObject::CaptureSourceListerObject() : ScriptExposedObject(&kScriptClass) {}

CaptureSourceListerObject::~CaptureSourceListerObject() = default;

void CaptureSourceListerObject::SetCaptureRunnerForTesting(base::RefPtr<base::TaskRunner> runner) {
  TestCaptureRunner() = std::move(runner);
}

void CaptureSourceListerObject::ListSources(bool windows, bool screens, ArgumentCursor* cursor) {
  GeometrySize size;
  if (!cursor->HasNext() || !ScriptObjectToSize(cursor->isolate(), cursor->PeekNext(), &size)) {
    if (!cursor->HasNext()) cursor->SetInsufficient();
    cursor->ThrowError();
    return;
  }
  cursor->Advance();
  base::RefPtr<base::TaskRunner> runner = TestCaptureRunner();
  if (runner == nullptr) {
    runner = base::CreatePoolSequencedTaskRunner(base::TaskTraits().MayBlock());
  }
  list_.reset();  // a listing still running is dropped without an event
  list_ = std::make_unique<CaptureSourceList>(screens ? MakeHeadlessScreenCapturer() : nullptr,
                                              windows ? MakeHeadlessWindowCapturer() : nullptr,
                                              std::move(runner));
  list_->SetThumbnailSize(size.width, size.height);
  list_->StartUpdating(this);
}

bool CaptureSourceListerObject::RefreshDone() {
  std::vector<CaptureSource> sources = list_->GetSources();
  WithWrapperScope(this, [&](v8::Isolate* isolate) {
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(sources.size()));
    for (size_t i = 0; i < sources.size(); ++i) {
      v8::Local<v8::Value> object = CaptureSourceToScript(isolate, sources[i]);
      if (object.IsEmpty() || array->Set(context, static_cast<uint32_t>(i), object).IsNothing()) {
        return false;
      }
    }
    return EmitEventObject(this, "sourceslisted", CreateEventObject(isolate, GetWrapper()),
                           v8::Local<v8::Value>(array));
  });
  return false;
}

void RegisterCaptureSourceModule() { RegisterBuiltinModule(&kCaptureSourceModule); }

void InstallCaptureSourceModule(v8::Local<v8::Object> exports, v8::Local<v8::Value>,
                                v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> wrapper;
  if (GetListerTemplate(isolate)->InstanceTemplate()->NewInstance(context).ToLocal(&wrapper)) {
    (new CaptureSourceListerObject())->AttachWrapper(isolate, wrapper);
    exports->Set(context, MakeScriptString(isolate, "captureSources"), wrapper).Check();
  }
}

}  // namespace app
