/*
 * Exposes an image value to script as an object that can be encoded as PNG, JPEG, a data URL or
 * raw pixels, measured, resized, cropped and given further representations. BuildPrototype ties
 * the member functions to their script names, and the functions that make an image all end in
 * Finish, which attaches the script wrapper and then reports the pixel memory to V8. Resize and
 * Crop leave their source as it is and wrap a new image, while AddRepresentation works on the
 * image itself. Windows icons are made on demand by GetIcon, from the icon file's path if there is
 * one and otherwise from the bitmap, and stay cached until the destructor.
 */
#include "app/api/image/app_image.h"

#include <node_buffer.h>
#include <v8-context.h>
#include <v8-function.h>
#include <v8-primitive.h>

#include <limits>
#include <vector>

#include "app/api/binding/argument_conversion.h"
#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/geometry_conversion.h"
#include "app/api/binding/per_isolate_templates.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/binding/value_conversion.h"
#include "app/api/image/image_loading.h"
#include "app/api/image/image_names.h"
#include "app/host/archive_file_access.h"
#include "base/values/value_dictionary.h"
#include "gfx2d/jpeg_codec.h"
#include "gfx2d/png_codec.h"
#include "runtime_base/media/data_url.h"
#include "runtime_base/media/icon_file.h"
#include "runtime_base/media/image_decoding.h"

