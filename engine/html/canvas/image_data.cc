/*
 * Validates, allocates and exposes the pixel arrays behind ImageData. The four factories pass
 * their arguments through ValidateArguments; the two that get no array then have CreatePixelArray
 * make one, and all end in the constructor, which fixes the storage kind and checks the array's
 * length once more. The script factories report through the error state, while the engine ones
 * pass null for it and just return null. The accessors for bytes and the data property answer for
 * 8-bit storage alone, so a null there means another format or a detached buffer.
 */
#include "engine/html/canvas/image_data.h"

#include <string.h>

#include "base/check/check.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/heap/gc_allocation.h"
#include "gfx2d/bitmap.h"
#include "engine/html/canvas/canvas_context_base.h"
#include "engine/html/imagebitmap/image_bitmap.h"

namespace engine {
namespace {

constexpr char kZeroWidth[] = "The width must be a number above zero.";
constexpr char kZeroHeight[] = "The height must be a number above zero.";
constexpr char kTooLarge[] = "Pixel data of that size is larger than an image may be.";
constexpr char kWrongArrayType[] =
    "Pixel data must come in a Uint8ClampedArray, a Uint16Array or a Float32Array.";
constexpr char kZeroLength[] = "The pixel array is empty.";
constexpr char kNotMultipleOfFour[] = "The pixel array's length must be a multiple of 4.";
constexpr char kNotMultipleOfWidth[] =
    "The pixel array does not hold whole rows of the width given.";
constexpr char kHeightMismatch[] = "The pixel array's length does not match the width and height given.";
constexpr char kAllocationFailed[] = "There is not enough memory for pixel data of that size.";

// Exact, case-sensitive match by code unit. A null text matches nothing. The cast keeps a char
// above 127 from being sign-extended in the comparison.
bool TextIs(const RefString& text, const char* ascii) {
  const size_t length = strlen(ascii);
  if (text.IsNull() || text.Length() != length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (text[static_cast<uint32_t>(i)] != static_cast<unsigned char>(ascii[i])) return false;
  }
  return true;
}

RefString AsciiText(const char* ascii) {
  RefString out;
  MakeRefString(&out, ascii);
  return out;
}

// Bytes per component. Null settings and unknown formats count as 1, in step with
// ImageDataStorageKindOf, so the size check and the array made later agree.
uint32_t ElementSizeOf(const ImageDataColorSettings* settings) {
  if (settings == nullptr) return 1;
  if (TextIs(settings->storage_format, kImageDataStorageUint16)) return 2;
  if (TextIs(settings->storage_format, kImageDataStorageFloat32)) return 4;
  return 1;
}

// 4 x a x b x c in unsigned 32-bit arithmetic; false on overflow.
bool ByteCount(uint32_t a, uint32_t b, uint32_t c, uint32_t* out) {
  // Each step is checked before the next, so the 64-bit product itself cannot wrap. With a = 1 and
  // 40000 x 40000 pixels it goes 4, 160000, 6400000000; the last is above 4294967295, so the
  // result is false and out stays unwritten.
  uint64_t product = uint64_t{4} * a;
  if (product > UINT32_MAX) return false;
  product *= b;
  if (product > UINT32_MAX) return false;
  product *= c;
  if (product > UINT32_MAX) return false;
  *out = static_cast<uint32_t>(product);
  return true;
}

bool IsPixelArrayKind(TypedArrayKind kind) {
  return kind == TypedArrayKind::kUint8Clamped || kind == TypedArrayKind::kUint16 ||
         kind == TypedArrayKind::kFloat32;
}

}  // namespace

ImageDataColorSettings::ImageDataColorSettings()
    : color_space(AsciiText("srgb")), storage_format(AsciiText(kImageDataStorageUint8)) {}

ImageDataStorageKind ImageDataStorageKindOf(const RefString& storage_format) {
  if (TextIs(storage_format, kImageDataStorageUint16)) return kImageDataStorageKindUint16;
  if (TextIs(storage_format, kImageDataStorageFloat32)) return kImageDataStorageKindFloat32;
  return kImageDataStorageKindUint8;
}

bool ImageData::RaiseError(BindingErrorState* errors, int32_t code, const char* message) {
  if (errors == nullptr) return false;
  if (code == kSecondNativeErrorCode) {
    errors->ThrowSecondNativeError(message);
  } else {
    errors->ThrowDomException(code, message);
  }
  return false;
}

// The flags say which arguments were given. Width and height are the script's unsigned values and
// raise errors, while size is the engine's signed pair and fails without one. Checks run in order
// and the first failure decides the error.
bool ImageData::ValidateArguments(uint32_t flags, ImageDataSize size, uint32_t width,
                                  uint32_t height, const TypedArrayView* data,
                                  const ImageDataColorSettings* settings,
                                  BindingErrorState* errors) {
  // Zero has to go first: width is a divisor in the array checks below.
  if ((flags & kImageDataWidthGiven) && width == 0) {
    return ImageData::RaiseError(errors, kIndexSizeErrorCode, kZeroWidth);
  }
  if ((flags & kImageDataHeightGiven) && height == 0) {
    return ImageData::RaiseError(errors, kIndexSizeErrorCode, kZeroHeight);
  }
  if (flags & (kImageDataWidthGiven | kImageDataHeightGiven)) {
    uint32_t bytes;
    if (!ByteCount(ElementSizeOf(settings), width, height, &bytes)) {
      return ImageData::RaiseError(errors, kIndexSizeErrorCode, kTooLarge);
    }
  }
  uint32_t elements = 0;
  if (flags & kImageDataArrayGiven) {
    if (data == nullptr || !IsPixelArrayKind(data->kind())) {
      return ImageData::RaiseError(errors, kNotSupportedErrorCode, kWrongArrayType);
    }
    const uint32_t byte_length = data->length() * data->element_size();
    if (byte_length == 0) return ImageData::RaiseError(errors, kIndexSizeErrorCode, kZeroLength);
    elements = byte_length / data->element_size();
    if (elements % 4 != 0) {
      return ImageData::RaiseError(errors, kIndexSizeErrorCode, kNotMultipleOfFour);
    }
    // Four elements make a pixel, and pixels must fill whole rows: 24 elements are 6 pixels, which
    // width 4 refuses (6 % 4 = 2), while 32 elements are 8 pixels, or 2 rows.
    if ((flags & kImageDataWidthGiven) && (elements / 4) % width != 0) {
      return ImageData::RaiseError(errors, kIndexSizeErrorCode, kNotMultipleOfWidth);
    }
    // Script arrays must fit exactly, with no surplus. The product width * 4 cannot wrap or be
    // zero here, since ByteCount has passed with both width and height above zero.
    if ((flags & kImageDataWidthGiven) && (flags & kImageDataHeightGiven) &&
        elements / (width * 4) != height) {
      return ImageData::RaiseError(errors, kIndexSizeErrorCode, kHeightMismatch);
    }
  }
  if (!(flags & kImageDataSizeGiven)) return true;
  // Tested while still signed: cast to unsigned, -1 would become 4294967295.
  if (size.width <= 0 || size.height <= 0) return false;
  uint32_t product;
  // A component size of 1 gives a count of elements, the unit the array is compared in. The byte
  // size of a new array in a wider format is checked in CreatePixelArray.
  if (!ByteCount(1, static_cast<uint32_t>(size.width), static_cast<uint32_t>(size.height),
                 &product)) {
    return false;
  }
  // An engine array may be longer than needed: a 4 x 2 size asks for at least 32 elements.
  return !(flags & kImageDataArrayGiven) || elements >= product;
}

TypedArrayObject* ImageData::CreatePixelArray(uint32_t length, ImageDataStorageKind kind,
                                              BindingErrorState* errors) {
  const uint32_t element_size = kind == kImageDataStorageKindUint8    ? 1
                                : kind == kImageDataStorageKindUint16 ? 2
                                                                      : 4;
  // Pixel data larger than any bitmap may be is refused before it is asked of the allocator,
  // which ends the process when memory runs out: a page cannot end it with one constructor.
  if (length > UINT32_MAX / element_size ||
      uint64_t{length} * element_size > gfx2d::Bitmap::kMaxByteSize) {
    ImageData::RaiseError(errors, kSecondNativeErrorCode, kAllocationFailed);
    return nullptr;
  }
  ArrayBufferRecord* buffer = MakeArrayBuffer(length * element_size);
  // A buffer of the wrong length counts as a failure too and is released here, as no view has
  // taken it yet.
  if (buffer == nullptr || ArrayBufferByteLength(buffer) != length * element_size) {
    if (buffer != nullptr) ReleaseArrayBuffer(buffer);
    ImageData::RaiseError(errors, kSecondNativeErrorCode, kAllocationFailed);
    return nullptr;
  }
  std::unique_ptr<TypedArrayView> view;
  switch (kind) {
    case kImageDataStorageKindUint8:
      view.reset(CreateTypedArrayView<Uint8ClampedArrayView>(&buffer, 0, length));
      break;
    case kImageDataStorageKindUint16:
      view.reset(CreateTypedArrayView<Uint16ArrayView>(&buffer, 0, length));
      break;
    case kImageDataStorageKindFloat32:
      view.reset(CreateTypedArrayView<Float32ArrayView>(&buffer, 0, length));
      break;
  }
  if (view == nullptr || view->length() != length) {
    ImageData::RaiseError(errors, kSecondNativeErrorCode, kAllocationFailed);
    return nullptr;
  }
  return MakeGarbageCollected<TypedArrayObject>(std::move(view));
}

ImageData* ImageData::CreateFromSize(ImageDataSize size, const ImageDataColorSettings* settings) {
  if (!ValidateArguments(kImageDataSizeGiven, size, 0, 0, nullptr, nullptr, nullptr)) {
    return nullptr;
  }
  const ImageDataStorageKind kind =
      settings != nullptr ? ImageDataStorageKindOf(settings->storage_format)
                          : kImageDataStorageKindUint8;
  // Cannot wrap, because ValidateArguments found 4 x width x height within 32 bits. The byte size
  // may still be too big: 20000 x 20000 gives 1600000000 elements, which fit, but as float32
  // CreatePixelArray refuses them.
  const uint32_t length = static_cast<uint32_t>(size.width) * static_cast<uint32_t>(size.height) * 4;
  if (length == 0) return nullptr;
  TypedArrayObject* array = CreatePixelArray(length, kind, nullptr);
  if (array == nullptr) return nullptr;
  return MakeGarbageCollected<ImageData>(size, array, settings);
}

// Shares the caller's array rather than copying it, so later writes to the array show in the
// image.
ImageData* ImageData::CreateFromSizeAndArray(ImageDataSize size, TypedArrayObject* array,
                                             const ImageDataColorSettings* settings) {
  if (array == nullptr ||
      !ValidateArguments(kImageDataSizeGiven | kImageDataArrayGiven, size, 0, 0, array->view(),
                         nullptr, nullptr)) {
    return nullptr;
  }
  return MakeGarbageCollected<ImageData>(size, array, settings);
}

ImageData* ImageData::Create(uint32_t width, uint32_t height,
                             const ImageDataColorSettings* settings, BindingErrorState* errors) {
  if (!ValidateArguments(kImageDataWidthGiven | kImageDataHeightGiven, {}, width, height, nullptr,
                         settings, errors)) {
    return nullptr;
  }
  const ImageDataStorageKind kind =
      settings != nullptr ? ImageDataStorageKindOf(settings->storage_format)
                          : kImageDataStorageKindUint8;
  const uint32_t length = width * height * 4;
  if (length == 0) return nullptr;
  TypedArrayObject* array = CreatePixelArray(length, kind, errors);
  if (array == nullptr) return nullptr;
  // The casts keep the values: 4 x width x height fits 32 bits and neither is zero, so each is at
  // most 1073741823.
  return MakeGarbageCollected<ImageData>(
      ImageDataSize{static_cast<int32_t>(width), static_cast<int32_t>(height)}, array, settings);
}

ImageData* ImageData::CreateFromArray(TypedArrayObject* array, uint32_t width, uint32_t height,
                                      const ImageDataColorSettings* settings,
                                      BindingErrorState* errors) {
  // A copy, because the storage format may be replaced below and the caller's settings must stay
  // as they are.
  ImageDataColorSettings chosen = settings != nullptr ? *settings : ImageDataColorSettings();
  if (array != nullptr) {
    // The array's own type decides the storage format.
    const char* format = nullptr;
    switch (array->view()->kind()) {
      case TypedArrayKind::kUint8Clamped:
        format = kImageDataStorageUint8;
        break;
      case TypedArrayKind::kUint16:
        format = kImageDataStorageUint16;
        break;
      case TypedArrayKind::kFloat32:
        format = kImageDataStorageFloat32;
        break;
      // Other kinds keep format null; ValidateArguments refuses them afterwards, as it does a null
      // array.
      default:
        break;
    }
    if (format != nullptr && !TextIs(chosen.storage_format, format)) {
      chosen.storage_format = AsciiText(format);
    }
  }
  if (!ValidateArguments(kImageDataWidthGiven | kImageDataHeightGiven | kImageDataArrayGiven, {},
                         width, height, array != nullptr ? array->view() : nullptr, &chosen,
                         errors)) {
    return nullptr;
  }
  return MakeGarbageCollected<ImageData>(
      ImageDataSize{static_cast<int32_t>(width), static_cast<int32_t>(height)}, array, &chosen);
}

// The array must not be null, since its view is read here. Null settings leave the srgb and uint8
// defaults.
ImageData::ImageData(ImageDataSize size, TypedArrayObject* array,
                     const ImageDataColorSettings* settings)
    : size_(size), array_(array) {
  if (settings != nullptr) settings_ = *settings;
  storage_kind_ = ImageDataStorageKindOf(settings_.storage_format);
  const TypedArrayView* view = array->view();
  // The element size stands on both sides, so this asks for at least 4 x width x height elements.
  // The 64-bit operands keep large sizes from wrapping at 32 bits.
  KILN_CHECK(uint64_t{view->length()} * view->element_size() >=
                 uint64_t{4} * static_cast<uint32_t>(size.width) *
                     static_cast<uint32_t>(size.height) * view->element_size(),
             "ImageData array shorter than its size");
}

TypedArrayObject* ImageData::Data() const {
  return storage_kind_ == kImageDataStorageKindUint8 ? array_ : nullptr;
}

uint8_t* ImageData::PixelBytes() {
  return storage_kind_ == kImageDataStorageKindUint8 ? array_->view()->base_address() : nullptr;
}

// Elements are one byte wide here, so the length is also the byte count. It covers the whole
// array, which may be more than width x height x 4.
size_t ImageData::PixelByteLength() const {
  return storage_kind_ == kImageDataStorageKindUint8 ? array_->view()->length() : 0;
}

v8::Local<v8::Object> ImageData::Wrap(v8::Isolate* isolate,
                                      v8::Local<v8::Object> creation_context) {
  v8::Local<v8::Object> wrapper = WrappableObject::Wrap(isolate, creation_context);
  if (wrapper.IsEmpty() || !DefineDataProperty(isolate, wrapper)) return {};
  return wrapper;
}

bool ImageData::DefineDataProperty(v8::Isolate* isolate, v8::Local<v8::Object> wrapper) {
  if (Data() == nullptr) return true;
  v8::Local<v8::Value> data = WrapNative(Data(), wrapper, isolate);
  if (data.IsEmpty()) return false;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::String> name = v8::String::NewFromUtf8Literal(isolate, "data",
                                                              v8::NewStringType::kInternalized);
  // ReadOnly stops scripts from assigning another array to the property; the elements stay
  // writable. FromMaybe turns a failed definition into false.
  return wrapper->DefineOwnProperty(context, name, data, v8::ReadOnly).FromMaybe(false);
}

PromiseHandle ImageData::CreateImageBitmap(ScriptContextState* state, const OptionalCropRect& crop,
                                           const ImageBitmapOptions& options,
                                           BindingErrorState* errors) {
  if (!crop.absent && !ValidateImageBitmapCropSize(crop.width, crop.height, errors)) return {};
  if (!ValidateImageBitmapCropSize(size_.width, size_.height, errors)) return {};
  // A null base address marks a detached buffer. The wider formats have a null Data() and skip
  // this test.
  if (Data() != nullptr && Data()->view()->base_address() == nullptr) {
    RaiseError(errors, kInvalidStateErrorCode, "The pixel array's buffer was transferred away.");
    return {};
  }
  if (!ValidateImageBitmapResize(options, errors)) return {};
  return ResolveImageBitmapPromise(state, ImageBitmap::CreateFromImageData(*this, crop, options));
}

std::optional<gfx2d::ColorSpaceDescriptor> ImageDataBitmapColorSpace() {
  const CanvasRuntimeSwitches& switches = CanvasSwitches();
  if (switches.color_management && switches.extended_color) return gfx2d::ColorSpaceDescriptor::MakeSrgb();
  return std::nullopt;
}

// The member is a raw pointer that the collector learns of here; untraced, the array could be
// reclaimed while the image still uses it.
void ImageData::Trace(GcTracer* tracer) const { tracer->TraceMember(array_); }

}  // namespace engine
