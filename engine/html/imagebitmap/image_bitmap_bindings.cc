// The script interface of ImageBitmap (width, height, close) and the window's createImageBitmap.

#include <v8.h>

#include <iterator>
#include <optional>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/css/values/style_image.h"
#include "engine/dom/nodes/document.h"
#include "engine/html/elements/image_element.h"
#include "engine/html/elements/image_element_source.h"
#include "engine/html/fileapi/blob.h"
#include "engine/html/imagebitmap/blob_bitmap_loader.h"
#include "engine/html/imagebitmap/image_bitmap.h"
#include "engine/html/imagebitmap/image_bitmap_bindings.h"
#include "engine/html/media/video_element.h"

namespace engine {
namespace {

// Turns a script call of createImageBitmap into a promise and installs the interface script sees
// on the resulting bitmap. The entry point for a document opens an error state, then has the
// arguments read in order (crop, then options), and then the type of the first argument picks the
// path. Each path either returns a promise or records an error and returns an empty handle, and
// the entry point turns a recorded error into a rejected promise. This pointer is the one piece of
// mutable state here: it is asked last, after the source types known here.
OtherImageBitmapSource g_other_source = nullptr;

constexpr char kImageBitmapInterface[] = "ImageBitmap";
// One flag set shared by both size accessors, so they are exposed alike on the prototype in the
// main world and the others.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

// The cast has no check of its own. It relies on the signature passed at installation, with which
// V8 refuses a receiver not made from this template before the callback runs.
ImageBitmap* HolderBitmap(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<ImageBitmap*>(NativeOfWrapper(info.Holder()));
}

// Reads 0 once the bitmap is closed or when it never got an image, because width() falls back to 0
// without one. The value is thus never negative for that reason, and the cast to unsigned keeps it
// a plain number.
void WidthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(static_cast<uint32_t>(HolderBitmap(info)->width()));
}

void HeightGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(static_cast<uint32_t>(HolderBitmap(info)->height()));
}

// Needs no guard against a second call: Close() leaves a bitmap that holds no image as it is.
void CloseMethod(const v8::FunctionCallbackInfo<v8::Value>& info) { HolderBitmap(info)->Close(); }

const MethodEntry kImageBitmapMethods[] = {
    {"close", &CloseMethod, 0, kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds},
};

// The getter is the one function given in each row; the other function slots are null, so
// assigning to width or height runs no native code.
const MemberEntry kImageBitmapAccessors[] = {
    {"width", &WidthGetter, nullptr, nullptr, nullptr, kReader},
    {"height", &HeightGetter, nullptr, nullptr, nullptr, kReader},
};

// The signature is built from the same template that receives the members and goes to both define
// calls. Leaving it out of either would let HolderBitmap cast a foreign object.
void InstallImageBitmap(v8::Isolate* isolate, const ScriptWorld& world,
                        v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kImageBitmapInterface, {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kImageBitmapAccessors, std::size(kImageBitmapAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kImageBitmapMethods, std::size(kImageBitmapMethods));
}

// The address of the wrapper record is the key of the lookup, and the same address is what
// HasInstance is given when a bitmap is used as a source. The world is part of the lookup, since
// the members are installed per world.
v8::Local<v8::FunctionTemplate> ImageBitmapTemplate(v8::Isolate* isolate,
                                                    const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &ImageBitmap::kWrapperTypeRecord,
                                       &InstallImageBitmap);
}

