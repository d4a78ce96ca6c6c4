#include "app/api/image/image_loading.h"

#include <string.h>

#include "app/api/binding/argument_conversion.h"
#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/host/archive_file_access.h"
#include "base/path/file_path.h"
#include "base/text/utf_conversion.h"
#include "base/values/match_wildcard.h"
#include "runtime_base/media/image_decoding.h"
#include "win/full_path_name.h"

namespace app {

namespace {

// The name of the path's last component without its extension, as UTF-8.
std::string StemOf(const std::u16string& path) {
  return base::FilePath(path).LastComponent().WithoutExtension().ToUtf8Text();
}

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool EndsWithFolded(const std::string& name, const char* suffix) {
  size_t length = strlen(suffix);
  if (name.size() < length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (FoldAscii(name[name.size() - length + i]) != FoldAscii(suffix[i])) return false;
  }
  return true;
}

bool IsIconFilePath(const std::u16string& path) {
  std::u16string extension = base::FilePath(path).LastComponent().LastExtensionText();
  constexpr size_t kLength = std::char_traits<char16_t>::length(kIconFileExtension);
  if (extension.size() != kLength) return false;
  for (size_t i = 0; i < kLength; ++i) {
    char16_t unit = extension[i];
    if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit + 32);
    if (unit != kIconFileExtension[i]) return false;
  }
  return true;
}

ImageFileReader g_image_file_reader = nullptr;

}  // namespace

void SetImageFileReader(ImageFileReader reader) { g_image_file_reader = reader; }

ImageFileReader GetImageFileReader() { return g_image_file_reader; }

bool ReadImageFile(const std::u16string& path, std::string* bytes) {
  if (g_image_file_reader != nullptr) return g_image_file_reader(path, bytes);
  return ReadFileAllowingArchive(path, bytes);
}

std::u16string NormalizeImagePath(const std::u16string& path) {
  if (!base::FilePath(path).ReferencesParent()) return path;
  char16_t buffer[260];
  win::DWORD length = win::GetFullPathNameW(path.c_str(), 260, buffer, nullptr);
  if (length == 0 || length >= 260) return path;
  return std::u16string(buffer, length);
}

float ScaleFactorFromFileName(const std::u16string& path) {
  std::string name = StemOf(path);
  for (const ScaleSuffix& entry : kScaleSuffixTable) {
    if (EndsWithFolded(name, entry.suffix)) return entry.scale;
  }
  return 1.0f;
}

bool LoadImageFileAtScale(runtime_base::ImageRepresentationSet* set, const std::u16string& path,
                          double scale) {
  std::string bytes;
  if (!ReadImageFile(path, &bytes)) return false;
  return AddRepresentationFromBytes(set, bytes.data(), bytes.size(), 0, 0, scale) ==
         BytesOutcome::kAdded;
}

bool LoadScaledImageFiles(runtime_base::ImageRepresentationSet* set, const std::u16string& path) {
  if (base::MatchWildcard(StemOf(path), kScaleWildcard)) {
    return LoadImageFileAtScale(set, path, ScaleFactorFromFileName(path));
  }
  bool any = LoadImageFileAtScale(set, path, 1.0);
  base::FilePath plain(path);
  for (const ScaleSuffix& entry : kScaleSuffixTable) {
    any |= LoadImageFileAtScale(set, plain.WithAsciiSuffixBeforeExtension(entry.suffix).value(),
                                entry.scale);
  }
  return any;
}