namespace app {

const ScriptClassTag AppImage::kScriptClass = {"AppImage", nullptr};

namespace {

// Its address is the key under which GetClassTemplate caches the class template; the value 0 is
// not read.
const char kClassTemplateKey = 0;

// The icon size an image made from an icon file takes its pixels from.
constexpr int32_t kIconFileImageSize = 256;

// Returns an empty handle when Node cannot make the buffer; the callers pass that straight on.
v8::Local<v8::Value> NewBufferCopy(v8::Isolate* isolate, const void* data, size_t size) {
  v8::Local<v8::Object> buffer;
  if (!node::Buffer::Copy(isolate, static_cast<const char*>(data), size).ToLocal(&buffer)) {
    return {};
  }
  return buffer;
}

// The empty literal gives Node a valid pointer to go with the length 0.
v8::Local<v8::Value> NewEmptyBuffer(v8::Isolate* isolate) { return NewBufferCopy(isolate, "", 0); }

// The optional options argument of the members that take a scale factor.
float ReadScaleFactorOption(ArgumentCursor* cursor) {
  // A missing argument is marked on the cursor, yet the callers here do not look at the mark and
  // go on with scale 1.
  if (!cursor->HasNext()) {
    cursor->SetInsufficient();
    return 1.0f;
  }
  v8::Local<v8::Value> next = cursor->PeekNext();
  // Functions are objects to V8 too, so they need a test of their own. An argument that is no
  // options object is not consumed: the cursor stays on it.
  if (!next->IsObject() || next->IsFunction()) return 1.0f;
  cursor->Advance();
  float scale = 1.0f;
  ScriptDictionary(cursor->isolate(), next.As<v8::Object>()).GetFloat(kScaleFactorKey, &scale);
  return scale;
}

// The byte count of a bitmap's pixels, the last row counted without its padding; 0 when it does
// not fit a signed 32-bit count.
size_t PixelByteCount(const gfx2d::Bitmap& bitmap) {
  // Without this return, height - 1 would be -1 and turn into a huge unsigned factor below.
  if (bitmap.height() == 0) return 0;
  // With 3 by 2 pixels of 4 bytes and rows of 16 bytes this gives 3 * 4 + 16 * 1 = 28, not 32:
  // reading the last row's padding could run past the pixels.
  uint64_t count = static_cast<uint64_t>(bitmap.width()) * bitmap.info().bytes_per_pixel() +
                   bitmap.row_bytes() * static_cast<uint64_t>(bitmap.height() - 1);
  // The sum is made in 64 bits so that it can be compared before it is narrowed. 32768 by 16384
  // pixels of 4 bytes without padding are 2147483648 bytes, one over the limit, and give 0.
  return count > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
             ? 0
             : static_cast<size_t>(count);
}

// The hint is the bitmap ShareBitmapBytes allocated for this buffer. The data pointer is ignored
// because the pixels belong to that bitmap and go with it.
void ReleaseSharedPixels(char*, void* hint) { delete static_cast<gfx2d::Bitmap*>(hint); }

// Members are set on the prototype template, so the instances share them. Each name is
// internalized, as V8 does for property keys.
void BuildPrototype(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> class_template) {
  class_template->SetClassName(MakeScriptString(isolate, kImageClassName));
  v8::Local<v8::ObjectTemplate> prototype = class_template->PrototypeTemplate();
  auto add = [&](const char* name, v8::Local<v8::FunctionTemplate> member) {
    prototype->Set(
        v8::String::NewFromUtf8(isolate, name, v8::NewStringType::kInternalized).ToLocalChecked(),
        member);
  };
  add(kEncodePngName, CreateMemberTemplate(isolate, BindMethod(&AppImage::EncodePng)));
  add(kEncodeJpegName, CreateMemberTemplate(isolate, BindMethod(&AppImage::EncodeJpeg)));
  add(kCopyBitmapName, CreateMemberTemplate(isolate, BindMethod(&AppImage::CopyBitmapBytes)));
  add(kShareBitmapName, CreateMemberTemplate(isolate, BindMethod(&AppImage::ShareBitmapBytes)));
  // The name exists on the prototype, but calling it throws the unsupported error.
  add(kNativeHandleName, CreateMemberTemplate(isolate, BindMethod(&AppImage::ThrowUnsupported)));
  add(kToDataUrlName, CreateMemberTemplate(isolate, BindMethod(&AppImage::ToDataUrl)));
  add(kIsEmptyName, CreateMemberTemplate(isolate, BindMethod(&AppImage::IsEmpty)));
  add(kGetSizeName, CreateMemberTemplate(isolate, BindMethod(&AppImage::GetSize)));
  // The setter takes its flag and drops it, so the getter below answers false even after a script
  // has set true.
  add(kSetTemplateName, CreateMemberTemplate(isolate, base::BindRepeating([](AppImage*, bool) {})));
  add(kIsTemplateName,
      CreateMemberTemplate(isolate, base::BindRepeating([](AppImage*) { return false; })));
  add(kResizeName, CreateMemberTemplate(isolate, BindMethod(&AppImage::Resize)));
  add(kCropName, CreateMemberTemplate(isolate, BindMethod(&AppImage::Crop)));
  add(kAspectRatioName, CreateMemberTemplate(isolate, BindMethod(&AppImage::GetAspectRatio)));
  add(kAddRepresentationName,
      CreateMemberTemplate(isolate, BindMethod(&AppImage::AddRepresentation)));
  // The two encoders are reachable under a second name each, with the same behaviour as above.
  add(kEncodePngSecondName, CreateMemberTemplate(isolate, BindMethod(&AppImage::EncodePng)));
  add(kEncodeJpegSecondName, CreateMemberTemplate(isolate, BindMethod(&AppImage::EncodeJpeg)));
}

}  // namespace

// The object has no wrapper yet and has reported no memory; Finish does both.
AppImage::AppImage(v8::Isolate*, const runtime_base::ImageValue& image,
                   const std::u16string& icon_path)
    : ScriptExposedObject(&kScriptClass), icon_path_(icon_path), image_(image) {}

AppImage::~AppImage() {
  // Exactly what was added goes back, whatever the image holds now.
  if (reported_external_memory_ != 0 && isolate() != nullptr) {
    // When Finish deletes an image whose wrapper could not be made, nothing has been reported yet
    // and this is skipped.
    isolate()->AdjustAmountOfExternalAllocatedMemory(-reported_external_memory_);
  }
  image_ = runtime_base::ImageValue();
  // The cache owns its icons, so a handle from GetIcon must not be destroyed by its caller nor
  // used after the image is gone. Null entries stand for icons that could not be made.
  for (auto& [size, icon] : icon_cache_) {
    if (icon != nullptr) win::DestroyIcon(icon);
  }
}

// The template is built once per isolate and then reused, so the wrappers of one isolate share a
// class. The internal field has to be reserved here, before any instance is created.
v8::Local<v8::FunctionTemplate> AppImage::GetClassTemplate(v8::Isolate* isolate) {
  return GetCachedTemplate<v8::FunctionTemplate>(isolate, &kClassTemplateKey, [&] {
    v8::Local<v8::FunctionTemplate> class_template = v8::FunctionTemplate::New(isolate);
    class_template->InstanceTemplate()->SetInternalFieldCount(1);
    BuildPrototype(isolate, class_template);
    return class_template;
  });
}

// Makes the script object from the class template's own constructor. On false nothing is attached
// and the image still belongs to the caller.
bool AppImage::AttachNewWrapper(v8::Isolate* isolate) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Function> constructor;
  v8::Local<v8::Object> wrapper;
  if (!GetClassTemplate(isolate)->GetFunction(context).ToLocal(&constructor) ||
      !constructor->NewInstance(context).ToLocal(&wrapper)) {
    return false;
  }
  AttachWrapper(isolate, wrapper);
  return true;
}