// Reads a string member of the options; false when script threw or the value is not one of
// `allowed` (a TypeError).
bool ReadEnumMember(v8::Isolate* isolate, v8::Local<v8::Object> dictionary, const char* name,
                    std::initializer_list<const char*> allowed, RefString* out,
                    BindingErrorState* errors) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> value;
  // Get can run script, through a getter or a proxy, and comes back empty when that script throws.
  if (!dictionary->Get(context, MemberName(isolate, name)).ToLocal(&value)) {
    errors->ThrowTypeError("The options could not be read.");
    return false;
  }
  // A missing member leaves `out` untouched, so the default already in the options struct stays in
  // force.
  if (value->IsUndefined()) return true;
  // Conversion can run script too (a toString method), so the error state must be looked at before
  // the text is used.
  RefString text = ConvertToRefString(isolate, value, *errors);
  if (errors->HadError()) return false;
  // The comparison is exact: "flipY" is accepted for the orientation, "flipy" falls through to the
  // TypeError.
  for (const char* keyword : allowed) {
    if (text.EqualsCString(keyword)) {
      *out = text;
      return true;
    }
  }
  errors->ThrowTypeError("An option of createImageBitmap is not one of its values.");
  return false;
}

// An [EnforceRange] unsigned long member: a finite number in 0..2^32-1, else a TypeError.
bool ReadSizeMember(v8::Isolate* isolate, v8::Local<v8::Object> dictionary, const char* name,
                    std::optional<uint32_t>* out, BindingErrorState* errors) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> value;
  double number = 0;
  if (!dictionary->Get(context, MemberName(isolate, name)).ToLocal(&value)) {
    errors->ThrowTypeError("The options could not be read.");
    return false;
  }
  // Leaving `out` without a value keeps "not given" distinct from a given 0.
  if (value->IsUndefined()) return true;
  // The test is written as !(number >= 0) because NaN fails every comparison: `number < 0` would
  // let it through. Infinity is stopped by the upper bound. The range must be settled before the
  // cast below, as converting an out-of-range double to uint32_t is undefined; a fraction is cut,
  // so 3.7 is stored as 3.
  if (!value->NumberValue(context).To(&number) || !(number >= 0) || number > 4294967295.0) {
    errors->ThrowTypeError("A resize size of createImageBitmap is out of range.");
    return false;
  }
  *out = static_cast<uint32_t>(number);
  return true;
}

// Members are read in alphabetical order, which script can observe through getters, so reordering
// the chain changes behaviour. The && stops at the first failure; members read before it stay
// written, which does no harm because the caller gives up on false.
bool ReadOptions(v8::Isolate* isolate, v8::Local<v8::Value> value, ImageBitmapOptions* options,
                 BindingErrorState* errors) {
  // Undefined and null both mean "no options" and succeed with the defaults.
  if (value->IsUndefined() || value->IsNull()) return true;
  if (!value->IsObject()) {
    errors->ThrowTypeError("The options of createImageBitmap must be an object.");
    return false;
  }
  v8::Local<v8::Object> dictionary = value.As<v8::Object>();
  return ReadEnumMember(isolate, dictionary, "colorSpaceConversion",
                        {"none", "default", kImageBitmapSrgbKeyword, kImageBitmapLinearKeyword},
                        &options->color_space_conversion, errors) &&
         ReadEnumMember(isolate, dictionary, "imageOrientation", {"none", "flipY", "from-image"},
                        &options->image_orientation, errors) &&
         ReadEnumMember(isolate, dictionary, "premultiplyAlpha", {"none", "premultiply", "default"},
                        &options->premultiply_alpha, errors) &&
         ReadSizeMember(isolate, dictionary, "resizeHeight", &options->resize_height, errors) &&
         ReadEnumMember(isolate, dictionary, "resizeQuality", {"pixelated", "low", "medium", "high"},
                        &options->resize_quality, errors) &&
         ReadSizeMember(isolate, dictionary, "resizeWidth", &options->resize_width, errors);
}