BytesOutcome AddRepresentationFromBytes(runtime_base::ImageRepresentationSet* set,
                                        const void* bytes, size_t size, int32_t width,
                                        int32_t height, double scale) {
  gfx2d::Bitmap bitmap;
  if (runtime_base::DecodeImageBytes(bytes, size, &bitmap)) {
    set->AddRepresentation({std::move(bitmap), static_cast<float>(scale)});
    return BytesOutcome::kAdded;
  }
  if (width < 1 || height < 1) return BytesOutcome::kNotAnImage;
  // Raw pixels: the bytes must cover the bitmap exactly (64-bit arithmetic, so no overflow).
  uint64_t needed = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
  if (needed != size) return BytesOutcome::kWrongRawSize;
  if (!bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(width, height))) {
    return BytesOutcome::kRawTooLarge;
  }
  for (int32_t y = 0; y < height; ++y) {
    memcpy(bitmap.GetRow(y),
           static_cast<const uint8_t*>(bytes) + static_cast<size_t>(y) * width * 4,
           static_cast<size_t>(width) * 4);
  }
  set->AddRepresentation({std::move(bitmap), static_cast<float>(scale)});
  return BytesOutcome::kAdded;
}

std::string DescribeBytesOutcome(BytesOutcome outcome, size_t size, int32_t width, int32_t height) {
  std::string size_text = std::to_string(width) + " x " + std::to_string(height);
  switch (outcome) {
    case BytesOutcome::kAdded:
    case BytesOutcome::kNotAnImage:
      return {};
    case BytesOutcome::kWrongRawSize:
      return "Raw pixels of " + size_text + " need " +
             std::to_string(static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4) +
             " bytes, but " + std::to_string(size) + " were given";
    case BytesOutcome::kRawTooLarge:
      return "Raw pixels of " + size_text + " are too large for an image";
  }
  return {};
}

AppImage::Wrapped CreateImageFromPath(v8::Isolate* isolate, const std::u16string& given) {
  std::u16string path = NormalizeImagePath(given);
  if (IsIconFilePath(path)) return AppImage::CreateFromIconFile(isolate, path);
  runtime_base::ImageRepresentationSet set;
  LoadScaledImageFiles(&set, path);
  return AppImage::Wrap(isolate, runtime_base::ImageValue(set));
}

bool ConvertImageArgument(v8::Isolate* isolate, v8::Local<v8::Value> value,
                          AppImage::Wrapped* out) {
  if (value.IsEmpty()) return false;
  if (value->IsString() || value->IsNull()) {
    base::FilePath path;
    if (!ScriptValueToFilePath(value, &path)) return false;
    AppImage::Wrapped made = CreateImageFromPath(isolate, path.value());
    *out = made;
    return made.second != nullptr && !made.second->image().IsEmpty();
  }
  AppImage* image = UnwrapScriptObject<AppImage>(isolate, value);
  if (image == nullptr) return false;
  *out = {image->GetWrapper(), image};
  return true;
}

bool ScriptValueToIconImage(v8::Isolate* isolate, v8::Local<v8::Value> value,
                            runtime_base::ImageValue* out) {
  if (!value.IsEmpty() && value->IsNull()) {
    *out = runtime_base::ImageValue();
    return true;
  }
  AppImage::Wrapped image;
  if (!ConvertImageArgument(isolate, value, &image)) return false;
  *out = image.second->image();
  return true;
}

bool ConvertImageValueParameter(ArgumentCursor* cursor, uint32_t flags,
                                runtime_base::ImageValue* out) {
  bool converted = false;
  if (flags & kHolderParameter) {
    if (HolderLacksNative(*cursor)) {
      ThrowNativeObjectGone(cursor->isolate());
      return false;
    }
    converted = ScriptValueToIconImage(cursor->isolate(), cursor->info().Holder(), out);
  } else if (cursor->HasNext()) {
    converted = ScriptValueToIconImage(cursor->isolate(), cursor->PeekNext(), out);
    if (converted) cursor->Advance();
  } else {
    cursor->SetInsufficient();
  }
  if (!converted) cursor->ThrowError();
  return converted;
}

bool GetImageValue(const ScriptDictionary& dictionary, std::string_view key,
                   runtime_base::ImageValue* out) {
  v8::Local<v8::Value> value;
  return dictionary.GetValue(key, &value) &&
         ScriptValueToIconImage(dictionary.isolate(), value, out);
}

}  // namespace app