// Tells V8 of the pixels held outside its heap, so that garbage collection takes them into
// account: rows of 400 bytes and a height of 50 count as 20000. Call it once per image, since a
// second call would overwrite the amount the destructor gives back.
void AppImage::ReportExternalMemory(v8::Isolate* isolate) {
  if (!image_.HasBitmapSet()) return;
  gfx2d::Bitmap primary = image_.GetRepresentationSet().GetPrimaryBitmap();
  int64_t amount = static_cast<int64_t>(primary.row_bytes()) * primary.height();
  if (amount <= 0) return;
  isolate->AdjustAmountOfExternalAllocatedMemory(amount);
  reported_external_memory_ = amount;
}

// Takes over the image: on failure it is deleted and the result is empty, so a caller must not
// touch the pointer afterwards. The wrapper comes first, so that memory is reported only for an
// image that script can hold.
AppImage::Wrapped AppImage::Finish(AppImage* image, v8::Isolate* isolate) {
  if (!image->AttachNewWrapper(isolate)) {
    delete image;
    return {};
  }
  image->ReportExternalMemory(isolate);
  image->set_delete_in_first_pass(true);
  return {image->GetWrapper(), image};
}

// The new image has no icon path, so its icons are made from its bitmap. Results of Resize and
// Crop therefore do not go back to the icon file of their source.
AppImage::Wrapped AppImage::Wrap(v8::Isolate* isolate, const runtime_base::ImageValue& image) {
  return Finish(new AppImage(isolate, image, {}), isolate);
}

AppImage::Wrapped AppImage::CreateEmpty(v8::Isolate* isolate) {
  return Wrap(isolate, runtime_base::ImageValue());
}

// The object is made before its pixels because GetIcon reads the path from it. If the file gives
// no usable icon, an empty image is still returned; it keeps the path, so GetIcon can try other
// sizes.
AppImage::Wrapped AppImage::CreateFromIconFile(v8::Isolate* isolate, const std::u16string& path) {
  auto* image = new AppImage(isolate, runtime_base::ImageValue(), path);
  runtime_base::ImageRepresentationSet set;
  // This handle stays in the image's cache under size 256 and is not destroyed here.
  win::HICON icon = image->GetIcon(kIconFileImageSize);
  gfx2d::Bitmap bitmap;
  if (icon != nullptr && runtime_base::CreateBitmapFromIcon(icon, &bitmap)) {
    set.AddRepresentation({bitmap, 1.0f});
  }
  if (!set.IsEmpty()) image->image_ = runtime_base::ImageValue(set);
  return Finish(image, isolate);
}

