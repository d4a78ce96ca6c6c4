// The script interface of ImageBitmap: its width and height (the stand-in's whole interface).

#include <v8.h>

#include <iterator>

#include "engine/bindings/core/interface_template.h"
#include "engine/html/imagebitmap/image_bitmap.h"

namespace engine {
namespace {

constexpr char kImageBitmapInterface[] = "ImageBitmap";
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

ImageBitmap* HolderBitmap(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<ImageBitmap*>(NativeOfWrapper(info.Holder()));
}

void WidthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(static_cast<uint32_t>(HolderBitmap(info)->width()));
}

void HeightGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(static_cast<uint32_t>(HolderBitmap(info)->height()));
}

const MemberEntry kImageBitmapAccessors[] = {
    {"width", &WidthGetter, nullptr, nullptr, nullptr, kReader},
    {"height", &HeightGetter, nullptr, nullptr, nullptr, kReader},
};

void InstallImageBitmap(v8::Isolate* isolate, const ScriptWorld& world,
                        v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kImageBitmapInterface, {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kImageBitmapAccessors, std::size(kImageBitmapAccessors));
}

v8::Local<v8::FunctionTemplate> ImageBitmapTemplate(v8::Isolate* isolate,
                                                    const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &ImageBitmap::kWrapperTypeRecord,
                                       &InstallImageBitmap);
}

}  // namespace

const WrapperTypeRecord ImageBitmap::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &ImageBitmapTemplate,     nullptr, nullptr, nullptr,
    kImageBitmapInterface,  kWrapperClassIdOther << 1};

}  // namespace engine
