// Image paths and image bytes to representations of an AppImage, and the conversion of image
// arguments from a path or an image object.
//
//   auto [wrapper, image] = app::CreateImageFromPath(isolate, u"/opt/app/icon.png");
//   // icon.png at scale 1, and icon@2x.png, icon@1.5x.png ... at theirs, when they exist
//   runtime_base::ImageRepresentationSet set;
//   app::AddRepresentationFromBytes(&set, bytes.data(), bytes.size(), 0, 0, 2.0);
//
// A path whose extension is ".ico" (any case) is an icon file. Any other path is read at scale 1
// together with its siblings named by the scale suffixes; a path whose name already carries a
// suffix is read alone at that scale. Bytes decode as PNG, then JPEG, then WebP; bytes in none of
// these with a width and height given are raw premultiplied native 32-bit pixels, and must hold
// exactly width × height × 4 bytes. Files may lie in application archives, and are read through
// the process's image file reader (SetImageFileReader). Engine-thread only.

#ifndef APP_API_IMAGE_IMAGE_LOADING_H_
#define APP_API_IMAGE_IMAGE_LOADING_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include "app/api/image/app_image.h"
#include "runtime_base/media/image_value.h"

namespace app {

struct ScaleSuffix {
  const char* suffix;
  float scale;
};
// The scale suffixes, searched in order.
inline constexpr ScaleSuffix kScaleSuffixTable[11] = {
    {"@1.25x", 1.25f}, {"@1.33x", 1.33f}, {"@1.4x", 1.4f}, {"@1.5x", 1.5f},
    {"@1.8x", 1.8f},   {"@2x", 2.0f},     {"@2.5x", 2.5f}, {"@3x", 3.0f},
    {"@4x", 4.0f},     {"@5x", 5.0f},     {"@6x", 6.0f},
};
// A name that fits this pattern carries a scale suffix.
inline constexpr char kScaleWildcard[] = "*@*x";
inline constexpr char16_t kIconFileExtension[] = u".ico";

// How bytes became (or did not become) a representation.
enum class BytesOutcome {
  kAdded,
  // Neither an encoded image nor raw pixels (no size given).
  kNotAnImage,
  // Raw pixels whose byte count is not width × height × 4.
  kWrongRawSize,
  // Raw pixels of a size no bitmap may have.
  kRawTooLarge,
};

// Where image and icon files are read from. By default the file system, and application
// archives; a process whose pages may read only the files the main process grants them installs
// a reader that asks the main process for each file. A reader answers false for a file it cannot
// or may not read. Installed at the process's start, before any script runs.
using ImageFileReader = bool (*)(const std::u16string& path, std::string* bytes);
// Null puts the default back.
void SetImageFileReader(ImageFileReader reader);
// The installed reader; null while the default reads.
ImageFileReader GetImageFileReader();
// Reads `path` through the installed reader, or the default one.
bool ReadImageFile(const std::u16string& path, std::string* bytes);

std::u16string NormalizeImagePath(const std::u16string& path);
float ScaleFactorFromFileName(const std::u16string& path);
bool LoadImageFileAtScale(runtime_base::ImageRepresentationSet* set, const std::u16string& path,
                          double scale);
bool LoadScaledImageFiles(runtime_base::ImageRepresentationSet* set, const std::u16string& path);
BytesOutcome AddRepresentationFromBytes(runtime_base::ImageRepresentationSet* set,
                                        const void* bytes, size_t size, int32_t width,
                                        int32_t height, double scale);
// The error text for an outcome other than kAdded and kNotAnImage.
std::string DescribeBytesOutcome(BytesOutcome outcome, size_t size, int32_t width, int32_t height);

// Always makes an object; its image is empty when nothing loaded.
AppImage::Wrapped CreateImageFromPath(v8::Isolate* isolate, const std::u16string& path);

// A string (null: the empty path) loads an image, which must not be empty; an object wrapping an
// AppImage gives that image. Anything else fails.
bool ConvertImageArgument(v8::Isolate* isolate, v8::Local<v8::Value> value, AppImage::Wrapped* out);
// Null gives an empty image; anything else goes through ConvertImageArgument and gives a copy of
// that image's ImageValue.
bool ScriptValueToIconImage(v8::Isolate* isolate, v8::Local<v8::Value> value,
                            runtime_base::ImageValue* out);
// The next argument through ScriptValueToIconImage (past the end: the insufficient flag); a
// failure throws the cursor's argument error. In holder mode the holder is converted after the
// holder check.
bool ConvertImageValueParameter(ArgumentCursor* cursor, uint32_t flags,
                                runtime_base::ImageValue* out);
// The property under `key` through ScriptValueToIconImage; false when absent or not an image.
bool GetImageValue(const ScriptDictionary& dictionary, std::string_view key,
                   runtime_base::ImageValue* out);

}  // namespace app

#endif  // APP_API_IMAGE_IMAGE_LOADING_H_