// The promise of one call; errors recorded become its rejection.
PromiseHandle CreateImageBitmapPromise(const v8::FunctionCallbackInfo<v8::Value>& info,
                                       Document* document, BindingErrorState* errors) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Not checked for null here: the caller has already looked up the state of the same current
  // context and returned if there was none.
  ScriptContextState* state = ScriptContextState::FromContext(context);
  if (info.Length() < 1) {
    errors->ThrowTypeError("createImageBitmap needs a source image.");
    return {};
  }
  OptionalCropRect crop;
  ImageBitmapOptions options;
  // The options follow the source directly, or follow the crop rectangle: index 1 in (image,
  // options), index 5 in (image, sx, sy, sw, sh, options).
  int options_index = 1;
  // Three or four arguments can be neither form, so they are refused. With one or two the crop
  // stays absent.
  if (info.Length() >= 3) {
    if (info.Length() < 5) {
      errors->ThrowTypeError("createImageBitmap takes a crop rectangle of four numbers.");
      return {};
    }
    int32_t values[4];
    for (int i = 0; i < 4; ++i) {
      // The conversion fails when script throws from valueOf or the value cannot become a number,
      // such as a symbol. The values are converted left to right and the first failure ends the
      // call.
      if (!info[1 + i]->Int32Value(context).To(&values[i])) {
        errors->ThrowTypeError("The crop rectangle could not be read.");
        return {};
      }
    }
    // The leading 0 clears the `absent` mark, which the paths below test before they look at the
    // numbers.
    crop = {0, values[0], values[1], values[2], values[3]};
    options_index = 5;
  }
  if (info.Length() > options_index &&
      !ReadOptions(isolate, info[options_index], &options, errors)) {
    return {};
  }
  // From here on the source decides. The arguments have been converted already, so a bad crop or
  // option is reported even when the source is of an unsupported type.
  EngineInstanceData* data = EngineInstanceData::From(isolate);
  v8::Local<v8::Value> source = info[0];
  if (data->HasInstance(&ImageElement::kWrapperTypeRecord, source)) {
    auto* image = static_cast<ImageElement*>(NativeOfWrapper(source.As<v8::Object>()));
    return CreateImageBitmapFromImageElement(state, image, document, crop, options, errors);
  }
  if (data->HasInstance(&kVideoElementRecord, source)) {
    auto* video = ToVideoElement(static_cast<Node*>(
        static_cast<MediaElement*>(NativeOfWrapper(source.As<v8::Object>()))));
    // A null result does not end the call: the value goes on to the remaining tests and, if none
    // takes it, to the TypeError at the end.
    if (video != nullptr) {
      return CreateImageBitmapFromVideoElement(state, video, document, crop, options, errors);
    }
  }
  if (data->HasInstance(&Blob::kWrapperTypeRecord, source)) {
    auto* blob = static_cast<Blob*>(NativeOfWrapper(source.As<v8::Object>()));
    std::optional<ImageBitmapCropRect> blob_crop;
    // The blob path takes a std::optional instead of the `absent` mark, so an absent crop becomes
    // an empty optional.
    if (!crop.absent) blob_crop = ImageBitmapCropRect{crop.x, crop.y, crop.width, crop.height};
    return CreateImageBitmapFromBlob(state, document, blob, blob_crop, options, errors);
  }
  if (data->HasInstance(&ImageBitmap::kWrapperTypeRecord, source)) {
    auto* bitmap = static_cast<ImageBitmap*>(NativeOfWrapper(source.As<v8::Object>()));
    return bitmap->CreateImageBitmap(state, crop, options, errors);
  }
  PromiseHandle other;
  // A true answer ends the search even when `other` is empty, since the hook has then recorded the
  // error itself; false means the value is not one of its types.
  if (g_other_source != nullptr &&
      g_other_source(isolate, source, state, crop, options, errors, &other)) {
    return other;
  }
  errors->ThrowTypeError(
      "The source of createImageBitmap must be an image or video element, a canvas, pixel data, a "
      "blob or an image bitmap.");
  return {};
}

}  // namespace

// The pointer is replaced without any locking, and a second call displaces the first hook instead
// of adding to it.
void SetOtherImageBitmapSource(OtherImageBitmapSource source) { g_other_source = source; }

