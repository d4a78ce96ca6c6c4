// The script interfaces of points, matrices, quads, pixel data and the object-carrying event as
// far as engine code hands them out: their entries and sizes as read-only numbers and the text
// and JSON forms. Scripts do not construct them yet.

#include <v8.h>

#include <iterator>

#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/html/canvas/dom_matrix.h"
#include "engine/html/canvas/dom_quad.h"
#include "engine/html/canvas/image_data.h"
#include "engine/html/canvas/object_carrying_event.h"

namespace engine {
namespace {

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

template <typename T>
T* Holder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<T*>(static_cast<WrappableObject*>(NativeOfWrapper(info.Holder())));
}

template <int kMember>
void PointGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  const DOMPointReadOnly* p = Holder<DOMPointReadOnly>(info);
  const double values[] = {p->x(), p->y(), p->z(), p->w()};
  SetReturnDouble(info.GetReturnValue(), values[kMember]);
}

void PointToJson(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Object> json = Holder<DOMPointReadOnly>(info)->ToJson(info.GetIsolate());
  if (!json.IsEmpty()) info.GetReturnValue().Set(json);
}

template <int kI, int kJ>
void MatrixEntryGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnDouble(info.GetReturnValue(), Holder<DOMMatrixReadOnly>(info)->m(kI, kJ));
}

void Is2dGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(Holder<DOMMatrixReadOnly>(info)->is_2d());
}

void IsIdentityGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(Holder<DOMMatrixReadOnly>(info)->IsIdentity());
}

void MatrixToString(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::String> text;
  if (v8::String::NewFromUtf8(info.GetIsolate(), Holder<DOMMatrixReadOnly>(info)->ToText().c_str())
          .ToLocal(&text)) {
    info.GetReturnValue().Set(text);
  }
}

void MatrixToJson(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Object> json = Holder<DOMMatrixReadOnly>(info)->ToJson(info.GetIsolate());
  if (!json.IsEmpty()) info.GetReturnValue().Set(json);
}

template <int kBound>
void QuadBoundGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  const DOMQuad* q = Holder<DOMQuad>(info);
  const double values[] = {q->left(), q->right(), q->top(), q->bottom()};
  SetReturnDouble(info.GetReturnValue(), values[kBound]);
}

void QuadToJson(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Object> json = Holder<DOMQuad>(info)->ToJson(info.GetIsolate());
  if (!json.IsEmpty()) info.GetReturnValue().Set(json);
}

template <bool kWidth>
void ImageDataSizeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  const ImageData* data = Holder<ImageData>(info);
  info.GetReturnValue().Set(kWidth ? data->size().width : data->size().height);
}

const MemberEntry kPointAccessors[] = {
    {"x", &PointGetter<0>, nullptr, nullptr, nullptr, kReader},
    {"y", &PointGetter<1>, nullptr, nullptr, nullptr, kReader},
    {"z", &PointGetter<2>, nullptr, nullptr, nullptr, kReader},
    {"w", &PointGetter<3>, nullptr, nullptr, nullptr, kReader},
};
const MethodEntry kPointMethods[] = {{"toJSON", &PointToJson, 0, kMethod}};

