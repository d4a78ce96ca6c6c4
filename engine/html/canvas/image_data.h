// ImageData: pixel data for scripts: a width, a height and a typed array of four components a
// pixel, in one of three storage formats: "uint8" (an 8-bit clamped array), "uint16" (a 16-bit
// unsigned array) or "float32" (a 32-bit float array).
//
//   ImageData* data = ImageData::Create(4, 2, nullptr, &errors);   // 32 zeroed bytes
//   ImageData* read = ImageData::CreateFromSize({w, h}, nullptr);   // engine use: no errors
//
// ValidateArguments checks sizes and arrays in a fixed order with the codes scripts see: 1 for
// zero sizes, byte counts past 32 bits and arrays whose length does not fit the size, 7 for an
// array of another type, 1002 when the array cannot be made. Engine-internal creation reports
// nothing and gives null. The array is shared with scripts through its wrapper, on which the
// wrapper's `data` property is read-only. Collected; main thread.

#ifndef ENGINE_HTML_CANVAS_IMAGE_DATA_H_
#define ENGINE_HTML_CANVAS_IMAGE_DATA_H_

#include <stdint.h>

#include <optional>

#include "engine/bindings/core/typed_array_object.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/ref_string.h"
#include "engine/bindings/callbacks/promise_handle.h"
#include "engine/html/imagebitmap/image_bitmap_options.h"
#include "engine/html/canvas/canvas_image_source.h"
#include "engine/html/imagebitmap/image_data_pixels.h"
#include "gfx2d/color_space.h"

namespace engine {

class BindingErrorState;
class ScriptContextState;

// The three storage formats; kind 0 is also every text that names none of them.
inline constexpr char kImageDataStorageUint8[] = "uint8";
inline constexpr char kImageDataStorageUint16[] = "uint16";
inline constexpr char kImageDataStorageFloat32[] = "float32";

enum ImageDataStorageKind : int32_t {
  kImageDataStorageKindUint8 = 0,
  kImageDataStorageKindUint16 = 1,
  kImageDataStorageKindFloat32 = 2,
};

struct ImageDataColorSettings {
  RefString color_space;     // "srgb" by default
  RefString storage_format;  // "uint8" by default
  ImageDataColorSettings();
};

struct ImageDataSize {
  int32_t width = 0;
  int32_t height = 0;
};

// The flags of ValidateArguments.
inline constexpr uint32_t kImageDataSizeGiven = 1;
inline constexpr uint32_t kImageDataWidthGiven = 2;
inline constexpr uint32_t kImageDataHeightGiven = 4;
inline constexpr uint32_t kImageDataArrayGiven = 8;

ImageDataStorageKind ImageDataStorageKindOf(const RefString& storage_format);

class ImageData final : public WrappableObject, public ImageDataPixels, public ImageBitmapSource {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  static bool ValidateArguments(uint32_t flags, ImageDataSize size, uint32_t width,
                                uint32_t height, const TypedArrayView* data,
                                const ImageDataColorSettings* settings, BindingErrorState* errors);
  // A zeroed array of `length` elements of the kind; null (and code 1002 when `errors` is given)
  // when it cannot be made.
  static TypedArrayObject* CreatePixelArray(uint32_t length, ImageDataStorageKind kind,
                                            BindingErrorState* errors);

  static ImageData* CreateFromSize(ImageDataSize size, const ImageDataColorSettings* settings);
  static ImageData* CreateFromSizeAndArray(ImageDataSize size, TypedArrayObject* array,
                                           const ImageDataColorSettings* settings);
  // The script constructors.
  static ImageData* Create(uint32_t width, uint32_t height, const ImageDataColorSettings* settings,
                           BindingErrorState* errors);
  static ImageData* CreateFromArray(TypedArrayObject* array, uint32_t width, uint32_t height,
                                    const ImageDataColorSettings* settings,
                                    BindingErrorState* errors);

  ImageData(ImageDataSize size, TypedArrayObject* array, const ImageDataColorSettings* settings);

  ImageDataSize size() const { return size_; }
  const ImageDataColorSettings& color_settings() const { return settings_; }
  ImageDataStorageKind storage_kind() const { return storage_kind_; }
  // The array of whichever kind the object holds.
  TypedArrayObject* array() const { return array_; }
  // The 8-bit array when the storage format is "uint8", else null.
  TypedArrayObject* Data() const;

  // ImageDataPixels.
  int32_t width() const override { return size_.width; }
  int32_t height() const override { return size_.height; }
  uint8_t* PixelBytes() override;
  size_t PixelByteLength() const override;

  // createImageBitmap with the pixel data: the crop and the data's size are checked, then the
  // 8-bit array must not be detached (code 9) and the resize options must be valid; an empty
  // handle with the error, else the promise.
  PromiseHandle CreateImageBitmap(ScriptContextState* state, const OptionalCropRect& crop,
                                  const ImageBitmapOptions& options,
                                  BindingErrorState* errors) override;
  gfx2d::ISize BitmapSourceSize() const override { return {size_.width, size_.height}; }
  // Reports `code` with `message` when `errors` is given; always false.
  static bool RaiseError(BindingErrorState* errors, int32_t code, const char* message);

  // Binds the wrapper and defines its read-only `data` property for the 8-bit storage.
  v8::Local<v8::Object> Wrap(v8::Isolate* isolate, v8::Local<v8::Object> creation_context) override;
  // Defines the read-only `data` property on `wrapper` (nothing for other storage formats);
  // false when it cannot be defined.
  bool DefineDataProperty(v8::Isolate* isolate, v8::Local<v8::Object> wrapper);
  void Trace(GcTracer* tracer) const override;

 private:
  ImageDataSize size_;
  ImageDataColorSettings settings_;
  ImageDataStorageKind storage_kind_ = kImageDataStorageKindUint8;
  TypedArrayObject* array_ = nullptr;
};

// The colour space image bitmaps made from pixel data take: sRGB while colour-managed canvases
// are switched on (both canvas colour switches), else none.
std::optional<gfx2d::ColorSpaceDescriptor> ImageDataBitmapColorSpace();

}  // namespace engine

#endif  // ENGINE_HTML_CANVAS_IMAGE_DATA_H_