PromiseHandle CreateImageBitmapFromImageElement(ScriptContextState* state, ImageElement* image,
                                                Document* document, const OptionalCropRect& crop,
                                                const ImageBitmapOptions& options,
                                                BindingErrorState* errors) {
  ImageSourceStatus status;
  // Fetched for its status and size only. The bitmap is built from the element again below, so
  // this reference just keeps the image alive during the checks.
  base::RefPtr<gfx2d::Image> source =
      ImageElementSource(*image).GetSourceImageForCanvas(&status, 2, 0, {});
  if (status != kImageSourceNormal || source == nullptr) {
    errors->ThrowDomException(kInvalidStateErrorCode,
                              status == kImageSourceUndecodable
                                  ? "The image element's image could not be decoded."
                                  : "The image element has no complete image.");
    return {};
  }
  if (!crop.absent && !ValidateImageBitmapCropSize(crop.width, crop.height, errors)) return {};
  // The crop was checked first, so when both sizes are bad it is the crop's error that is
  // reported.
  if (!ValidateImageBitmapCropSize(source->width(), source->height(), errors)) return {};
  if (!ValidateImageBitmapResize(options, errors)) return {};
  return ResolveImageBitmapPromise(
      state, ImageBitmap::CreateFromImageElement(image, crop, document, options));
}

namespace {

// A video element as the bitmap pipeline reads it.
class VideoBitmapSource final : public VideoElementBitmapSource {
 public:
  explicit VideoBitmapSource(VideoElement& video) : video_(video) {}
  bool NaturalSize(gfx2d::ISize* size) const override { return video_.NaturalSize(size); }
  void PaintCurrentFrame(gfx2d::Canvas* canvas, const gfx2d::Rect& rect,
                         const gfx2d::Paint* paint) override {
    video_.PaintCurrentFrame(canvas, rect, paint);
  }
  bool IsMediaDataSameOrigin(const runtime_base::SecurityOrigin& origin) const override {
    return video_.IsMediaDataSameOrigin(origin);
  }

 private:
  // A reference, not an owner: the adapter must not outlive the element. It is made on the stack
  // for one construction, and the constructor keeps no pointer to it.
  VideoElement& video_;
};

}  // namespace

PromiseHandle CreateImageBitmapFromVideoElement(ScriptContextState* state, VideoElement* video,
                                                Document* document, const OptionalCropRect& crop,
                                                const ImageBitmapOptions& options,
                                                BindingErrorState* errors) {
  // Records its own error, so an empty handle is enough here.
  if (!video->CheckImageBitmapSource(errors)) return {};
  if (!crop.absent && !ValidateImageBitmapCropSize(crop.width, crop.height, errors)) return {};
  if (!ValidateImageBitmapCropSize(video->VideoWidth(), video->VideoHeight(), errors)) return {};
  if (!ValidateImageBitmapResize(options, errors)) return {};
  VideoBitmapSource source(*video);
  return ResolveImageBitmapPromise(
      state, ImageBitmap::CreateFromVideoElement(&source, crop, document, options));
}

void CreateImageBitmapMethodForDocument(const v8::FunctionCallbackInfo<v8::Value>& info,
                                        Document* document) {
  v8::Isolate* isolate = info.GetIsolate();
  ScriptContextState* state = ScriptContextState::FromContext(isolate->GetCurrentContext());
  // Without a document or a script state no promise can be made, and the call returns undefined.
  if (document == nullptr || state == nullptr) return;
  BindingErrorState errors(isolate, kOperationContext, "Window", "createImageBitmap");
  PromiseHandle promise = CreateImageBitmapPromise(info, document, &errors);
  // A promise-returning operation rejects rather than throws.
  if (errors.HadError()) promise = errors.RejectPromise(state);
  // The handle is empty when no promise came back and no error was recorded; the return value is
  // then left unset.
  if (!promise.IsEmpty()) info.GetReturnValue().Set(promise.V8Promise(isolate));
}

const WrapperTypeRecord ImageBitmap::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &ImageBitmapTemplate,     nullptr, nullptr, nullptr,
    kImageBitmapInterface,  kWrapperClassIdOther << 1};

}  // namespace engine
