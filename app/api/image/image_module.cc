#include "app/api/image/image_module.h"

#include <node_buffer.h>
#include <v8-function.h>
#include <v8-isolate.h>

#include <string>

#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/builtin_modules.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/image/app_image.h"
#include "app/api/image/image_loading.h"
#include "app/api/image/image_names.h"
#include "runtime_base/media/data_url.h"
#include "runtime_base/media/image_decoding.h"

namespace app {

namespace {

const BuiltinModuleRecord kImageModule = {kImageModuleName, &InstallImageCreationFunctions};

v8::Local<v8::Value> CreateEmptyImage(v8::Isolate* isolate) {
  return AppImage::CreateEmpty(isolate).first;
}

v8::Local<v8::Value> CreateImageFromPathForScript(v8::Isolate* isolate,
                                                  const base::FilePath& path) {
  return CreateImageFromPath(isolate, path.value()).first;
}

v8::Local<v8::Value> CreateImageFromBuffer(v8::Local<v8::Value> buffer, ArgumentCursor* cursor) {
  v8::Isolate* isolate = cursor->isolate();
  double scale = 1.0;
  int32_t width = 0, height = 0;
  if (!cursor->HasNext()) {
    cursor->SetInsufficient();
  } else {
    v8::Local<v8::Value> next = cursor->PeekNext();
    if (next->IsObject() && !next->IsFunction()) {
      cursor->Advance();
      ScriptDictionary options(isolate, next.As<v8::Object>());
      options.GetInteger(kWidthKey, &width);
      options.GetInteger(kHeightKey, &height);
      options.GetDouble(kScaleFactorKey, &scale);
    } else if (next->IsNumber()) {
      cursor->Advance();
      scale = next.As<v8::Number>()->Value();
    }
  }
  // Something that is no buffer has no bytes.
  const char* data = "";
  size_t size = 0;
  if (node::Buffer::HasInstance(buffer)) {
    data = node::Buffer::Data(buffer);
    size = node::Buffer::Length(buffer);
  }
  runtime_base::ImageRepresentationSet set;
  BytesOutcome outcome = AddRepresentationFromBytes(&set, data, size, width, height, scale);
  if (outcome == BytesOutcome::kWrongRawSize || outcome == BytesOutcome::kRawTooLarge) {
    return ThrowErrorKindB(isolate, DescribeBytesOutcome(outcome, size, width, height));
  }
  return AppImage::Wrap(isolate, runtime_base::ImageValue(set)).first;
}

v8::Local<v8::Value> CreateImageFromDataUrl(v8::Isolate* isolate,
                                            const runtime_base::ParsedUrl& url) {
  std::string media_type, charset, data;
  if (!runtime_base::ParseDataUrl(url, &media_type, &charset, &data)) {
    return AppImage::CreateEmpty(isolate).first;
  }
  if (media_type == kPngMediaType) {
    return AppImage::Wrap(isolate, runtime_base::ImageFromPngBytes(data.data(), data.size())).first;
  }
  if (media_type == kJpegMediaType) {
    return AppImage::Wrap(isolate, runtime_base::ImageFromJpegBytes(data.data(), data.size()))
        .first;
  }
  return AppImage::CreateEmpty(isolate).first;
}

v8::Local<v8::Value> CreateEmptyImageForName(v8::Isolate* isolate, const std::string&) {
  return AppImage::CreateEmpty(isolate).first;
}

}  // namespace

void RegisterImageModule() { RegisterBuiltinModule(&kImageModule); }

void InstallImageCreationFunctions(v8::Local<v8::Object> exports, v8::Local<v8::Value>,
                                   v8::Local<v8::Context> context) {
  SetModuleFunction(context, exports, kCreateEmptyName, &CreateEmptyImage);
  SetModuleFunction(context, exports, kCreateFromPathName, &CreateImageFromPathForScript);
  SetModuleFunction(context, exports, kCreateFromBufferName, &CreateImageFromBuffer);
  SetModuleFunction(context, exports, kCreateFromDataUrlName, &CreateImageFromDataUrl);
  SetModuleFunction(context, exports, kCreateForNameName, &CreateEmptyImageForName);
}

}  // namespace app