const MemberEntry kMatrixAccessors[] = {
    {"a", &MatrixEntryGetter<1, 1>, nullptr, nullptr, nullptr, kReader},
    {"b", &MatrixEntryGetter<1, 2>, nullptr, nullptr, nullptr, kReader},
    {"c", &MatrixEntryGetter<2, 1>, nullptr, nullptr, nullptr, kReader},
    {"d", &MatrixEntryGetter<2, 2>, nullptr, nullptr, nullptr, kReader},
    {"e", &MatrixEntryGetter<4, 1>, nullptr, nullptr, nullptr, kReader},
    {"f", &MatrixEntryGetter<4, 2>, nullptr, nullptr, nullptr, kReader},
    {"m11", &MatrixEntryGetter<1, 1>, nullptr, nullptr, nullptr, kReader},
    {"m12", &MatrixEntryGetter<1, 2>, nullptr, nullptr, nullptr, kReader},
    {"m13", &MatrixEntryGetter<1, 3>, nullptr, nullptr, nullptr, kReader},
    {"m14", &MatrixEntryGetter<1, 4>, nullptr, nullptr, nullptr, kReader},
    {"m21", &MatrixEntryGetter<2, 1>, nullptr, nullptr, nullptr, kReader},
    {"m22", &MatrixEntryGetter<2, 2>, nullptr, nullptr, nullptr, kReader},
    {"m23", &MatrixEntryGetter<2, 3>, nullptr, nullptr, nullptr, kReader},
    {"m24", &MatrixEntryGetter<2, 4>, nullptr, nullptr, nullptr, kReader},
    {"m31", &MatrixEntryGetter<3, 1>, nullptr, nullptr, nullptr, kReader},
    {"m32", &MatrixEntryGetter<3, 2>, nullptr, nullptr, nullptr, kReader},
    {"m33", &MatrixEntryGetter<3, 3>, nullptr, nullptr, nullptr, kReader},
    {"m34", &MatrixEntryGetter<3, 4>, nullptr, nullptr, nullptr, kReader},
    {"m41", &MatrixEntryGetter<4, 1>, nullptr, nullptr, nullptr, kReader},
    {"m42", &MatrixEntryGetter<4, 2>, nullptr, nullptr, nullptr, kReader},
    {"m43", &MatrixEntryGetter<4, 3>, nullptr, nullptr, nullptr, kReader},
    {"m44", &MatrixEntryGetter<4, 4>, nullptr, nullptr, nullptr, kReader},
    {"is2D", &Is2dGetter, nullptr, nullptr, nullptr, kReader},
    {"isIdentity", &IsIdentityGetter, nullptr, nullptr, nullptr, kReader},
};
const MethodEntry kMatrixMethods[] = {{"toString", &MatrixToString, 0, kMethod},
                                      {"toJSON", &MatrixToJson, 0, kMethod}};

const MemberEntry kQuadAccessors[] = {
    {"left", &QuadBoundGetter<0>, nullptr, nullptr, nullptr, kReader},
    {"right", &QuadBoundGetter<1>, nullptr, nullptr, nullptr, kReader},
    {"top", &QuadBoundGetter<2>, nullptr, nullptr, nullptr, kReader},
    {"bottom", &QuadBoundGetter<3>, nullptr, nullptr, nullptr, kReader},
};
const MethodEntry kQuadMethods[] = {{"toJSON", &QuadToJson, 0, kMethod}};

const MemberEntry kImageDataAccessors[] = {
    {"width", &ImageDataSizeGetter<true>, nullptr, nullptr, nullptr, kReader},
    {"height", &ImageDataSizeGetter<false>, nullptr, nullptr, nullptr, kReader},
};

void Define(v8::Isolate* isolate, const ScriptWorld& world, v8::Local<v8::FunctionTemplate> t,
            const char* name, v8::Local<v8::FunctionTemplate> parent, const MemberEntry* accessors,
            size_t accessor_count, const MethodEntry* methods, size_t method_count) {
  SetUpInterfaceTemplate(isolate, t, name, parent, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  accessors, accessor_count);
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                methods, method_count);
}

v8::Local<v8::FunctionTemplate> PointReadOnlyTemplate(v8::Isolate* isolate,
                                                      const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(
      isolate, world, &DOMPointReadOnly::kWrapperTypeRecord,
      [](v8::Isolate* i, const ScriptWorld& w, v8::Local<v8::FunctionTemplate> t) {
        Define(i, w, t, "DOMPointReadOnly", {}, kPointAccessors, std::size(kPointAccessors),
               kPointMethods, std::size(kPointMethods));
      });
}

v8::Local<v8::FunctionTemplate> PointTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(
      isolate, world, &DOMPoint::kWrapperTypeRecord,
      [](v8::Isolate* i, const ScriptWorld& w, v8::Local<v8::FunctionTemplate> t) {
        Define(i, w, t, "DOMPoint", PointReadOnlyTemplate(i, w), nullptr, 0, nullptr, 0);
      });
}