win::HICON AppImage::GetIcon(int32_t size) {
  auto found = icon_cache_.find(size);
  if (found != icon_cache_.end()) return found->second;
  win::HICON icon = nullptr;
  // The path wins over the bitmap, so each size is asked of the file itself instead of being
  // derived from the 256 pixel image.
  if (!icon_path_.empty()) {
    icon = LoadIconFile(size);
  } else if (image_.IsEmpty()) {
    // Nothing is cached here, so an image that gains a representation later can still get an icon.
    return nullptr;
  } else {
    // The requested size plays no part on this route: asking for 16 and for 32 makes two icons
    // from the same bitmap, each cached under its own size.
    icon = runtime_base::CreateIconFromBitmap(image_.GetBitmap());
  }
  // Failures are cached as null too, so a file that did not load is not tried again for that size.
  icon_cache_[size] = icon;
  return icon;
}

win::HICON AppImage::LoadIconFile(int32_t size) {
  // A process with its own image file reader reads the icon file's bytes through it.
  if (GetImageFileReader() != nullptr) {
    std::string bytes;
    gfx2d::Bitmap bitmap;
    // The size limit is checked before the bytes are parsed. Too large a file, like one that
    // cannot be read or parsed, gives null.
    if (!ReadImageFile(icon_path_, &bytes) || bytes.size() > runtime_base::kMaxIconFileSize ||
        !runtime_base::ReadIconFile(bytes.data(), bytes.size(), size, &bitmap)) {
      return nullptr;
    }
    return runtime_base::CreateIconFromBitmap(bitmap);
  }
  std::u16string path = icon_path_;
  std::u16string archive_path, inner_path;
  // A path inside an archive is replaced by the one the archive's reader resolves for it. A path
  // outside any archive, or one whose archive has no reader, is loaded as it stands.
  if (SplitArchivePath(path, &archive_path, &inner_path)) {
    std::shared_ptr<ArchiveReader> reader = GetCachedArchiveReader(archive_path);
    if (reader != nullptr) reader->ResolvePathCached(inner_path, &path);
  }
  return runtime_base::LoadIconFromFile(base::FilePath(path), size);
}

v8::Local<v8::Value> AppImage::EncodePng(ArgumentCursor* cursor) {
  v8::Isolate* isolate = cursor->isolate();
  float scale = ReadScaleFactorOption(cursor);
  // Scale 1 uses the PNG bytes the image itself supplies. If those are empty, the representation
  // is looked up and encoded as for other scales.
  if (scale == 1.0f) {
    auto bytes = image_.GetPngBytesAtScale1();
    if (!bytes->empty()) return NewBufferCopy(isolate, bytes->data(), bytes->size());
  }
  const runtime_base::ImageRepresentation* representation =
      image_.GetRepresentationSet().GetRepresentation(scale);
  std::vector<uint8_t> png;
  // No representation or a failed encoding gives script an empty buffer, not an exception.
  if (representation == nullptr || !gfx2d::EncodePng(representation->bitmap, &png)) {
    return NewEmptyBuffer(isolate);
  }
  return NewBufferCopy(isolate, png.data(), png.size());
}

// Takes no scale factor: the bitmap encoded is the one GetBitmap returns. There is no cursor to
// supply the isolate, so the current one is used.
v8::Local<v8::Value> AppImage::EncodeJpeg(int32_t quality) {
  v8::Isolate* isolate = v8::Isolate::GetCurrent();
  std::vector<uint8_t> jpeg;
  if (!gfx2d::EncodeJpeg(image_.GetBitmap(), quality, &jpeg) || jpeg.empty()) {
    return NewEmptyBuffer(isolate);
  }
  return NewBufferCopy(isolate, jpeg.data(), jpeg.size());
}

// Script gets bytes of its own, which it can change without touching the image. A pixel count over
// the limit comes out as 0 and so as an empty buffer.
v8::Local<v8::Value> AppImage::CopyBitmapBytes(ArgumentCursor* cursor) {
  v8::Isolate* isolate = cursor->isolate();
  const runtime_base::ImageRepresentation* representation =
      image_.GetRepresentationSet().GetRepresentation(ReadScaleFactorOption(cursor));
  if (representation == nullptr || representation->bitmap.pixels() == nullptr) {
    return NewEmptyBuffer(isolate);
  }
  return NewBufferCopy(isolate, representation->bitmap.pixels(),
                       PixelByteCount(representation->bitmap));
}