v8::Local<v8::FunctionTemplate> MatrixReadOnlyTemplate(v8::Isolate* isolate,
                                                       const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(
      isolate, world, &DOMMatrixReadOnly::kWrapperTypeRecord,
      [](v8::Isolate* i, const ScriptWorld& w, v8::Local<v8::FunctionTemplate> t) {
        Define(i, w, t, "DOMMatrixReadOnly", {}, kMatrixAccessors, std::size(kMatrixAccessors),
               kMatrixMethods, std::size(kMatrixMethods));
      });
}

v8::Local<v8::FunctionTemplate> MatrixTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(
      isolate, world, &DOMMatrix::kWrapperTypeRecord,
      [](v8::Isolate* i, const ScriptWorld& w, v8::Local<v8::FunctionTemplate> t) {
        Define(i, w, t, "DOMMatrix", MatrixReadOnlyTemplate(i, w), nullptr, 0, nullptr, 0);
      });
}

v8::Local<v8::FunctionTemplate> QuadTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(
      isolate, world, &DOMQuad::kWrapperTypeRecord,
      [](v8::Isolate* i, const ScriptWorld& w, v8::Local<v8::FunctionTemplate> t) {
        Define(i, w, t, "DOMQuad", {}, kQuadAccessors, std::size(kQuadAccessors), kQuadMethods,
               std::size(kQuadMethods));
      });
}

v8::Local<v8::FunctionTemplate> ImageDataTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(
      isolate, world, &ImageData::kWrapperTypeRecord,
      [](v8::Isolate* i, const ScriptWorld& w, v8::Local<v8::FunctionTemplate> t) {
        Define(i, w, t, "ImageData", {}, kImageDataAccessors, std::size(kImageDataAccessors),
               nullptr, 0);
      });
}

v8::Local<v8::FunctionTemplate> ObjectCarryingEventTemplate(v8::Isolate* isolate,
                                                            const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(
      isolate, world, &ObjectCarryingEvent::kWrapperTypeRecord,
      [](v8::Isolate* i, const ScriptWorld& w, v8::Local<v8::FunctionTemplate> t) {
        (void)SetUpEventInterface(i, w, t, "ObjectCarryingEvent", EventTemplate(i, w),
                                  &IllegalConstructorCallback, 0, nullptr, 0);
      });
}

}  // namespace

const WrapperTypeRecord DOMPointReadOnly::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &PointReadOnlyTemplate, nullptr, nullptr, nullptr,
    "DOMPointReadOnly",     kWrapperClassIdOther << 1};
const WrapperTypeRecord DOMPoint::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &PointTemplate, nullptr, nullptr, nullptr, "DOMPoint",
    kWrapperClassIdOther << 1, &DOMPointReadOnly::kWrapperTypeRecord};
const WrapperTypeRecord DOMMatrixReadOnly::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &MatrixReadOnlyTemplate, nullptr, nullptr, nullptr,
    "DOMMatrixReadOnly",    kWrapperClassIdOther << 1};
const WrapperTypeRecord DOMMatrix::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &MatrixTemplate, nullptr, nullptr, nullptr, "DOMMatrix",
    kWrapperClassIdOther << 1, &DOMMatrixReadOnly::kWrapperTypeRecord};
const WrapperTypeRecord DOMQuad::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &QuadTemplate, nullptr, nullptr, nullptr, "DOMQuad",
    kWrapperClassIdOther << 1};
const WrapperTypeRecord ImageData::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &ImageDataTemplate, nullptr, nullptr, nullptr, "ImageData",
    kWrapperClassIdOther << 1};
const WrapperTypeRecord ObjectCarryingEvent::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &ObjectCarryingEventTemplate, nullptr, nullptr, nullptr,
    "ObjectCarryingEvent",  kWrapperClassIdOther << 1, &Event::kWrapperTypeRecord};

}  // namespace engine