// Unlike CopyBitmapBytes, this lays the buffer over the pixel storage of a kept bitmap instead of
// duplicating the bytes for Node.
v8::Local<v8::Value> AppImage::ShareBitmapBytes(ArgumentCursor* cursor) {
  v8::Isolate* isolate = cursor->isolate();
  const runtime_base::ImageRepresentation* representation =
      image_.GetRepresentationSet().GetRepresentation(ReadScaleFactorOption(cursor));
  if (representation == nullptr || representation->bitmap.pixels() == nullptr) {
    return NewEmptyBuffer(isolate);
  }
  size_t count = PixelByteCount(representation->bitmap);
  // Leaving before the keeper is allocated means there is nothing to release for an empty or
  // oversized bitmap.
  if (count == 0) return NewEmptyBuffer(isolate);
  // The buffer keeps a copy of the bitmap, so the storage lives as long as the buffer does.
  auto* keeper = new gfx2d::Bitmap(representation->bitmap);
  v8::Local<v8::Object> buffer;
  if (!node::Buffer::New(isolate, reinterpret_cast<char*>(keeper->pixels()), count,
                         &ReleaseSharedPixels, keeper)
           .ToLocal(&buffer)) {
    return {};
  }
  return buffer;
}

void AppImage::ThrowUnsupported(v8::Isolate* isolate) {
  ThrowErrorKindB(isolate, kUnsupportedMessage);
}

std::string AppImage::ToDataUrl(ArgumentCursor* cursor) {
  float scale = ReadScaleFactorOption(cursor);
  if (scale == 1.0f) {
    auto bytes = image_.GetPngBytesAtScale1();
    if (!bytes->empty())
      return runtime_base::MakeDataUrl(kPngMediaType, bytes->data(), bytes->size());
  }
  const runtime_base::ImageRepresentation* representation =
      image_.GetRepresentationSet().GetRepresentation(scale);
  std::vector<uint8_t> png;
  // A missing representation leaves png empty, so the result is a data URL without data rather
  // than an empty string.
  if (representation != nullptr) gfx2d::EncodePng(representation->bitmap, &png);
  return runtime_base::MakeDataUrl(kPngMediaType, png.data(), png.size());
}

bool AppImage::IsEmpty() { return image_.IsEmpty(); }

v8::Local<v8::Value> AppImage::GetSize(v8::Isolate* isolate) {
  runtime_base::ImageSize size = image_.GetSize();
  return SizeToScriptObject(isolate, {size.width, size.height});
}

double AppImage::GetAspectRatio() {
  runtime_base::ImageSize size = image_.GetSize();
  // An image without area counts as square, which also keeps Resize from dividing by a ratio of 0.
  if (size.width == 0 || size.height == 0) return 1.0;
  return static_cast<float>(size.width) / static_cast<float>(size.height);
}

v8::Local<v8::Value> AppImage::Resize(ArgumentCursor* cursor) {
  v8::Isolate* isolate = cursor->isolate();
  base::ValueDictionary options;
  if (!cursor->HasNext()) {
    cursor->SetInsufficient();
    return cursor->ThrowError();
  }
  // An argument that does not convert to a dictionary throws, and the image stays as it was.
  if (!ToValueDictionary(isolate, cursor->PeekNext(), &options)) return cursor->ThrowError();
  cursor->Advance();

  runtime_base::ImageSize current = image_.GetSize();
  int32_t width = 0, height = 0;
  bool has_width = options.LookupIntegerForKey(kWidthKey, &width);
  bool has_height = options.LookupIntegerForKey(kHeightKey, &height);
  // Negative sizes are taken as 0 but still count as given, so they take part in the choice below.
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  double ratio = GetAspectRatio();
  // With neither side given, the new image keeps the current size.
  runtime_base::ImageSize target = current;
  if (has_width && !has_height) {
    // The missing side follows the aspect ratio: a 200 by 100 image has ratio 2, so width 50 gives
    // 50 by 25.
    target = runtime_base::ScaleSizeToWholePixels({width, width}, 1.0, 1.0 / ratio);
  } else if (has_height && !has_width) {
    // For the same image, height 50 gives 100 by 50.
    target = runtime_base::ScaleSizeToWholePixels({height, height}, ratio, 1.0);
  } else if (has_width && has_height) {
    // Both sides given are used as they are, even if that distorts the image.
    target = {width, height};
  }
  std::string quality;
  options.LookupStringForKey(kQualityKey, &quality);
  // A missing or unknown quality falls to code 2, as does every name but the two tested here.
  int32_t method = quality == kQualityGood ? 0 : (quality == kQualityBetter ? 1 : 2);
  runtime_base::ImageRepresentationSet resized = image_.GetRepresentationSet().Resized(
      runtime_base::ResizeMethodFromCode(method), target.width, target.height);
  return Wrap(isolate, runtime_base::ImageValue(resized)).first;
}

v8::Local<v8::Value> AppImage::Crop(ArgumentCursor* cursor) {
  v8::Isolate* isolate = cursor->isolate();
  GeometryRect rect;
  if (!cursor->HasNext()) {
    cursor->SetInsufficient();
    return cursor->ThrowError();
  }
  if (!ScriptObjectToRect(isolate, cursor->PeekNext(), &rect)) return cursor->ThrowError();
  cursor->Advance();
  runtime_base::ImageRepresentationSet cropped =
      image_.GetRepresentationSet().Cropped(rect.x, rect.y, rect.width, rect.height);
  // If the wrapper could not be made, the first member is an empty handle, as in Resize.
  return Wrap(isolate, runtime_base::ImageValue(cropped)).first;
}

void AppImage::AddRepresentation(const ScriptDictionary& options) {
  v8::Isolate* isolate = options.isolate();
  int32_t width = 0, height = 0;
  float scale = 1.0f;
  options.GetInteger(kWidthKey, &width);
  options.GetInteger(kHeightKey, &height);
  options.GetFloat(kScaleFactorKey, &scale);
  runtime_base::ImageRepresentationSet set = image_.GetRepresentationSet();
  BytesOutcome outcome;
  size_t given = 0;
  v8::Local<v8::Value> buffer;
  // A buffer takes precedence over a data URL. A value under the buffer key that is not a Node
  // buffer is passed over, and the data URL is tried.
  if (options.GetValue(kBufferKey, &buffer) && node::Buffer::HasInstance(buffer)) {
    given = node::Buffer::Length(buffer);
    outcome =
        AddRepresentationFromBytes(&set, node::Buffer::Data(buffer), given, width, height, scale);
  } else {
    runtime_base::ParsedUrl url;
    // Without a usable data URL of type PNG or JPEG the call ends silently, with the image
    // unchanged.
    if (!options.GetUrl(kDataUrlKey, &url)) return;
    std::string media_type, charset, data;
    if (!runtime_base::ParseDataUrl(url, &media_type, &charset, &data) ||
        (media_type != kPngMediaType && media_type != kJpegMediaType)) {
      return;
    }
    // The length is that of the decoded data, not of the URL's text; it goes into the error
    // message below.
    given = data.size();
    outcome = AddRepresentationFromBytes(&set, data.data(), given, width, height, scale);
  }
  if (image_.IsEmpty()) image_ = runtime_base::ImageValue(set);
  // Raw pixels that do not cover the bitmap exactly are refused with the reason.
  if (outcome == BytesOutcome::kWrongRawSize || outcome == BytesOutcome::kRawTooLarge) {
    // Only these two outcomes throw; any other failure to add the bytes goes unreported to script.
    ThrowErrorKindB(isolate, DescribeBytesOutcome(outcome, given, width, height));
  }
}

}  // namespace app
